/*
 * Builds settings from XML, checks typed text against their type, and reads or writes their dvar
 * through the server passed to each call. Writing does not run the type check, so a caller that
 * wants it must call validateValue first. After a value the server calls invalid, the dvar is
 * queried again between two change notifications.
 */
#include "catalogs/DvarSetting.h"

#include "platform/Alerts.h"
#include "connection/CommandOutcome.h"
#include "connection/GameServer.h"
#include "base/PlainNumber.h"
#include "base/XmlReading.h"
#include "base/TextUtils.h"

namespace vx {

DvarSetting::DvarSetting(std::string name, std::string dvar, std::string type, std::optional<std::string> category,
                         std::optional<std::string> description)
    : m_name(std::move(name)), m_dvar(std::move(dvar)), m_type(std::move(type)), m_category(std::move(category)),
      m_description(std::move(description))
{
}

std::shared_ptr<DvarSetting> DvarSetting::fromXml(const pugi::xml_node &element)
{
    auto name = childText(element, "name");
    if (!name)
        return nullptr;
    return std::make_shared<DvarSetting>(std::move(*name), childText(element, "dvar").value_or(std::string()),
                                         childText(element, "type").value_or("string"),
                                         childText(element, "category"), childText(element, "description"));
}

std::string DvarSetting::text() const
{
    return formatText("%@ (%@)(%@)(%@): %@", m_name, m_dvar, m_type, m_category.value_or("(none)"),
                      m_description.value_or("(none)"));
}

std::optional<std::string> DvarSetting::dvarValue(const GameServer &server) const
{
    // fromXml leaves the dvar empty when the element names none; such a setting has no value and
    // the cache is not asked.
    if (m_dvar.empty())
        return std::nullopt;
    return server.dvarValue(m_dvar);
}

bool DvarSetting::validateValue(const std::string &value) const
{
    // Scanned, not matched with a pattern: a backtracking matcher recurses
    // once per character of a long value.
    if (m_type == "bool") {
        // Its whole-number part (cut toward zero) is 0 or 1.
        const auto number = parsePlainNumber(value);
        // Both bounds are exclusive: -0.5 and 1.9 pass because they cut to 0 and 1, while -1 and 2
        // fail. Text that is no number fails too.
        return number && *number > -1 && *number < 2;
    }
    if (m_type == "int")
        return isDigitString(value);
    if (m_type == "float")
        return isDecimalText(value);
    return m_type == "string";
}

bool DvarSetting::dvarBoolValue(const GameServer &server) const
{
    const auto value = dvarValue(server);
    if (!value)
        return false;
    const auto number = parsePlainNumber(*value);
    // Wider than the check for "bool": 2 or -1 in the cache counts as true, though validateValue
    // would turn either down.
    return number && *number != 0;
}

void DvarSetting::setDvarValue(GameServer &server, Alerts &alerts, const std::string &value)
{
    const RConReply reply = server.setDvar(m_dvar, value);
    if (reply.ok())
        return;
    // The server named the value it would not take: what it holds is read
    // again, so the setting shows it.
    const bool invalidValue = reply.refused && reply.text.find("not a valid value") != std::string::npos;
    // Any other failure, a refusal with different wording included, gets the dvar's name added and
    // causes no new query.
    if (!invalidValue) {
        showCommandFailure(alerts, formatText("Error setting dvar '%@': %@", m_dvar, reply.text));
        return;
    }
    showCommandFailure(alerts, reply.text);
    // The displayed value comes from the cache, so the re-read itself is the change and has to sit
    // between the two notifications.
    m_dvarValueChanges.notify(ChangePhase::AboutToChange);
    server.updateDvarFromServer(m_dvar);
    m_dvarValueChanges.notify(ChangePhase::Changed);
}

void DvarSetting::setDvarBoolValue(GameServer &server, Alerts &alerts, bool value)
{
    setDvarValue(server, alerts, value ? "1" : "0");
}

} // namespace vx
