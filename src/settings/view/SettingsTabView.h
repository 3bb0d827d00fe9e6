#pragma once

#include <QWidget>

namespace vx {

class DvarSettingEditor;
class SettingListPane;

// A settings tab page: the setting groups with their outline, and on the
// Unranked Settings tab the gametypes with theirs beside them.
class SettingsTabView final : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Ranked, Unranked };

    SettingsTabView(Kind kind, DvarSettingEditor &editor, QWidget *parent = nullptr);

    SettingListPane *groupsPane() const { return m_groups; }
    // None on the Ranked Settings tab.
    SettingListPane *gametypesPane() const { return m_gametypes; }

private:
    SettingListPane *m_groups;
    SettingListPane *m_gametypes = nullptr;
};

} // namespace vx
