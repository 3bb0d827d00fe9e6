#include "transport/RCon.h"

#include "base/TextUtils.h"
#include "base/Windows1252.h"
#include "transport/DatagramPacket.h"
#include "transport/HostResolution.h"
#include "transport/MapCommand.h"
#include "transport/ReplyTimes.h"
#include "transport/TrafficLog.h"

#include <algorithm>
#include <vector>

namespace vx {

namespace {

constexpr int kTransmissions = 3;

// A resend first gives a reply to an earlier transmission that is still on
// its way a little more time: the wait for a first datagram after
// transmission k is this plus that transmission's timeout.
constexpr std::chrono::milliseconds kGraceBeforeReceive[kTransmissions] = {
    std::chrono::milliseconds(0), std::chrono::milliseconds(500), std::chrono::milliseconds(750)};

std::string secondsText(std::chrono::milliseconds wait)
{
    if (wait.count() % 1000 == 0)
        return std::to_string(wait.count() / 1000);
    return formatText("%.1f", static_cast<double>(wait.count()) / 1000.0);
}

} // namespace

RConReply RCon::sendTo(const std::string &host, std::int64_t port, const std::string &password,
                       const std::string &command, const RConOptions &options)
{
    return sendTo(host, port, password, command, resendClassOf(command), options);
}

RConReply RCon::sendTo(const std::string &host, std::int64_t port, const std::string &password,
                       const std::string &command, ResendClass resend, const RConOptions &options)
{
    const auto wirePort = static_cast<std::uint16_t>(port);
    // A name is looked up once for the whole exchange: every transmission
    // goes to the one address, and the server's reply times are its own
    // however its host was spelled.
    const ResolvedHost resolved = resolveHost(host);
    if (!resolved.ok())
        return {RConResultError, resolved.error};
    const std::string &address = resolved.address;
    std::string error;
    std::optional<DatagramPacket> firstChannel = DatagramPacket::create(address, wirePort, &error, options.limits);
    if (!firstChannel)
        return {RConResultError, error};

    const std::string request = password + " " + command;
    // A longer line is cut by the server and never run, yet its empty reply
    // would look like success.
    const std::size_t requestBytes = utf8ToWindows1252(request).size();
    if (requestBytes > kMaxRequestBytes)
        return {RConResultError, formatText("The command is too long for the server (%u bytes; at most %u).",
                                            requestBytes, kMaxRequestBytes)};

    TrafficLog log(host, port, options.trafficLog && options.trafficLog->load());
    if (holdsMapCommand(command))
        resend = ResendClass::MapCommand;
    const bool loadsMap = resend == ResendClass::MapCommand;
    // Never shorter than the wait of an ordinary first transmission.
    const std::chrono::milliseconds mapWait = std::max(options.mapCommandTimeout, DatagramPacket::timeout(1));
    // A server that takes longer than half a second would run a resend of a
    // change as a second command: a change waits for as long as this server
    // has been seen to need, with room to spare.
    const std::chrono::milliseconds changeWait = options.replyTimes
                                                     ? options.replyTimes->estimate(address, wirePort).changeResendWait()
                                                     : ReplyTimeEstimate::kMinChangeResendWait;
    const int transmissions = loadsMap ? 1 : kTransmissions;
    // Every transmission has a socket of its own and all of them are
    // listened to, so a late reply to an earlier one is still taken, whole,
    // and never joined with the reply to another.
    std::vector<DatagramPacket> channels;
    channels.reserve(kTransmissions);
    channels.push_back(std::move(*firstChannel));
    std::vector<std::chrono::steady_clock::time_point> sentAt;
    sentAt.reserve(kTransmissions);
    MultiReply result;
    std::optional<FirstArrival> arrival;
    for (int attempt = 1; attempt <= transmissions; ++attempt) {
        if (attempt > 1) {
            channels.push_back(std::move(*DatagramPacket::create(address, wirePort, nullptr, options.limits)));
            channels.back().setSendAttemptNum(static_cast<unsigned>(attempt - 1));
        }
        DatagramPacket &channel = channels.back();
        log.logSend(attempt, command);
        sentAt.push_back(std::chrono::steady_clock::now());
        channel.send(request);
        const std::chrono::milliseconds timeout = DatagramPacket::timeout(channel.sendAttemptNum());
        std::chrono::milliseconds firstWait = kGraceBeforeReceive[attempt - 1] + timeout;
        if (loadsMap)
            firstWait = mapWait;
        else if (resend == ResendClass::Change)
            firstWait = changeWait;
        result = DatagramPacket::receiveMultiFromAny(channels, firstWait, timeout, &arrival);
        log.logResult(attempt, resultStr(result.reply.code), result.reply.ok() ? result.packetsReceived : 0);
        if (result.reply.code != RConResultTimedOut)
            break;
    }
    // Each transmission has its own socket, so the reply says which one it
    // answers and its time is never confused with a resend's. A map load's
    // time is not the server's reply time.
    if (options.replyTimes && arrival && !loadsMap && arrival->channel < sentAt.size())
        options.replyTimes->addSample(
            address, wirePort,
            std::chrono::duration_cast<ReplyTimeEstimate::Duration>(arrival->at - sentAt[arrival->channel]));
    if (loadsMap && result.reply.code == RConResultTimedOut) {
        result.reply.text = "The server did not reply within " + secondsText(mapWait) +
                            " seconds; it may still be loading the map.";
    } else if (result.socketFailure) {
        // "Too many open files" alone does not say which server was asked.
        result.reply.text = formatText("Network error with %@:%u: %@.", host, static_cast<unsigned>(wirePort),
                                       result.reply.text);
    } else if (!result.reply.ok()) {
        result.reply.text = resultStr(result.reply.code);
    }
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
