/*
 * Drives the ad watch dialog of an idle level against a scripted advertising network, so that no
 * real advert is needed. The fixture sets up an Android profile with advert units, installs the
 * network and only then opens a level. A test clicks the scene's button, picks a boost in the
 * dialog, and the advert answers through its listener with a reward, a close, or both. The outcome
 * is read from the session player's boost end times and its count of bonuses, and from whether the
 * dialog still shows.
 */
#include <functional>
#include <map>

#include <gtest/gtest.h>

#include "client/idle/dialogs/ad_watch/kelv_ad_watch_dialog.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/idle/tabs/kelv_tabs.hpp"
#include "client/platform/adverts/ad_provider.hpp"
#include "client/platform/adverts/ads_manager.hpp"
#include "client/platform/application/app_state.hpp"
#include "engine/controls/button.hpp"
#include "engine/scene/object.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/viewmodels/session/deployment.hpp"
#include "tests/client/idle/dialogs/later_level.hpp"
#include "tests/support/client/sounds_heard.hpp"

namespace quorvel {
namespace {

using namespace engine;

/// An advertising network whose rewarded advert is loaded and answers as the test says.
struct ScriptedNetwork : IAdProvider {
    struct Ad : IAd {
        ScriptedNetwork& Network;
        AdListener Listener;
        Ad(ScriptedNetwork& network, AdListener listener) : Network(network), Listener(std::move(listener)) {}
        void Load() override {}
        // Asks the network on every call, so a test can make an advert unavailable after it was
        // created by clearing `Loaded`.
        bool IsLoaded() const override { return Network.Loaded; }
        void Show() override {
            ++Network.Shows;
            // The ending is stored rather than run in place, so that a slow advert can be ended by
            // the test. `Rewards` is read when the ending runs, not when the advert is shown. The
            // closure points at this Ad, which must still exist at that moment.
            Network.Finish = [this] {
                if (Network.Rewards) {
                    // The reward is reported before the close, so a listener hears of it while the
                    // advert still counts as open.
                    Listener(AdEvent::RewardEarned, "");
                }
                Listener(AdEvent::Closed, "");
            };
            if (!Network.Slow) {
                Network.Finish();
            }
        }
    };
    bool Loaded = true;
    bool Rewards = true;
    /// The advert plays until the test ends it with `Finish`.
    bool Slow = false;
    // Empty until the first `Show`, and replaced by each later one. Calling it while empty throws.
    std::function<void()> Finish;
    int Shows = 0;

    void Initialize(const std::string&, std::function<void()> done) override { done(); }
    int BannerHeight() const override { return 50; }
    std::unique_ptr<IAd> CreateFullScreen(AdTypeEnum, const std::string&, AdListener listener) override {
        return std::make_unique<Ad>(*this, std::move(listener));
    }
    std::unique_ptr<IAd> CreateBanner(const std::string&, Vector2Int, AdListener listener) override {
        return std::make_unique<Ad>(*this, std::move(listener));
    }
};

struct AnAdWatcher : testing::Test, test::IdleLevelOpener {
    const std::shared_ptr<ScriptedNetwork> Network = std::make_shared<ScriptedNetwork>();

    // The manager is shared between tests, so the scripted network is taken out again before the
    // next one runs.
    ~AnAdWatcher() override { AdsManager::Init(); }

