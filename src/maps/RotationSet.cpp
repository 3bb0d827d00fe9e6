/*
 * Measures, checks and sends the requests that make a text the server's rotation. The check uses
 * the same names and text as the sending, so it has to be kept in step with sendRotation. Callers
 * ask for a refusal first, as sendRotation itself checks no sizes.
 */
#include "maps/RotationSet.h"

#include "connection/GameServer.h"

#include <utility>

namespace vx {

namespace {

constexpr const char *kRotationDvar = "sv_mapRotation";
constexpr const char *kCurrentRotationDvar = "sv_mapRotationCurrent";
constexpr const char *kRotateCommand = "map_rotate";

} // namespace

std::vector<RotationSetRequest> rotationSetRequests(const std::string &password, const std::string &text)
{
    return {{kRotationDvar, dvarSetRequestBytes(password, kRotationDvar, text)},
            {kCurrentRotationDvar, dvarSetRequestBytes(password, kCurrentRotationDvar, text)},
            {kRotateCommand, commandRequestBytes(password, kRotateCommand)}};
}

std::optional<std::string> rotationSetRefusal(const BuiltRotation &built, const std::string &password)
{
    // Comes before the size check because the built text leaves these entries out, so its size
    // would not be that of the whole list.
    if (!built.unknown.empty()) {
        std::string text = "The map rotation was not set. The map catalog or the gametype catalog does not know "
                           "these entries:\n";
        for (const auto &entry : built.unknown)
            text += "\n" + entry.map + " (" + entry.gametype + ")";
        return text;
    }
    // Names the first request over the limit; one of exactly kRequestLimit bytes passes. With a
    // limit of 1000, a request of 1012 is reported as 12 more.
    for (const RotationSetRequest &request : rotationSetRequests(password, built.text))
        if (request.bytes > kRequestLimit)
            return "The map rotation was not set: the request that sets '" + request.name + "' takes " +
                   std::to_string(request.bytes) + " bytes, " + std::to_string(request.bytes - kRequestLimit) +
                   " more than the " + std::to_string(kRequestLimit) +
                   " the server takes. Nothing was sent; remove entries to shorten it.";
    return std::nullopt;
}

RotationSetOutcome sendRotation(GameServer &server, const std::string &text)
{
    const std::vector<std::pair<std::string, std::string>> sets{{kRotationDvar, text},
                                                                {kCurrentRotationDvar, text}};
    const auto replies = server.setDvars(sets);
    // Replies match the sets by position, and a missing one counts as a failure with an empty
    // reply. The rotate command below goes out only after both sets succeeded.
    for (std::size_t i = 0; i < sets.size(); ++i)
        if (i >= replies.size() || !replies[i].ok())
            return {sets[i].first, i < replies.size() ? replies[i] : RConReply{}};
    if (RConReply reply = server.sendCommand(kRotateCommand); !reply.ok())
        return {kRotateCommand, std::move(reply)};
    return {};
}

} // namespace vx
