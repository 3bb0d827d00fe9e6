#pragma once

#include "playlists/PlaylistView.h"
#include "widgets/KeyHandlingTableViewDelegate.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace vx {

class KeyHandlingTableView;
class PlaylistController;

// The Playlists tab page: the current playlist, the playlist table (a
// double-click starts one), and the exclusion table with Add and Apply. Every
// control only calls the controller, which fills the page through its
// PlaylistView side.
class PlaylistsView final : public QWidget, public PlaylistView, public KeyHandlingTableViewDelegate {
    Q_OBJECT
public:
    explicit PlaylistsView(QWidget *parent = nullptr);
    ~PlaylistsView() override;

    // The controller takes this page as its view, so it comes after it.
    void attach(PlaylistController &controller);

    void showCurrentPlaylist(const std::string &name) override;
    void showPlaylists(const std::vector<PlaylistInst> &playlists) override;
    void showExclusions(const std::vector<ExclusionRow> &rows) override;
    void showUnapplied(const std::string &note, bool applyEnabled) override;
    std::vector<std::size_t> selectedPlaylistRows() const override;
    std::vector<std::size_t> selectedExclusionRows() const override;

    void deleteSelectionFromTableView(KeyHandlingTableView &table) override;

    QLineEdit *currentPlaylistField() const { return m_current; }
    QTableView *playlistsTable() const { return m_playlistsTable; }
    KeyHandlingTableView *exclusionsTable() const { return m_exclusionsTable; }
    QPushButton *startButton() const { return m_start; }
    QPushButton *addExclusionButton() const { return m_add; }
    QPushButton *applyButton() const { return m_apply; }
    QLabel *unappliedLabel() const { return m_unapplied; }

private:
    PlaylistController *m_controller = nullptr;
    QLineEdit *m_current;
    QStandardItemModel *m_playlistsModel;
    QTableView *m_playlistsTable;
    QStandardItemModel *m_exclusionsModel;
    KeyHandlingTableView *m_exclusionsTable;
    QPushButton *m_start;
    QPushButton *m_add;
    QPushButton *m_apply;
    QLabel *m_unapplied;
};

} // namespace vx
