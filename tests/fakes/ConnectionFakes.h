/*
 * Replaces what surrounds a server connection, so that the connection can be driven without a
 * network, a window or an event loop. The fake server hands out an exchange function that logs
 * each request and answers it from plain maps which the test fills beforehand. The view fakes keep
 * what was last written to them, and the connect hook runs its scripted checks when the handshake
 * calls it. The scheduler passes work from a worker thread to the thread that created it, which
 * must be inside `runUntil` for that work to run. Only the server's log and the scheduler's queue
 * are locked, so the other fields should be touched while no other thread uses them.
 */
#pragma once

#include "platform/Scheduler.h"
#include "connection/CoDServer.h"
#include "connection/ConsoleController.h"
#include "connection/TabSetFollower.h"
#include "transport/RequestPacking.h"

#include <condition_variable>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace vx::test {

// A game server behind an injected exchange: answers "dvardump", dvar
// queries and sets in the engine's formats (a query closes both texts with
// "^7", as the engine does) and records every request.
class FakeGameServer final {
public:
    struct Request {
        std::string host;
        std::int64_t port = 0;
        std::string password;
        std::string command;
        // The thread that made the exchange, so a test can tell a worker's request from one made
        // on the main thread.
        std::thread::id thread;
        ResendClass resend = ResendClass::Change;
    };

    std::map<std::string, std::string> dvars;
    std::set<std::string> leftOutOfDump;  // known to queries, missing from the dump
    // A key must equal the whole request, or one command of a joined request, character for
    // character.
    std::map<std::string, RConReply> canned; // command -> reply, before anything else
    bool dumpEnds = true; // false: the dump's last lines never arrived

    // The returned function keeps a pointer to this object, so the fake must outlive everything
    // that holds the exchange.
    RConExchange exchange()
    {
        return [this](const std::string &host, std::int64_t port, const std::string &password,
                      const std::string &command, ResendClass resend) {
            return answer(host, port, password, command, resend);
        };
    }

    std::vector<std::string> commands() const
    {
        std::lock_guard lock(m_lock);
        std::vector<std::string> result;
        for (const auto &request : m_requests)
            result.push_back(request.command);
        return result;
    }
    std::vector<Request> requests() const
    {
        std::lock_guard lock(m_lock);
        return m_requests;
    }

    // For name "a" and value "5" the first line is "a" is: "5^7" default: "5^7", each part in its
    // quotes; the default simply repeats the value.
    static std::string queryReply(const std::string &name, const std::string &value)
    {
        return "\"" + name + "\" is: \"" + value + "^7\" default: \"" + value + "^7\"\n  Domain is any text\n";
    }

private:
    RConReply answer(const std::string &host, std::int64_t port, const std::string &password,
                     const std::string &command, ResendClass resend)
    {
        // Held for the whole answer, so requests from several threads are served one after
        // another. Logging comes first, so a request that fails is recorded too.
        std::lock_guard lock(m_lock);
        m_requests.push_back({host, port, password, command, std::this_thread::get_id(), resend});
        if (auto it = canned.find(command); it != canned.end())
            return it->second;
        // A request of several commands runs each, as the engine does; the
        // first failure stands for the whole exchange.
        const auto commands = splitRequest(command);
        if (commands.size() < 2)
            return answerOne(command);
        // The replies are joined in command order with nothing between them. On a failure the text
        // gathered so far is discarded and the remaining commands are not answered.
        RConReply joint{RConResultSuccess, {}};
        for (const auto &one : commands) {
            const RConReply reply = canned.count(one) ? canned.at(one) : answerOne(one);
            if (reply.code != RConResultSuccess)
                return reply;
            joint.text += reply.text;
        }
        return joint;
    }

    // Runs with `m_lock` already held by `answer`; locking it again here would deadlock.
    RConReply answerOne(const std::string &command) const
    {
        if (command == "dvardump") {
            std::string dump = "=============================== DVAR DUMP ========================================\n";
            for (const auto &[name, value] : dvars)
                if (!leftOutOfDump.count(name))
                    dump += "      " + name + " \"" + value + "\"\n";
            // The totals count the dvars left out of the listing too: with three dvars and one
            // left out, two lines are printed above "3 total dvars". Without this ending the reply
            // is still a success, so only the missing text shows that the dump is incomplete.
            if (dumpEnds)
                dump += "\n" + std::to_string(dvars.size()) + " total dvars\n" + std::to_string(dvars.size()) +
                        " dvar indexes\n=============================== END DVAR DUMP "
                        "=====================================\n";
            return {RConResultSuccess, dump};
        }
        // A set is accepted with an empty reply but does not change `dvars`, so a later query
        // still gives the old value unless the test updates the map.
        if (command.rfind("setadmindvar ", 0) == 0)
            return {RConResultSuccess, ""};
        if (auto it = dvars.find(command); it != dvars.end())
            return {RConResultSuccess, queryReply(command, it->second)};
        // An unknown command is a successful exchange whose text carries the complaint. Only the
        // first word is quoted: "foo bar" gives "foo".
        return {RConResultSuccess, "Unknown command \"" + command.substr(0, command.find(' ')) + "\"\n"};
    }

