#pragma once

#include "platform/Dialogs.h"

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QPushButton;

namespace vx {

// The map/gametype picker sheet: a map and a gametype pop-up, each led by the
// mode's first item, an Add button that hands the chosen titles on and
// leaves the sheet open, and Close.
class MapGametypePairWindowController final : public QDialog {
    Q_OBJECT
public:
    using Picked = std::function<void(const std::string &map, const std::string &gametype)>;

    MapGametypePairWindowController(QWidget *parent, const std::vector<std::string> &maps,
                                    const std::vector<std::string> &gametypes);

    // 1: playlist exclusion, 2: add to the map rotation. Any other mode is a
    // programming error.
    void setMode(int mode);
    PairPickerMode mode() const { return m_mode; }
    void setPicked(Picked picked) { m_picked = std::move(picked); }

    QComboBox *mapsPopupButton() const { return m_maps; }
    QComboBox *gametypesPopupButton() const { return m_gametypes; }
    QPushButton *addButton() const { return m_add; }

private:
    void menuChanged();
    void addButtonPressed();

    PairPickerMode m_mode = PairPickerMode::AddToMapRotation;
    Picked m_picked;
    QComboBox *m_maps;
    QComboBox *m_gametypes;
    QPushButton *m_add;
};

} // namespace vx
