#pragma once

#include "base/Observers.h"
#include "maps/CatalogMapNames.h"
#include "maps/MapsController.h"
#include "modules/WindowModule.h"
#include "rotations/CoDMapRotation.h"

namespace vx {

class MapsPage;
struct Catalogs;
struct ModuleServices;

// The Maps tab: one page with the map control, the rotation builder and the
// rotation editor, the Map Rotation menu and the controller, over the
// program's one map rotation store (every window shows and edits the same
// rotations; its owner asks about unsaved edits before the program goes).
// The rotations load before every attempt; after a
// connect the maps are read and the timer follows the preference; a
// disconnect stops it.
class MapsModule final : public WindowModule {
public:
    MapsModule(const ModuleServices &services, Catalogs &catalogs, CoDMapRotation &rotation, ModuleWindow &window);
    ~MapsModule() override;
    MapsModule(const MapsModule &) = delete;
    MapsModule &operator=(const MapsModule &) = delete;

    MainTab firstTab() const override { return MainTab::Maps; }
    void addCommands() override;
    void serverValuesChanged() override;
    // The refresh switch and interval: the timer and the page follow, as
    // they do the page's own controls.
    void preferenceChanged(const std::string &key) override;

    CoDMapRotation &rotation() { return m_rotation; }
    // The server's password changed: every request Set sends carries it.
    void passwordChanged();

private:
    ModuleWindow &m_window;
    GameServer &m_server;
    Catalogs &m_catalogs;
    MapsPage *m_page; // the window's
    CatalogMapNames m_names;
    CoDMapRotation &m_rotation;
    MapsController m_controller;
    SubscriptionId m_mapsChanged = 0;
    SubscriptionId m_gametypesChanged = 0;
    SubscriptionId m_tabShown = 0;
    // The tab has shown the server's values since the connect.
    bool m_shownSinceConnect = false;
};

} // namespace vx
