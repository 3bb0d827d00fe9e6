#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vx {

// How long a temporary ban lasts, in seconds, and how the server's own
// temporary ban compares with it.
class BanDuration final {
public:
    struct Preset {
        const char *title;
        std::int64_t seconds;
    };
    static constexpr std::array<Preset, 4> kPresets{
        {{"5 min", 300}, {"1 h", 3600}, {"1 day", 86400}, {"1 week", 604800}}};
    // Ten years: far beyond any ban, far from overflowing a time.
    static constexpr std::int64_t kMaximumSeconds = 10LL * 365 * 86400;
    // The engine holds a temporary ban this long at most, whatever its dvar says.
    static constexpr std::int64_t kServerMaximumSeconds = 3600;
    static constexpr std::int64_t kServerDefaultSeconds = 300;

    // The free field: a number and an optional unit ("s", "min" or "m", "h",
    // "d", "w" and their longer names), several parts allowed ("1h 30min");
    // a bare number is minutes. None for anything else, for zero and for
    // more than the maximum.
    static std::optional<std::int64_t> parse(std::string_view text);
    // "1 week", "2 days 3 h", "1 h 30 min", "45 s".
    static std::string text(std::int64_t seconds);

    // The server's own temporary ban from its "sv_kickBanTime" value:
    // whole seconds, at most an hour; the engine's default when unreadable.
    static std::int64_t serverSeconds(const std::optional<std::string> &kickBanTime);
    // Whether the console must keep the ban itself because the server's
    // own would end sooner.
    static bool consoleKeeps(std::int64_t seconds, std::int64_t serverSeconds) { return seconds > serverSeconds; }
};

} // namespace vx
