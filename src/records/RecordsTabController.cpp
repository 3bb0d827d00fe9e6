/*
 * Turns the requests of a page into reads of the records and hands the answers to observers.
 * Asking for players, one player's actions, bans or a page of the log raises that kind's counter,
 * and an answer is passed on only while its number is still the latest. The counters are shared
 * with the queued work, and callbacks test a weak pointer to m_alive before touching the
 * controller. Read errors and the finding of a lift are kept as text, which statusText() weighs
 * against the state of the records whenever the status is asked for or announced.
 */
#include "records/RecordsTabController.h"

#include "records/AsyncRecords.h"
#include "records/ConsoleBanKeeper.h"
#include "records/RecordsStore.h"

#include <limits>

namespace vx {

RecordsTabController::RecordsTabController(AsyncRecords *records, ConsoleBanKeeper &keeper, RecordClock clock)
    : m_records(records), m_keeper(keeper), m_clock(std::move(clock))
{
    if (m_records)
        m_statusSubscription =
            m_records->statusChanged().subscribe([this](const RecordsStatus &s) { recordsStatusChanged(s); });
}

RecordsTabController::~RecordsTabController()
{
    *m_alive = false;
    // The status subscription holds a bare `this` without the m_alive test, so it has to end here.
    // The records must therefore still exist when the controller is destroyed.
    if (m_records)
        m_records->statusChanged().unsubscribe(m_statusSubscription);
}

bool RecordsTabController::hasRecords() const
{
    // A null pointer and the state None count alike as having no records.
    return m_records && m_records->status().state != RecordsStatus::State::None;
}

// Picks one message by rank: no records, opening, unavailable, a failed read, a refused change,
// the note of the last lift, and last the records' own text. A note therefore stays hidden while a
// read error stands.
std::string RecordsTabController::statusText() const
{
    if (!hasRecords())
        return "The console has no records.";
    const RecordsStatus &status = m_records->status();
    switch (status.state) {
    case RecordsStatus::State::Opening:
        return "Opening the records…";
    case RecordsStatus::State::Unavailable: {
        std::string text = status.text();
        // With 3 waiting and 1 dropped the text ends "; 3 change(s) wait to be written; 1 older
        // change(s) were given up."; a count of 0 adds nothing.
        if (status.waiting)
            text += "; " + std::to_string(status.waiting) + " change(s) wait to be written";
        if (status.dropped)
            text += "; " + std::to_string(status.dropped) + " older change(s) were given up";
        return text + ".";
    }
    case RecordsStatus::State::Available:
    case RecordsStatus::State::None:
        break;
    }
    if (!m_readError.empty())
        return "The records could not be read: " + m_readError;
    if (!status.refused.empty())
        return "A change could not be recorded: " + status.refused;
    if (!m_note.empty())
        return m_note;
    return status.text();
}

void RecordsTabController::recordsStatusChanged(const RecordsStatus &status)
{
    // Cleared before statusText() is asked, or the old read error would be announced again
    // although the records are back.
    if (status.state == RecordsStatus::State::Available)
        m_readError.clear();
    statusChanged.notify(statusText());
}

void RecordsTabController::failed(const RecordsResult &result)
{
    // The records' own status says when they are away.
    if (result.ok || result.unreachable)
        return;
    // A later read that succeeds does not clear this; it stands until the records report Available
    // or reload() runs.
    m_readError = result.error;
    statusChanged.notify(statusText());
}

// Numbers the request, reads on the store and shows the answer if nothing newer was asked. Say "a"
// is search 1 and "ab" search 2: if 1 has not started when 2 is asked, it returns an empty value
// without touching the store, and its answer is dropped since 1 is not 2. `shown` is held by
// reference, so it must be a member of this controller, used only after the alive test.
template <typename T>
void RecordsTabController::ask(JobCounter &counter, std::function<T(RecordsStore &)> work, Observers<const T &> &shown)
{
    const std::uint64_t job = ++*counter;
    if (!m_records) {
        shown.notify({});
        return;
    }
    std::weak_ptr<bool> alive = m_alive;
    // A copy of the shared pointer, so the work can still read the counter after the controller is
    // gone.
    JobCounter latest = counter;
    m_records->read<T>(
        [work = std::move(work), latest, job](RecordsStore &store) {
            return job == *latest ? work(store) : T{};
        },
        [this, alive, job, latest, &shown](T value, RecordsResult result) {
            if (!alive.lock() || job != *latest)
                return; // asked again since
            failed(result);
            shown.notify(value);
        });
}

void RecordsTabController::search(const std::string &text)
{
    if (text.empty()) {
        // Clearing counts as a request too; otherwise the answer to an earlier search could fill
        // the list just emptied.
        ++*m_searchJob;
        playersFound.notify({});
        return;
    }
    ask<std::vector<PlayerRecord>>(
        m_searchJob, [text](RecordsStore &store) { return store.searchPlayers(text, kSearchLimit); }, playersFound);
}

void RecordsTabController::showPlayerActions(const std::string &guid)
{
    if (guid.empty()) {
        ++*m_playerActionsJob;
        playerActionsRead.notify({});
        return;
    }
    ActionFilter filter;
    filter.guid = guid;
    ask<std::vector<ActionRecord>>(
        m_playerActionsJob, [filter](RecordsStore &store) { return store.actions(filter); }, playerActionsRead);
}

// While the records are away the list is the last one read, with the bans
// set and lifted since.
void RecordsTabController::readBans()
{
    // Does not go through ask(), so the number is compared only when the answer arrives, not
    // before the work starts. "In force" is judged by the clock at the time of asking.
    const std::uint64_t job = ++*m_bansJob;
    if (!m_records) {
        bansRead.notify({});
        return;
    }
    std::weak_ptr<bool> alive = m_alive;
    JobCounter latest = m_bansJob;
    m_records->activeBans({}, m_clock(), [this, alive, job, latest](std::vector<ConsoleBan> bans, RecordsResult result) {
        if (!alive.lock() || job != *latest)
            return;
        failed(result);
        bansRead.notify(bans);
    });
}

void RecordsTabController::reloadActions(const ActionFilter &filter)
{
    ActionFilter first = filter;
    first.limit = kActionsPage;
    first.offset = 0;
    ask<ActionsPage>(
        m_actionsJob,
        [first](RecordsStore &store) {
            ActionsPage page{store.actions(first), 0, std::nullopt};
            // lastResult() tells of the latest call only, so it is tested before countActions()
            // replaces it. If the rows could not be read, total stays unset.
            if (store.lastResult().ok)
                page.total = store.countActions(first);
            return page;
        },
        actionsRead);
}

void RecordsTabController::moreActions(const ActionFilter &filter, std::size_t shown)
{
    ActionFilter next = filter;
    next.limit = kActionsPage;
    // With 1000 rows shown, the offset 1000 skips those and reads the next 1000 at most. It shares
    // m_actionsJob with reloadActions(), so whichever of the two is asked last wins.
    next.offset = int(shown);
    ask<ActionsPage>(
        m_actionsJob, [next, shown](RecordsStore &store) { return ActionsPage{store.actions(next), shown, {}}; },
        actionsRead);
}

void RecordsTabController::readAllActions(const ActionFilter &filter, AllActionsDone done)
{
    // Without records `done` runs before this method returns, so callers must be ready for that.
    // Otherwise it runs later, on failure too, but not once the controller is gone. No counter is
    // raised, so newer requests do not cancel this read.
    if (!m_records) {
        done({}, RecordsResult::failure("The console has no records."));
        return;
    }
    ActionFilter all = filter;
    all.limit = std::numeric_limits<int>::max();
    all.offset = 0;
    std::weak_ptr<bool> alive = m_alive;
    m_records->read<std::vector<ActionRecord>>(
        [all](RecordsStore &store) { return store.actions(all); },
        [this, alive, done = std::move(done)](std::vector<ActionRecord> actions, RecordsResult result) {
            if (!alive.lock())
                return;
            failed(result);
            done(std::move(actions), result);
        });
}

void RecordsTabController::reload(const ActionFilter &actionsFilter)
{
    m_readError.clear();
    m_note.clear();
    // Bans that ran out while nobody refreshed go here as well; the jobs
    // run in order, so the list read next no longer has them.
    m_keeper.liftExpiredBans();
    readBans();
    reloadActions(actionsFilter);
}

bool RecordsTabController::liftBans(const std::vector<ConsoleBan> &bans, const ActionFilter &actionsFilter)
{
    if (!m_keeper.confirmLift(bans))
        return false;
    // Cleared before the lifts are queued, so a note can only come from this round. If several
    // bans turn out to be lifted already, the last one reported is the one named.
    m_note.clear();
    std::weak_ptr<bool> alive = m_alive;
    for (const ConsoleBan &ban : bans)
        m_keeper.liftBan(ban, [this, alive, name = ban.name](RecordsResult result) {
            // Another console lifted it first, or it ran out: the admin
            // hears so, and the list read next no longer has it.
            if (!alive.lock() || result.ok || result.error != RecordsStore::kBanLiftedAlready)
                return;
            m_note = "The ban on " + name + " was lifted already (by another console, or it ran out).";
            statusChanged.notify(statusText());
        });
    // Read after the lifts, which run first.
    readBans();
    reloadActions(actionsFilter);
    return true;
}

} // namespace vx
