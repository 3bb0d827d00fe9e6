// The Playlists, Unranked Settings and Ranked Settings pages, each over the
// real server connection and catalogs, against the simulated server with
// playlists on.
#include "SimThread.h"
#include "catalogs/CatalogConnectHooks.h"
#include "catalogs/CoDGametype.h"
#include "catalogs/CoDMapList.h"
#include "catalogs/CoDPlaylists.h"
#include "connection/ConsoleController.h"
#include "connection/TabSetFollower.h"
#include "catalogs/CoDSettings.h"
#include "catalogs/CatalogData.h"
#include "connection/CoDServer.h"
#include "fakes/ConnectionFakes.h"
#include "fakes/FakeAlerts.h"
#include "fakes/ManualScheduler.h"
#include "fakes/TempPaths.h"
#include "playlists/PlaylistController.h"
#include "playlists/view/PlaylistsView.h"
#include "settings/DvarSettingEditor.h"
#include "settings/SettingListController.h"
#include "settings/view/DvarSettingOutlineModel.h"
#include "settings/view/DvarSettingOutlineView.h"
#include "settings/view/SettingListPane.h"
#include "settings/view/SettingsTabView.h"
#include "widgets/KeyHandlingTableView.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <functional>
#include <memory>

using namespace vx;

namespace {

constexpr const char *kPassword = "tabs";

// The three pages with their controllers, wired as the window wires them,
// connected to a simulated server made from the default state by `adjust`.
struct Tabs {
    explicit Tabs(const std::function<void(SimState &)> &adjust)
        : sim(SimConfig{0, {}, false, {}}, [&] {
              SimState state = SimState::makeDefault(kPassword);
              state.setPlaylistsEnabled(true);
              adjust(state);
              return state;
          }()),
          data(paths, alerts, [] {}), server(alerts, scheduler), gametypes(data),
          settings(data, server), maps(data, server), playlists(data),
          hooks(gametypes, settings, [this] { playlistControl.updateControls(); }),
          editor(server, alerts, [this](const std::string &why) { refusals.push_back(why); }),
          playlistControl(server, alerts, playlists, maps, gametypes, playlistsPage,
                          [this](std::function<void(const ExclusionRow &)> add) { add(picked); }),
          ranked(SettingsTabView::Kind::Ranked, editor), unranked(SettingsTabView::Kind::Unranked, editor),
          rankedGroups(SettingListController::groupsOf(settings), *ranked.groupsPane()),
          unrankedGroups(SettingListController::groupsOf(settings), *unranked.groupsPane()),
          gametypeList(SettingListController::gametypesOf(gametypes), *unranked.gametypesPane())
    {
        playlistsPage.attach(playlistControl);
        ranked.groupsPane()->attach(rankedGroups);
        unranked.groupsPane()->attach(unrankedGroups);
        unranked.gametypesPane()->attach(gametypeList);
        server.participants().add(hooks);
    }

    bool connect()
    {
        if (!sim.ok())
            return false;
        maps.loadMapList();
        playlists.loadPlaylists();
        server.connectToHost("127.0.0.1", std::to_string(sim.port()), kPassword);
        return server.isConnected();
    }

    std::string simValue(const std::string &name)
    {
        std::string value;
        sim.server().inspect([&](const SimState &state) { value = state.value(name); });
        return value;
    }

    // The requests since the last call.
    QStringList newRequests()
    {
        QStringList lines;
        const auto all = sim.server().transcriptLines();
        for (std::size_t i = m_seen; i < all.size(); ++i)
            if (all[i].rfind('#', 0) != 0)
                lines << QString::fromStdString(all[i]);
        m_seen = all.size();
        return lines;
    }

