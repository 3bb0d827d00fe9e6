#pragma once

#include "base/Observers.h"
#include "records/RecordTypes.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

class QCheckBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;
class QTabWidget;
class QTimer;

namespace vx {

class ActionLogExport;
struct ActionsPage;
class RecordsTabController;

// The Records tab page: players searched by part of a name, a GUID or the
// start of an address, with their aliases, servers and the actions taken on
// them; the console's bans, which can be lifted; and the actions log,
// filtered by server and date and saved as CSV.
class RecordsView final : public QWidget {
    Q_OBJECT
public:
    explicit RecordsView(QWidget *parent = nullptr);
    ~RecordsView() override;

    // Everything the page shows comes from the controller, when it has been
    // read; without records the page says so.
    void attach(RecordsTabController &controller, ActionLogExport &exporter);
    // Before the controller goes (the page is the window's and may stay).
    void detach();
    // Reads the bans and the actions again (the tab was shown, a ban set).
    void reload();

    QLineEdit *searchField() const { return m_search; }
    QTableView *playersTable() const { return m_players; }
    QTableView *playerActionsTable() const { return m_playerActions; }
    QTableView *bansTable() const { return m_bans; }
    QTableView *actionsTable() const { return m_actions; }
    QPushButton *liftButton() const { return m_lift; }
    QLineEdit *serverFilter() const { return m_serverFilter; }
    QCheckBox *dateFilter() const { return m_dateFilter; }
    QDateTimeEdit *fromEdit() const { return m_from; }
    QDateTimeEdit *toEdit() const { return m_to; }
    QLabel *statusLabel() const { return m_status; }

    void search();
    // Asks first, then lifts the selected bans; the focus stays where it was.
    void liftSelectedBan();
    // The newest page of the actions of the filter, and how many it holds.
    void reloadActions();
    // The next page below the rows shown.
    void showMoreActions();
    // Every action of the filter into a CSV file.
    void saveActions(const std::filesystem::path &file);
    const std::vector<ActionRecord> &shownActions() const { return m_shownActions; }
    QLabel *actionsCountLabel() const { return m_actionsCount; }
    QPushButton *moreActionsButton() const { return m_moreActions; }

private:
    void showPlayerActions();
    void saveActionsButtonPressed();
    ActionFilter actionsFilter() const;
    void showStatus(const std::string &text);
    void showFound(const std::vector<PlayerRecord> &players);
    void showBans(const std::vector<ConsoleBan> &bans);
    void showActionsPage(const ActionsPage &page);
    void showActionsCount();

    RecordsTabController *m_controller = nullptr;
    ActionLogExport *m_export = nullptr;
    std::vector<SubscriptionId> m_subscriptions;
    std::vector<PlayerRecord> m_foundPlayers;
    std::vector<ConsoleBan> m_shownBans;
    std::vector<ActionRecord> m_shownActions;
    std::int64_t m_actionsTotal = 0;
    // Where the selection and the focus go once the list read after a Lift
    // comes back.
    struct AfterLift {
        int row = -1;
        QPointer<QWidget> focused;
    };
    std::optional<AfterLift> m_afterLift;

    QTabWidget *m_pages;
    QLabel *m_status;
    QLineEdit *m_search;
    QTimer *m_searchDelay;
    QStandardItemModel *m_playersModel;
    QTableView *m_players;
    QStandardItemModel *m_playerActionsModel;
    QTableView *m_playerActions;
    QStandardItemModel *m_bansModel;
    QTableView *m_bans;
    QPushButton *m_lift;
    QLineEdit *m_serverFilter;
    QCheckBox *m_dateFilter;
    QDateTimeEdit *m_from;
    QDateTimeEdit *m_to;
    QLabel *m_actionsCount;
    QPushButton *m_moreActions;
    QStandardItemModel *m_actionsModel;
    QTableView *m_actions;
};

} // namespace vx
