#pragma once

#include "base/Observers.h"

#include <QDialog>

#include <map>
#include <string>

class QLabel;
class QTabWidget;

namespace vx {

class Preferences;
class PreferencesModel;
struct PreferenceDescription;

// The Preferences window: one page per group, each field checked as it is
// typed with the reason shown under it, a value that passes stored (and
// followed at once by what can follow it), Restore Defaults. Its size,
// place and last page are kept in `state` between runs.
class PreferencesDialog final : public QDialog {
    Q_OBJECT
public:
    static constexpr const char *kGeometryKey = "preferencesWindowGeometry";
    static constexpr const char *kPageKey = "preferencesWindowPage";

    PreferencesDialog(PreferencesModel &model, Preferences &state, QWidget *parent = nullptr);
    ~PreferencesDialog() override;

    // Every field shows the stored value again, with no reason.
    void reload();

    // For the tests: the field of a key (its editor) and its reason line.
    QWidget *field(const std::string &key) const;
    QLabel *reasonLabel(const std::string &key) const;
    QTabWidget *pages() const { return m_pages; }

protected:
    void hideEvent(QHideEvent *event) override;

private:
    struct Field {
        const PreferenceDescription *description = nullptr;
        QWidget *editor = nullptr;
        QLabel *reason = nullptr;
    };
    QWidget *buildPage(const std::string &group);
    QWidget *buildEditor(Field &field);
    void edited(const std::string &key, const std::string &text);
    void load(const Field &field);
    void saveState();

    PreferencesModel &m_model;
    Preferences &m_state;
    QTabWidget *m_pages;
    std::map<std::string, Field> m_fields;
    // The key this window is storing: its own field keeps what was typed.
    std::string m_storing;
    SubscriptionId m_changes = 0;
};

} // namespace vx
