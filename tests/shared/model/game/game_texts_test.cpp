/*
 * Checks the wording shown to players for slots, ranks, settings sections, coins and boots. Mostly
 * plain values go in and exact text comes out, so a changed space or plural fails. Values without
 * a text must throw.
 */
#include "shared/model/game/game_texts.hpp"

#include <tuple>

#include <gtest/gtest.h>

#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/settings/settings_panel_category.hpp"

namespace quorvel {
namespace {

using namespace ZkUtility;

TEST(GameTexts, ShortTexts) {
    // Slots count from zero, so 25 is the last single letter and 26 starts the double ones.
    EXPECT_EQ(SlotText(SlotType(26)), "Slot AA");
    EXPECT_EQ(RankString(kUnranked, true), "Unranked");
    // 112 ends in 2 but belongs to the teens, so it takes "th" and not "nd".
    EXPECT_EQ(RankString(112, true), "112th");
    EXPECT_EQ(RankString(3, false), "3");
    // Letters outside ASCII, underscores and spaces are dropped, not replaced.
    EXPECT_EQ(BonusLinkNameOfBonus("Nörth_America 2"), "NrthAmerica2");
    // The text shown differs from the enum's name, so one cannot be derived from the other.
    EXPECT_EQ(ToFriendlyStringGameFogLevel(GameFogLevel::ModerateFog), "Dense Fog");
    EXPECT_THROW(ToFriendlyStringGameFogLevel(GameFogLevel{9}), InvalidOperationException);
}

TEST(GameTexts, SectionsOfTheSettingsPanel) {
    const std::tuple<SettingsPanelCategory, const char*, const char*> captions[] = {
        {SettingsPanelCategory::Basic, "Basic Settings", "Basic"},
        {SettingsPanelCategory::InitialDistribution, "Initial Territory Distribution Settings",
         "Initial Territory Distribution"},
        {SettingsPanelCategory::BootSurrender, "Boot / Surrender Settings", "Boot / Surrender"},
        {SettingsPanelCategory::Cards, "Card Settings", "Cards"},
        {SettingsPanelCategory::Army, "Army Settings", "Armies"},
        {SettingsPanelCategory::Tournament, "Tournament Settings", "Tournament"},
    };
    for (const auto& [category, full, brief] : captions) {
        EXPECT_EQ(ToFriendlyStringSettingsPanelCategory(category, true), full);
        EXPECT_EQ(ToFriendlyStringSettingsPanelCategory(category, false), brief);
    }
    // The header is only ever shown in full, and mods name their own sections.
    EXPECT_EQ(ToFriendlyStringSettingsPanelCategory(SettingsPanelCategory::Header, true), "Game Settings");
    // The missing short form is a failed assertion, whereas a category without any caption is an
    // invalid operation.
    EXPECT_THROW(ToFriendlyStringSettingsPanelCategory(SettingsPanelCategory::Header, false), AssertFailedException);
    EXPECT_THROW(ToFriendlyStringSettingsPanelCategory(SettingsPanelCategory::Mods, true), InvalidOperationException);
}

TEST(GameTexts, CoinsAreCounted) {
    // The numbers are the price, the prize and the coins held. One takes the singular, zero the
    // plural, and 1500 gains a thousands separator.
    EXPECT_EQ(InsufficientCoinsMessage("tournament", 1, 1500, 0),
              "This tournament requires 1 coin to join, yet you only have 0 coins.  The winner of this tournament "
              "will receive 1,500 coins.  Please deposit coins and try again.");
}

TEST(GameTexts, ABootIsToldWithWhatIsKnownOfIt) {
    GameZk game;
    game.Players[PlayerIDType(2)].Player = {.DisplayName = "Bob"};
    // Player 3 has no seat in this game, so there is no name to give, and without a duration the
    // sentence ends early.
    GamePlayer booted{.Player = GamePlayerPlayer{.DisplayName = "Ann"}, .BootedBy = PlayerIDType(3)};
    EXPECT_EQ(BootedMessage(booted, game, false), "Ann was booted from the game");

    booted.BootedBy = PlayerIDType(2);
    // 51 hours is two full days and three hours. The final argument, now true, adds the sentence
    // about the AI.
    booted.BootedDuration = TimeSpan::FromHours(51);
    EXPECT_EQ(BootedMessage(booted, game, true),
              "Ann was booted from the game by Bob after they did not take their turn for 2 days 3 hours.  They will "
              "now be replaced with an AI-controlled player.");
}

}  // namespace
}  // namespace quorvel
