#pragma once

#include "players/PlayerTable.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QPushButton;
class QSpinBox;
class QTableView;

namespace vx {

class PlayerCommands;
class PlayerListController;
class PlayerListExport;
class PlayerSendMessage;
class PlayerSortProxy;
class PlayerTableModel;

// The Players tab page: the player table, the command buttons, the
// auto-refresh controls, the message sheet and the save dialog. Every control
// only calls the controllers; the controllers fill the table through the
// PlayerTable side of this page.
class PlayersView final : public QWidget, public PlayerTable {
    Q_OBJECT
public:
    // The buttons that act on the selected players one by one.
    enum class SelectedAction { Kick, Ban, TempBan };
    using SelectedActionHandler = std::function<void(SelectedAction)>;

    explicit PlayersView(QWidget *parent = nullptr);
    ~PlayersView() override;

    // The controllers take this page as their table, so they come after it.
    void attach(PlayerListController &list, PlayerCommands &commands, PlayerListExport &exporter);

    std::vector<PlayerInst> arrangedRows() const override;
    std::vector<PlayerInst> selectedRows() const override;
    void showRows(std::vector<PlayerInst> rows, const std::vector<std::size_t> &selected) override;

    // Kick, Ban and Temp ban go to the handler instead of straight to the
    // commands while one is set (none puts them back).
    void setSelectedActionHandler(SelectedActionHandler handler) { m_actionHandler = std::move(handler); }

    QTableView *tableView() const { return m_table; }
    PlayerSendMessage *messageSheet() const { return m_message; }
    // The refresh switch and interval show the preferences again.
    void syncAutoUpdateControls();

private:
    void selectedActionButtonPressed(SelectedAction action);
    void messagePlayerButtonPressed();
    void savePlayerListButtonPressed();
    int sourceRow(int proxyRow) const;

    PlayerListController *m_list = nullptr;
    PlayerCommands *m_commands = nullptr;
    PlayerListExport *m_export = nullptr;
    SelectedActionHandler m_actionHandler;

    PlayerTableModel *m_model;
    PlayerSortProxy *m_proxy;
    QTableView *m_table;
    QCheckBox *m_autoUpdate;
    QSpinBox *m_interval;
    PlayerSendMessage *m_message;
};

} // namespace vx
