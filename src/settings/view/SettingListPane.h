#pragma once

#include "settings/SettingListView.h"

#include <QWidget>

class QLineEdit;
class QListWidget;

namespace vx {

class DvarSettingEditor;
class DvarSettingOutlineView;
class SettingListController;

// A list of setting lists (groups or gametypes) beside a filter field and the
// outline of the chosen list's settings.
class SettingListPane final : public QWidget, public SettingListView {
    Q_OBJECT
public:
    SettingListPane(const QString &listTitle, DvarSettingEditor &editor, QWidget *parent = nullptr);
    ~SettingListPane() override;

    // The controller takes this pane as its view, so it comes after it.
    void attach(SettingListController &controller);

    void showListNames(const std::vector<std::string> &names) override;
    void showSelectedRow(std::optional<std::size_t> row) override;
    void showSettings(const std::vector<std::shared_ptr<DvarSettingCategory>> &categories) override;

    QListWidget *list() const { return m_list; }
    QLineEdit *filterField() const { return m_filter; }
    DvarSettingOutlineView *outline() const { return m_outline; }

private:
    SettingListController *m_controller = nullptr;
    QListWidget *m_list;
    QLineEdit *m_filter;
    DvarSettingOutlineView *m_outline;
};

} // namespace vx
