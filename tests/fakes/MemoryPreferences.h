/*
 * Holds preferences in two maps, one for values that were set and one for registered defaults; a
 * read tries the first, then the second.
 */
#pragma once

#include "platform/Preferences.h"

namespace vx::test {

class MemoryPreferences final : public Preferences {
public:
    void registerDefaults(const std::map<std::string, PreferenceValue> &defaults) override
    {
        // A later call replaces the defaults of the keys it names and keeps the others; values
        // already set still win.
        for (const auto &[key, value] : defaults)
            m_defaults[key] = value;
    }

    bool boolValue(const std::string &key) const override { return get<bool>(key); }
    long long intValue(const std::string &key) const override { return get<long long>(key); }
    std::string stringValue(const std::string &key) const override { return get<std::string>(key); }

    void setBool(const std::string &key, bool value) override { m_stored[key] = value; }
    void setInt(const std::string &key, long long value) override { m_stored[key] = value; }
    void setString(const std::string &key, const std::string &value) override { m_stored[key] = value; }

private:
    template <typename T>
    T get(const std::string &key) const
    {
        for (const auto *map : {&m_stored, &m_defaults}) {
            auto it = map->find(key);
            // No conversion between types: with true set and a long long default of 5, intValue()
            // skips the bool and returns 5; without that default it returns 0.
            if (it != map->end() && std::holds_alternative<T>(it->second))
                return std::get<T>(it->second);
        }
        return T{};
    }

    std::map<std::string, PreferenceValue> m_defaults;
    std::map<std::string, PreferenceValue> m_stored;
};

} // namespace vx::test
