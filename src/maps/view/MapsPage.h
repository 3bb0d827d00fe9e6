#pragma once

#include "maps/MapsView.h"
#include "widgets/KeyHandlingTableViewDelegate.h"

#include <QWidget>

#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QSpinBox;
class QStandardItemModel;
class QTableView;

namespace vx {

class CoDMapRotation;
class Dialogs;
class KeyHandlingTableView;
class MapNames;
class MapsController;
class Preferences;
struct MapRotationTraits;
template <typename Traits>
class RotationTableModel;

// The Maps tab page: what the server plays and its rotation with the map
// commands on the left, loading a map in the middle, and the rotation
// builder (the map editing list with its commands) on the right. The map
// rotation commands are also in the page's menu, which the window shows.
class MapsPage final : public QWidget, public MapsView, public KeyHandlingTableViewDelegate {
    Q_OBJECT
public:
    explicit MapsPage(QWidget *parent = nullptr);
    ~MapsPage() override;

    void attach(MapsController &maps, CoDMapRotation &rotation, const MapNames &names, Dialogs &dialogs,
                Preferences &preferences);
    // Lets go of the controller and the store before they go.
    void detach();
    // Fills the gametype pop-up and the map list from the catalogs.
    void refreshChoices();
    // Counts again what Set would send: after the list, the catalogs, the
    // password or the connection changed.
    void updateByteCount();

    // MapsView
    void showCurrentGametype(const std::string &gametype) override;
    void showCurrentMap(const std::string &map) override;
    void showNextMap(const std::string &next) override;
    void showServerRotation(const std::vector<ServerRotationRow> &rows) override;
    void showValuesOld(bool old) override;
    void setMapCommandsEnabled(bool enabled) override;

    // KeyHandlingTableViewDelegate: Delete in the editing list.
    void deleteSelectionFromTableView(KeyHandlingTableView &table) override;

    QMenu *rotationMenu() const { return m_menu; }

    // The controls, for the tests.
    QLabel *currentGametypeField() const { return m_gametype; }
    QLabel *currentMapField() const { return m_map; }
    QLabel *nextMapField() const { return m_next; }
    QLabel *rotationLabel() const { return m_rotationLabel; }
    QLabel *byteCountLabel() const { return m_bytes; }
    QTableView *serverRotationTable() const { return m_serverTable; }
    KeyHandlingTableView *rotationTable() const { return m_rotationTable; }
    QComboBox *gametypePopUpButton() const { return m_gametypeChoice; }
    QListWidget *mapList() const { return m_mapChoice; }
    QPushButton *loadButton() const { return m_load; }
    // Restart, Fast Restart, Next Map, Load and Set on Server.
    const std::vector<QPushButton *> &mapCommandButtons() const { return m_mapCommands; }
    QAction *moveUpAction() const { return m_moveUp; }
    QAction *moveDownAction() const { return m_moveDown; }

private:
    QWidget *buildServerArea();
    QWidget *buildLoadArea();
    QWidget *buildBuilderArea();
    QPushButton *button(const QString &text, const char *name);
    QPushButton *button(QAction *action, const QString &text, const char *name);
    void rotationChanged();
    void restoreSelection();
    void selectionChanged();
    void updateLoadEnabled();
    void loadMapButtonPressed();
    void addMapToRotation();
    void moveSelected(bool up);
    void syncAutoUpdateControls();

    MapsController *m_maps = nullptr;
    CoDMapRotation *m_rotation = nullptr;
    const MapNames *m_names = nullptr;
    Dialogs *m_dialogs = nullptr;
    Preferences *m_preferences = nullptr;
    unsigned long long m_subscription = 0;

    QLabel *m_gametype;
    QLabel *m_map;
    QLabel *m_next;
    QStandardItemModel *m_serverModel;
    QTableView *m_serverTable;
    QCheckBox *m_autoUpdate;
    QSpinBox *m_interval;
    QComboBox *m_gametypeChoice;
    QListWidget *m_mapChoice;
    QPushButton *m_load;
    std::vector<QPushButton *> m_mapCommands;
    bool m_mapCommandsEnabled = true;
    QLabel *m_rotationLabel;
    KeyHandlingTableView *m_rotationTable;
    RotationTableModel<MapRotationTraits> *m_rotationModel = nullptr;
    QLabel *m_bytes;
    QMenu *m_menu;
    QAction *m_new;
    QAction *m_open;
    QAction *m_save;
    QAction *m_saveAs;
    QAction *m_deleteRotation;
    QAction *m_addMap;
    QAction *m_deleteSelected;
    QAction *m_deleteAll;
    QAction *m_moveUp;
    QAction *m_moveDown;
};

} // namespace vx
