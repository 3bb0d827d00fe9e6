/*
 * Ties the records to the window: the players' actions, the records tab and the status line work
 * on one AsyncRecords, which openConsoleRecords() creates and the module only points to, so it
 * must outlive the module. An action chosen on selected players passes through askForReason() to
 * the sheet, and accepting the sheet hands its values to m_checked. What the constructor
 * subscribes or installs, the destructor takes back.
 */
#include "records/view/RecordsModule.h"

#include "modules/ModuleServices.h"
#include "platform/Paths.h"
#include "platform/Preferences.h"
#include "players/view/PlayersModule.h"
#include "players/view/PlayersView.h"
#include "records/RecordsOpener.h"
#include "records/view/PlayerActionSheet.h"
#include "records/view/RecordsView.h"
#include "widgets/LocaleDateText.h"

#include <algorithm>
#include <chrono>

namespace vx {

namespace {

// Whole seconds since the system clock's epoch, with the fraction dropped. The records, both
// contexts and the controller are given this same function, so their times can be compared.
RecordTime systemSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The values are matched to the fields of RecordsContext by position, so a change in that struct's
// order must be repeated here. serverName arrives by value, so the constructor can pass its own to
// two calls and the move here empties neither.
RecordsContext recordsContext(const ModuleServices &services, PlayersModule &players, AsyncRecords *records,
                              std::function<std::string()> serverName)
{
    return {services.server, players.view(),          players.list(),
            services.alerts, services.scheduler,      records,
            services.paths.loginName(), std::move(serverName), &systemSeconds};
}

} // namespace

std::unique_ptr<AsyncRecords> openConsoleRecords(Scheduler &scheduler, Alerts &alerts, Preferences &preferences,
                                                 Paths &paths)
{
    // The preferences are read here, on the main thread; the records thread
    // opens (and opens again) from what they said.
    const RecordsOpener::Settings settings = RecordsOpener::settings(preferences, paths);
    AsyncRecords::Options options;
    options.journal = settings.dataFolder / AsyncRecords::kJournalName;
    options.banLists = settings.dataFolder / AsyncRecords::kBanListsName;
    options.clock = &systemSeconds;
    // The lambda holds its own copy of the settings, as it can run after this function has
    // returned and its locals are gone.
    return std::make_unique<AsyncRecords>(
        scheduler, alerts, [settings] { return RecordsOpener::attempt(settings); }, std::move(options));
}

namespace {

// Zero or a negative number gives the default, and a positive one is raised to the minimum if it
// is below it. There is no upper limit.
std::chrono::seconds watchInterval(Preferences &preferences)
{
    const long long seconds = preferences.intValue(ConsoleBanKeeper::kWatchSecondsKey);
    return std::chrono::seconds(seconds <= 0 ? ConsoleBanKeeper::kDefaultWatchSeconds
                                             : std::max(seconds, ConsoleBanKeeper::kMinimumWatchSeconds));
}

PlayerActionKind actionKind(PlayersView::SelectedAction action)
{
    switch (action) {
    case PlayersView::SelectedAction::Ban:
        return PlayerActionKind::Ban;
    case PlayersView::SelectedAction::TempBan:
        return PlayerActionKind::TempBan;
    case PlayersView::SelectedAction::Kick:
        // Leaves the switch for the return below, which also turns a value outside the enumerators
        // into a kick, the mildest action.
        break;
    }
    return PlayerActionKind::Kick;
}

} // namespace

// Members are initialised in the order the class declares them, so m_records has to be declared
// before m_checked, m_keeper and m_controller, which are built from it.
RecordsModule::RecordsModule(const ModuleServices &services, AsyncRecords &records, ModuleWindow &window,
                             PlayersModule &players, std::function<std::string()> serverName)
    : m_window(window), m_players(players),
      m_records(&records), m_view(new RecordsView), m_sheet(new PlayerActionSheet(&players.view())),
      m_presets(services.preferences), m_checked(recordsContext(services, players, m_records, serverName)),
      m_keeper(recordsContext(services, players, m_records, serverName), watchInterval(services.preferences)),
      m_controller(m_records, m_keeper, &systemSeconds),
      m_exporter(services.files, services.alerts, &localeTimeText)
{
    m_sheet->setObjectName(QStringLiteral("playerActionSheet"));
    m_sheet->setWindowModality(Qt::WindowModal);
    // The connection is kept because the lambda uses this module while its context object is the
    // sheet, so deleting the module would not break the connection by itself.
    m_accepted = QObject::connect(m_sheet, &QDialog::accepted, m_sheet, [this] {
        // Read once, so that the reason remembered and the reason sent are the same text.
        const std::string reason = m_sheet->reason();
        m_presets.remember(reason);
        m_checked.actOnSelection(m_sheet->kind(), {reason, m_sheet->banSeconds(), m_sheet->scope()});
    });

    window.setTabPage(MainTab::Records, m_view);
    m_view->attach(m_controller, m_exporter);
    // The status line says when the records go away and when they are back,
    // and once what the store has to say of itself (a team database reached
    // without TLS).
    m_statusShown = m_records->statusChanged().subscribe(
        [&window, said = std::string(), noticeSaid = false](const RecordsStatus &status) mutable {
            // The flag lives in the lambda, so it lasts as long as the subscription, and the first
            // notice that is not empty uses it up.
            if (!noticeSaid && !status.notice.empty()) {
                noticeSaid = true;
                window.showStatusMessage(QString::fromStdString(status.notice), 0);
            }
            // Only a changed text is shown: the texts A, A, B give two messages. An empty text is
            // skipped and leaves `said` as it was, so A, empty, A gives one.
            if (std::string text = status.text(); !text.empty() && text != said) {
                window.showStatusMessage(QString::fromStdString(text), 0);
                said = std::move(text);
            }
        });
    // The view is loaded afresh each time its tab comes up.
    m_tabShown = window.tabShown().subscribe([this](std::optional<MainTab> tab, int) {
        if (tab == MainTab::Records)
            m_view->reload();
    });
    players.view().setSelectedActionHandler(
        [this](PlayersView::SelectedAction action) { askForReason(actionKind(action)); });
}

RecordsModule::~RecordsModule()
{
    // The handler and the subscriptions capture this module, so they are removed before its
    // members go.
    m_players.view().setSelectedActionHandler({});
    m_window.tabShown().unsubscribe(m_tabShown);
    m_records->statusChanged().unsubscribe(m_statusShown);
    // The view was given references to m_controller and m_exporter, so it lets go of them while
    // they still exist.
    m_view->detach();
    // The sheet is the window's and may outlive the module.
    QObject::disconnect(m_accepted);
}

// open() returns at once, so nothing is done with the players here; the handler connected in the
// constructor acts once the sheet is accepted. prepare() comes first, as the sheet would otherwise
// show the previous action's kind and fields.
void RecordsModule::askForReason(PlayerActionKind kind)
{
    std::vector<std::string> names;
    for (const PlayerInst &player : m_players.view().selectedRows())
        names.push_back(player.name);
    m_sheet->prepare(kind, m_presets.reasons(), names);
    m_sheet->open();
}

} // namespace vx
