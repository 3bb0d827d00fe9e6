/*
 * Plays the game server for the records tests. A command sent while connected is logged, answered
 * from a scripted reply or from the slot table, and then passed through commandOutcome. The same
 * slot table feeds the teamstatus text and loses players to kicks and bans, so a list read after a
 * kick shows what that kick did. Tests arrange players, replies, dvars and a lost connection by
 * setting the public fields directly.
 */
#pragma once

#include "connection/CommandOutcome.h"
#include "connection/GameServer.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vx::test {

// A game server in miniature: a list of client slots that "teamstatus" prints as the
// engine does, and kicks and bans that empty a slot (unless told to leave the
// player there) and answer as the engine answers.
class SlotServer final : public GameServer {
public:
    struct Slot {
        std::string guid;
        std::string name;
        std::string address = "192.0.2.1:28960";
    };

    RConReply sendCommand(const std::string &command) override
    {
        // Checked before the log, so a command sent without a connection is missing from commands
        // and from sentAfter().
        if (!connected)
            return {RConResultError, "Not connected to a game server."};
        commands.push_back(command);
        // As the server connection does, the engine's refusals come back marked.
        return commandOutcome(command, answer(command));
    }
    // Reports success but stores nothing: dvarValue() goes on returning what the test put into
    // dvars.
    RConReply setDvar(const std::string &, const std::string &) override { return {RConResultSuccess, ""}; }
    void updateDvarFromServer(const std::string &) override {}
    std::optional<std::string> dvarValue(const std::string &name) const override
    {
        const auto found = dvars.find(name);
        if (found == dvars.end())
            return std::nullopt;
        return found->second;
    }
    std::optional<std::string> dvarDefault(const std::string &) const override { return std::nullopt; }
    std::map<std::string, std::string> dvarList() const override { return dvars; }
    bool isConnected() const override { return connected; }
    bool isRanked() const override { return false; }
    bool playlistsActive() const override { return false; }

    std::string teamstatus() const
    {
        std::string text = "map: mp_nuked\nnum score ping guid       name            team lastmsg address      "
                           "         qport  rate\n--- ----- ---- ---------- --------------- ---- ------- ---\n";
        for (const auto &[number, slot] : clients)
            text += std::to_string(number) + " 0 50 " + slot.guid + " " + slot.name + " 1 0 " + slot.address +
                    " 1234 25000\n";
        return text + "\n";
    }
    // The commands after the first `skip`.
    std::vector<std::string> sentAfter(std::size_t skip) const
    {
        // The clamp keeps the start iterator in range: with 2 commands logged, a skip of 5 gives
        // an empty list.
        return std::vector<std::string>(commands.begin() + std::ptrdiff_t(std::min(skip, commands.size())),
                                        commands.end());
    }

    bool connected = true;
    // When true, a kick or ban still answers with its kicked line while the slot stays filled.
    bool playersStay = false;
    std::map<int, Slot> clients;
    // Answers for particular commands, in place of the engine's.
    std::map<std::string, RConReply> replies;
    std::map<std::string, std::string> dvars{{"sv_kickBanTime", "300"}};
    std::vector<std::string> commands;

private:
    RConReply answer(const std::string &command)
    {
        if (command == "teamstatus")
            return {RConResultSuccess, teamstatus()};
        // The whole command text must match, reason included. A scripted kick returns here and
        // leaves the slots as they are.
        if (const auto scripted = replies.find(command); scripted != replies.end())
            return scripted->second;
        for (const char *word : {"clientkick ", "banclient ", "tempbanclient "}) {
            const std::string prefix = word;
            // The match is tied to position 0, so "tempbanclient 3" is not taken for "banclient ".
            if (command.rfind(prefix, 0) != 0)
                continue;
            const std::string rest = command.substr(prefix.size());
            // stoi stops at the first character after the digits, so the rest "3 \"spam\"" gives
            // slot 3; a rest without a leading number throws.
            const int slot = std::stoi(rest);
            const auto found = clients.find(slot);
            if (found == clients.end())
                return {RConResultSuccess, "Client " + std::to_string(slot) + " is not active\n"};
            // Built before the erase, which would leave found dangling. Slot 3 with Ann gives
            // "3:Ann EXE_PLAYERKICKED".
            const std::string line = std::to_string(slot) + ":" + found->second.name + " EXE_PLAYERKICKED\n";
            if (!playersStay)
                clients.erase(found);
            return {RConResultSuccess, line};
        }
        return {RConResultSuccess, ""};
    }
};

} // namespace vx::test
