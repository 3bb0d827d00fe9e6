/*
 * Turns an XML element into a list of settings filed by category. fromXml gathers the settings and
 * setSettings indexes them by name and by category, then derives the ordered children that the
 * tree access uses. Both indexes share the same setting objects, but their keys are taken at that
 * moment, so renaming a setting later does not refile it.
 */
#include "catalogs/DvarSettingList.h"

#include "base/XmlReading.h"
#include "base/TextUtils.h"

namespace vx {

DvarSettingList::DvarSettingList(std::string name, std::optional<std::string> dvarName)
    : m_name(std::move(name)), m_dvarName(std::move(dvarName))
{
}

std::shared_ptr<DvarSettingList> DvarSettingList::fromXml(const pugi::xml_node &element)
{
    auto name = childText(element, "name");
    if (!name)
        return nullptr;
    // The name comes first, so that settings without a category are filed
    // under it.
    auto list = std::make_shared<DvarSettingList>(std::move(*name), childText(element, "dvarName"));
    static const pugi::xpath_query settingElements(".//DvarSetting");
    auto nodes = settingElements.evaluate_node_set(element);
    // An XPath result need not come in document order, and the order decides which of two settings
    // with one name is kept.
    nodes.sort();
    std::vector<std::shared_ptr<DvarSetting>> settings;
    settings.reserve(nodes.size());
    for (const auto &node : nodes)
        if (auto setting = DvarSetting::fromXml(node.node()))
            settings.push_back(std::move(setting));
    list->setSettings(settings);
    return list;
}

void DvarSettingList::setSettings(const std::vector<std::shared_ptr<DvarSetting>> &settings)
{
    std::map<std::string, std::shared_ptr<DvarSetting>> byName;
    std::map<std::string, std::shared_ptr<DvarSettingCategory>> byCategory;
    for (const auto &setting : settings) {
        // Skipping before the filing keeps a duplicate out of the categories too, even when it
        // names a different one.
        if (!byName.emplace(setting->name(), setting).second)
            continue;
        const std::string category = setting->category().value_or(m_name);
        // A category seen for the first time yields a null pointer here, filled in just below.
        auto &node = byCategory[category];
        if (!node)
            node = std::make_shared<DvarSettingCategory>(category);
        node->addChild(setting);
    }
    m_settingsList = std::move(byName);
    m_categorizedSettingsList = std::move(byCategory);
    // Must follow the move of the new map, or the children would still be the old categories.
    m_children = valuesSortedByKey(m_categorizedSettingsList);
}

std::vector<std::shared_ptr<DvarSetting>> DvarSettingList::settings() const
{
    return valuesSortedByKey(m_settingsList);
}

const DvarSettingTreeItem *DvarSettingList::childAt(std::size_t index) const
{
    return index < m_children.size() ? m_children[index].get() : nullptr;
}

} // namespace vx
