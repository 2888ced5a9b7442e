#include "shared/protocol/levels/level_records.hpp"

#include <gtest/gtest.h>

#include "tests/support/binary.hpp"

namespace quorvel {
namespace {

TEST(LevelRecords, MatchTheirWireForms) {
    const DateTime date = SharedUtility::BaseDateTime;
    LevelDetails details{.HasLiked = true, .NumAttempts = 9, .NumWins = 2, .NumLikes = 5};
    test::ExpectWire(details, "00 00 01 00 #9 #5 #2 00 00 00 00");

    details.CreatorOpt = {.OtherVersions = {TemplateIDType(8)},
                          .PlayLogs = {PlayLog()},
                          .Saves = {{.SavedGameID = 4, .PlayerID = PlayerIDType(6), .Date = date, .NumTurns = 11}},
                          .WinFrequency = {{3, 5}}};
    details.RecordHolder = PlayerIDType(6);
    details.RecordHolderDate = date;
    details.RecordHolderNumTurns = 3;
    test::ExpectWire(details,
                     "00 01 01 #1 #8 01 #1 01 00 00 01 #1 01 ~0 00 #11 00 #6 #4 01 #1 #3 #5 "
                     "01 00 #9 #5 #2 01 #6 01 ~0 00 01 #3");
    test::ExpectWire(RecordSPEReturn{.RequestSave = true, .TopScore = RecordSPEReturnType::NewTopScore}, "00 01 00 02");
}

TEST(LevelRecords, ListsAreReadWithOrWithoutTheirLevels) {
    const auto page = DeserializeBinaryHelper<LevelInfos>(test::Hex("01 #1 01 #9 #5 #2 01 #6 00 01 #3 00 00 #40"));
    const LevelInfo& level = page.Levels.at(0);
    EXPECT_EQ(std::tuple(level.NumAttempts, level.NumLikes, level.NumWins), std::tuple(9, 5, 2));
    EXPECT_EQ(level.RecordHolder, PlayerIDType(6));
    EXPECT_EQ(level.RecordHolderTurns, 3);
    EXPECT_EQ(DeserializeBinaryHelper<LevelInfos>(test::Hex("00 #40")).TotalLevels, 40);
}

TEST(LevelRecords, TheChartOfWinsIsBounded) {
    LevelDetailsForCreator creator{.WinFrequency = {{4, 2}, {2, 5}}};
    EXPECT_EQ(creator.WinFrequencyBars(), (std::vector{0, 5, 0, 2}));
    EXPECT_EQ(creator.MaxWinFrequencyValue(), 5);
    creator.WinFrequency[std::numeric_limits<int>::max()] = 1;
    EXPECT_EQ(creator.WinFrequencyBars().size(), LevelDetailsForCreator::kMaxBars);
    creator.WinFrequency = {{-3, 1}};
    EXPECT_TRUE(creator.WinFrequencyBars().empty());
}

}  // namespace
}  // namespace quorvel
