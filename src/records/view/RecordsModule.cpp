#include "records/view/RecordsModule.h"

#include "connection/ModuleServices.h"
#include "platform/Paths.h"
#include "players/view/PlayersModule.h"
#include "players/view/PlayersView.h"
#include "records/RecordsOpener.h"
#include "records/view/PlayerActionSheet.h"
#include "records/view/RecordsView.h"
#include "widgets/LocaleDateText.h"

#include <chrono>

namespace vx {

namespace {

RecordTime systemSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

RecordsContext recordsContext(const ModuleServices &services, PlayersModule &players, RecordsStore *store,
                              std::function<std::string()> serverName)
{
    return {services.server, players.view(),          players.list(),
            services.alerts, services.scheduler,      store,
            services.paths.loginName(), std::move(serverName), &systemSeconds};
}

PlayerActionKind actionKind(PlayersView::SelectedAction action)
{
    switch (action) {
    case PlayersView::SelectedAction::Ban:
        return PlayerActionKind::Ban;
    case PlayersView::SelectedAction::TempBan:
        return PlayerActionKind::TempBan;
    case PlayersView::SelectedAction::Kick:
        break;
    }
    return PlayerActionKind::Kick;
}

} // namespace

RecordsModule::RecordsModule(const ModuleServices &services, ModuleWindow &window, PlayersModule &players,
                             std::function<std::string()> serverName)
    : m_window(window), m_players(players),
      m_store(RecordsOpener(services.preferences, services.paths, services.alerts).open()),
      m_view(new RecordsView), m_sheet(new PlayerActionSheet(&players.view())), m_presets(services.preferences),
      m_checked(recordsContext(services, players, m_store.get(), serverName)),
      m_keeper(recordsContext(services, players, m_store.get(), serverName)),
      m_exporter(services.files, services.alerts, &localeTimeText)
{
    m_sheet->setObjectName(QStringLiteral("playerActionSheet"));
    m_sheet->setWindowModality(Qt::WindowModal);
    m_accepted = QObject::connect(m_sheet, &QDialog::accepted, m_sheet, [this] {
        const std::string reason = m_sheet->reason();
        m_presets.remember(reason);
        m_checked.actOnSelection(m_sheet->kind(), {reason, m_sheet->banSeconds()});
    });

    window.setTabPage(MainTab::Records, m_view);
    if (m_store && !m_store->notice().empty())
        window.showStatusMessage(QString::fromStdString(m_store->notice()), 0);
    m_view->attach(m_store.get(), m_keeper, m_exporter, &systemSeconds);
    m_tabShown = window.tabShown().subscribe([this](std::optional<MainTab> tab, int) {
        if (tab == MainTab::Records)
            m_view->reload();
    });
    players.view().setSelectedActionHandler(
        [this](PlayersView::SelectedAction action) { askForReason(actionKind(action)); });
}

RecordsModule::~RecordsModule()
{
    m_players.view().setSelectedActionHandler({});
    m_window.tabShown().unsubscribe(m_tabShown);
    // The sheet is the window's and may outlive the module.
    QObject::disconnect(m_accepted);
}

void RecordsModule::askForReason(PlayerActionKind kind)
{
    std::vector<std::string> names;
    for (const PlayerInst &player : m_players.view().selectedRows())
        names.push_back(player.name);
    m_sheet->prepare(kind, m_presets.reasons(), names);
    m_sheet->open();
}

} // namespace vx
