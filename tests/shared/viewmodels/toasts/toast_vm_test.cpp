/*
 * Checks how a reply's toasts reach the player in two stages: coins, level and unlocks are applied
 * inside NewToasts, while showing waits for time to pass and the busy check to clear. FakeClient
 * supplies the fake server and Advance, so a request stays open until a test takes and answers it.
 * The award texts are checked on their own, with no player signed in.
 */
#include "shared/viewmodels/toasts/toast_vm.hpp"

#include <gmock/gmock.h>

#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/requests/coin_requests.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/support/viewmodels/fake_client.hpp"

namespace quorvel::test {
namespace {

struct ToastsTest : testing::Test, FakeClient {
    int Shown = 0;
    int Redraws = 0;

    ToastsTest() {
        // Shown adds up toasts rather than calls, so a batch of two counts 2 however it is
        // delivered.
        ToastVM::Init([this](const std::vector<Toast>& toasts) { Shown += std::ssize(toasts); }, [this] { ++Redraws; });
    }
};

TEST_F(ToastsTest, ApplyAtOnceButShowOnlyWhenTheGameIsNotBusy) {
    const Player& player = SignInAs(5);
    const ToastDataLevelUp levelUp{.Unlocked = {{.Apply = {ApplyCreateLimit{30}}}, {.Apply = {ApplyCreateLimit{40}}}}};
    bool busy = true;
    // The batch holds a level-up and a default toast. Applying both costs one redraw, and of the
    // limits 30 and 40 the player ends with 40.
    ToastVM::NewToasts(Toasts{.CoinsAvailable = 7, .Level = 12, .UnseenToasts = {{.Data = levelUp}, {}}},
                       [&] { return busy; });
    EXPECT_EQ(player.LevelForMapUnlocks, 12);
    EXPECT_EQ(player.CachedAvailableCoins, 7);
    EXPECT_EQ(SignIn::CreatePlayerLimit(), 40);
    EXPECT_EQ(Redraws, 1);

    Advance(5000);
    EXPECT_EQ(Shown, 0);
    busy = false;
    Advance(100);
    EXPECT_EQ(Shown, 2);
}

// The same toast rides on every reply until it has been shown and acknowledged.
TEST_F(ToastsTest, ALevelUpThatComesBackGrantsItsDaysOnce) {
    Player& player = SignInAs(5);
    const Toast levelUp{.Data = ToastDataLevelUp{.Unlocked = {{.Apply = {ApplyAdFreePlay{7}}}}}, .ID = 81};
    ToastVM::NewToasts(Toasts{.Level = 12, .UnseenToasts = {levelUp}});
    const DateTime firstGrant = player.AdFreePlayUntil;
    EXPECT_EQ(firstGrant, TimeZk::Now() + TimeSpan::FromDays(7));

    ToastVM::NewToasts(Toasts{.Level = 12, .UnseenToasts = {levelUp}});
    EXPECT_EQ(player.AdFreePlayUntil, firstGrant);

    // The ID, not the content, marks a repeat: 81 sent twice grants 7 days, while the same data
    // under 82 adds 7 more to the running period, 14 in all.
    ToastVM::NewToasts(Toasts{.Level = 13, .UnseenToasts = {{.Data = levelUp.Data, .ID = 82}}});
    EXPECT_EQ(player.AdFreePlayUntil, firstGrant + TimeSpan::FromDays(7));
}

TEST_F(ToastsTest, WhatArrivesAfterItsPlayerHasLeftIsDropped) {
    SignInAs(5);
    ToastVM::RefreshCoins();
    Server.Take(Message::GetCoinsAvailableAsync).Answer(30);
    EXPECT_EQ(SignIn::CoinsHave(), 30);

    ToastVM::RefreshCoins();
    // A coin request and an unshown toast are both left open when player 5 signs out.
    ToastVM::NewToasts(Toasts{.UnseenToasts = {{}}});
    SignIn::DoSignOut();
    ToastVM::NewToasts(Toasts{.Level = 3});
    SignInAs(6);
    // This is player 5's request, answered once player 6 is signed in. The 99 must not land on
    // player 6, whose coins stay 0.
    Server.Take(Message::GetCoinsAvailableAsync).Answer(99);
    Advance(500);
    EXPECT_EQ(SignIn::CoinsHave(), 0);
    EXPECT_EQ(Shown, 0);
}

TEST(AwardTexts, SayWhereThePointsCameFrom) {
    using Earned = PointsAwardedMetadataAchievement;
    const std::tuple<PointsAwardedMetadata, const char*, const char*> cases[] = {
        {PointsAwardedMetadataLadder(), "You received 1,234 points from a ladder!", ""},
        {PointsAwardedMetadataSinglePlayerLevel(), "You received 1,234 points from this game!", ""},
        {PointsAwardedMetadataPenalty(), "You received 1,234 points!", ""},
        {Earned{AchievementEnum::Win1v1LadderGame}, "Achievement unlocked: Win a 1v1 ladder game\nPoints: 1,234",
         "Achievement unlocked: Win a 1v1 ladder game"},
        {Earned{AchievementEnum::PlayedDuringBeta}, "Trophy: Played during beta", "Trophy: Played during beta"},
    };
    for (const auto& [reason, withPoints, without] : cases) {
        const PointsAwarded award{.Metadata = {reason}, .NumPoints = 1234};
        EXPECT_EQ(ToastVM::AwardToText(award, true), withPoints);
        EXPECT_EQ(ToastVM::AwardToText(award, false), without);
    }
    EXPECT_EQ(ToastVM::AwardTooltip({.Metadata = {PointsAwardedMetadataFromPlayer{0.5f, 1000, {}, "Bo"},
                                                  PointsAwardedMetadataGame{.Multiplier = 1.1f}}}),
              "1,000 points from Bo(diminished since you've defeated them recently)\nGame multiplier = 1.1\n");
}

}  // namespace
}  // namespace quorvel::test
