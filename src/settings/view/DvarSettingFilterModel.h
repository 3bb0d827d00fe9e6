#pragma once

#include <QSortFilterProxyModel>

namespace vx {

// Keeps the settings whose name, dvar or description contains the filter
// text (case ignored) and the categories that hold one of them.
class DvarSettingFilterModel final : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit DvarSettingFilterModel(QObject *parent = nullptr);

    void setFilterText(const QString &text);
    const QString &filterText() const { return m_text; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QString m_text;
};

} // namespace vx
