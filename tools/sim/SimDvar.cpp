/*
 * Builds dvars of each type, words their domains and converts text into their values. The builders
 * all go through makeDvar, which keeps a value as displayable text, and simConvertValue returns
 * its results in that same form, so values can be compared as strings. The type of a dvar selects
 * the branch in both simDomainText and simConvertValue, so a new type must be added to each, and
 * to the two type name functions. Nothing here keeps state between calls.
 */
#include "SimDvar.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

namespace vx {

namespace {

std::string formatInt(long long value) { return std::to_string(value); }

// Text with no leading number gives 0, and "12abc" gives 12.
long long engineAtoi(const std::string &text)
{
    // atoi reads leading digits and stops at the first other character; the
    // engine's int is 32 bits, so out-of-range numbers saturate.
    long long value = std::strtoll(text.c_str(), nullptr, 10);
    // strtoll itself stops at the 64-bit limits, so even a far longer number still arrives here
    // with the right sign and is clamped: "3000000000" becomes 2147483647.
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return value;
}

bool allDigits(const std::string &text)
{
    // An empty text must not count as a number, or simConvertValue would read it as index 0 and
    // pick the first enum choice.
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

SimDvar makeDvar(const std::string &name, SimDvarType type, std::string value)
{
    SimDvar dvar;
    dvar.name = name;
    dvar.type = type;
    // Assigns from right to left: the text is moved into defaultValue and then copied to value, so
    // both start equal.
    dvar.value = dvar.defaultValue = std::move(value);
    return dvar;
}

} // namespace

std::string simFormatFloat(double value)
{
    char text[64];
    // The trip through float drops the precision a 32-bit value cannot hold, and %g then keeps six
    // significant digits: 0.1 prints as "0.1" and 1234567 as "1.23457e+06".
    std::snprintf(text, sizeof text, "%g", static_cast<double>(static_cast<float>(value)));
    return text;
}

SimDvar simBoolDvar(const std::string &name, bool value)
{
    return makeDvar(name, SimDvarType::Bool, value ? "1" : "0");
}

SimDvar simIntDvar(const std::string &name, long long value, long long min, long long max)
{
    SimDvar dvar = makeDvar(name, SimDvarType::Int, formatInt(value));
    // A double holds any 32-bit integer exactly, so int and float dvars can share the same bound
    // fields.
    dvar.min = static_cast<double>(min);
    dvar.max = static_cast<double>(max);
    return dvar;
}

SimDvar simFloatDvar(const std::string &name, double value, double min, double max)
{
    SimDvar dvar = makeDvar(name, SimDvarType::Float, simFormatFloat(value));
    dvar.min = min;
    dvar.max = max;
    return dvar;
}

SimDvar simStringDvar(const std::string &name, const std::string &value)
{
    return makeDvar(name, SimDvarType::String, value);
}

// The starting value is not checked against the choices, so the caller must pass one of them.
SimDvar simEnumDvar(const std::string &name, const std::string &value, std::vector<std::string> choices)
{
    SimDvar dvar = makeDvar(name, SimDvarType::Enum, value);
    dvar.choices = std::move(choices);
    return dvar;
}

std::string simDomainText(const SimDvar &dvar)
{
    switch (dvar.type) {
    case SimDvarType::Bool:
        return "Domain is 0 or 1";
    case SimDvarType::Int: {
        // A bound at the edge of the 32-bit range counts as absent, which selects one of four
        // wordings. Bounds 0 and 32 give "from 0 to 32".
        const bool noMin = dvar.min <= INT_MIN;
        const bool noMax = dvar.max >= INT_MAX;
        const auto min = formatInt(static_cast<long long>(dvar.min));
        const auto max = formatInt(static_cast<long long>(dvar.max));
        if (noMin && noMax)
            return "Domain is any integer";
        if (noMin)
            return "Domain is any integer " + max + " or smaller";
        if (noMax)
            return "Domain is any integer " + min + " or bigger";
        return "Domain is any integer from " + min + " to " + max;
    }
    case SimDvarType::Float: {
        char text[128];
        std::snprintf(text, sizeof text, "Domain is any number from %g to %g", dvar.min, dvar.max);
        return text;
    }
    case SimDvarType::Enum: {
        std::string text = "Domain is one of the following:";
        for (std::size_t i = 0; i < dvar.choices.size(); ++i) {
            char line[16];
            // The number shown is the index that simConvertValue accepts for the choice, padded to
            // two places so that names line up.
            std::snprintf(line, sizeof line, "\n  %2i: ", static_cast<int>(i));
            text += line + dvar.choices[i];
        }
        return text;
    }
    case SimDvarType::String:
        break;
    }
    return "Domain is any text";
}

SimDvarConversion simConvertValue(const SimDvar &dvar, const std::string &text)
{
    switch (dvar.type) {
    case SimDvarType::Bool:
        return {true, engineAtoi(text) != 0 ? "1" : "0"};
    case SimDvarType::Int: {
        const long long value = engineAtoi(text);
        const bool valid = value >= dvar.min && value <= dvar.max;
        return {valid, formatInt(value)};
    }
    case SimDvarType::Float: {
        // Narrowed to float before the range check, so the check sees the value as it would be
        // stored. A NaN fails both comparisons and is invalid.
        const auto value = static_cast<double>(static_cast<float>(std::atof(text.c_str())));
        const bool valid = value >= dvar.min && value <= dvar.max;
        return {valid, simFormatFloat(value)};
    }
    case SimDvarType::Enum: {
        // Names are tried before indexes, so a choice that is itself called "1" wins over the
        // choice at index 1. The result takes the spelling of the list, not of the input.
        for (const auto &choice : dvar.choices)
            if (strcasecmp(choice.c_str(), text.c_str()) == 0)
                return {true, choice};
        // At most eight digits always fit an int, so atoi cannot overflow. A sign fails the digit
        // test, so "-1" is never an index.
        if (allDigits(text) && text.size() < 9) {
            const auto index = static_cast<std::size_t>(std::atoi(text.c_str()));
            if (index < dvar.choices.size())
                return {true, dvar.choices[index]};
        }
        return {false, text};
    }
    case SimDvarType::String:
        break;
    }
    return {true, text};
}

std::string simTypeName(SimDvarType type)
{
    switch (type) {
    case SimDvarType::Bool: return "bool";
    case SimDvarType::Int: return "int";
    case SimDvarType::Float: return "float";
    case SimDvarType::Enum: return "enum";
    case SimDvarType::String: break;
    }
    return "string";
}

// Reverses simTypeName by trying each type, so the two cannot drift apart in spelling. The match
// is case-sensitive, and an unknown name gives nullopt.
std::optional<SimDvarType> simParseTypeName(const std::string &name)
{
    for (auto type : {SimDvarType::Bool, SimDvarType::Int, SimDvarType::Float, SimDvarType::String,
                      SimDvarType::Enum})
        if (simTypeName(type) == name)
            return type;
    return std::nullopt;
}

} // namespace vx
