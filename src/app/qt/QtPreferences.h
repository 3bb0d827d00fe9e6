#pragma once

#include "platform/Preferences.h"

#include <QSettings>

#include <memory>

namespace vx {

// Preferences in QSettings; registered defaults are kept in memory only and
// answer for keys that were never stored.
class QtPreferences final : public Preferences {
public:
    // The application's own settings (organisation and name of the running program).
    QtPreferences();
    // Settings in an INI file of its own, for tests and tools.
    explicit QtPreferences(const QString &iniFile);

    void registerDefaults(const std::map<std::string, PreferenceValue> &defaults) override;

    bool boolValue(const std::string &key) const override;
    long long intValue(const std::string &key) const override;
    std::string stringValue(const std::string &key) const override;

    void setBool(const std::string &key, bool value) override;
    void setInt(const std::string &key, long long value) override;
    void setString(const std::string &key, const std::string &value) override;

private:
    void keepToOwner();

    template <typename T>
    T value(const std::string &key) const;

    std::unique_ptr<QSettings> m_settings;
    std::map<std::string, PreferenceValue> m_defaults;
};

} // namespace vx
