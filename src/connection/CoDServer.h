#pragma once

#include "base/TextUtils.h"
#include "connection/CatalogDvars.h"
#include "connection/ConnectionParticipants.h"
#include "connection/ConnectionViews.h"
#include "connection/ConsoleLog.h"
#include "connection/GameServer.h"
#include "connection/PackedRun.h"
#include "connection/ServerLink.h"
#include "transport/HostResolution.h"
#include "transport/RCon.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vx {

class Alerts;
class BackgroundWorker;
class Preferences;
class Scheduler;

// The one link to one game server: its address, what the handshake learned,
// the dvar cache, and the remote console's log with its history. Every
// command of every subsystem goes through sendCommand() or setDvar(). It
// knows no widget: views follow its notifications.
class CoDServer final : public GameServer, public ServerLink {
public:
    // `background`, when given, runs the exchanges of sendCommandInBackground.
    // `resolve` finds the host's address when an attempt starts; on the main
    // thread it must not hold the window (the program hands one that runs
    // through its blocking wait, on the program's queues).
    CoDServer(Alerts &alerts, Scheduler &scheduler, RConExchange exchange = defaultExchange(),
              BackgroundWorker *background = nullptr, HostResolver resolve = resolveHost);

    // Connection and handshake.
    void connectToHost(const std::string &host, const std::string &portText, const std::string &password) override;
    void disconnect() override;
    void setConnectFailed();
    // A connection without the handshake, for a server no window shows (the
    // overview's commands to several servers, a ban kept on every server):
    // one read, packed, of the password, the server's kind and its name tells
    // whether the server answers and takes the password. No participant runs
    // and no alert is shown; the reply is that read's first failure, or a
    // success once the connection is open. Any thread but the main one, which
    // never waits on the network; what it learns is kept as a connect keeps it.
    RConReply attach(const std::string &host, std::int64_t port, const std::string &password);
    // What attach reads.
    static const std::vector<std::string> &attachDvars();

    bool isConnected() const override; // both interfaces
    bool isRanked() const override;
    bool playlistsActive() const override;
    // The host as the administrator typed it, a name or an address.
    const std::string &host() const;
    // The IPv4 address it resolved to when the connection started: every
    // exchange of the connection goes there. Empty before a connection.
    std::string address() const;
    std::int64_t port() const;

    ConnectionParticipants &participants() override { return m_participants; }
    // After the handshake learned the server's kind and after the playlist
    // shortcut: the tab set that fits may have changed.
    Observers<> &kindChanges() { return m_kindChanges; }
    Observers<const std::string &> &passwordChanges() override { return m_passwordChanges; }
    // A server that leaves an exchange unanswered (it timed out) is not
    // answering until one it answers; each attempt starts afresh.
    bool isAnswering() const override;
    std::optional<std::chrono::system_clock::time_point> notAnsweringSince() const override;
    Observers<> &answeringChanges() override { return m_answeringChanges; }

    // Dvar cache and dvar commands.
    void addDvarLine(const std::string &line);
    bool verifyDvar(const std::string &name, const std::string &password);
    // Safe to call from a worker thread: the cache, console log and history
    // change, and notifications go out, on the main thread while the worker waits.
    RConReply setDvar(const std::string &name, const std::string &value) override;
    void updateDvarFromServer(const std::string &name) override;
    // Packed: see GameServer. Safe from a worker thread as setDvar is.
    std::vector<RConReply> setDvars(const std::vector<std::pair<std::string, std::string>> &assignments,
                                    const PackedProgress &afterRequest = {}) override;
    std::vector<RConReply> queryDvars(const std::vector<std::string> &names) override;
    std::vector<RConReply> sendCommands(const std::vector<std::string> &commands) override;
    void sendCommandsInBackground(const std::vector<std::string> &commands,
                                  std::function<void(const std::vector<RConReply> &)> done) override;
    // Whether this connection found the server running only the first
    // command of a request; it then sends one command per request.
    bool runsFirstCommandOnly() const { return *packingSupport() == PackingSupport::FirstCommandOnly; }
    // Once per connection, a line for the status bar (main thread).
    Observers<const std::string &> &statusNotices() { return m_statusNotices; }
    static constexpr const char *kFirstCommandOnlyText =
        "The server runs only the first command of a request: commands now go one per request.";
    std::map<std::string, std::string> dvarList() const override;
    // One cached value without copying the cache; none when it has no entry.
    std::optional<std::string> dvarValue(const std::string &name) const override;
    // As the server holds it, colour codes kept, like the cached values.
    std::optional<std::string> dvarDefault(const std::string &name) const override;

