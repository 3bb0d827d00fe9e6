// The default state: the dvars an unranked Black Ops dedicated server holds
// with its game scripts loaded, a rotation of several maps and a few bots.
// Engine-registered dvars carry their registered type and domain; dvars that
// the game scripts create with SetDvar are plain text dvars, as on a real
// server, holding the scripts' defaults.
#include "SimState.h"

#include <climits>

namespace vx {

namespace {

// Held as long long to match the bounds of simIntDvar. simDomainText treats a maximum at or above
// INT_MAX as open, so a dvar with the range 0 to kIntMax reads "Domain is any integer 0 or
// bigger".
constexpr long long kIntMax = INT_MAX;

// Each simple dvar is added in one call. One that needs a flag or a different default is first
// built as a local, changed, and only then handed to addDvar. This runs before the gametype
// settings are added, because makeDefault reads g_gametype back from the state filled here.
void engineDvars(SimState &state, const std::string &rconPassword)
{
    // The builders store one text as both value and default, so a dvar whose current value differs
    // from its registration default needs defaultValue overwritten afterwards, as here.
    auto hostname = simStringDvar("sv_hostname", "^5Vantorelix ^7Simulated ^3TDM");
    hostname.defaultValue = "BlackOpsPublic";
    state.addDvar(hostname);
    // Starts with the same text as sv_hostname. SimFleet also changes the two together when it
    // numbers its servers, so keep them equal here.
    state.addDvar(simStringDvar("ui_hostname", hostname.value));
    state.addDvar(simStringDvar("g_password", ""));
    state.addDvar(simIntDvar("sv_privateClients", 0, 0, 32));
    state.addDvar(simStringDvar("sv_privatePassword", ""));
    auto maxClients = simIntDvar("sv_maxclients", 18, 1, 32);
    // Marks a dvar whose new value waits for a map load. The same flag is set on fs_game and
    // net_port below.
    maxClients.latchedFlag = true;
    state.addDvar(maxClients);
    auto rcon = simStringDvar("rcon_password", rconPassword);
    // Without this line the configured password would also stand as the registration default,
    // since the builder fills both fields from one argument.
    rcon.defaultValue = "";
    state.addDvar(rcon);
    state.addDvar(simStringDvar("g_motd", ""));
    state.addDvar(simStringDvar("g_gametype", "tdm"));
    auto fsGame = simStringDvar("fs_game", "");
    fsGame.latchedFlag = true;
    state.addDvar(fsGame);
    auto netPort = simIntDvar("net_port", 3074, 0, 65535);
    netPort.latchedFlag = true;
    state.addDvar(netPort);
    state.addDvar(simStringDvar("g_log", "games_mp.log"));
    state.addDvar(simBoolDvar("g_logSync", false));
    state.addDvar(simBoolDvar("g_logTimeStampInSeconds", false));
    state.addDvar(simBoolDvar("sv_allowDownload", true));
    state.addDvar(simBoolDvar("sv_wwwDownload", false));
    state.addDvar(simStringDvar("sv_wwwBaseURL", ""));

    state.addDvar(simIntDvar("sv_maxPing", 0, 0, 999));
    state.addDvar(simIntDvar("sv_minPing", 0, 0, 999));
    state.addDvar(simIntDvar("sv_maxRate", 5000, 0, 25000));
    state.addDvar(simIntDvar("sv_fps", 20, 10, 1000));
    state.addDvar(simIntDvar("sv_timeout", 240, 0, 1800));
    state.addDvar(simIntDvar("sv_connectTimeout", 80, 0, 1800));
    state.addDvar(simIntDvar("sv_zombietime", 2, 0, 1800));
    state.addDvar(simIntDvar("sv_reconnectlimit", 3, 0, 1800));
    // The open upper bound changes the domain wording: this dvar has only a lower limit of 0,
    // unlike the bounded timeouts above it.
    state.addDvar(simIntDvar("sv_floodProtect", 4, 0, kIntMax));
    // A float dvar, so its text comes from simFormatFloat: 300 is stored as "300", with no
    // trailing decimals.
    state.addDvar(simFloatDvar("sv_kickBanTime", 300, 0, 3600));
    state.addDvar(simIntDvar("g_inactivity", 0, 0, kIntMax));
    state.addDvar(simBoolDvar("g_antilag", true));
    state.addDvar(simBoolDvar("g_smoothClients", true));

    state.addDvar(simBoolDvar("g_allowVote", true));
    state.addDvar(simBoolDvar("g_allow_teamchange", true));
    state.addDvar(simBoolDvar("g_deadChat", false));

    state.addDvar(simBoolDvar("sv_voice", false));
    state.addDvar(simIntDvar("sv_voiceQuality", 3, 0, 9));
    state.addDvar(simBoolDvar("voice_deadChat", false));
    state.addDvar(simBoolDvar("voice_global", false));
    state.addDvar(simIntDvar("g_voiceChatTalkingDuration", 500, 0, 10000));

    state.addDvar(simBoolDvar("sv_vac", true));
    state.addDvar(simBoolDvar("sv_punkbuster", false));
    state.addDvar(simBoolDvar("sv_pure", false));
    state.addDvar(simBoolDvar("sv_disableClientConsole", false));
    auto cheats = simBoolDvar("sv_cheats", false);
    // A separate flag from readOnly, which the dvars further down use. Keep the two apart, because
    // they are distinct fields of SimDvar.
    cheats.writeProtected = true;
    state.addDvar(cheats);

    state.addDvar(simIntDvar("scr_team_fftype", 0, 0, 3));
    auto xpScale = simIntDvar("scr_xpscale", 1, 0, 9);
    xpScale.readOnly = true;
    state.addDvar(xpScale);
    state.addDvar(simBoolDvar("xblive_wagermatch", false));

    state.addDvar(simIntDvar("playlist", 1, 0, 64));
    state.addDvar(simBoolDvar("playlist_enabled", false));
    state.addDvar(simStringDvar("playlist_excludeMap", ""));
    state.addDvar(simStringDvar("playlist_excludeGametype", ""));
    state.addDvar(simStringDvar("playlist_excludeGametypeMap", ""));
    state.addDvar(simIntDvar("party_maxplayers", 18, 1, 32));
    state.addDvar(simIntDvar("party_minplayers", 2, 1, 32));
    state.addDvar(simBoolDvar("party_linearMapCycle", false));
    state.addDvar(simBoolDvar("party_linearMapCycleRandom", false));
    auto ranked = simIntDvar("sv_ranked", 0, 0, 5);
    ranked.readOnly = true;
    state.addDvar(ranked);

    // Pairs of gametype and map in playing order, separated by single spaces. The first pair must
    // agree with g_gametype and mapname, which describe the map already running.
    const std::string rotation = "gametype tdm map mp_nuked gametype tdm map mp_array gametype dom map mp_cracked "
                                 "gametype sd map mp_firingrange gametype dm map mp_havoc";
    auto rotationDvar = simStringDvar("sv_mapRotation", rotation);
    rotationDvar.defaultValue = "";
    state.addDvar(rotationDvar);
    // Holds what is left of the rotation once the running map is taken off. The prefix is 26
    // characters long, so the rest starts at "gametype tdm map mp_array". If the first entry of
    // the rotation changes, this literal must change with it, or the cut lands in the middle of an
    // entry.
    auto current = simStringDvar("sv_mapRotationCurrent", rotation.substr(std::string("gametype tdm map mp_nuked ").size()));
    current.defaultValue = "";
    state.addDvar(current);
    // Names the map whose entry was cut from sv_mapRotationCurrent above. The default is empty, so
    // value and default differ while a map is loaded.
    auto mapname = simStringDvar("mapname", "mp_nuked");
    mapname.defaultValue = "";
    mapname.readOnly = true;
    state.addDvar(mapname);
    auto dedicated = simIntDvar("dedicated", 2, 0, 2);
    dedicated.readOnly = true;
    state.addDvar(dedicated);
    auto running = simBoolDvar("sv_running", true);
    running.readOnly = true;
    // Written as "0" rather than false because defaults are kept as displayable text, and bools
    // are shown as 0 or 1.
    running.defaultValue = "0";
    state.addDvar(running);
}

// Script dvars are text: the engine creates them when a script sets them.
void scriptDvar(SimState &state, const std::string &name, const std::string &value)
{
    // The type is String even for values that look like numbers, so simConvertValue accepts any
    // text for these dvars and their domain reads "Domain is any text".
    state.addDvar(simStringDvar(name, value));
}

// Adds the script settings that do not depend on the gametype. Those that do are added by
// simAddGametypeDvars, which keeps this list the same whichever gametype is chosen.
void scriptDvars(SimState &state)
{
    scriptDvar(state, "scr_motd", "Welcome to the simulated server");
    state.addDvar(simStringDvar("ui_motd", "Welcome to the simulated server"));
    scriptDvar(state, "scr_teambalance", "0");

    // Names and values are both text, so a new rule needs only another pair here. The loop below
    // turns each pair into a dvar.
    const std::pair<const char *, const char *> rules[] = {
        {"scr_hardcore", "0"}, {"scr_oldschool", "0"}, {"scr_team_teamkillpointloss", "0"},
        {"scr_team_teamkillspawndelay", "0"}, {"scr_team_kickteamkillers", "0"}, {"scr_teamKillPunishCount", "3"},
        {"scr_player_maxhealth", "100"}, {"scr_player_healthregentime", "5"}, {"scr_player_forcerespawn", "1"},
        {"scr_player_allowrevive", "1"}, {"scr_player_sprinttime", "4"}, {"scr_game_allowkillcam", "1"},
        {"scr_game_allowfinalkillcam", "1"}, {"scr_game_spectatetype", "2"}, {"scr_game_onlyheadshots", "0"},
        {"scr_game_prematchperiod", "15"}, {"scr_game_deathpointloss", "0"}, {"scr_game_suicidepointloss", "0"},
        {"scr_game_forceradar", "0"}, {"scr_game_bulletdamage", "1"}, {"scr_intermission_time", "30"},
        {"scr_allowannouncer", "1"}, {"scr_allowbattlechatter", "1"}, {"scr_drawfriend", "0"},
        {"scr_game_graceperiod", "15"}, {"scr_player_suicidespawndelay", "0"}, {"scr_player_numlives", "0"},
        {"scr_player_respawndelay", "0"},
        {"scr_disable_cac", "0"}, {"scr_disable_attachments", "0"}, {"scr_disable_equipment", "0"},
        {"scr_disable_tacinsert", "0"}, {"scr_disable_contracts", "0"}, {"scr_disable_weapondrop", "0"},
        {"scr_game_perks", "1"}, {"scr_game_killstreaks", "1"}, {"scr_game_hardpoints", "1"},
        {"scr_team_allowHardpointStreakAfterDeath", "0"}, {"scr_wagerBet", "0"},
        {"playlist_excludeDlc2", "0"}, {"playlist_excludeDlc3", "0"}, {"playlist_excludeDlc4", "0"},
    };
    for (const auto &[name, value] : rules)
        scriptDvar(state, name, value);
    // The full name is the prefix joined directly to the list entry, with no separator: "radar"
    // gives scr_hardpoint_allowradar. Each one starts as "1".
    for (const char *streak : {"radar", "counteruav", "rcbomb", "supply", "napalm", "mortar", "airstrike", "dogs",
                               "helicopter_comlink", "helicopter_gunner", "helicopter_player", "auto_turret",
                               "radardirection"})
        scriptDvar(state, std::string("scr_hardpoint_allow") + streak, "1");
    // Built in the same way: "frags" gives scr_weapon_allowfrags.
    for (const char *weapon : {"frags", "smoke", "flash", "c4", "satchel", "betty", "rpgs", "mines"})
        scriptDvar(state, std::string("scr_weapon_allow") + weapon, "1");
}

// One row of the limits table. The values are kept as text so that fractions such as "2.5" or
// "5.25" reach the dvar exactly as written. A null pointer means that no dvar is created, which
// differs from "0", a value that is registered.
struct GametypeLimits {
    const char *gametype;
    const char *timelimit;
    const char *scorelimit;
    const char *roundlimit;    // nullptr: the gametype does not register it
    const char *roundwinlimit;
    const char *numlives;
    const char *roundswitch;
};

} // namespace

// The settings a gametype's scripts register when it starts: a real server
// holds only those of the gametypes that have run, not of every gametype.
void simAddGametypeDvars(SimState &state, const std::string &gametype)
{
    // The columns follow the field order of GametypeLimits, so a field that is added or moved
    // there must be moved in every row here.
    const GametypeLimits limits[] = {
        {"tdm", "10", "7500", "1", "0", "0", nullptr},   {"dm", "10", "1000", "1", "0", "0", nullptr},
        {"dom", "30", "200", "1", "0", "0", nullptr},    {"ctf", "15", "3", "3", "2", "0", "1"},
        {"sd", "2.5", "4", "0", "0", "1", "3"},          {"koth", "30", "300", nullptr, nullptr, "0", nullptr},
        {"sab", "10", "0", "1", "0", "0", "0"},          {"dem", "2.5", "2", "0", "0", "0", "1"},
        {"gun", "10", "20", "1", "0", "0", nullptr},     {"oic", "10", "0", "1", "0", "3", nullptr},
        {"hlnd", "5", "0", "1", "0", "0", nullptr},      {"shrp", "5.25", "0", "1", "0", "0", nullptr},
    };
    for (const auto &gt : limits) {
        // The left side is a std::string, so this compares the characters and not the pointers. A
        // gametype without a row matches nothing and gets no dvars from this table.
        if (gametype != gt.gametype)
            continue;
        // For "sd" the prefix is "scr_sd_", which makes names such as scr_sd_timelimit.
        const std::string prefix = std::string("scr_") + gt.gametype + "_";
        const bool sd = std::string(gt.gametype) == "sd";
        const bool dm = std::string(gt.gametype) == "dm";
        // Joins the limits from the row with settings that nearly all gametypes share. The two
        // flags above pick the exceptions: sd has its own dud times and killstreak delay, and dm
        // has no friendly fire delay.
        const std::pair<const char *, const char *> values[] = {
            {"timelimit", gt.timelimit},
            {"scorelimit", gt.scorelimit},
            {"roundlimit", gt.roundlimit},
            {"roundwinlimit", gt.roundwinlimit},
            {"numlives", gt.numlives},
            {"roundswitch", gt.roundswitch},
            {"playerrespawndelay", "0"},
            {"waverespawndelay", "0"},
            {"teamBalanceEndOfRound", sd ? "1" : "0"},
            {"grenadeLauncherDudTime", sd ? "15" : "10"},
            {"thrownGrenadeDudTime", sd ? "5" : "0"},
            {"killstreakDelayTime", sd ? "15" : "0"},
            {"friendlyFireDelayTime", dm ? "0" : "15"},
        };
        // Null values are skipped. Of the 13 entries tdm therefore gets 12, without roundswitch,
        // and koth gets 10, without roundlimit, roundwinlimit and roundswitch.
        for (const auto &[suffix, value] : values)
            if (value)
                scriptDvar(state, prefix + suffix, value);
    }

    // Settings that belong to a single gametype, found by the start of their names. They sit in
    // one flat list, so the prefix alone decides which gametype receives an entry.
    const std::pair<const char *, const char *> specific[] = {
        {"scr_dom_flagcapturetime", "10"},
        {"scr_ctf_idleflagreturntime", "30"}, {"scr_ctf_enemycarriervisible", "0"},
        {"scr_ctf_flagrespawntime", "0"}, {"scr_ctf_touchreturn", "0"}, {"scr_ctf_teamkillpenalty", "2"},
        {"scr_ctf_teamkillscore", "20"}, {"scr_ctf_spawnPointFacingAngle", "60"},
        {"scr_sd_bombtimer", "45"}, {"scr_sd_planttime", "5"}, {"scr_sd_defusetime", "5"},
        {"scr_sd_multibomb", "0"}, {"scr_sd_teamkillpenalty", "2"}, {"scr_sd_teamkillscore", "4"},
        {"scr_sd_playerKillsMax", "6"}, {"scr_sd_totalKillsMax", "11"},
        {"koth_autodestroytime", "60"}, {"koth_spawntime", "45"}, {"koth_kothmode", "1"},
        {"koth_captureTime", "20"}, {"koth_destroyTime", "10"}, {"koth_delayPlayer", "1"}, {"koth_spawnDelay", "0"},
        {"scr_sab_bombtimer", "45"}, {"scr_sab_planttime", "5"}, {"scr_sab_defusetime", "5"},
        {"scr_sab_hotpotato", "1"},
        {"scr_dem_bombtimer", "45"}, {"scr_dem_planttime", "5"}, {"scr_dem_defusetime", "5"},
        {"scr_dem_extratime", "2.5"}, {"scr_dem_teamkillpenalty", "2"}, {"scr_dem_teamkillscore", "4"},
    };
    // The specific names of koth start with "koth_" and lack the usual "scr_", although its limits
    // above do use "scr_koth_".
    const std::string own = gametype == "koth" ? "koth_" : "scr_" + gametype + "_";
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    // For "sd" it selects eight entries; for "tdm" it selects none.
    for (const auto &[name, value] : specific)
        if (std::string(name).rfind(own, 0) == 0)
            scriptDvar(state, name, value);
}

namespace {

// Fills the server with the demo client, ten bots and two further players whose names and numbers
// exercise awkward output.
void defaultPlayers(SimState &state)
{
    state.addPlayer(simDemoClient());
    const char *bots[] = {"Viper", "Ghost", "Razor", "^3Havoc", "Reaper", "Nomad", "Frost", "^2Spectre", "Banshee",
                          "Raptor"};
    // The bots take slots 1 to 10. The counter then carries on, so the two players after them get
    // 11 and 12.
    int slot = 1;
    for (const char *name : bots) {
        SimPlayer bot;
        bot.slot = slot;
        bot.name = name;
        bot.address = "unknown";
        // Odd slots go to team 1 and even slots to team 2, which splits the ten bots five to five.
        bot.team = slot % 2 ? 1 : 2;
        // Spreads the scores without randomness, so each run starts alike: slot 1 gets 37, slot 4
        // gets 148 % 120 = 28, and slot 10 gets 10. No two bots share a score.
        bot.score = (slot * 37) % 120;
        bot.qport = slot;
        bot.rate = 5000;
        bot.bot = true;
        state.addPlayer(bot);
        ++slot;
    }
    SimPlayer wolf;
    wolf.slot = slot++;
    // Colour codes and spaces inside the name mean that a reader of the player list cannot split
    // its columns on spaces alone.
    wolf.name = "^1Big ^7Bad Wolf";
    wolf.guid = 123456789;
    wolf.address = "192.0.2.5:28960";
    wolf.team = 2;
    wolf.score = 150;
    wolf.ping = 48;
    wolf.lastMsg = 50;
    wolf.qport = 23456;
    state.addPlayer(wolf);
    SimPlayer smith;
    smith.slot = slot++;
    // Combines a comma and a space in the name with a negative guid and a negative qport, so
    // parsers must accept a minus sign in those columns.
    smith.name = "Smith, John";
    smith.guid = -1284506345;
    smith.address = "198.51.100.23:40000"; // printed as a negative port
    smith.team = 1;
    smith.score = 90;
    smith.ping = 112;
    smith.lastMsg = 0;
    smith.qport = -7001;
    state.addPlayer(smith);
}

} // namespace

// The order matters: engineDvars has to come before simAddGametypeDvars, which needs the
// g_gametype value stored by it. With "tdm" this adds the scr_tdm_ settings and nothing from the
// list of specific ones.
SimState SimState::makeDefault(const std::string &rconPassword)
{
    SimState state;
    engineDvars(state, rconPassword);
    scriptDvars(state);
    simAddGametypeDvars(state, state.value("g_gametype"));
    defaultPlayers(state);
    return state;
}

} // namespace vx
