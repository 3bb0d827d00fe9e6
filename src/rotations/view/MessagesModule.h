#pragma once

#include "modules/WindowModule.h"
#include "rotations/CoDMessageRotation.h"
#include "rotations/MessageRotationPlayer.h"

namespace vx {

class MessageRotationMenu;
class MessagesView;
struct ModuleServices;

// The Messages tab: the message rotation store, whose editing list the page
// shows and the player broadcasts, and the store's menu and buttons. The
// rotations load at start and before every attempt; a disconnect stops the broadcasts.
class MessagesModule final : public WindowModule {
public:
    MessagesModule(const ModuleServices &services, ModuleWindow &window);
    ~MessagesModule() override;
    MessagesModule(const MessagesModule &) = delete;
    MessagesModule &operator=(const MessagesModule &) = delete;

    MainTab firstTab() const override { return MainTab::Messages; }
    void addCommands() override;
    // The loop switch: the player reads it at every step; the page follows.
    void preferenceChanged(const std::string &key) override;

    CoDMessageRotation &rotation() { return m_rotation; }

private:
    ModuleWindow &m_window;
    CoDMessageRotation m_rotation;
    MessageRotationPlayer m_player;
    MessagesView *m_view;
    MessageRotationMenu *m_menu;
    int m_closeGuard = 0;
};

} // namespace vx
