#include "transport/RCon.h"

#include "base/TextUtils.h"
#include "transport/DatagramPacket.h"
#include "transport/TrafficLog.h"
#include "base/Windows1252.h"

#include <thread>

namespace vx {

RConReply RCon::sendTo(const std::string &host, std::int64_t port, const std::string &password,
                       const std::string &command)
{
    return sendToWithLimits(host, port, password, command, ReceiveLimits{});
}

RConReply RCon::sendToWithLimits(const std::string &host, std::int64_t port, const std::string &password,
                                 const std::string &command, const ReceiveLimits &limits)
{
    std::string error;
    std::optional<DatagramPacket> channel =
        DatagramPacket::create(host, static_cast<std::uint16_t>(port), &error, limits);
    if (!channel)
        return {RConResultError, error};

    const std::string request = password + " " + command;
    // A longer line is cut by the server and never run, yet its empty reply
    // would look like success.
    const std::size_t requestBytes = utf8ToWindows1252(request).size();
    if (requestBytes > kMaxRequestBytes)
        return {RConResultError, formatText("The command is too long for the server (%u bytes; at most %u).",
                                            requestBytes, kMaxRequestBytes)};

    TrafficLog log(host, port);
    // A retry waits a little after sending, so that a reply to an earlier
    // transmission that is still on its way is waiting when it listens.
    static constexpr std::chrono::microseconds kSleepBeforeReceive[] = {
        std::chrono::microseconds(0), std::chrono::microseconds(500000), std::chrono::microseconds(750000)};
    MultiReply result;
    for (int attempt = 1; attempt <= 3; ++attempt) {
        log.logSend(attempt, command);
        channel->send(request);
        if (kSleepBeforeReceive[attempt - 1].count() > 0)
            std::this_thread::sleep_for(kSleepBeforeReceive[attempt - 1]);
        result = channel->receiveMulti();
        log.logResult(attempt, resultStr(result.reply.code), result.reply.ok() ? result.packetsReceived : 0);
        if (result.reply.code != RConResultTimedOut)
            break;
    }
    if (!result.reply.ok())
        result.reply.text = resultStr(result.reply.code);
    channel->close();
    return std::move(result.reply);
}

std::string RCon::resultStr(RConResult code)
{
    switch (code) {
    case RConResultSuccess:
        return "RConResultSuccess";
    case RConResultTimedOut:
        return "A connection attempt failed because the connected party did not properly respond after a period "
               "of time, or established a connection failed because connected host has failed to respond.";
    case RConResultInvalidPassword:
        return "Invalid Password.";
    case RConResultInvalidPacket:
        return "RConResultInvalidPacket";
    case RConResultNullReply:
        return "RConResultNullReply";
    case RConResultError:
        break;
    }
    return "RConResultError";
}

} // namespace vx
