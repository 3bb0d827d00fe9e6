#include "rotations/view/MessagesModule.h"

#include "modules/ModuleServices.h"
#include "rotations/view/MessageRotationMenu.h"
#include "rotations/view/MessagesView.h"

namespace vx {

MessagesModule::MessagesModule(const ModuleServices &services, CoDMessageRotation &rotation, ModuleWindow &window)
    : m_window(window), m_rotation(rotation),
      m_player(services.server, services.alerts, services.scheduler, services.preferences, m_rotation),
      m_view(new MessagesView(m_rotation, m_player, services.preferences)),
      m_menu(new MessageRotationMenu(m_rotation, *m_view, window.widget()))
{
    window.setTabPage(MainTab::Messages, m_view);
    m_beforeConnect.before = [this] { m_rotation.loadRotation(); };
    m_onDisconnect.disconnect = [this] { m_player.stopRotation(); };
}

// The page and the menu follow the store and the player, so they go first.
MessagesModule::~MessagesModule()
{
    delete m_menu;
    delete m_view;
}

void MessagesModule::addCommands() { m_window.addCommandMenu(m_menu); }

void MessagesModule::preferenceChanged(const std::string &key)
{
    if (key == MessageRotationPlayer::kLoopPreference)
        m_view->syncLoopControl();
}

} // namespace vx
