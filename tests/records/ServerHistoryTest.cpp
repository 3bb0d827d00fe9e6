// The picture of a server's day worked out from its reads.
#include "records/ServerHistory.h"

#include <gtest/gtest.h>

namespace vx::test {
namespace {

using Point = ServerHistory::Point;
using Line = ServerHistory::Line;

// A read a minute apart from t0; "-" for an unanswered one, else
// "players/bots map".
std::vector<ServerReadRecord> readsOf(const std::vector<std::string> &reads, RecordTime t0 = 1000, RecordTime step = 60)
{
    std::vector<ServerReadRecord> result;
    for (std::size_t i = 0; i < reads.size(); ++i) {
        ServerReadRecord r;
        r.server = "192.0.2.1:28960";
        r.at = t0 + RecordTime(i) * step;
        if (reads[i] == "-" || reads[i] == "pw") {
            r.state = reads[i] == "-" ? "Not answering" : "Invalid password";
        } else {
            r.answering = true;
            r.state = "Answering";
            r.maxPlayers = 18;
            const auto slash = reads[i].find('/'), blank = reads[i].find(' ');
            r.players = std::stoi(reads[i].substr(0, slash));
            r.bots = std::stoi(reads[i].substr(slash + 1, blank - slash - 1));
            r.map = reads[i].substr(blank + 1);
        }
        result.push_back(r);
    }
    return result;
}

TEST(ServerHistoryTest, AnAwayStretchBreaksTheLinesAndIsShadedUntilTheNextAnswer)
{
    const auto reads = readsOf({"3/1 mp_nuked", "5/1 mp_nuked", "-", "-", "4/0 mp_nuked", "pw"});
    const ServerHistory h = serverHistoryOf(reads, 0, 10000);
    EXPECT_EQ(h.players, (std::vector<Line>{{{1000, 3}, {1060, 5}}, {{1240, 4}}}));
    EXPECT_EQ(h.bots, (std::vector<Line>{{{1000, 1}, {1060, 1}}, {{1240, 0}}}));
    // Still away at the last read: the band ends there.
    EXPECT_EQ(h.away, (std::vector<ServerHistory::Away>{{1120, 1240, "Not answering"}, {1300, 1300, "Invalid password"}}));
    EXPECT_EQ(h.highest, 18);
    EXPECT_EQ(h.mapChanges.size(), 1u) << "the same map after the stretch is no change";
}

TEST(ServerHistoryTest, MapChangesAreMarkedFromTheFirstMapRead)
{
    const auto reads = readsOf({"2/0 mp_nuked", "6/0 mp_nuked", "1/0 mp_cracked", "-", "7/0 mp_array", "8/0 mp_array"});
    const ServerHistory h = serverHistoryOf(reads, 0, 10000);
    EXPECT_EQ(h.mapChanges, (std::vector<ServerHistory::MapChange>{
                                {1000, "mp_nuked", 2}, {1120, "mp_cracked", 1}, {1240, "mp_array", 7}}));
}

// Reads outside the window are left out; a long pause without reads (the
// console was closed) is no line, while the usual pause of a slow reader is.
TEST(ServerHistoryTest, TheWindowAndLongPausesWithoutReads)
{
    const auto reads = readsOf({"1/0 a", "2/0 a", "3/0 a", "4/0 a"}, 1000, 60);
    EXPECT_EQ(serverHistoryOf(reads, 1060, 1180).players, (std::vector<Line>{{{1060, 2}, {1120, 3}}}));

    auto paused = readsOf({"1/0 a", "2/0 a"}, 1000, 60);
    paused.push_back(readsOf({"3/0 a", "4/0 a"}, 1060 + 3600, 60)[0]);
    paused.push_back(readsOf({"3/0 a", "4/0 a"}, 1060 + 3600, 60)[1]);
    EXPECT_EQ(serverHistoryOf(paused, 0, 10000).players.size(), 2u);
    EXPECT_TRUE(serverHistoryOf(paused, 0, 10000).away.empty());

    const auto slow = readsOf({"1/0 a", "2/0 a", "3/0 a"}, 1000, 15 * 60);
    EXPECT_EQ(serverHistoryOf(slow, 0, 100000).players.size(), 1u);
    EXPECT_TRUE(serverHistoryOf({}, 0, 100).players.empty());
}

} // namespace
} // namespace vx::test
