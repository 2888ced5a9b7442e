#include "shared/protocol/levels/level_results.hpp"

#include <gtest/gtest.h>

#include "shared/foundation/time/clock.hpp"
#include "tests/support/binary.hpp"

namespace quorvel {
namespace {

using enum RecordSPEType;

DateTime Day(int day) {
    return DateTime::Local({2024, 3, day});
}

TEST(LevelResults, EachGameCountsAsOneAttempt) {
    constexpr int kNever = std::numeric_limits<int>::max();
    const struct {
        std::vector<std::pair<RecordSPEType, int>> Events;
        int Attempts;
        int Wins;
        int WonInTurns;
    } cases[] = {
        {{{LegacyTurn, 3}, {LegacyTurn, 5}}, 0, 0, kNever},
        {{{LegacyTurn, 4}, {Loss, 12}}, 1, 0, kNever},
        {{{Loss, 4}, {Attempt, 0}}, 2, 0, kNever},
        {{{Win, 3}}, 1, 1, 3},
        {{{Win, 10}}, 1, 1, 10},
        {{{Attempt, 4}, {Win, 10}, {Win, 8}, {Win, 9}}, 3, 3, 8},
    };
    for (const auto& [events, attempts, wins, wonInTurns] : cases) {
        LevelResults results;
        for (const auto& [type, turns] : events) {
            results.Record(type, turns);
        }
        EXPECT_EQ(std::tie(results.AttemptCount, results.WinCount, results.WonInTurns),
                  std::tie(attempts, wins, wonInTurns));
    }
}

TEST(LevelResults, WinsStampTheirDatesAndClearASkip) {
    ManualClock clock;
    const DateTime start = TimeZk::Now();
    LevelResults results{.Skipped = true};
    results.Record(Win, 3);
    clock.Advance(TimeSpan::FromHours(1));
    results.Record(Win, 3);
    EXPECT_FALSE(results.Skipped);
    EXPECT_EQ(std::pair(results.FirstAttemptDate, results.FirstWonDate), std::pair(start, start));
    EXPECT_EQ(std::pair(results.LastAttemptDate, results.LastCompletionDate), std::pair(TimeZk::Now(), TimeZk::Now()));

    const LevelResults before = results;
    EXPECT_THROW(results.Record(Win, 0), AssertFailedException);
    EXPECT_THROW(results.Record(RecordSPEType{9}, 1), InvalidOperationException);
    EXPECT_EQ(results, before);
}

TEST(LevelResults, MergingKeepsTheBestAndTheWidestDates) {
    const LevelResults won{.AttemptCount = 2,
                           .WinCount = 1,
                           .WonInTurns = 9,
                           .FirstAttemptDate = Day(2),
                           .LastAttemptDate = Day(8),
                           .FirstWonDate = Day(4),
                           .Like = true};
    LevelResults merged;
    merged.MergeFrom(won);
    EXPECT_EQ(merged, won);
    merged.MergeFrom({.Skipped = true});
    EXPECT_EQ(merged, won);

    merged.MergeFrom({.AttemptCount = 5,
                      .WinCount = 3,
                      .WonInTurns = 12,
                      .FirstAttemptDate = Day(1),
                      .LastAttemptDate = Day(6),
                      .FirstWonDate = Day(3)});
    EXPECT_EQ(merged, (LevelResults{.AttemptCount = 5,
                                    .WinCount = 3,
                                    .WonInTurns = 9,
                                    .FirstAttemptDate = Day(1),
                                    .LastAttemptDate = Day(8),
                                    .FirstWonDate = Day(3),
                                    .Like = true}));
}

TEST(LevelResults, MatchTheirWireForm) {
    SPEData data{PlayerIDType(7)};
    LevelResults& results = data.GetOrCreateLevelResults(TemplateIDType(50));
    const auto at = [](int ms) { return SharedUtility::BaseDateTime + TimeSpan::FromMilliseconds(ms); };
    results.AttemptCount = 3;
    results.WinCount = 2;
    results.FirstAttemptDate = at(1);
    results.FirstWonDate = at(2);
    results.LastAttemptDate = at(3);
    results.LastCompletionDate = at(4);
    results.Like = true;
    test::ExpectWire(data, "#7 01 #1 #50 01 #3 ~1 ~2 ~3 ~4 01 #7 00 00 #50 #2 #2147483647");
}

}  // namespace
}  // namespace quorvel