    mutable std::mutex m_lock;
    std::vector<Request> m_requests;
};

class FakeConsole final : public ConsoleOutputView, public ConsoleInputView, public HistoryStepperView {
public:
    void appendText(const std::string &text) override
    {
        output += text;
        threads.insert(std::this_thread::get_id());
    }
    void clear() override
    {
        output.clear();
        ++clears;
    }
    std::string text() const override { return input; }
    void setText(const std::string &text) override { input = text; }
    int value() const override { return stepper; }
    void setValue(int value) override { stepper = value; }
    void setMaximum(int maximum) override { stepperMaximum = maximum; }

    std::string output;
    int clears = 0;
    std::string input;
    // Both start at -1 so that a test can tell an untouched stepper from one set to 0.
    int stepper = -1;
    int stepperMaximum = -1;
    std::set<std::thread::id> threads; // that appended output
};

class FakeTabs final : public TabView {
public:
    std::vector<MainTab> tabs() const override { return shown; }
    void setTabs(const std::vector<MainTab> &tabs) override
    {
        // The selection is left alone, even when the selected tab is not among the new ones.
        shown = tabs;
        ++setTabsCalls;
    }
    void selectTab(MainTab tab) override { selected = tab; }
    MainTab selectedTab() const override { return selected; }

    bool has(MainTab tab) const { return std::find(shown.begin(), shown.end(), tab) != shown.end(); }

    std::vector<MainTab> shown;
    MainTab selected = MainTab::Players;
    int setTabsCalls = 0;
};

class FakePasswordField final : public PasswordFieldView {
public:
    void setText(const std::string &value) override
    {
        text = value;
        thread = std::this_thread::get_id();
    }
    std::string text;
    std::thread::id thread;
};

// The catalogs' and playlist controls' part in the handshake, scripted: the
// dvars to check, and what the handshake asked of them.
class FakeConnectHooks final : public ConnectionParticipant {
public:
    bool duringHandshake(Handshake &handshake) override
    {
        // Noted before the checks, so a handshake that fails them counts here but not in
        // `playlistUpdates`.
        loadedRanked.push_back(handshake.isRanked());
        // On a ranked server an empty list takes the place of the gametype dvars, so only the
        // catalog dvars are checked.
        if (!handshake.checkDvars({catalogDvars, handshake.isRanked() ? decltype(gametypeDvars){} : gametypeDvars}))
            return false;
        ++playlistUpdates;
        return true;
    }

    std::vector<std::string> catalogDvars; // the server settings
    std::vector<std::pair<std::string, std::vector<std::string>>> gametypeDvars;
    std::vector<bool> loadedRanked;
    int playlistUpdates = 0;
};

// A main thread that runs handed-over work while a worker waits for it.
class MainLoopScheduler final : public Scheduler {
public:
    // Timers and delayed work are dropped without ever running, so this scheduler suits only code
    // that does not wait for them.
    TimerId startTimer(std::chrono::milliseconds, bool, std::function<void()>) override { return kNoTimer; }
    void stopTimer(TimerId) override {}
    bool isTimerActive(TimerId) const override { return false; }
    TimerId postDelayed(std::chrono::milliseconds, std::function<void()>) override { return kNoTimer; }
    void cancelPosted(TimerId) override {}

    bool runOnMainAndWait(const std::function<void()> &work) override
    {
        // Queued work would never run if the main thread itself waited for it here, so it runs
        // directly.
        if (isMainThread()) {
            work();
            return true;
        }
        std::promise<void> done;
        {
            std::lock_guard lock(m_lock);
            // The job refers to `work` and `done` by reference, which relies on this call waiting
            // below until the job has run. `work` must return normally, or the promise is not
            // fulfilled.
            m_queue.push_back([&] {
                work();
                done.set_value();
            });
        }
        m_wake.notify_one();
        done.get_future().wait();
        return true;
    }
    bool isMainThread() const override { return std::this_thread::get_id() == m_main; }

    // On the main thread: runs handed-over work until `finished` holds.
    template <typename Finished>
    void runUntil(Finished finished)
    {
        while (!finished()) {
            std::unique_lock lock(m_lock);
            // `finished` can become true without a notification, so the wait ends after 5 ms at
            // the latest and the condition is tested again.
            m_wake.wait_for(lock, std::chrono::milliseconds(5), [&] { return !m_queue.empty(); });
            while (!m_queue.empty()) {
                auto work = std::move(m_queue.front());
                m_queue.pop_front();
                // The lock is released while the job runs, so that other threads can queue more
                // work meanwhile.
                lock.unlock();
                work();
                lock.lock();
            }
        }
    }

private:
    // Taken at construction, so the object must be created on the thread that will call
    // `runUntil`.
    std::thread::id m_main = std::this_thread::get_id();
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_queue;
};

} // namespace vx::test