    // Remote console.
    RConReply sendCommand(const std::string &command) override;
    // Main thread. The history takes the command at once, the console its
    // echo with the reply just before `done`; a reply from an earlier
    // connection is not shown and reaches `done` as a failure.
    void sendCommandInBackground(const std::string &command, std::function<void(const RConReply &)> done) override;
    ConsoleLog &console() { return m_console; }
    void clearCommandHistory();
    const std::vector<std::string> &commandHistory() const;
    // Commands added since the history was last cleared.
    std::uint64_t commandHistoryCursor() const;

    // The preferences the connection reads: the "Don't warn again for this
    // server" choices of the "Unknown dvar" alert (without them the alert
    // offers no such choice) and whether commands are packed.
    void usePreferences(Preferences &preferences);
    static constexpr const char *kUnknownDvarsSilencedKey = "unknownDvarWarningsOff";
    // Off: every command goes in a request of its own, to every server. On
    // by default (the preferences given above register it).
    static constexpr const char *kPackCommandsKey = "packCommands";

    static const std::vector<std::string> &requiredDvars();
    // What the console typed as "playlist_enabled <rest>": stored as typed,
    // playlists active exactly when it is "1", and the change announced.
    void applyPlaylistShortcut(const std::string &rest);

    static const std::vector<MainTab> &rankedTabItems();
    static const std::vector<MainTab> &unrankedTabItems();
    static constexpr const char *kNotConnectedText = "Not connected to a game server.";

    // A port as the administrator types it: digits with an optional sign and
    // surrounding blanks, within 1 to 65535.
    static std::optional<std::int64_t> parsePort(const std::string &text);

private:
    struct Endpoint {
        std::string host;
        std::int64_t port = 0;
        std::string password;
    };

    // What a dump told about its own completeness and the names it listed.
    struct DumpReading;
    enum class Query { Stored, Unknown, Unreadable, Failed };

    DumpReading readDump(const std::string &dump);
    // One dvar query; a failed exchange has shown its alert and cleared the history.
    Query queryDvar(const std::string &name, const std::string &password);
    // What a query's reply tells, stored as a single query stores it.
    Query storeQueryReply(const std::string &name, const RConReply &reply);
    // One command of a packed run as the console shows it.
    struct PackedEntry {
        std::string command;
        std::string echo;
        bool record = true;
        std::string replyEnd;
        ResendClass resend = ResendClass::Change;
        bool mayShare = true;
        // On the main thread with the command's reply, after its console entry.
        std::function<void(const RConReply &)> finish;
    };
    // Sends the entries packed; the console, history and `finish` follow
    // after each request on the main thread. Any thread.
    std::vector<RConReply> exchangePacked(const std::vector<PackedEntry> &entries, bool console,
                                          const PackedProgress &afterRequest, std::size_t extraPasswordBytes = 0,
                                          const Endpoint *fixed = nullptr);
    // The run of the entries, sent through `exchange` with this
    // connection's support; the console is not touched.
    PackedRun packedRun(const std::vector<PackedEntry> &entries, RConExchange exchange, Endpoint to) const;
    // The console entries, history and `finish` of entries [first, first + count).
    void finishPacked(const std::vector<PackedEntry> &entries, bool console, std::size_t first, std::size_t count,
                      const std::vector<RConReply> &replies);
    bool packingEnabled() const;
    // This connection's; a worker keeps the one its run started with.
    std::shared_ptr<std::atomic<PackingSupport>> packingSupport() const;
    // Says once that the server runs only the first command (main thread).
    void notePackingSupport();
    // What setDvar does with the reply to its set.
    std::function<void(const RConReply &)> afterSet(const std::string &name, const std::string &value);
    // Dvars missing from the cache: unknown when a complete dump lacked
    // them, the others asked for in as few requests as fit. None when an
    // exchange failed (its alert shown, the history cleared).
    std::optional<std::vector<Query>> resolveMissing(const std::vector<std::string> &names, const DumpReading &dump,
                                                     const std::string &password);
    std::optional<std::vector<Query>> queryPacked(const std::vector<std::string> &names, const std::string &password);
    // False when an exchange failed, which ends the attempt.
    bool checkCatalogDvars(const CatalogDvars &dvars, const DumpReading &dump, const std::string &password);
    // One "Unknown dvar" alert for all of them.
    void reportUnknownDvars(const std::vector<std::string> &names);
    void failAttempt();
    // Before an attempt or an attach (main thread): nothing of the last
    // server stays.
    void forgetServer();
    // The server's kind from the cache, announced (main thread).
    void learnKind();

