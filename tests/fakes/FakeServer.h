#pragma once

#include "connection/GameServer.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace vx::test {

// The server connection as a subsystem sees it, without a network: records
// every command and set, answers from a queue of replies (success with an
// empty text when it is empty), and keeps a cache that accepted sets change.
class FakeServer final : public GameServer {
public:
    RConReply sendCommand(const std::string &command) override
    {
        commands.push_back(command);
        return nextReply();
    }
    RConReply setDvar(const std::string &name, const std::string &value) override
    {
        commands.push_back("setadmindvar " + name + " \"" + value + "\"");
        RConReply reply = nextReply();
        if (reply.code == RConResultSuccess)
            dvars[name] = value;
        return reply;
    }
    void updateDvarFromServer(const std::string &name) override { rereads.push_back(name); }

    std::optional<std::string> dvarValue(const std::string &name) const override
    {
        const auto found = dvars.find(name);
        if (found == dvars.end())
            return std::nullopt;
        return found->second;
    }
    std::map<std::string, std::string> dvarList() const override { return dvars; }

    bool isConnected() const override { return connected; }
    bool isRanked() const override { return ranked; }
    bool playlistsActive() const override { return playlists; }

    bool connected = true;
    bool ranked = false;
    bool playlists = false;
    std::map<std::string, std::string> dvars;
    std::deque<RConReply> replies;
    std::vector<std::string> commands;
    std::vector<std::string> rereads;

private:
    RConReply nextReply()
    {
        if (replies.empty())
            return {RConResultSuccess, ""};
        RConReply reply = replies.front();
        replies.pop_front();
        return reply;
    }
};

} // namespace vx::test
