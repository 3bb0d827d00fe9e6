/*
 * Keeps a running estimate of each server's reply time and turns it into a wait before a changing
 * request is repeated. Estimates are held per host and port behind one mutex; estimate() returns a
 * copy, or an empty estimate for an unknown server.
 */
#include "transport/ReplyTimes.h"

#include <algorithm>

namespace vx {

void ReplyTimeEstimate::addSample(Duration replyTime)
{
    replyTime = std::max(replyTime, Duration(0));
    if (m_samples++ == 0) {
        m_smoothed = replyTime;
        m_variation = replyTime / 2;
        return;
    }
    // Measured before this sample moves the average: 1000 ms then 1800 ms gives deviation 800,
    // variation (3 * 500 + 800) / 4 = 575 and average 1100.
    const Duration deviation = m_smoothed > replyTime ? m_smoothed - replyTime : replyTime - m_smoothed;
    m_variation = (3 * m_variation + deviation) / 4;
    m_smoothed = (7 * m_smoothed + replyTime) / 8;
}

std::chrono::milliseconds ReplyTimeEstimate::changeResendWait() const
{
    if (!m_samples)
        return kMinChangeResendWait;
    // For average 1100 and variation 575 the candidates are 2000, 4400 and 3400 ms, so the wait is
    // 4400 ms.
    const Duration wait = std::max({Duration(kMinChangeResendWait), 4 * m_smoothed, m_smoothed + 4 * m_variation});
    return std::min(std::chrono::ceil<std::chrono::milliseconds>(wait), kMaxChangeResendWait);
}

void ServerReplyTimes::addSample(const std::string &host, std::uint16_t port, ReplyTimeEstimate::Duration replyTime)
{
    std::lock_guard lock(m_mutex);
    m_servers[{host, port}].addSample(replyTime);
}

ReplyTimeEstimate ServerReplyTimes::estimate(const std::string &host, std::uint16_t port) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_servers.find({host, port});
    return it == m_servers.end() ? ReplyTimeEstimate() : it->second;
}

} // namespace vx