    SimThread sim;
    test::TempPaths paths;
    test::FakeAlerts alerts;
    test::ManualScheduler scheduler;
    test::FakeConsole console;
    test::FakeTabs tabView;
    CatalogData data;
    CoDServer server;
    CoDGametype gametypes;
    CoDSettings settings;
    CoDMapList maps;
    CoDPlaylists playlists;
    CatalogConnectHooks hooks;
    ConsoleController consoleController{server, console, console, console, &tabView};
    TabSetFollower tabSet{server, tabView};
    std::vector<std::string> refusals;
    DvarSettingEditor editor;
    ExclusionRow picked{"Free-for-All", ExclusionRow::kAnyMap};
    PlaylistsView playlistsPage;
    PlaylistController playlistControl;
    SettingsTabView ranked;
    SettingsTabView unranked;
    SettingListController rankedGroups;
    SettingListController unrankedGroups;
    SettingListController gametypeList;

private:
    std::size_t m_seen = 0;
};

// The row of the list whose entry holds a setting with this dvar.
int groupRowHolding(const CoDSettings &settings, const std::string &dvar)
{
    const auto groups = settings.sortedSettingsValues();
    for (std::size_t i = 0; i < groups.size(); ++i)
        for (const auto &[name, setting] : groups[i]->settingsList())
            if (setting->dvar() == dvar)
                return int(i);
    return -1;
}

// The value cell of the shown setting with this dvar.
QModelIndex valueCell(DvarSettingOutlineView *outline, const QString &dvar)
{
    const QAbstractItemModel *model = outline->model();
    for (int c = 0; c < model->rowCount(); ++c) {
        const QModelIndex category = model->index(c, 0);
        for (int r = 0; r < model->rowCount(category); ++r)
            if (model->index(r, 0, category).data(DvarSettingOutlineModel::DvarRole) == dvar)
                return model->index(r, DvarSettingOutlineModel::ValueColumn, category);
    }
    return {};
}

void typeInto(DvarSettingOutlineView *outline, const QModelIndex &index, const QString &text)
{
    outline->setCurrentIndex(index);
    outline->edit(index);
    auto *editor = qobject_cast<QLineEdit *>(outline->indexWidget(index));
    QVERIFY(editor);
    editor->setText(text);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the delegate commits on the next turn
}

// Shows `page` as the active window, so that focus moves as the keyboard
// moves it.
bool showActive(QWidget &page)
{
    page.show();
    page.activateWindow();
    return QTest::qWaitForWindowActive(&page);
}

// Tab from `widget` leaves it for the next control.
bool tabLeaves(QWidget *widget)
{
    widget->setFocus(Qt::OtherFocusReason);
    if (!widget->hasFocus())
        return false;
    QTest::keyClick(widget, Qt::Key_Tab);
    return !widget->hasFocus();
}

int rowOfPlaylist(const CoDPlaylists &playlists, std::int64_t id)
{
    const auto &all = playlists.playlistList();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i].ID == id)
            return int(i);
    return -1;
}

} // namespace

class PlaylistsSettingsTabsTest final : public QObject {
    Q_OBJECT
private slots:
    void playlistsTab();
    void unrankedSettingsTab();
    void rankedSettingsTab();
};

void PlaylistsSettingsTabsTest::playlistsTab()
{
    Tabs t([](SimState &state) {
        state.setValue("playlist", "3");
        state.setValue("playlist_excludeMap", "mp_nuked");
        state.setValue("playlist_excludeGametypeMap", "tdm mp_custom");
    });
    QVERIFY(t.connect());
    QVERIFY(t.tabView.has(MainTab::Playlists));
    PlaylistsView &page = t.playlistsPage;
    page.resize(900, 500);
    QVERIFY(showActive(page));

    QCOMPARE(page.currentPlaylistField()->text(), QStringLiteral("Capture The Flag"));
    QAbstractItemModel *exclusions = page.exclusionsTable()->model();
    QCOMPARE(exclusions->rowCount(), 2);
    QCOMPARE(exclusions->index(0, 1).data().toString(), QStringLiteral("Nuketown"));
    QCOMPARE(exclusions->index(1, 1).data().toString(), QStringLiteral("mp_custom"));
    QVERIFY(!page.applyButton()->isEnabled());
    // Tab goes on from either table to the next control.
    QVERIFY(tabLeaves(page.playlistsTable()));
    QVERIFY(tabLeaves(page.exclusionsTable()));

    // Delete removes the selected row; Add takes the picker's pair.
    page.exclusionsTable()->selectRow(0);
    QTest::keyClick(page.exclusionsTable(), Qt::Key_Delete);
    QCOMPARE(exclusions->rowCount(), 1);
    QTest::mouseClick(page.addExclusionButton(), Qt::LeftButton);
    QCOMPARE(exclusions->rowCount(), 2);
    QCOMPARE(page.unappliedLabel()->text(), QStringLiteral("2 exclusions not applied"));
    QVERIFY(page.applyButton()->isEnabled());

    // Apply from the keyboard: the button goes off, and the focus goes back
    // to the list rather than on to the next control.
    t.newRequests();
    page.applyButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(page.applyButton(), Qt::Key_Space);
    QCOMPARE(QApplication::focusWidget(), page.exclusionsTable());
    // The three sets in one request; the read after them shows that this
    // server runs every command of a request.
    QCOMPARE(t.newRequests(), (QStringList{QStringLiteral("setadmindvar playlist_excludeMap \"\";"
                                                          "setadmindvar playlist_excludeGametype \"dm\";"
                                                          "setadmindvar playlist_excludeGametypeMap \"tdm mp_custom\";"
                                                          "sv_hostname")}));
    QCOMPARE(t.simValue("playlist_excludeGametype"), std::string("dm"));
    // The pair with the custom map stays on the server.
    QCOMPARE(t.simValue("playlist_excludeGametypeMap"), std::string("tdm mp_custom"));
    QVERIFY(!page.applyButton()->isEnabled());
    QCOMPARE(page.unappliedLabel()->text(), QString());

    // A double-click starts a playlist; unranked, the map rotates at once.
    const int row = rowOfPlaylist(t.playlists, 1);
    QVERIFY(row >= 0);
    QTableView *table = page.playlistsTable();
    const QRect cell = table->visualRect(table->model()->index(row, 1));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(t.newRequests(), (QStringList{QStringLiteral("setadmindvar playlist \"1\""), QStringLiteral("map_rotate")}));
    QCOMPARE(t.simValue("playlist"), std::string("1"));
    QCOMPARE(page.currentPlaylistField()->text(), QStringLiteral("Team Deathmatch"));
    QVERIFY(t.alerts.shown.empty());
}

