#pragma once

#include <functional>
#include <optional>
#include <string>

namespace vx {

class Alerts;
class GameServer;
class DvarSetting;

// What the settings outlines do with an edited value: every change goes to
// the server at once. A typed value that does not fit the setting's type is
// refused before anything is sent, and the administrator is told why.
class DvarSettingEditor final {
public:
    // `refused` gets the reason of a refused edit ("'1.5' is not a whole
    // number"); the window beeps and shows it in the status line.
    // `accepted` runs when an edit goes to the server, so the window can take
    // back the reason of an earlier refusal.
    DvarSettingEditor(GameServer &server, Alerts &alerts, std::function<void(const std::string &)> refused = {},
                      std::function<void()> accepted = {});

    // A check box stands for the value of a "bool" setting, however the file
    // spells the type.
    static bool showsCheckBox(const DvarSetting &setting);
    // Why `text` does not fit the setting's type; none when it does. Decided
    // by the setting's own validation.
    static std::optional<std::string> refusalReason(const DvarSetting &setting, const std::string &text);

    // The value as the server holds it, colour codes kept: what an edit starts from.
    std::optional<std::string> value(const DvarSetting &setting) const;
    // The value as the outline shows it: without colour codes.
    std::string shownValue(const DvarSetting &setting) const;
    bool boolValue(const DvarSetting &setting) const;
    // The server's default when a query reply gave one and the value differs
    // from it as plain text; none otherwise.
    std::optional<std::string> changedDefault(const DvarSetting &setting) const;
    // What the value column shows beside the value: "(default 200)", or
    // the empty text without a changed default.
    std::string defaultNote(const DvarSetting &setting) const;

    // True when the text was sent. Text equal to the cached value is no
    // change and sends nothing.
    bool commitText(DvarSetting &setting, const std::string &text);
    // Sends the opposite of the cached truth, "1" or "0".
    void toggleBool(DvarSetting &setting);

private:
    GameServer &m_server;
    Alerts &m_alerts;
    std::function<void(const std::string &)> m_refused;
    std::function<void()> m_accepted;
};

} // namespace vx
