/*
 * Keeps a group's settings in name order, whether they arrive together or singly.
 */
#include "catalogs/DvarSettingCategory.h"

#include <algorithm>

namespace vx {

namespace {

bool byName(const std::shared_ptr<DvarSetting> &a, const std::shared_ptr<DvarSetting> &b)
{
    return a->name() < b->name();
}

} // namespace

void DvarSettingCategory::setChildren(std::vector<std::shared_ptr<DvarSetting>> children)
{
    // Stable, so settings of equal name keep their given order.
    std::stable_sort(children.begin(), children.end(), byName);
    m_children = std::move(children);
}

void DvarSettingCategory::addChild(std::shared_ptr<DvarSetting> setting)
{
    // Needs m_children sorted already; a new setting lands after those of equal name, as the
    // stable sort would place it.
    const auto at = std::upper_bound(m_children.begin(), m_children.end(), setting, byName);
    m_children.insert(at, std::move(setting));
}

const DvarSettingTreeItem *DvarSettingCategory::childAt(std::size_t index) const
{
    return index < m_children.size() ? m_children[index].get() : nullptr;
}

} // namespace vx
