/*
 * Turns a text of directives, one per line, into changes on a simulated server's state. A line is
 * tokenized, split into positional words and key=value pairs, and given to a reader that picks a
 * branch by the first word; an empty text means success, anything else says what is wrong. Reading
 * stops at the first problem, and changes made before it stay in the state. Lines act in order, so
 * an earlier one can decide whether a later one is accepted, as "ranked" does for bots.
 */
#include "SimStateFile.h"

#include "SimTokenizer.h"

#include <charconv>
#include <fstream>
#include <map>
#include <sstream>

namespace vx {

namespace {

// Words keep their order, keys do not: the map sorts them, and a repeated key keeps its last
// value.
struct Line {
    std::vector<std::string> words;          // positional words
    std::map<std::string, std::string> keys; // key=value words
};

// For example, player 3 "Big Al" team=1 bot gives the words player, 3, Big Al and bot, and the key
// team with value 1. Keys may therefore stand between words without shifting the positions the
// directives rely on.
Line splitLine(const std::string &text)
{
    Line line;
    const auto tokens = simTokenize(text);
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const auto &token = tokens[i];
        const auto equals = token.find('=');
        // A token that starts with '=' has no key name, so it stays a positional word.
        if (equals == std::string::npos || equals == 0) {
            line.words.push_back(token);
            continue;
        }
        std::string value = token.substr(equals + 1);
        // key="quoted value" arrives as two tokens: "key=" and the value.
        if (value.empty() && i + 1 < tokens.size())
            value = tokens[++i];
        line.keys[token.substr(0, equals)] = value;
    }
    return line;
}

// The whole text as a number, nothing before or after it.
template <typename Number>
bool toNumber(const std::string &text, Number &value)
{
    const auto *end = text.data() + text.size();
    auto [at, error] = std::from_chars(text.data(), end, value);
    // Refuses the empty text, "12x" and "+5", as well as a number that does not fit the type, such
    // as 3000000000 for a 32-bit integer.
    return error == std::errc() && at == end;
}

// "red,,blue" gives three parts with an empty one in the middle, but a comma at the very end adds
// no part, and an empty text gives none.
std::vector<std::string> splitCommas(const std::string &text)
{
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, ','))
        parts.push_back(part);
    return parts;
}

// Works directly on the caller's state through a reference, so that state must outlive the reader.
class Reader {
public:
    explicit Reader(SimState &state)
        : m_state(state)
    {
    }

    std::string apply(const std::string &text)
    {
        std::istringstream stream(text);
        std::string raw;
        int number = 0;
        while (std::getline(stream, raw)) {
            // Counted before blank and '#' lines are skipped, so that the number in a message
            // matches the line in the file.
            ++number;
            const auto first = raw.find_first_not_of(" \t\r");
            if (first == std::string::npos || raw[first] == '#')
                continue;
            // A quote left open runs to the end of the line and would otherwise take the carriage
            // return into its value.
            if (!raw.empty() && raw.back() == '\r')
                raw.pop_back();
            const std::string problem = directive(splitLine(raw));
            if (!problem.empty())
                return "line " + std::to_string(number) + ": " + problem;
        }
        return {};
    }

private:
    std::string directive(const Line &line)
    {
        const auto &w = line.words;
        if (w.empty())
            return "a key=value word needs a directive before it";
        const std::string &name = w[0];
        if (name == "ranked" || name == "playlists") {
            if (w.size() != 2 || (w[1] != "on" && w[1] != "off"))
                return name + " takes on or off";
            if (name == "ranked")
                m_state.setRanked(w[1] == "on");
            else
                m_state.setPlaylistsEnabled(w[1] == "on");
            return {};
        }
        if (name == "dvar")
            return dvar(line);
        if (name == "set") {
            if (w.size() != 3)
                return "set takes a dvar name and a value";
            m_state.setValue(w[1], w[2]);
            return {};
        }
        // Names are handled one by one: if the second of two is unknown, the first is already
        // hidden or removed when the problem is returned.
        if (name == "hide" || name == "remove") {
            for (std::size_t i = 1; i < w.size(); ++i) {
                SimDvar *dvar = m_state.findDvar(w[i]);
                if (!dvar)
                    return "no dvar " + w[i];
                if (name == "hide")
                    dvar->hidden = true;
                else
                    m_state.removeDvar(w[i]);
            }
            return {};
        }
        if (name == "extra-dvars") {
            long long count = 0;
            if (w.size() != 2 || !toNumber(w[1], count) || count < 0)
                return "extra-dvars takes a count";
            m_state.addExtraDvars(static_cast<int>(count));
            return {};
        }
        if (name == "players" || name == "bots") {
            if (w.size() != 2 || w[1] != "none")
                return name + " takes none";
            if (name == "players")
                m_state.clearPlayers();
            else
                m_state.removeBots();
            return {};
        }
        if (name == "player") {
            // Filled in a local first, so a line with a problem adds no player.
            SimPlayer player;
            const std::string problem = readPlayer(line, 1, player);
            if (problem.empty())
                m_state.addPlayer(player);
            return problem;
        }
        if (name == "banned") {
            for (std::size_t i = 1; i < w.size(); ++i) {
                // Read straight into 32 bits: negative guids pass, 2147483648 is refused.
                std::int32_t guid = 0;
                if (!toNumber(w[i], guid))
                    return "banned takes guids";
                m_state.bannedGuids().insert(guid);
            }
            return {};
        }
        if (name == "after")
            return event(line);
        if (name == "allow") {
            for (std::size_t i = 1; i < w.size(); ++i)
                m_state.allow(w[i]);
            return {};
        }
        // Names are compared exactly, case included, so "Set" ends up here too.
        return "unknown directive " + name;
    }

