#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace vx {

// How long one server takes to answer, smoothed over its replies as TCP
// smooths round-trip times (RFC 6298): the first sample R gives SRTT = R and
// RTTVAR = R/2; each later one RTTVAR = 3/4 RTTVAR + 1/4 |SRTT - R|, then
// SRTT = 7/8 SRTT + 1/8 R.
class ReplyTimeEstimate final {
public:
    using Duration = std::chrono::microseconds;

    void addSample(Duration replyTime);
    std::optional<Duration> smoothed() const { return m_samples ? std::optional(m_smoothed) : std::nullopt; }
    Duration variation() const { return m_variation; }

    // How long a request that changes something waits for its reply before
    // it is sent again: at least 2 s, at least four times the smoothed reply
    // time and at least the RFC's SRTT + 4 RTTVAR, at most 20 s.
    std::chrono::milliseconds changeResendWait() const;

    static constexpr std::chrono::milliseconds kMinChangeResendWait{2000};
    static constexpr std::chrono::milliseconds kMaxChangeResendWait{20000};

private:
    std::uint64_t m_samples = 0;
    Duration m_smoothed{0};
    Duration m_variation{0};
};

// The reply times of the servers one exchange chain talks to, each learned
// from that server's own replies. Safe from any thread.
class ServerReplyTimes final {
public:
    void addSample(const std::string &host, std::uint16_t port, ReplyTimeEstimate::Duration replyTime);
    ReplyTimeEstimate estimate(const std::string &host, std::uint16_t port) const;

private:
    mutable std::mutex m_mutex;
    std::map<std::pair<std::string, std::uint16_t>, ReplyTimeEstimate> m_servers;
};

} // namespace vx
