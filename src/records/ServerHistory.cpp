/*
 * Turns the reads of one time window into what a day's picture draws. The reads in the window are
 * sorted by time, their median pause sets how wide a gap a line may bridge, and one pass then
 * builds lines, away stretches and map changes together.
 */
#include "records/ServerHistory.h"

#include <algorithm>

namespace vx {

namespace {

// The usual pause between reads: the median of the pauses seen.
RecordTime usualPause(const std::vector<const ServerReadRecord *> &reads)
{
    std::vector<RecordTime> pauses;
    for (std::size_t i = 1; i < reads.size(); ++i)
        pauses.push_back(reads[i]->at - reads[i - 1]->at);
    if (pauses.empty())
        return 0;
    // With an even number of pauses this takes the upper middle one: 30 and 60 give 60.
    std::nth_element(pauses.begin(), pauses.begin() + std::ptrdiff_t(pauses.size() / 2), pauses.end());
    return pauses[pauses.size() / 2];
}

} // namespace

ServerHistory serverHistoryOf(const std::vector<ServerReadRecord> &reads, RecordTime from, RecordTime to)
{
    std::vector<const ServerReadRecord *> shown;
    for (const ServerReadRecord &read : reads)
        if (read.at >= from && read.at < to)
            shown.push_back(&read);
    std::stable_sort(shown.begin(), shown.end(),
                     [](const ServerReadRecord *a, const ServerReadRecord *b) { return a->at < b->at; });

    ServerHistory history;
    // Reads 300 seconds apart may be joined across 900; at 60 apart the floor of 600 holds.
    const RecordTime longestJoined = std::max(ServerHistory::kLongestJoinedPause, 3 * usualPause(shown));
    bool joined = false; // the last read shown was answered and is on the lines
    RecordTime lastAnswered = 0;
    std::string lastMap;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const ServerReadRecord &read = *shown[i];
        if (!read.answering) {
            // Only the first unanswered read of a run opens a stretch, so back() below exists and
            // keeps that read's state.
            if (i == 0 || shown[i - 1]->answering)
                history.away.push_back({read.at, read.at, read.state});
            // Until the next read, whatever it says.
            history.away.back().to = i + 1 < shown.size() ? shown[i + 1]->at : read.at;
            joined = false;
            continue;
        }
        // The first answered read always lands here, so back() is valid; both lists break
        // together.
        if (!joined || read.at - lastAnswered > longestJoined) {
            history.players.emplace_back();
            history.bots.emplace_back();
        }
        history.players.back().push_back({read.at, read.players});
        history.bots.back().push_back({read.at, read.bots});
        history.highest = std::max({history.highest, read.players, read.bots, read.maxPlayers});
        // An outage leaves lastMap alone: the same map afterwards is no change.
        if (!read.map.empty() && read.map != lastMap) {
            history.mapChanges.push_back({read.at, read.map, read.players});
            lastMap = read.map;
        }
        joined = true;
        lastAnswered = read.at;
    }
    return history;
}

} // namespace vx
