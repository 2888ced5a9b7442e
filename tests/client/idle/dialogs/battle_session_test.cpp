#include <gtest/gtest.h>

#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/levels/kelv_reward.hpp"
#include "shared/idle/levels/kelv_reward_location.hpp"
#include "shared/idle/player/kelv_advancements.hpp"
#include "shared/idle/player/kelv_dig.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"
#include "tests/client/idle/dialogs/later_level.hpp"

namespace quorvel {
namespace {

/// A battle on the level that has a dig site, for a lasting player with a finished dig or with none.
struct ABattleSession : testing::TestWithParam<bool>, test::IdleLevelOpener {
    bool FinishedDig() const { return GetParam(); }
};

// A battle plays on a copy of the lasting player that is thrown away when the battle ends. Auto-Dig, on in the copy
// like every automatic behaviour, digs nothing there: the dig would be paid for with the battle's money and never
// kept. A finished dig of the lasting player waits, unclaimed, for a level played alone.
TEST_P(ABattleSession, AutoDigDigsNothingAndLeavesTheLastingPlayersDigAlone) {
    const TerritoryIDType digSite(32);
    double cost = 0;
    KelvSessionScene& scene = OpenBattle(2, [&](KelvSession& session) {
        KelvPlayer& lasting = KelvPlayerVM::Current();
        lasting.AutoDig = true;
        lasting.AP[KelvAPType::AutoDig] = KelvAP{.Value = 1};
        if (FinishedDig()) {
            lasting.ActiveDigSiteOpt =
                KelvPlayerActiveDigSite{.LocationAndLevel = "elsewhere",
                                        .Probabilities = {{KelvArtifactRarity::Common, 1}},
                                        .DigDuration = TimeSpan::FromHours(1),
                                        .DigCompleteAt = ServerTimeVM::UtcNowST().Subtract(TimeSpan::FromMinutes(1))};
        }
        const KelvReward* reward = session.Level().GetReward(KelvRewardLocation::FromTerritory(digSite));
        ASSERT_TRUE(reward && reward->DigSite) << "the battle level has a dig site there";
        cost = reward->DigSite->Cost;
        session.SP().AddTerritory(digSite);
        session.SP().Money = cost * 2;
    });
    ASSERT_NE(&scene.SessionPlayer->Player(), &KelvPlayerVM::Current());
    ASSERT_TRUE(scene.SessionPlayer->Owns(digSite));

    Advance(3000);
    EXPECT_TRUE(scene.Session->DigsStarted.empty());
    EXPECT_GE(scene.SessionPlayer->Money, cost * 2) << "no battle money spent on a dig";
    EXPECT_FALSE(Ui.HasTextContaining("Auto-Dig started digging"));
    EXPECT_FALSE(scene.SessionPlayer->Player().ActiveDigSiteOpt && !FinishedDig()) << "the copy digs nowhere";
    const KelvPlayer& lasting = KelvPlayerVM::Current();
    ASSERT_EQ(lasting.ActiveDigSiteOpt.has_value(), FinishedDig());
    if (FinishedDig()) {
        EXPECT_EQ(lasting.ActiveDigSiteOpt->LocationAndLevel, "elsewhere");
    }
}

INSTANTIATE_TEST_SUITE_P(ForALastingPlayer, ABattleSession, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "WithAFinishedDig" : "WithoutADig";
                         });

}  // namespace
}  // namespace quorvel