    // Builds the dvar in a local and adds it as the last step, so a rejected line leaves the state
    // as it was.
    std::string dvar(const Line &line)
    {
        const auto &w = line.words;
        if (w.size() < 4)
            return "dvar takes a name, a type and a value";
        const auto type = simParseTypeName(w[2]);
        if (!type)
            return "unknown dvar type " + w[2];
        SimDvar dvar;
        dvar.name = w[1];
        dvar.type = *type;
        // The default starts out equal to the value; default= replaces it below. With value 210
        // and default=190 the dvar holds 210 and falls back on 190 as its default.
        dvar.value = dvar.defaultValue = w[3];
        if (*type == SimDvarType::Int || *type == SimDvarType::Float) {
            // count() has to come before at(), which throws on a key that is not there.
            if (!line.keys.count("min") || !line.keys.count("max") || !toNumber(line.keys.at("min"), dvar.min) ||
                !toNumber(line.keys.at("max"), dvar.max))
                return "a number dvar needs min= and max=";
        }
        if (*type == SimDvarType::Enum) {
            if (!line.keys.count("choices"))
                return "an enum dvar needs choices=";
            dvar.choices = splitCommas(line.keys.at("choices"));
        }
        if (line.keys.count("default"))
            dvar.defaultValue = line.keys.at("default");
        // Giving a latched value sets the flag by itself; the word "latched" sets the flag without
        // a value.
        if (line.keys.count("latchedvalue")) {
            dvar.latchedFlag = true;
            dvar.latched = line.keys.at("latchedvalue");
        }
        // Flags start after the directive, name, type and value, in any order.
        for (std::size_t i = 4; i < w.size(); ++i) {
            if (w[i] == "readonly")
                dvar.readOnly = true;
            else if (w[i] == "writeprotected")
                dvar.writeProtected = true;
            else if (w[i] == "latched")
                dvar.latchedFlag = true;
            else if (w[i] == "hidden")
                dvar.hidden = true;
            else
                return "unknown dvar flag " + w[i];
        }
        m_state.addDvar(dvar);
        return {};
    }

