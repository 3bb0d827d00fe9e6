/*
 * Plays a game server's console on simulated state: it splits a text into commands, runs them and
 * prints the replies to a SimOutput. A command first has to be allowed by the state, is then
 * compared with the built-in commands, and last is taken as the name of a dvar to query or set.
 * The handlers share one SimState with the dvars, players, bans and broadcasts. A change to a
 * latched dvar or the gametype waits there until map_restart or a map load applies it.
 */
#include "SimConsole.h"

#include "SimPlaylists.h"
#include "SimStatus.h"
#include "SimTokenizer.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <strings.h>

namespace vx {

namespace {

// Ignores case, so "Status" and "status" are the same command.
bool named(const std::string &word, const char *name) { return strcasecmp(word.c_str(), name) == 0; }

// No sign is accepted, so a number that passes is never negative. Empty text is no number either.
bool isDigits(const std::string &text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The reason the engine gives when a kick names none.
constexpr const char *kDefaultKickReason = "EXE_PLAYERKICKED";

} // namespace

SimConsole::SimConsole(SimState &state)
    : m_state(state)
{
}

// With firstOnly set, the rest of the text is dropped after the first piece, even when that piece
// holds no words.
void SimConsole::execute(const std::string &text, SimOutput &out, bool firstOnly)
{
    for (const auto &command : simSplitCommands(text)) {
        const Args args = simTokenize(command);
        if (!args.empty())
            executeOne(args, out);
        if (firstOnly)
            return;
    }
}

void SimConsole::executeOne(const Args &args, SimOutput &out)
{
    const std::string &word = args[0];
    // Gives the same reply as a word that matches nothing, so a client cannot tell a refused
    // command from an unknown one.
    if (!m_state.allows(word)) {
        out.print("Unknown command \"" + word + "\"\n");
        return;
    }
    if (named(word, "dvardump"))
        return dvarDump(out);
    if (named(word, "setadmindvar"))
        return setAdminDvar(args, out);
    if (named(word, "status") || named(word, "teamstatus")) {
        simPrintStatus(m_state, out, named(word, "teamstatus"));
        m_state.noteStatusPrinted();
        return;
    }
    if (named(word, "clientkick"))
        return clientKick(args, out);
    if (named(word, "banclient"))
        return banClient(args, out);
    if (named(word, "tempbanclient"))
        return tempBanClient(args, out);
    if (named(word, "kick"))
        return kick(args, out);
    if (named(word, "tell"))
        return tell(args);
    if (named(word, "sim_setping"))
        return setPlayerPing(args, out);
    if (named(word, "sim_setname"))
        return setPlayerName(args, out);
    if (named(word, "say")) {
        m_state.broadcasts().push_back({"say", {}, simJoinArgs(args, 1)});
        return; // prints nothing
    }
    // The difference from fast_restart: this one also brings waiting latched values into force.
    if (named(word, "map_restart")) {
        m_state.applyLatched();
        return resetScores();
    }
    if (named(word, "fast_restart"))
        return resetScores();
    if (named(word, "map_rotate"))
        return mapRotate();
    if (named(word, "map"))
        return mapCommand(args, out);
    // Reached only when no built-in command matched. A name alone queries the dvar; further words
    // are joined to one value, so g_motd hello there needs no quotes.
    if (SimDvar *dvar = m_state.findDvar(word)) {
        if (args.size() == 1)
            queryDvar(*dvar, out);
        else
            setDvar(*dvar, simJoinArgs(args, 1), out);
        return;
    }
    out.print("Unknown command \"" + word + "\"\n");
}

void SimConsole::dvarDump(SimOutput &out)
{
    // Hidden dvars and those the server does not allow are left out, and so are missing from the
    // first total below.
    std::vector<const SimDvar *> listed;
    for (const auto &[key, dvar] : m_state.dvars())
        if (!dvar.hidden && m_state.allows(dvar.name))
            listed.push_back(&dvar);
    // The map is keyed by lower-case names, so this order already ignores case.
    out.print("=============================== DVAR DUMP ========================================\n");
    for (const SimDvar *dvar : listed) {
        std::string line = "      " + dvar->name + " \"" + dvar->value + "\"";
        if (dvar->latched && *dvar->latched != dvar->value)
            line += " -- latched \"" + *dvar->latched + "\"";
        out.print(line + "\n");
    }
    // Ends the dump after its last dvar, without totals or end line, like a reply whose last part
    // was lost.
    if (m_cutDumpEnd)
        return;
    out.print("\n");
    out.print(std::to_string(listed.size()) + " total dvars\n");
    // Counts the whole map, hidden and refused dvars included, so it can be higher than the total
    // above.
    out.print(std::to_string(m_state.dvars().size()) + " dvar indexes\n");
    out.print("=============================== END DVAR DUMP =====================================\n");
}

void SimConsole::queryDvar(const SimDvar &dvar, SimOutput &out)
{
    // The ^7 switches back to white, so a colour code inside a value does not run on into the rest
    // of the line.
    out.print("\"" + dvar.name + "\" is: \"" + dvar.value + "^7\" default: \"" + dvar.defaultValue + "^7\"\n");
    if (dvar.latched && *dvar.latched != dvar.value)
        out.print("latched: \"" + *dvar.latched + "\"\n");
    out.print("  " + simDomainText(dvar) + "\n");
}

// The value is checked before the protection, so a bad value for a read-only dvar is reported as
// invalid. What gets stored is the converted value, not the text as typed. A change that takes
// effect at once prints nothing.
void SimConsole::setDvar(SimDvar &dvar, const std::string &text, SimOutput &out)
{
    const SimDvarConversion converted = simConvertValue(dvar, text);
    if (!converted.valid) {
        out.print("'" + converted.value + "' is not a valid value for dvar '" + dvar.name + "'\n");
        out.print("  " + simDomainText(dvar) + "\n");
        return;
    }
    if (dvar.readOnly) {
        out.print(dvar.name + " is read only.\n");
        return;
    }
    if (dvar.writeProtected) {
        out.print(dvar.name + " is write protected.\n");
        return;
    }
    // The gametype of a running map cannot change: like a latched dvar, a
    // new one waits for the next map load.
    if (dvar.latchedFlag || named(dvar.name, "g_gametype")) {
        // Setting the current value again withdraws a waiting change: with "dm" running and "war"
        // latched, setting "dm" clears the latch and prints nothing.
        if (converted.value == dvar.value) {
            dvar.latched.reset();
        } else {
            dvar.latched = converted.value;
            out.print(dvar.name + " will be changed upon restarting.\n");
        }
        return;
    }
    dvar.value = converted.value;
    // ui_hostname follows the server's name, so both dvars show the same text after a change.
    if (named(dvar.name, "sv_hostname"))
        m_state.setValue("ui_hostname", dvar.value);
}

void SimConsole::setAdminDvar(const Args &args, SimOutput &out)
{
    if (args.size() < 3) {
        out.print("USAGE: setadmindvar <variable> <value>\n");
        return;
    }
    SimDvar *dvar = m_state.findDvar(args[1]);
    // executeOne has checked only the word setadmindvar, so the target needs its own check;
    // otherwise a refused dvar could be set by this route. It is reported as not found.
    if (!dvar || !m_state.allows(args[1])) {
        out.print("setadmindvar failed: dvar '" + args[1] + "' not found.\n");
        return;
    }
    setDvar(*dvar, simJoinArgs(args, 2), out);
}

// On null the reason has already been printed, and callers simply return. The pointer leads into
// the player map and is valid only until that player is erased.
SimPlayer *SimConsole::clientFromArgs(const Args &args, SimOutput &out)
{
    if (args.size() < 2) {
        out.print("Usage: " + args[0] + " <client number> <optional reason>\n");
        return nullptr;
    }
    const std::string &slotText = args[1];
    if (slotText.empty()) {
        out.print("No player specified.\n");
        return nullptr;
    }
    if (!isDigits(slotText)) {
        out.print("Bad slot number: " + slotText + "\n");
        return nullptr;
    }
    // Longer numbers would overflow later conversions, so they are replaced by a huge slot:
    // "99999999999" is answered with "Bad client slot: 999999999".
    const long long slot = slotText.size() > 9 ? 999999999 : std::atoll(slotText.c_str());
    if (slot >= m_state.maxClients()) {
        out.print("Bad client slot: " + std::to_string(slot) + "\n");
        return nullptr;
    }
    auto it = m_state.players().find(static_cast<int>(slot));
    if (it == m_state.players().end()) {
        out.print("Client " + std::to_string(slot) + " is not active\n");
        return nullptr;
    }
    return &it->second;
}

// The player passed in may be the map's own element, as in clientKick. The line is therefore
// printed before the erase, and the reference must not be used after it.
void SimConsole::kickClient(const SimPlayer &player, const std::string &reason, SimOutput &out)
{
    out.print(std::to_string(player.slot) + ":" + player.name + " " + (reason.empty() ? kDefaultKickReason : reason) +
              "\n");
    m_state.players().erase(player.slot);
}

void SimConsole::clientKick(const Args &args, SimOutput &out)
{
    if (SimPlayer *player = clientFromArgs(args, out))
        kickClient(*player, simJoinArgs(args, 2), out);
}

void SimConsole::banClient(const Args &args, SimOutput &out)
{
    SimPlayer *player = clientFromArgs(args, out);
    if (!player)
        return;
    // A player without a GUID cannot be told apart later, so nothing is recorded and the player
    // stays on the server.
    if (player->guid == 0) {
        out.print("Can't ban user, GUID is 0\n");
        return;
    }
    // insert reports false in second when the GUID was already in the set; the command then ends
    // without a kick.
    if (!m_state.bannedGuids().insert(player->guid).second) {
        out.print("This GUID (" + std::to_string(player->guid) + ") is already banned\n");
        return;
    }
    kickClient(*player, simJoinArgs(args, 2), out);
}

void SimConsole::tempBanClient(const Args &args, SimOutput &out)
{
    SimPlayer *player = clientFromArgs(args, out);
    if (!player)
        return;
    // A copy, because kickClient erases the element while the name and GUID are still needed for
    // the line after it.
    const SimPlayer kicked = *player;
    kickClient(kicked, simJoinArgs(args, 2), out);
    if (kicked.guid != 0)
        out.print(kicked.name + " (guid " + std::to_string(kicked.guid) + ") was kicked by the server\n");
}

// The engine prints nothing for a message, not even for a bad slot.
void SimConsole::tell(const Args &args)
{
    if (args.size() < 3 || !isDigits(args[1]))
        return;
    // A number too long for atoi becomes -1, which matches no slot, so the message is dropped
    // silently.
    const int slot = args[1].size() > 9 ? -1 : std::atoi(args[1].c_str());
    if (m_state.players().count(slot) != 0)
        m_state.broadcasts().push_back({"tell", std::to_string(slot), simJoinArgs(args, 2)});
}

// Serves the sim_ commands, which all need a value after the slot. At most nine digits are let
// through, which always fit an int. Unlike clientFromArgs it does not compare with maxClients: a
// slot that is too high is just not active.
SimPlayer *SimConsole::slotFromArgs(const Args &args, SimOutput &out)
{
    if (args.size() < 3 || !isDigits(args[1]) || args[1].size() > 9) {
        out.print("Usage: " + args[0] + " <client number> <value>\n");
        return nullptr;
    }
    const auto found = m_state.players().find(std::atoi(args[1].c_str()));
    if (found == m_state.players().end()) {
        out.print("Client " + args[1] + " is not active\n");
        return nullptr;
    }
    return &found->second;
}

void SimConsole::setPlayerPing(const Args &args, SimOutput &out)
{
    SimPlayer *player = slotFromArgs(args, out);
    if (!player)
        return;
    // Four digits are the limit: 9999 is taken, 10000 is refused and the old ping stays.
    if (!isDigits(args[2]) || args[2].size() > 4) {
        out.print("Bad ping: " + args[2] + "\n");
        return;
    }
    player->ping = std::atoi(args[2].c_str());
}

void SimConsole::setPlayerName(const Args &args, SimOutput &out)
{
    if (SimPlayer *player = slotFromArgs(args, out))
        player->name = simJoinArgs(args, 2);
}

void SimConsole::kick(const Args &args, SimOutput &out)
{
    if (args.size() < 2) {
        out.print("Usage: " + args[0] + " <player name> <optional reason>\n");
        return;
    }
    const std::string reason = simJoinArgs(args, 2);
    // Colour codes are removed from both names and case is ignored, so ^1Bob is kicked by "bob".
    const std::string wanted = simStripColours(args[1]);
    for (const auto &[slot, player] : m_state.players()) {
        if (strcasecmp(simStripColours(player.name).c_str(), wanted.c_str()) == 0) {
            // Passes a copy, since the erase destroys the element the loop variable refers to. The
            // return must follow at once, as the loop cannot go on from an erased element. With
            // equal names only the first match is kicked.
            kickClient(SimPlayer(player), reason, out);
            return;
        }
    }
    out.print("Player " + args[1] + " is not on the server\n");
    // "all" is looked up as a name first, so a player called "all" is kicked alone. Otherwise the
    // line above is printed and the whole server is cleared.
    if (!named(args[1], "all"))
        return;
    // Gathered as copies first, because kicking erases from the map and would break a loop over
    // it. The player in slot 0 is spared.
    std::vector<SimPlayer> everyone;
    for (const auto &[slot, player] : m_state.players())
        if (slot != 0)
            everyone.push_back(player);
    for (const auto &player : everyone)
        kickClient(player, reason, out);
}

void SimConsole::resetScores()
{
    for (auto &[slot, player] : m_state.players())
        player.score = 0;
}

// Waiting changes, a latched gametype among them, are applied here as part of the load, and the
// scores start again at zero.
void SimConsole::loadMap(const std::string &map)
{
    m_state.setValue("mapname", map);
    m_state.applyLatched();
    resetScores();
}

void SimConsole::mapCommand(const Args &args, SimOutput &out)
{
    if (args.size() < 2)
        return;
    const SimMap *map = simFindMap(args[1]);
    if (!map) {
        out.print("Can't find map " + args[1] + "\n");
        return;
    }
    // Loads the name from the map list, not the text the user typed.
    loadMap(map->name);
}

void SimConsole::mapRotate()
{
    // Done before playlist_enabled is read, so a ranked server has its playlists turned on again
    // at each rotation.
    if (m_state.isRanked())
        m_state.setPlaylistsEnabled(true);
    if (m_state.value("playlist_enabled") == "1") {
        // A playlist server rebuilds its rotation from the playlist.
        const auto entry = simNextPlaylistEntry(m_state);
        if (!entry)
            return; // every entry is excluded: the map stays
        // Written as an ordinary rotation of one map, so the loop below handles playlist and plain
        // servers alike.
        m_state.setValue("sv_mapRotationCurrent", "gametype " + entry->gametype + " map " + entry->map);
    }
    // The first pass may meet leftovers without a map, such as "gametype dm". They are cleared,
    // and the second pass starts afresh from sv_mapRotation. Two passes are the limit, so a
    // rotation that names no map cannot loop for ever.
    for (int pass = 0; pass < 2; ++pass) {
        if (m_state.value("sv_mapRotationCurrent").empty())
            m_state.setValue("sv_mapRotationCurrent", m_state.value("sv_mapRotation"));
        std::istringstream tokens(m_state.value("sv_mapRotationCurrent"));
        std::string token;
        std::string gametype;
        // From "gametype dm map a map b" this takes dm, loads a and keeps "map b" for the next
        // call, which then finds no gametype and leaves the current one alone.
        while (tokens >> token) {
            std::string argument;
            if (token == "gametype" && tokens >> argument) {
                gametype = argument;
            } else if (token == "map" && tokens >> argument) {
                std::string rest;
                std::getline(tokens, rest);
                // getline keeps the space after the map's name. After the last map the rest is
                // empty, which makes the next call refill from sv_mapRotation.
                rest.erase(0, rest.find_first_not_of(' '));
                m_state.setValue("sv_mapRotationCurrent", rest);
                if (!gametype.empty()) {
                    // The rotation's gametype wins over one set by hand.
                    m_state.setValue("g_gametype", gametype);
                    // Has to come before loadMap, whose applyLatched would otherwise bring in the
                    // waiting gametype instead.
                    m_state.findDvar("g_gametype")->latched.reset();
                }
                loadMap(argument);
                return;
            }
            // "arena", "nextarena" and unknown keywords only reach the log.
        }
        m_state.setValue("sv_mapRotationCurrent", "");
        // With nothing to refill from, a second pass would find no map either.
        if (m_state.value("sv_mapRotation").empty())
            break;
    }
    resetScores(); // an empty rotation is a fast restart
}

} // namespace vx
