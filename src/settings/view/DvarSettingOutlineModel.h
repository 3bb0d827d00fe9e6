#pragma once

#include <QAbstractItemModel>

#include <memory>
#include <vector>

namespace vx {

class DvarSetting;
class DvarSettingCategory;
class DvarSettingEditor;

// The settings of one list as a tree: its categories at the top, their
// settings below. Columns: name, value (the dvar cache's), description. The
// value of a "bool" setting is a check box; every other value is edited as
// text. Every change goes to the server through the editor at once.
class DvarSettingOutlineModel final : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Column { NameColumn, ValueColumn, DescriptionColumn, ColumnCount };
    // The setting's dvar, for the filter.
    static constexpr int DvarRole = Qt::UserRole + 1;

    explicit DvarSettingOutlineModel(DvarSettingEditor &editor, QObject *parent = nullptr);
    ~DvarSettingOutlineModel() override;

    void setCategories(std::vector<std::shared_ptr<DvarSettingCategory>> categories);
    // None for a category row.
    DvarSetting *settingAt(const QModelIndex &index) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Edits of the value column: a check state toggles (the state asked for
    // is not consulted), text is validated and sent.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    DvarSettingEditor &m_editor;
    std::vector<std::shared_ptr<DvarSettingCategory>> m_categories;
};

} // namespace vx