    KelvSessionScene& Open(int levelID) {
        App().Profile.System = TargetSystem::Android;
        App().Profile.IsKelv = true;
        Deployment().Adverts.Units = {
            {"android.idle-rewarded", "R"}, {"android.interstitial", "I"}, {"android.banner", "B"}};
        AdsManager::Init(Network);
        return OpenLaterLevel(levelID);
    }
};

TEST_F(AnAdWatcher, WatchesAnAdForFourHoursOfFasterSmelting) {
    KelvSessionScene& scene = Open(7);
    ASSERT_TRUE(scene.ArmyCampProductionBtn->Owner().IsActiveInHierarchy());
    Click(scene.ArmyCampProductionBtn);
    KelvAdWatchDialog& dialog = Shown<KelvAdWatchDialog>();
    EXPECT_EQ(dialog.SmelterSpeedBtn->Text(), "20% Smelter Speed");
    EXPECT_EQ(dialog.ArmyCampProductionBtn->Text(), "20% Army Camp Production");

    {
        // Lives just for this click, so sounds made while the dialog closes are not counted.
        const test::SoundsHeard heard;
        Click(dialog.SmelterSpeedBtn);
        EXPECT_EQ(heard.Count("Audio_ButtonTick"), 1) << "a boost ticks once";
    }
    // An earned reward closes the dialog without a click.
    Ui.WaitUntil([&] { return Showing<KelvAdWatchDialog>() == nullptr; });
    Settle();
    KelvSessionPlayer& player = *scene.SessionPlayer;
    EXPECT_EQ(Network->Shows, 1);
    ASSERT_TRUE(player.SmelterBonusUntil);
    // The end is a moment in session time, so the session's age is taken off to get the length.
    // The tolerance of 2 covers time that passes while the dialog closes.
    EXPECT_NEAR(*player.SmelterBonusUntil - scene.Session->Age, KelvAdWatchDialog::BoostSeconds, 2);
    EXPECT_EQ(player.AdWatchBonuses, 1);
    EXPECT_FALSE(player.ArmyCampProductionUntil);
    Advance(500);
    // With the tab known to be visible, the hidden button must come from the running boost.
    EXPECT_TRUE(scene.Tabs->ArmyCampTabIsOpenAndVisible());
    EXPECT_FALSE(scene.ArmyCampProductionBtn->Owner().IsActiveInHierarchy()) << "one boost at a time";
}

TEST_F(AnAdWatcher, GetsNothingWhenTheAdIsNotWatchedToItsEnd) {
    KelvSessionScene& scene = Open(7);
    Network->Rewards = false;
    Click(scene.ArmyCampProductionBtn);
    KelvAdWatchDialog& dialog = Shown<KelvAdWatchDialog>();
    Click(dialog.OreProductionBtn);
    Advance(500);
    EXPECT_FALSE(scene.SessionPlayer->OreBonusUntil);
    EXPECT_EQ(scene.SessionPlayer->AdWatchBonuses, 0);
    EXPECT_NE(Showing<KelvAdWatchDialog>(), nullptr) << "the player may try again";

    Network->Loaded = false;
    // The same dialog is used again. `Shows` stays at 1 from the first try, because the loaded
    // check comes before showing.
    Click(dialog.OreProductionBtn);
    EXPECT_EQ(AlertText(), "Sorry, an ad is not available now. Try again later");
    EXPECT_EQ(Network->Shows, 1) << "no advert is asked for";
}

TEST_F(AnAdWatcher, GetsNothingForAnAdThatEndsAfterTheyLeftTheDialog) {
    KelvSessionScene& scene = Open(7);
    Network->Slow = true;
    Click(scene.ArmyCampProductionBtn);
    Click(Shown<KelvAdWatchDialog>().CrafterSpeedBtn);
    // Must hold before going on, since `Finish` is set by `Show`.
    ASSERT_EQ(Network->Shows, 1);
    Shown<KelvAdWatchDialog>().CloseDialog();
    Settle();
    ASSERT_EQ(Showing<KelvAdWatchDialog>(), nullptr);

    // `Rewards` is still true, so this reports an earned reward to a dialog that has already been
    // closed.
    Network->Finish();
    Advance(500);
    EXPECT_FALSE(scene.SessionPlayer->CrafterBonusUntil);
    EXPECT_EQ(scene.SessionPlayer->AdWatchBonuses, 0);
}

TEST_F(AnAdWatcher, SeesThirtyPercentWithTheRewardOfLevel10010) {
    KelvSessionScene& scene = Open(7);
    // Earned before the dialog opens, so its captions are built with 30% in place of 20%.
    KelvPlayerVM::Current().RewardsEarned.insert("AdWatch10");
    Click(scene.ArmyCampProductionBtn);
    EXPECT_EQ(Shown<KelvAdWatchDialog>().CrafterSpeedBtn->Text(), "30% Crafter Speed");
}

TEST_F(AnAdWatcher, HearsOneTickForEachButton) {
    KelvSessionScene& scene = Open(7);
    // Without a reward the dialog stays open, which lets one dialog take all four clicks.
    Network->Rewards = false;
    Click(scene.ArmyCampProductionBtn);
    KelvAdWatchDialog& dialog = Shown<KelvAdWatchDialog>();
    test::SoundsHeard heard;
    for (const ButtonRef* boost :
         {&dialog.ArmyCampProductionBtn, &dialog.OreProductionBtn, &dialog.SmelterSpeedBtn, &dialog.CrafterSpeedBtn}) {
        Click(*boost);
    }
    EXPECT_EQ(heard.Count("Audio_ButtonTick"), 4);
    heard.Clear();
    Click(dialog.CloseBtn);
    EXPECT_EQ(heard.Count("Audio_ButtonTick"), 1);
    EXPECT_EQ(Showing<KelvAdWatchDialog>(), nullptr);
}

TEST_F(AnAdWatcher, IsNotOfferedTheAdInTheFirstLevelOrWithoutAnAdvert) {
    KelvSessionScene& scene = Open(1);
    EXPECT_FALSE(scene.ArmyCampProductionBtn->Owner().IsActiveInHierarchy());
    AdsManager::Init();
    EXPECT_FALSE(KelvAdWatchDialog::IsOffered(scene));
}

}  // namespace
}  // namespace quorvel