    // Records a command (unless it must not be recalled), exchanges it on
    // the calling thread, then writes its echo and the reply as one entry;
    // `finish` runs on the main thread right after, with the reply.
    RConReply exchangeFromConsole(const std::string &command, const std::string &echo, bool record,
                                  const std::string &replyEnd, ResendClass resend,
                                  const std::function<void(const RConReply &)> &finish = {});
    Endpoint endpoint() const;
    bool cacheHolds(const std::string &name) const;
    // Whether the server told of a dvar of this name (case ignored): a bare
    // name of it queries.
    bool knowsDvar(std::string_view name) const;
    ResendClass resendClassFor(const std::string &command) const;
    void learnDvarNames(const std::set<std::string> &names);
    void storeDvar(const std::string &name, const std::string &value);
    void onMain(const std::function<void()> &work);
    // Every exchange goes through here, so every reply tells whether the
    // server answers. Any thread.
    RConReply exchange(const Endpoint &to, const std::string &command, ResendClass resend);
    void noteAnswer(const RConReply &reply);
    void setAnswering(std::optional<std::chrono::system_clock::time_point> since);

    Alerts &m_alerts;
    Scheduler &m_scheduler;
    Preferences *m_preferences = nullptr;
    RConExchange m_exchange;
    BackgroundWorker *m_background;
    HostResolver m_resolve;
    // Lets work posted to the main thread find out whether we are still there.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    // Counts attempts and disconnects (main thread): a background reply
    // belongs to the connection it was sent over.
    std::uint64_t m_connectionNumber = 0;

    ConnectionParticipants m_participants;
    Observers<> m_kindChanges;
    Observers<const std::string &> m_passwordChanges;
    Observers<> m_answeringChanges;
    Observers<const std::string &> m_statusNotices;
    // What this connection learned of requests holding several commands;
    // each connection has its own, which a background run keeps. Replaced
    // under m_lock.
    std::shared_ptr<std::atomic<PackingSupport>> m_packingSupport =
        std::make_shared<std::atomic<PackingSupport>>(PackingSupport::Unknown);
    bool m_firstCommandOnlyTold = false;
    mutable std::atomic<bool> m_packingPreference{true};

    // Read by a worker's setDvar while the main thread owns the connection.
    std::atomic<bool> m_isConnected{false};
    bool m_isRanked = false;
    bool m_playlistsActive = false;

    // Guards the cache, host and port: written on the main thread only, read
    // by workers for their exchanges and by dvarList() snapshots.
    mutable std::mutex m_lock;
    // The engine's dvar names are the same in any case: so are the cache's,
    // and an entry keeps the spelling it was first stored with.
    std::unordered_map<std::string, std::string, NameHash, SameName> m_dvarListInternal;
    // The defaults that query replies gave, beside the cache.
    std::unordered_map<std::string, std::string, NameHash, SameName> m_dvarDefaults;
    // Every name the dump listed or a query answered for, case ignored.
    std::unordered_set<std::string, NameHash, SameName> m_knownNames;
    std::string m_host;
    std::string m_address;
    std::int64_t m_port = 0;
    // The password of every exchange: the one the connection was opened
    // with, until a set of "rcon_password" succeeds.
    std::string m_password;
    std::optional<std::chrono::system_clock::time_point> m_notAnsweringSince;

    ConsoleLog m_console;
};

} // namespace vx