    // "player SLOT NAME key=value... [bot]", starting at word `first`.
    std::string readPlayer(const Line &line, std::size_t first, SimPlayer &player)
    {
        // `first` is 1 for a "player" line and 3 for "after COUNT join", so both share this parser
        // and its checks.
        const auto &w = line.words;
        long long slot = 0;
        if (w.size() < first + 2 || !toNumber(w[first], slot) || slot < 0)
            return "a player needs a slot number and a name";
        if (slot == 0)
            return "slot 0 is the democlient's";
        player.slot = static_cast<int>(slot);
        player.name = w[first + 1];
        for (std::size_t i = first + 2; i < w.size(); ++i) {
            if (w[i] != "bot")
                return "unknown player word " + w[i];
            player.bot = true;
        }
        // What the engine gives every bot, and only an unranked server has them.
        if (player.bot && m_state.isRanked())
            return "a ranked server has no bots";
        // Only these three keys are fixed for a bot; it may still set team, score, ping, lastmsg
        // and qport.
        if (player.bot && (line.keys.count("guid") || line.keys.count("address") || line.keys.count("rate")))
            return "a bot has guid 0, the address unknown and rate 5000";
        player.address = player.bot ? "unknown" : "203.0.113." + std::to_string(slot % 256) + ":28960";
        player.qport = player.bot ? player.slot : 10000 + player.slot;
        player.rate = player.bot ? 5000 : 25000;
        for (const auto &[key, value] : line.keys) {
            long long number = 0;
            if (key == "address") {
                player.address = value;
                continue;
            }
            // These two words set the connection state instead of a number and leave the ping
            // field untouched.
            if (key == "ping" && (value == "CNCT" || value == "ZMBI")) {
                player.state = value == "CNCT" ? SimClientState::Connecting : SimClientState::Zombie;
                continue;
            }
            // Runs before the key name is checked, so an unknown key with a text value is reported
            // as needing a number.
            if (!toNumber(value, number))
                return "player " + key + " needs a number";
            const int n = static_cast<int>(number);
            if (key == "guid")
                player.guid = static_cast<std::int32_t>(number);
            else if (key == "team")
                player.team = n;
            else if (key == "score")
                player.score = n;
            else if (key == "ping")
                player.ping = n;
            else if (key == "lastmsg")
                player.lastMsg = n;
            else if (key == "qport")
                player.qport = n;
            else if (key == "rate")
                player.rate = n;
            else
                return "unknown player key " + key;
        }
        return {};
    }

    // Only queues what should happen later; the players are not touched here. "after 2 leave 5"
    // stores a Leave event with count 2 and slot 5.
    std::string event(const Line &line)
    {
        const auto &w = line.words;
        long long count = 0;
        if (w.size() < 4 || !toNumber(w[1], count) || count < 1)
            return "after takes a count of status replies, an action and a slot";
        SimPlayerEvent event;
        event.afterStatusCount = static_cast<int>(count);
        const std::string &action = w[2];
        long long slot = 0;
        if (action == "join") {
            event.kind = SimPlayerEvent::Kind::Join;
            const std::string problem = readPlayer(line, 3, event.player);
            if (!problem.empty())
                return problem;
        } else {
            // The slot is read before the action is recognised, so an unknown action with a bad
            // slot gets this message.
            if (!toNumber(w[3], slot))
                return "after " + action + " needs a slot number";
            event.player.slot = static_cast<int>(slot);
            // The exact word counts make a surplus or absent word fall through to the general
            // message at the end.
            if (action == "leave" && w.size() == 4) {
                event.kind = SimPlayerEvent::Kind::Leave;
            } else if (action == "reconnect" && w.size() == 5) {
                event.kind = SimPlayerEvent::Kind::Reconnect;
                event.address = w[4];
            } else if (action == "ping" && w.size() == 5) {
                event.kind = SimPlayerEvent::Kind::SetPing;
                long long ping = 0;
                if (w[4] == "CNCT")
                    event.state = SimClientState::Connecting;
                else if (w[4] == "ZMBI")
                    event.state = SimClientState::Zombie;
                else if (toNumber(w[4], ping))
                    event.ping = static_cast<int>(ping);
                else
                    return "after ping takes a number, CNCT or ZMBI";
            } else {
                return "after takes join, leave SLOT, reconnect SLOT ADDRESS or ping SLOT VALUE";
            }
        }
        // Appended in file order, and only once the whole line has been accepted.
        m_state.events().push_back(event);
        return {};
    }

    SimState &m_state;
};

} // namespace

std::string simApplyStateText(SimState &state, const std::string &text) { return Reader(state).apply(text); }

std::string simApplyStateFile(SimState &state, const std::string &path)
{
    // Binary mode passes line endings through unchanged; the reader drops the carriage returns
    // itself.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return "cannot read " + path;
    std::stringstream text;
    // An empty file inserts nothing and leaves the text empty, which counts as success without
    // changes.
    text << file.rdbuf();
    return simApplyStateText(state, text.str());
}

} // namespace vx
