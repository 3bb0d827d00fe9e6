#include "rotations/view/MessagesModule.h"

#include "modules/ModuleServices.h"
#include "platform/Paths.h"
#include "rotations/view/MessageRotationMenu.h"
#include "rotations/view/MessagesView.h"
#include "rotations/view/RotationCloseGuard.h"

namespace vx {

MessagesModule::MessagesModule(const ModuleServices &services, ModuleWindow &window)
    : m_window(window),
      m_rotation(services.paths.dataFolder() / MessageRotationTraits::kFileName, services.files, services.preferences,
                 services.alerts, services.dialogs),
      m_player(services.server, services.alerts, services.scheduler, services.preferences, m_rotation),
      m_view(new MessagesView(m_rotation, m_player, services.preferences)),
      m_menu(new MessageRotationMenu(m_rotation, *m_view, window.widget()))
{
    window.setTabPage(MainTab::Messages, m_view);
    m_closeGuard = addRotationCloseGuard(window, m_rotation);
    m_beforeConnect.before = [this] { m_rotation.loadRotation(); };
    m_onDisconnect.disconnect = [this] { m_player.stopRotation(); };
    // Read now as well as before every attempt: the menu works from the start.
    m_rotation.loadRotation();
}

// The page and the menu follow the store and the player, so they go first.
MessagesModule::~MessagesModule()
{
    m_window.removeCloseGuard(m_closeGuard);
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