void PlaylistsSettingsTabsTest::unrankedSettingsTab()
{
    Tabs t([](SimState &state) { state.setValue("g_antilag", "2"); });
    QVERIFY(t.connect());
    QVERIFY(t.tabView.has(MainTab::UnrankedSettings));
    SettingListPane *groups = t.unranked.groupsPane();
    t.unranked.resize(1000, 700);
    QVERIFY(showActive(t.unranked));

    // The first group is chosen after the load, with every category open.
    QCOMPARE(groups->list()->currentRow(), 0);
    DvarSettingOutlineView *outline = groups->outline();
    QVERIFY(outline->model()->rowCount() > 0);
    QVERIFY(outline->isExpanded(outline->model()->index(0, 0)));

    // A bool cached as "2" is checked; a click sends "0".
    groups->list()->setCurrentRow(groupRowHolding(t.settings, "g_antilag"));
    QModelIndex antilag = valueCell(outline, QStringLiteral("g_antilag"));
    QVERIFY(antilag.isValid());
    QCOMPARE(antilag.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    t.newRequests();
    QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, outline->visualRect(antilag).center());
    QCOMPARE(t.newRequests(), QStringList{QStringLiteral("setadmindvar g_antilag \"0\"")});
    QCOMPARE(antilag.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));

    // From the keyboard, on the selected row, whichever cell is current:
    // Space toggles the check box.
    outline->setFocus();
    outline->setCurrentIndex(antilag.siblingAtColumn(DvarSettingOutlineModel::NameColumn));
    QTest::keyClick(outline, Qt::Key_Space);
    QCOMPARE(t.newRequests(), QStringList{QStringLiteral("setadmindvar g_antilag \"1\"")});
    QCOMPARE(antilag.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

    // "1.5" into an int sends nothing and says why; the server's refusal is
    // shown and the value it holds is read back.
    groups->list()->setCurrentRow(groupRowHolding(t.settings, "sv_maxPing"));
    QModelIndex ping = valueCell(outline, QStringLiteral("sv_maxPing"));
    QVERIFY(ping.isValid());
    typeInto(outline, ping, QStringLiteral("1.5"));
    QVERIFY(t.newRequests().isEmpty());
    QCOMPARE(t.refusals, std::vector<std::string>{"'1.5' is not a whole number"});
    QCOMPARE(ping.data().toString(), QStringLiteral("0"));
    typeInto(outline, ping, QStringLiteral("5000"));
    QCOMPARE(t.newRequests(), (QStringList{QStringLiteral("setadmindvar sv_maxPing \"5000\""),
                                           QStringLiteral("sv_maxPing")}));
    QCOMPARE(t.alerts.shown.size(), std::size_t(1));
    QCOMPARE(t.alerts.shown[0].title, std::string("Remote Command Failure"));
    QVERIFY(t.alerts.shown[0].text.find("'5000' is not a valid value for dvar 'sv_maxPing'") != std::string::npos);
    QCOMPARE(ping.data().toString(), QStringLiteral("0"));
    // Return or F2 on the selected row edits its value.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_F2}) {
        outline->setCurrentIndex(ping.siblingAtColumn(DvarSettingOutlineModel::NameColumn));
        QTest::keyClick(outline, key);
        auto *field = qobject_cast<QLineEdit *>(outline->indexWidget(ping));
        QVERIFY2(field, qPrintable(QString::number(int(key), 16)));
        QCOMPARE(field->text(), QStringLiteral("0"));
        QTest::keyClick(field, Qt::Key_Escape);
        QCoreApplication::processEvents();
        QVERIFY(!outline->indexWidget(ping));
    }
    QVERIFY(t.newRequests().isEmpty());
    typeInto(outline, ping, QStringLiteral("250"));
    QCOMPARE(t.simValue("sv_maxPing"), std::string("250"));
    // The re-read told the server's default, which now stands beside the value.
    QCOMPARE(ping.data(Qt::EditRole).toString(), QStringLiteral("250"));
    QCOMPARE(ping.data().toString(), QStringLiteral("250 (default 0)"));

    // The gametypes beside the groups: choosing one shows its settings; the
    // filter narrows them.
    SettingListPane *gametypes = t.unranked.gametypesPane();
    QVERIFY(gametypes->list()->count() > 1);
    gametypes->list()->setCurrentRow(1);
    QCOMPARE(t.gametypes.selectedSettingList()->name(), gametypes->list()->item(1)->text().toStdString());
    DvarSettingOutlineView *gametypeOutline = gametypes->outline();
    const QString dvarPrefix = QStringLiteral("scr_%1_").arg(QString::fromStdString(*t.gametypes.selectedSettingList()->dvarName()));
    QVERIFY(valueCell(gametypeOutline, dvarPrefix + QStringLiteral("scorelimit")).isValid());
    QTest::keyClicks(gametypes->filterField(), QStringLiteral("score limit"));
    const QAbstractItemModel *shown = gametypeOutline->model();
    QCOMPARE(shown->rowCount(), 1);
    QCOMPARE(shown->rowCount(shown->index(0, 0)), 1);
    QVERIFY(gametypeOutline->isExpanded(shown->index(0, 0)));
}

