/*
 * Turns a setting's stored value into the text an outline shows, and an edit into a value for the
 * server. Reading goes through the setting to the server object, and colour codes are removed for
 * display only. An edit is compared, then validated, then announced through a callback and passed
 * on, so a refused text never gets as far as the server.
 */
#include "settings/DvarSettingEditor.h"

#include "base/PlainNumber.h"
#include "base/TextUtils.h"
#include "connection/GameServer.h"
#include "catalogs/DvarSetting.h"

namespace vx {

DvarSettingEditor::DvarSettingEditor(GameServer &server, Alerts &alerts,
                                     std::function<void(const std::string &)> refused,
                                     std::function<void()> accepted)
    : m_server(server), m_alerts(alerts), m_refused(std::move(refused)), m_accepted(std::move(accepted))
{
}

bool DvarSettingEditor::showsCheckBox(const DvarSetting &setting)
{
    return caseInsensitiveCompare(setting.type(), "bool") == 0;
}

// The setting's own validation decides; the code after it only picks the wording.
std::optional<std::string> DvarSettingEditor::refusalReason(const DvarSetting &setting, const std::string &text)
{
    if (setting.validateValue(text))
        return std::nullopt;
    const std::string &type = setting.type();
    // With "-5" the rest is digits and one of them is not 0, so the message names the limit 0. A
    // refused "-0", "-" or "-1.5" gets the general message.
    if (type == "int") {
        // A whole number the type takes, but for the sign: the type's range
        // starts at 0.
        if (text.size() > 1 && text[0] == '-' && isDigitString(std::string_view(text).substr(1)) &&
            text.find_first_not_of("-0") != std::string::npos)
            return formatText("'%@' is below the smallest value, %@", text, 0);
        return formatText("'%@' is not a whole number", text);
    }
    if (type == "float")
        return formatText("'%@' is not a number", text);
    if (type == "bool")
        return formatText("'%@' is not 0 or 1", text);
    // Any other type is named in the message together with the setting.
    return formatText("'%@' does not fit the type '%@' of %@", text, type, setting.name());
}

std::optional<std::string> DvarSettingEditor::value(const DvarSetting &setting) const
{
    return setting.dvarValue(m_server);
}

bool DvarSettingEditor::boolValue(const DvarSetting &setting) const { return setting.dvarBoolValue(m_server); }

std::optional<std::string> DvarSettingEditor::changedDefault(const DvarSetting &setting) const
{
    auto fallback = m_server.dvarDefault(setting.dvar());
    if (!fallback)
        return std::nullopt;
    // Both are kept with their colour codes; they are compared and shown without.
    const std::string plainDefault = stringByStrippingColorCodes(*fallback);
    // A value the server has not given counts as empty text, so it differs from every default but
    // an empty one.
    if (shownValue(setting) == plainDefault)
        return std::nullopt;
    return plainDefault;
}

std::string DvarSettingEditor::shownValue(const DvarSetting &setting) const
{
    return stringByStrippingColorCodes(value(setting).value_or(std::string()));
}

std::string DvarSettingEditor::defaultNote(const DvarSetting &setting) const
{
    const auto fallback = changedDefault(setting);
    if (!fallback)
        return {};
    // An empty default appears as a pair of quotes, since "(default )" would look cut off.
    return formatText("(default %@)", fallback->empty() ? std::string("\"\"") : *fallback);
}

bool DvarSettingEditor::commitText(DvarSetting &setting, const std::string &text)
{
    // Compared with colour codes, as the value is stored. A missing value equals no text, so even
    // an empty text goes on to validation.
    if (setting.dvarValue(m_server) == text)
        return false;
    if (const auto reason = refusalReason(setting, text)) {
        if (m_refused)
            m_refused(*reason);
        // False covers both an unchanged and a refused text; only the callback tells them apart.
        return false;
    }
    if (m_accepted)
        m_accepted();
    setting.setDvarValue(m_server, m_alerts, text);
    return true;
}

// There is no text to validate here, so the accepted callback always runs.
void DvarSettingEditor::toggleBool(DvarSetting &setting)
{
    if (m_accepted)
        m_accepted();
    setting.setDvarBoolValue(m_server, m_alerts, !setting.dvarBoolValue(m_server));
}

} // namespace vx
