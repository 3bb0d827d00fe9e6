#pragma once

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace vx::test {

// The process's time zone set for one test and put back after it.
class LocalZone {
public:
    explicit LocalZone(const char *zone)
    {
        if (const char *old = std::getenv("TZ"))
            m_old = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~LocalZone()
    {
        if (m_old)
            ::setenv("TZ", m_old->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    LocalZone(const LocalZone &) = delete;
    LocalZone &operator=(const LocalZone &) = delete;

    // The instant the local wall clock reads this (the first, if twice).
    static std::chrono::system_clock::time_point at(int year, int month, int day, int hour, int minute, int isDst = -1)
    {
        std::tm tm{};
        tm.tm_year = year - 1900;
        tm.tm_mon = month - 1;
        tm.tm_mday = day;
        tm.tm_hour = hour;
        tm.tm_min = minute;
        tm.tm_isdst = isDst;
        return std::chrono::system_clock::from_time_t(std::mktime(&tm));
    }
    // "2026-03-29 03:00 CEST"
    static std::string text(std::chrono::system_clock::time_point when)
    {
        const std::time_t t = std::chrono::system_clock::to_time_t(when);
        std::tm tm{};
        ::localtime_r(&t, &tm);
        char buffer[64];
        std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M %Z", &tm);
        return buffer;
    }

private:
    std::optional<std::string> m_old;
};

} // namespace vx::test
