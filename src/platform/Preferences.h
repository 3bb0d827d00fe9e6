#pragma once

#include <map>
#include <string>
#include <variant>

namespace vx {

using PreferenceValue = std::variant<bool, long long, std::string>;

// The user's preferences: stored values first, then registered defaults.
class Preferences {
public:
    virtual ~Preferences() = default;

    virtual void registerDefaults(const std::map<std::string, PreferenceValue> &defaults) = 0;

    // A missing key with no default reads as false, 0 or the empty text.
    virtual bool boolValue(const std::string &key) const = 0;
    virtual long long intValue(const std::string &key) const = 0;
    virtual std::string stringValue(const std::string &key) const = 0;

    virtual void setBool(const std::string &key, bool value) = 0;
    virtual void setInt(const std::string &key, long long value) = 0;
    virtual void setString(const std::string &key, const std::string &value) = 0;
};

} // namespace vx
