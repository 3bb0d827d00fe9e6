#pragma once

#include "catalogs/DvarSettingTreeItem.h"
#include "base/Observers.h"

#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <string>

namespace vx {

class Alerts;

// One described server setting. Its value is not stored here: it is the dvar
// cache's entry for `dvar`.
class DvarSetting final : public DvarSettingTreeItem {
public:
    DvarSetting() = default;
    DvarSetting(std::string name, std::string dvar, std::string type = "string",
                std::optional<std::string> category = std::nullopt,
                std::optional<std::string> description = std::nullopt);

    // From a "DvarSetting" element; none when it has no "name" child. A missing
    // "type" gives "string", a missing "dvar" the empty text.
    static std::shared_ptr<DvarSetting> fromXml(const pugi::xml_node &element);

    const std::string &name() const override { return m_name; }
    const std::string &dvar() const { return m_dvar; }
    const std::string &type() const { return m_type; }
    // None: the list's own name serves as the category.
    const std::optional<std::string> &category() const { return m_category; }
    const std::optional<std::string> &description() const { return m_description; }

    void setName(std::string name) { m_name = std::move(name); }
    void setDvar(std::string dvar) { m_dvar = std::move(dvar); }
    void setType(std::string type) { m_type = std::move(type); }
    void setCategory(std::optional<std::string> category) { m_category = std::move(category); }
    void setDescription(std::optional<std::string> description) { m_description = std::move(description); }

    // "name (dvar)(type)(category): description", for logs.
    std::string text() const;

    bool isLeaf() const override { return true; }
    std::size_t childCount() const override { return 0; }
    const DvarSettingTreeItem *childAt(std::size_t) const override { return nullptr; }
    std::string settingDescription() const override { return m_description.value_or(std::string()); }
    std::optional<std::string> dvarValue(const GameServer &server) const override;

    // Whether a typed value fits the type; the exact lower-case type names
    // only, so a type the file spells otherwise accepts nothing.
    bool validateValue(const std::string &value) const;
    // The cached value as a number is not zero; no value or no number is false.
    bool dvarBoolValue(const GameServer &server) const;

    // Sets the dvar on the server; failures and refused values are shown. A
    // refused value is read back, so the setting shows what the server holds.
    void setDvarValue(GameServer &server, Alerts &alerts, const std::string &value);
    void setDvarBoolValue(GameServer &server, Alerts &alerts, bool value);

    // Around the re-read of a refused value.
    Observers<ChangePhase> &dvarValueChanges() { return m_dvarValueChanges; }

private:
    std::string m_name;
    std::string m_dvar;
    std::string m_type = "string";
    std::optional<std::string> m_category;
    std::optional<std::string> m_description;
    Observers<ChangePhase> m_dvarValueChanges;
};

} // namespace vx
