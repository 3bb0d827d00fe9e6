/*
 * Builds the one list of preferences that the rest of the program works from: keys, pages, labels,
 * defaults, limits and the functions that refuse a text. The list is made on the first call of
 * consolePreferences and shared from then on. A refusal function gets the text as typed and
 * answers with the reason against it, or with an empty string when it may be stored. The order of
 * the entries matters, since PreferencesModel takes the order of the pages from it.
 */
#include "preferences/ConsolePreferences.h"

#include "connection/CoDServer.h"
#include "maps/MapsController.h"
#include "overview/ServerOverview.h"
#include "players/PlayerListController.h"
#include "records/ConsoleBanKeeper.h"
#include "records/ReasonPresets.h"
#include "records/RecordsOpener.h"
#include "rotations/MessageRotationPlayer.h"
#include "rotations/RotationTraits.h"
#include "servers/ConnectionController.h"
#include "servers/SavedServerStore.h"

#include <algorithm>

namespace vx {

namespace {

// Page names, which also tie the entries together: PreferencesModel::groups compares them as text,
// so two spellings would make two pages. An entry uses the constant, never its own literal.
constexpr const char *kConnection = "Connection";
constexpr const char *kSavedServers = "Saved Servers";
constexpr const char *kOverview = "Server Overview";
constexpr const char *kPlayers = "Players";
constexpr const char *kMaps = "Maps";
constexpr const char *kRecords = "Records";
constexpr const char *kMessages = "Messages";
constexpr const char *kTrafficLog = "Traffic Log";

// Empty passes first, since it means no button. Otherwise the address needs one of the two
// prefixes, in small letters, and no blank anywhere.
std::string webPageRefusal(const std::string &address)
{
    if (address.empty())
        return {};
    // rfind with position 0 looks at the very start only, so it is a prefix test that does not
    // search the rest of a long text.
    const bool web = address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0;
    // Counts control characters such as tab and newline as blanks too. The unsigned char matters:
    // as a signed char, the bytes of a non-ASCII letter would be negative, fall below the space
    // and be refused.
    const bool blank = std::any_of(address.begin(), address.end(), [](unsigned char c) { return c <= ' '; });
    if (!web || blank)
        return "An address starting with http:// or https://, without blanks; empty hides the button.";
    return {};
}

// Asks the function in RecordsOpener that deals with the connection text and keeps only its error,
// so the rules are not written down a second time here.
std::string postgresRefusal(const std::string &connection)
{
    // Empty is allowed: the records stay on SQLite until an engine needs it.
    return connection.empty() ? std::string() : RecordsOpener::postgresConnection(connection, {}).error;
}

// Only the first character is looked at: "~/pass" is refused, as nothing here expands the tilde,
// and whether the file exists is not asked.
std::string passwordFileRefusal(const std::string &path)
{
    // The database library reads the file from wherever the console runs.
    if (!path.empty() && path.front() != '/')
        return "The full path of the file, starting with /.";
    return {};
}

// Counts the lines of which ReasonPresets::cleaned leaves something, so lines it empties do not
// use up the limit. The text itself is not changed here.
std::string reasonsRefusal(const std::string &text)
{
    std::size_t count = 0;
    std::size_t start = 0;
    // start may equal the size: that is the empty piece after a closing newline, and substr still
    // accepts that position.
    while (start <= text.size()) {
        // The last line has no newline, so find gives npos and min turns it into the size. start
        // then becomes size + 1 and the loop ends; npos + 1 would wrap to 0 and begin again. For
        // "spam\n\nabuse" the pieces run 0 to 4, 5 to 5 and 6 to 11, and start ends at 12.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        if (!ReasonPresets::cleaned(text.substr(start, end - start)).empty())
            ++count;
        start = end + 1;
    }
    // Exactly the maximum is still accepted.
    if (count > ReasonPresets::kMaximumCount)
        return "At most " + std::to_string(ReasonPresets::kMaximumCount) + " reasons.";
    return {};
}

// The inner call makes the description and the outer ones, multiline and withNote, add to it and
// hand it on. An entry that names no WhenApplied takes effect at once.
std::vector<PreferenceDescription> describeAll()
{
    using enum WhenApplied;
    // The numbers after an Int label are the default, the minimum and the maximum: the map command
    // wait starts at 30 and may run from 1 to 600. Defaults are not tested against the limits, the
    // choices or the refusal functions, so each must be picked to fit; "sqlite" has to be one of
    // the stored choice values. A key belongs in the list once, because lookups go by key. The
    // kept entries at the end wrap their defaults in std::string, since keptPreference takes the
    // type from the kind of value it is given.
    return {
        withNote(intPreference(kMapCommandTimeoutKey, kConnection, "Map command wait in seconds", 30, 1,
                               kMapCommandTimeoutMaximum, AfterRestart),
                 "How long \"map\", \"map_rotate\" and the restarts wait for the server to load the map and answer."),
        withNote(textPreference(ConnectionController::kWebPageKey, kConnection, "Web page address", "", webPageRefusal),
                 "Shown as the Web Page button in the status line."),
        withNote(boolPreference(CoDServer::kPackCommandsKey, kConnection, "Send several commands in one request", true),
                 "One request costs the server's half-second window whatever it holds; off sends one command a request "
                 "to every server."),
        withNote(multiline(textPreference(CoDServer::kUnknownDvarsSilencedKey, kConnection,
                                          "Servers not warned about unknown dvars", "")),
                 "One \"host:port\" a line, as \"Don't warn again for this server\" adds them."),
        withNote(boolPreference(SavedServerStore::kKeyringKey, kSavedServers, SavedServerStore::kKeyringPreferenceTitle,
                                true),
                 "The console asks before it moves the saved passwords; without a keyring they stay encrypted in the "
                 "saved-server file."),
        withNote(intPreference(ServerOverview::kReadSecondsKey, kOverview, "Read every server every N seconds",
                               ServerOverview::kDefaultReadSeconds, ServerOverview::kMinimumReadSeconds,
                               ServerOverview::kMaximumReadSeconds),
                 "Each saved server gets one request a read, through the same queue as a window connected to it."),
        boolPreference(ServerOverview::kShowAtStartKey, kOverview, "Show the Server Overview at start", false),
        withNote(multiline(textPreference(ServerOverview::kQuietServersKey, kOverview,
                                          "Servers without desktop notifications", "")),
                 "One saved server's label a line; their notices are only listed in the overview's log."),
        boolPreference(PlayerListController::kAutoUpdateKey, kPlayers, "Refresh the player list on a timer", false),
        intPreference(PlayerListController::kAutoUpdateTimeKey, kPlayers, "Refresh interval in seconds", 30,
                      PlayerListController::kMinimumIntervalSeconds, PlayerListController::kMaximumIntervalSeconds),
        boolPreference(MapsController::kAutoupdateMapsKey, kMaps, "Refresh the current map on a timer", false),
        intPreference(MapsController::kAutoupdateMapsIntervalKey, kMaps, "Refresh interval in seconds", 30,
                      MapsController::kMinimumIntervalSeconds, MapsController::kMaximumIntervalSeconds),
        choicePreference(RecordsOpener::kEngineKey, kRecords, "Records engine",
                         {{"sqlite", "SQLite (Records.sqlite in the data folder)"},
                          {"postgresql", "PostgreSQL (a ban list shared by several consoles)"}},
                         "sqlite", AfterRestart),
        withNote(textPreference(RecordsOpener::kConnectionKey, kRecords, "PostgreSQL connection", "", postgresRefusal,
                                AfterRestart),
                 "For example host=db.example port=5432 dbname=vantorelix user=admin, without a password."),
        withNote(textPreference(RecordsOpener::kPasswordFileKey, kRecords, "PostgreSQL password file", "",
                                passwordFileRefusal, AfterRestart),
                 "Empty: the password comes from the PGPASSWORD environment variable."),
        withNote(intPreference(ConsoleBanKeeper::kWatchSecondsKey, kRecords, "Ban check interval in seconds",
                               ConsoleBanKeeper::kDefaultWatchSeconds, ConsoleBanKeeper::kMinimumWatchSeconds, 3600,
                               AfterRestart),
                 "While console bans exist for a server, its player list is read this often, whichever tab is shown."),
        withNote(multiline(textPreference(ReasonPresets::kPreferenceKey, kRecords, "Kick and ban reasons",
                                          ReasonPresets::defaultText(), reasonsRefusal)),
                 "One a line, offered in the kick and ban sheet; the latest used moves to the top."),
        boolPreference(MessageRotationPlayer::kLoopPreference, kMessages, "Loop the message rotation", false),
        withNote(boolPreference(kTrafficLogKey, kTrafficLog, "Write the traffic log", false),
                 "Every transmission and result is appended to log.txt in the working directory when that file "
                 "exists; the password is never written. The environment variable VantorelixLog=1 turns it on "
                 "as well."),
        // The program's own state, not shown. The pass phrase stays out of the
        // window: changing it would leave every saved password unreadable,
        // since the saved passwords are not encrypted again under a new one.
        keptPreference(SavedServerStore::kPassPhraseKey, std::string(SavedServerStore::kDefaultPassPhrase)),
        keptPreference(MapRotationTraits::kCurrentNameKey, std::string()),
        keptPreference(MessageRotationTraits::kCurrentNameKey, std::string()),
    };
}

} // namespace

// The reference stays good until the program ends, so callers may hold on to it.
const std::vector<PreferenceDescription> &consolePreferences()
{
    // Built on first use and not before main: describeAll calls into other classes, and the order
    // in which statics of different source files are set up is not fixed. C++ also makes this
    // first call run once when several threads arrive together.
    static const std::vector<PreferenceDescription> all = describeAll();
    return all;
}

} // namespace vx
