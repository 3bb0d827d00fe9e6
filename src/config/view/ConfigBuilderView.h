#pragma once

#include "config/ConfigBuilderTabRule.h"
#include "config/ConfigFileWriter.h"

#include <QWidget>

#include <memory>

class QPushButton;
class QStandardItemModel;
class QTableView;

namespace vx {

class CoDGametype;
class CoDSettings;
class ConfigLoadView;
class ConfigLoader;
class ConfigProgressWindow;

// The Config Builder tab page: the setting groups and the gametypes to write,
// Save and Load, and the progress window of a load. The tables follow the
// catalogs, which reload at every connection.
class ConfigBuilderView final : public QWidget {
    Q_OBJECT
public:
    explicit ConfigBuilderView(QWidget *parent = nullptr);
    ~ConfigBuilderView() override;

    // The loader's progress window; it exists before the loader does.
    ConfigLoadView &progressWindow();
    ConfigProgressWindow &progressDialog() { return *m_progress; }

    // The catalogs go before this page, so it never unsubscribes from them.
    void attach(CoDSettings &settings, CoDGametype &gametypes, ConfigFileWriter &writer, ConfigLoader &loader);

    // Told at every settled change of tab whether this page is the one
    // shown: the second time it is brought up, every row of both tables is
    // selected.
    void configBuilderTabShown(bool shown);
    void selectAllRows();

    // The chosen rows in table order.
    ConfigFileWriter::SettingLists selectedGroups() const;
    ConfigFileWriter::SettingLists selectedGametypes() const;

    // Load works only on a connected server.
    void setConnected(bool connected);

    void saveConfigButtonPressed();
    void loadConfigButtonPressed();

    QTableView *groupTable() const { return m_groupTable; }
    QTableView *gametypeTable() const { return m_gametypeTable; }
    QPushButton *saveButton() const { return m_saveButton; }
    QPushButton *loadButton() const { return m_loadButton; }

private:
    void showGroups();
    void showGametypes();
    static ConfigFileWriter::SettingLists selectedLists(const QTableView *table,
                                                        const ConfigFileWriter::SettingLists &lists);

    CoDSettings *m_settings = nullptr;
    CoDGametype *m_gametypes = nullptr;
    ConfigFileWriter *m_writer = nullptr;
    ConfigLoader *m_loader = nullptr;
    ConfigBuilderTabRule m_tabRule;
    ConfigFileWriter::SettingLists m_groupRows;
    ConfigFileWriter::SettingLists m_gametypeRows;

    QStandardItemModel *m_groupModel;
    QStandardItemModel *m_gametypeModel;
    QTableView *m_groupTable;
    QTableView *m_gametypeTable;
    QPushButton *m_saveButton;
    QPushButton *m_loadButton;
    std::unique_ptr<ConfigProgressWindow> m_progress;
};

} // namespace vx
