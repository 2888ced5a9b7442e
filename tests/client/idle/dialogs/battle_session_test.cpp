#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/idle/dialogs/artifacts/territory_dialogs.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/scene/object.hpp"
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
#include "tests/support/app/screenshots.hpp"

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

/// The same battle at the desktop's size and the phone's.
struct ABattleDigSite : testing::TestWithParam<engine::ScreenInfo>, test::IdleLevelOpener {
    ABattleDigSite() {
        Ui.Resize(GetParam());
        Settle();
    }
};

// The dig site's dialog still tells the odds and the time a dig takes, but offers no dig in a battle, and says why.
TEST_P(ABattleDigSite, TellsTheOddsButOffersNoDig) {
    const TerritoryIDType digSite(32);
    KelvSessionScene& scene = OpenBattle(2, [&](KelvSession& session) {
        session.SP().AddTerritory(digSite);
        session.SP().Money = 1e7;
    });
    const std::string location = KelvRewardLocation::FromTerritory(digSite);
    scene.OpenDigSiteDialog(*scene.Session->Level().GetReward(location)->DigSite, location);
    Settle();
    KelvDigSiteDialog& dialog = Shown<KelvDigSiteDialog>();
    EXPECT_EQ(dialog.ProbabilitiesContainer->ChildCount(), 7);
    EXPECT_THAT(dialog.DurationLabel->Text(), testing::StartsWith("Dig duration: "));
    EXPECT_EQ(dialog.DigBtn->Text(), "(not in a battle)");
    EXPECT_FALSE(dialog.DigBtn->IsInteractable());
    EXPECT_TRUE(dialog.AlreadyDiggingNotice->IsActiveInHierarchy());
    EXPECT_THAT(dialog.AlreadyDiggingLabel->Text(), testing::HasSubstr("in a battle end with it"));
    test::SaveAsShown(*this, "idle-battle-dig-site");
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());

    Click(dialog.DigBtn);
    Advance(1000);
    EXPECT_TRUE(scene.Session->DigsStarted.empty());
    EXPECT_FALSE(scene.SessionPlayer->Player().ActiveDigSiteOpt.has_value());
    EXPECT_NE(Showing<KelvDigSiteDialog>(), nullptr) << "the dialog stays until it is closed";
}

INSTANTIATE_TEST_SUITE_P(AtBothSizes, ABattleDigSite, testing::Values(test::kDesktopScreen, test::kPhoneScreen),
                         test::ScreenSizeName());

}  // namespace
}  // namespace quorvel
