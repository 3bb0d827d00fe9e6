#pragma once

#include "modules/WindowModule.h"
#include "rotations/CoDMessageRotation.h"
#include "rotations/MessageRotationPlayer.h"

namespace vx {

class MessageRotationMenu;
class MessagesView;
struct ModuleServices;

// The Messages tab over the program's one message rotation store (every
// window shows and edits the same rotations; its owner asks about unsaved
// edits before the program goes): the page shows its editing list, this
// window's player broadcasts it to this window's server, and the store's menu
// and buttons. The rotations load before every attempt; a disconnect stops
// the broadcasts.
class MessagesModule final : public WindowModule {
public:
    MessagesModule(const ModuleServices &services, CoDMessageRotation &rotation, ModuleWindow &window);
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
    CoDMessageRotation &m_rotation;
    MessageRotationPlayer m_player;
    MessagesView *m_view;
    MessageRotationMenu *m_menu;
};

} // namespace vx
