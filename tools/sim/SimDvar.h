#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vx {

enum class SimDvarType { Bool, Int, Float, String, Enum };

// One console variable as the engine holds it: a typed value with its
// registration default, its domain and the flags that decide who may set it.
struct SimDvar {
    std::string name;
    SimDvarType type = SimDvarType::String;
    std::string value;        // displayable form: bools 0/1, floats %g
    std::string defaultValue; // the value it was registered with
    std::optional<std::string> latched; // waits for the next map load
    double min = 0;           // Int and Float domains
    double max = 0;
    std::vector<std::string> choices; // Enum domain
    bool readOnly = false;
    bool writeProtected = false;
    bool latchedFlag = false; // a set only takes effect after a map load
    bool hidden = false;      // known to the server, left out of "dvardump"
};

// What a text becomes when the engine converts it for a dvar.
struct SimDvarConversion {
    bool valid = false;
    std::string value; // displayable converted value; the text itself when invalid
};

SimDvar simBoolDvar(const std::string &name, bool value);
SimDvar simIntDvar(const std::string &name, long long value, long long min, long long max);
SimDvar simFloatDvar(const std::string &name, double value, double min, double max);
SimDvar simStringDvar(const std::string &name, const std::string &value);
SimDvar simEnumDvar(const std::string &name, const std::string &value, std::vector<std::string> choices);

// "Domain is ..." as the engine words it, without indent or line feed.
std::string simDomainText(const SimDvar &dvar);
// Converts like the engine: numbers through atoi/atof (so "abc" is 0), bools
// through atoi, enum choices by name ignoring case or by index.
SimDvarConversion simConvertValue(const SimDvar &dvar, const std::string &text);
// %g of the value held as the engine's 32-bit float.
std::string simFormatFloat(double value);
std::string simTypeName(SimDvarType type);
std::optional<SimDvarType> simParseTypeName(const std::string &name);

} // namespace vx
