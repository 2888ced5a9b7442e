#include <gmock/gmock.h>

#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/game/player_info2.hpp"
#include "shared/protocol/players/notifications.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/protocol/players/player_summaries.hpp"
#include "shared/protocol/players/profile.hpp"
#include "shared/protocol/progress/point_values.hpp"
#include "shared/protocol/progress/toasts.hpp"
#include "tests/support/binary.hpp"

namespace quorvel {
namespace {

using test::ExpectWire;
using test::Hex;

Player NewPlayer() {
    return Player::Create(PlayerIDType(7), std::nullopt, std::nullopt);
}

TEST(Player, ReadsItsWireForm) {
    const char* bytes =
        "#2 #0 #0 #16777216 #1 #0 #0 #0 #0 #0 #0 #0 "                              // Achievements.
        "~0 #3 00 00 09 #11 #12 #13 01 01 #57 00 01 #3 01 'CH' 00 00 ~0 #8 00 "    // Up to the default colour.
        "01 02 #25 01 #-1 01 #1 01 00 #0 #1 #0 #1073741824 "                       // Up to the flags.
        "01 01 00 00 01 05 00 #24 #5 01 ~0.16 01 02 00 00 00 01 #6 01 01 00 "      // Highlights.
        "#7 00 01 ~0 00 #54 #55 #56 00 00 00 01 'Ann' #42 ~0 01 '{}' #7 #2 ~0 "    // Up to the vacation's end.
        "03 00 00 #30 #110200 #4 #1234 00 00 00 00 00 01 01 00 00 00 ~0 #0 #-60 "  // Up to the time zone.
        "#9 01 'pmq' #2024";
    const auto player = DeserializeBinaryHelper<Player>(Hex(bytes));
    ExpectWire(player, bytes);

    using enum AchievementEnum;
    for (const AchievementEnum earned : {PlayedFromTwoPlatforms, Win10Games, KelvSuperAscended}) {
        EXPECT_TRUE(player.Achievements.IsEnabled(earned)) << ToString(earned);
    }
    EXPECT_TRUE(player.Flags.IsEnabled(PlayerFlags::CanUseCustomScenariosInMP) &&
                player.Flags.IsEnabled(PlayerFlags(123)));
    EXPECT_EQ(player.ClanJoinMethod, ClanJoinMethod::OpenClan);
    EXPECT_EQ(player.DefaultFilters.ToString(), "Filter=YourTurn, Sort=GameName, NumberPerPage=25");
    EXPECT_EQ(player.HighlightFog, GameFogLevel::VeryFoggy);
    EXPECT_EQ(player.OpenGamePreference, OpenGamePreference::RealTimeGames);
    EXPECT_EQ(player.PercentOfLevel(), 0.5F);
    EXPECT_EQ(player.Timezone, -60);
}

TEST(Player, DerivedValues) {
    const ManualClock clock;
    Player player = NewPlayer();
    EXPECT_EQ(player.DisplayName(player.ID), "You");
    EXPECT_EQ(player.DisplayName(std::nullopt), "");
    EXPECT_EQ(player.EffectiveCreatePlayerLimit(), 20);
    EXPECT_TRUE(player.Flags.IsEnabled(PlayerFlags::CanUseBombCard) && player.Flags.IsEnabledOpt(std::nullopt));
    EXPECT_FALSE(player.Flags.IsEnabled(PlayerFlags::CanUseBombCard, false));

    player.NumVacationsUsedThisYear = 3;
    player.VacationYear = TimeZk::Now().Year() - 1;
    EXPECT_EQ(player.NumVacationsUsed(), 0);
    ++player.VacationYear;
    EXPECT_EQ(player.NumVacationsUsed(), 3);

    for (const auto& [id, isAI] : {std::pair(-2000, false), {-1999, true}, {-1000, true}, {-999, false}}) {
        EXPECT_EQ(Player::IsAI(PlayerIDType(id)), isAI) << id;
    }

    // The name's screen and the server both ask whether a change is free at the player's level.
    struct NameCase {
        int Level;
        int Eligible;
        bool Free;
    };
    for (const NameCase c : {NameCase{1, 0, true}, {10, 10, true}, {9, 10, false}, {11, 10, true}}) {
        player.Level = c.Level;
        player.LevelElligibleForNameChange = c.Eligible;
        EXPECT_EQ(player.MayChangeNameForFree(), c.Free) << c.Level << " " << c.Eligible;
    }
}

TEST(Player, PushDevicesLiveInJson) {
    Player player = NewPlayer();
    EXPECT_TRUE(player.PushNotificationDevices().empty());
    player.PushNotificationDevicesRaw = R"({"k":{"name":"Phone","created":621355968010000000,"disabled":false}})";
    player.SetPushNotificationDevices(player.PushNotificationDevices());
    EXPECT_EQ(player.PushNotificationDevicesRaw,
              R"({"k":{"name":"Phone","created":"1000","kelv":false,"disabled":"1"}})");
    player.SetPushNotificationDevices({});
    EXPECT_EQ(player.PushNotificationDevicesRaw, std::nullopt);
    player.PushNotificationDevicesRaw = R"({"k":{"name":"Phone"}})";
    EXPECT_ANY_THROW(player.PushNotificationDevices());
}

TEST(PlayerSummaries, WireForms) {
    ExpectWire(PlayerInfo2{"Ann", 1, 2, 3, true, 4, ClanPlayerInfo{ClanIDType(5), "Elks", 6}},
               "01 #5 #6 01 'Elks' 00 01 #4 01 'Ann' #2 #3 #1");
    const auto found =
        DeserializeBinaryHelper<PlayerSearchReturn>(Hex("01 #2 00 01 01 00 00 00 #9 01 'Bo' ~0 #7 #1234 #2"));
    ASSERT_EQ(found.Results.size(), 1U);
    EXPECT_EQ(found.Results[0].PlayerID, PlayerIDType(7));
}

TEST(Profile, Texts) {
    EXPECT_EQ(Profile{.Incre = 3}.PhotoUrl("R/", PlayerIDType(1'234'567), ProfilePhotoSize::InGamePopOut),
              "R/Data/Players/123/1234567/p_1_3.jpg");
    EXPECT_EQ(Profile::RankedStatFriendlyString(1, 2), "1v1");
    EXPECT_EQ(Profile::RankedStatFriendlyString(1, 5), "5 player FFA");
    EXPECT_EQ(Profile::RankedStatFriendlyString(2, 3), "2v2v2");

    const FullProfileData busy{.AchievementsPercentage = 0.125, .NumberOfGamesInMD = 1, .NumberOfGamesInRT = 3};
    EXPECT_EQ(busy.GamesInText(), "1 multi-day game and 3 real-time games");
    EXPECT_EQ(busy.AchievementsPercentageString(), "13%");
    EXPECT_EQ(FullProfileData().GamesInText(), "no games");
}

TEST(NotificationSettings, StoreOnlyWhatDiffersFromTheDefaults) {
    const NotificationType& yourTurn = NotificationType::GetByID("YourTurn");
    const NotificationType& timeslot = NotificationType::GetByID("ClanWarTimeslot");
    NotificationSettings settings;
    EXPECT_EQ(settings.Get(yourTurn).ToString(), "push=True inApp=False email=After15");

    settings.Set(yourTurn, {.Push = false, .InApp = true, .Email = EmailSetting::After60});
    settings.Set(timeslot, {.Push = true}, "3");
    EXPECT_EQ(settings.Serialize(), R"({"YourTurn":{"e":60,"p":0},"ClanWarTimeslot":{"3":{"p":1}}})");
    EXPECT_EQ(settings.Get(yourTurn).ToString(), "push=False inApp=False email=After60");
    EXPECT_EQ(settings.Get(timeslot, "3").Get(NotificationDestinationType::Push), EmailSetting::On);
    EXPECT_FALSE(settings.Get(timeslot, "4").Push);

    settings.Set(yourTurn, NotificationTypeSettings::CreateDefaults(yourTurn));
    settings.Set(timeslot, {}, "3");
    EXPECT_EQ(settings.Serialize(), "{}");

    EXPECT_THROW(settings.Get(timeslot), AssertFailedException);
    EXPECT_ANY_THROW(NotificationSettings(R"({"YourTurn":1})").Get(yourTurn));
    EXPECT_FALSE(NotificationType::GetByID("InAppAlways").IsEnabled(NotificationDestinationType::Push));
    EXPECT_THROW(NotificationType::GetByID("Nothing"), std::out_of_range);
}

TEST(PointValues, FollowTheCurve) {
    const std::tuple<int, std::int64_t, int> cases[] = {
        {1, 0, 7000},
        {10, 77'900, 11'100},
        {53, 1'772'400, 100'000},
        {54, 1'872'400, 220'400},
        {55, 2'092'800, 479'000},
        {75, 1'250'370'200, 463'352'000},
        {77, 3'813'722'200, 2'100'000'000},
    };
    for (const auto& [level, start, points] : cases) {
        EXPECT_EQ(PointValues::Get(level).RawPoints, start) << level;
        EXPECT_EQ(PointValues::Get(level).Points, points) << level;
    }
    EXPECT_THROW(PointValues::Get(0), AssertFailedException);
}

TEST(Toasts, ReadEveryKindOfAward) {
    const char* bytes =
        "01 01 01 ~0 00 01 '8' 01 #7 "
        "01 01 #5 0000803F #2  01 02 #2 #9  01 03 0000803F #4 #6 01 'Bo'  01 04 0000003F  01 05 #1 #3  01 06 #30  01 "
        "07 #50 "
        "#100 #7  ~0 01 #5 01 '12' #7";
    const auto toast = DeserializeBinaryHelper<Toast>(Hex(bytes));
    ExpectWire(toast, bytes);
    EXPECT_EQ(toast.ToString(),
              "ID=12, gid=5, pid=7, data=Award=NumPoints=100, metadata=GameID=5,PointsAwardedMetadata,"
              "PointsAwardedMetadata,PointsAwardedMetadata,PointsAwardedMetadata,Achievement=Win1Game,Level 50");
    ExpectWire(ToastData(ToastDataTemplateUnlocked{{TemplateIDType(4)}}), "03 01 #1 #4");
    EXPECT_THROW(DeserializeBinaryHelper<ToastData>(Hex("04")), FormatError);
}

TEST(Toasts, ALevelUpChangesTheAccount) {
    const ManualClock clock;
    const auto data = DeserializeBinaryHelper<ToastData>(
        Hex("02 00 #9 01 #1 01  01 #5 01 01 #30 01 02 #66 01 03 #7 01 04 #2 01 06 #12  00 #2 00 01 'Perks' 00"));
    const LevelUnlockable& perks = std::get<ToastDataLevelUp>(data).Unlocked.at(0);
    int grants = 0;
    ApplyAdFreePlay::AdFreePlayGrantedOpt() = [&] { ++grants; };

    Player player = NewPlayer();
    perks.ApplyTo(player);
    perks.ApplyTo(player);
    EndRun();
    EXPECT_EQ(std::tie(player.CreatePlayerLimit, player.TournamentLimit, player.NumVacationsPerYear, grants),
              std::tuple(30, 2, 12, 2));
    EXPECT_TRUE(player.Flags.IsEnabled(PlayerFlags::CanUseBombCard, false));
    EXPECT_EQ(player.AdFreePlayUntil, TimeZk::Now() + TimeSpan::FromDays(14));
}

}  // namespace
}  // namespace quorvel
