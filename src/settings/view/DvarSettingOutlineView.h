#pragma once

#include <QTreeView>

#include <memory>
#include <vector>

namespace vx {

class DvarSettingCategory;
class DvarSettingEditor;
class DvarSettingFilterModel;
class DvarSettingOutlineModel;

// A settings outline: the categories of one list with their settings, all
// open; values are edited in place (a check box for "bool" settings). A
// filter text narrows the rows to the settings whose name, dvar or
// description contains it. From the keyboard, on the selected row: Space
// toggles a check box, Return, Enter or F2 edits a value.
class DvarSettingOutlineView final : public QTreeView {
    Q_OBJECT
public:
    explicit DvarSettingOutlineView(DvarSettingEditor &editor, QWidget *parent = nullptr);
    ~DvarSettingOutlineView() override;

    // Reloads with every category open.
    void setCategories(std::vector<std::shared_ptr<DvarSettingCategory>> categories);
    void setFilterText(const QString &text);

    DvarSettingOutlineModel *settingsModel() const { return m_model; }
    // The index of the model shown for a row of the settings model.
    QModelIndex viewIndex(const QModelIndex &settingsIndex) const;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // True when the key acted on the value of the selected row.
    bool actOnSelectedValue(const QKeyEvent &event);

    DvarSettingOutlineModel *m_model;
    DvarSettingFilterModel *m_filter;
};

} // namespace vx
