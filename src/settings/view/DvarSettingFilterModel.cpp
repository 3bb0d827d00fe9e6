/*
 * Decides row by row which settings a filter text leaves in sight; categories are never matched by
 * their own name and depend on Qt's recursive filtering.
 */
#include "settings/view/DvarSettingFilterModel.h"

#include "settings/view/DvarSettingOutlineModel.h"

namespace vx {

DvarSettingFilterModel::DvarSettingFilterModel(QObject *parent) : QSortFilterProxyModel(parent)
{
    // A category stays while one of its settings does.
    setRecursiveFilteringEnabled(true);
}

void DvarSettingFilterModel::setFilterText(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Text that differs only in outer blanks, such as "ammo" and "ammo ", does not run the filter
    // again.
    if (trimmed == m_text)
        return;
    m_text = trimmed;
    invalidateFilter();
}

bool DvarSettingFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    // This comes before the category test, so without a text even a category with no settings is
    // shown.
    if (m_text.isEmpty())
        return true;
    if (!sourceParent.isValid())
        return false; // a category: kept only for its matching settings
    const QAbstractItemModel *model = sourceModel();
    const auto contains = [&](int column, int role) {
        return model->index(sourceRow, column, sourceParent).data(role).toString().contains(m_text, Qt::CaseInsensitive);
    };
    return contains(DvarSettingOutlineModel::NameColumn, Qt::DisplayRole) ||
           contains(DvarSettingOutlineModel::NameColumn, DvarSettingOutlineModel::DvarRole) ||
           contains(DvarSettingOutlineModel::DescriptionColumn, Qt::DisplayRole);
}

} // namespace vx
