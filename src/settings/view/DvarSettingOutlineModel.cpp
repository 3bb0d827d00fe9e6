/*
 * Presents a list of categories and their settings to Qt as a two-level tree and passes edits to
 * the shared editor. The tree keeps no nodes of its own: an index holds its row and an internal
 * id, from which the category and the setting are looked up on each call. Values are not stored
 * here either; data() asks the editor for them whenever a view paints or opens a cell. An edit
 * goes through setData(), which then announces the cell so that views read it again.
 */
#include "settings/view/DvarSettingOutlineModel.h"

#include "catalogs/DvarSettingCategory.h"
#include "settings/DvarSettingEditor.h"

namespace vx {

namespace {

// A category's index carries 0; a setting's carries its category's row + 1.
constexpr quintptr kCategoryId = 0;

QString qs(const std::string &text) { return QString::fromStdString(text); }

} // namespace

DvarSettingOutlineModel::DvarSettingOutlineModel(DvarSettingEditor &editor, QObject *parent)
    : QAbstractItemModel(parent), m_editor(editor)
{
}

DvarSettingOutlineModel::~DvarSettingOutlineModel() = default;

void DvarSettingOutlineModel::setCategories(std::vector<std::shared_ptr<DvarSettingCategory>> categories)
{
    // The swap must stand between these two calls: indexes made from the old categories become
    // invalid, and views and the filter model drop theirs.
    beginResetModel();
    m_categories = std::move(categories);
    endResetModel();
}

DvarSetting *DvarSettingOutlineModel::settingAt(const QModelIndex &index) const
{
    // An index of the filter model is turned away too; it has to be mapped to this model first,
    // since its internal id means something else.
    if (!index.isValid() || index.model() != this || index.internalId() == kCategoryId)
        return nullptr;
    const auto &children = m_categories[std::size_t(index.internalId() - 1)]->children();
    // The row is not checked here, so the index must have been made for the categories as they
    // stand now.
    return children[std::size_t(index.row())].get();
}

QModelIndex DvarSettingOutlineModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || column >= ColumnCount)
        return {};
    if (!parent.isValid())
        return std::size_t(row) < m_categories.size() ? createIndex(row, column, kCategoryId) : QModelIndex();
    // Only column 0 of a category has children; a setting, or another column of a category, gives
    // no index.
    if (parent.internalId() != kCategoryId || parent.column() != 0)
        return {};
    const auto &children = m_categories[std::size_t(parent.row())]->children();
    if (std::size_t(row) >= children.size())
        return {};
    // The third setting of the second category gets row 2 and id 2, which is category row 1 plus
    // 1.
    return createIndex(row, column, quintptr(parent.row()) + 1);
}

QModelIndex DvarSettingOutlineModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == kCategoryId)
        return {};
    // Reverses the id made in index(): id 2 leads back to category row 1. Column 0 is the one that
    // index() and rowCount() accept as a parent.
    return createIndex(int(child.internalId() - 1), 0, kCategoryId);
}

int DvarSettingOutlineModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_categories.size());
    if (parent.internalId() != kCategoryId || parent.column() != 0)
        return 0;
    return int(m_categories[std::size_t(parent.row())]->children().size());
}

int DvarSettingOutlineModel::columnCount(const QModelIndex &) const { return ColumnCount; }

QVariant DvarSettingOutlineModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const DvarSetting *setting = settingAt(index);
    if (!setting) {
        // A category answers with its name alone; its other columns and roles, the tooltip among
        // them, stay empty.
        if (index.column() == NameColumn && (role == Qt::DisplayRole || role == Qt::EditRole))
            return qs(m_categories[std::size_t(index.row())]->name());
        return {};
    }
    const bool checkBox = DvarSettingEditor::showsCheckBox(*setting);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (index.column() == NameColumn)
            return qs(setting->name());
        if (index.column() == DescriptionColumn)
            return qs(setting->settingDescription());
        if (role == Qt::DisplayRole) {
            // The server's default stands beside a changed value, both as
            // plain text; editing starts from the value alone, as the
            // server holds it (colour codes kept).
            const std::string note = m_editor.defaultNote(*setting);
            // The check box already shows the value, so the text beside it is the note or nothing.
            if (checkBox)
                return note.empty() ? QVariant() : qs(note);
            const std::string shown = m_editor.shownValue(*setting);
            return qs(note.empty() ? shown : shown + " " + note);
        }
        // A setting without a value in the cache starts the line edit empty.
        return qs(m_editor.value(*setting).value_or(std::string()));
    case Qt::CheckStateRole:
        if (index.column() == ValueColumn && checkBox)
            return m_editor.boolValue(*setting) ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::ToolTipRole:
        // The column is not looked at, so the tooltip appears anywhere in a setting's row.
        return qs(setting->dvar());
    case DvarRole:
        return qs(setting->dvar());
    default:
        return {};
    }
}

QVariant DvarSettingOutlineModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NameColumn: return tr("Setting");
    case ValueColumn: return tr("Value");
    case DescriptionColumn: return tr("Description");
    default: return {};
    }
}

Qt::ItemFlags DvarSettingOutlineModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const DvarSetting *setting = settingAt(index);
    if (!setting) {
        return flags;
    }
    flags |= Qt::ItemNeverHasChildren;
    // A value cell gets exactly one of the two flags; the delegate and the view's key handling
    // choose between toggling and text editing by it.
    if (index.column() == ValueColumn)
        flags |= DvarSettingEditor::showsCheckBox(*setting) ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return flags;
}

bool DvarSettingOutlineModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    DvarSetting *setting = settingAt(index);
    if (!setting || index.column() != ValueColumn)
        return false;
    if (DvarSettingEditor::showsCheckBox(*setting)) {
        // Each kind of cell takes one role only, so a text write cannot reach a check box, nor a
        // check state a text value.
        if (role != Qt::CheckStateRole)
            return false;
        m_editor.toggleBool(*setting);
    } else {
        if (role != Qt::EditRole)
            return false;
        m_editor.commitText(*setting, value.toString().toStdString());
    }
    // Shows what the cache holds now: the new value, the old one after a
    // failure or a refused edit, or the value the server was asked again for.
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole, Qt::CheckStateRole});
    // True means that the edit was passed to the editor, not that the server took it.
    return true;
}

} // namespace vx