void PlaylistsSettingsTabsTest::rankedSettingsTab()
{
    Tabs t([](SimState &state) { state.setRanked(true); });
    QVERIFY(t.connect());
    QVERIFY(t.server.isRanked());
    QVERIFY(t.tabView.has(MainTab::RankedSettings));
    QVERIFY(t.tabView.has(MainTab::Playlists));
    QVERIFY(!t.ranked.gametypesPane());
    SettingListPane *groups = t.ranked.groupsPane();
    t.ranked.resize(900, 600);
    t.ranked.show();
    QCOMPARE(groups->list()->count(), int(t.settings.sortedSettingsValues().size()));

    groups->list()->setCurrentRow(groupRowHolding(t.settings, "sv_hostname"));
    DvarSettingOutlineView *outline = groups->outline();
    QModelIndex hostname = valueCell(outline, QStringLiteral("sv_hostname"));
    QVERIFY(hostname.isValid());
    t.newRequests();
    typeInto(outline, hostname, QStringLiteral("Ranked Tabs"));
    QCOMPARE(t.newRequests(), QStringList{QStringLiteral("setadmindvar sv_hostname \"Ranked Tabs\"")});
    QCOMPARE(hostname.data().toString(), QStringLiteral("Ranked Tabs"));
    QCOMPARE(t.simValue("sv_hostname"), std::string("Ranked Tabs"));

    // On a ranked server Start only queues the playlist.
    t.playlistsPage.playlistsTable()->selectRow(rowOfPlaylist(t.playlists, 2));
    QTest::mouseClick(t.playlistsPage.startButton(), Qt::LeftButton);
    QCOMPARE(t.newRequests(), QStringList{QStringLiteral("setadmindvar playlist \"2\"")});
    QCOMPARE(t.alerts.shown.size(), std::size_t(1));
    QCOMPARE(t.alerts.shown[0].title, std::string("Playlist Has Been Queued"));
    QVERIFY(t.refusals.empty());
}

QTEST_MAIN(PlaylistsSettingsTabsTest)
#include "PlaylistsSettingsTabsTest.moc"
