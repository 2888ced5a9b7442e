#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shared/foundation/messages/message_type.hpp"
#include "shared/foundation/messages/report_message_types.hpp"
#include "shared/viewmodels/adverts/ad_manager_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/support/viewmodels/fake_client.hpp"

namespace quorvel::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

struct Adverts : testing::Test, FakeClient {
    bool Ready = true;
    int Shown = 0;
    std::vector<bool> Watched;
    std::function<void()> Succeed;

    void Register(std::vector<AdTypeEnum> types) {
        std::vector<AdTypeVM> ads;
        for (AdTypeEnum type : types) {
            ads.push_back({.ID = type == AdTypeEnum::Rewarded ? "reward" : "break",
                           .Type = type,
                           .Show = [this](auto, auto success, auto) {
                               ++Shown;
                               Succeed = success;
                           }});
        }
        AdManagerVM::Init(std::move(ads), [this](AdTypeEnum) { return Ready; });
    }
    void Launch(AdTypeEnum type) {
        AdManagerVM::Launch(AdLaunchedFrom::CoinWheel, type, [this](bool watched) { Watched.push_back(watched); });
    }
};

TEST_F(Adverts, ShowsAnAdvertAndSaysItWasWatched) {
    Register({AdTypeEnum::Interstitial});
    Launch(AdTypeEnum::Interstitial);
    ASSERT_EQ(Shown, 1);
    Succeed();
    EXPECT_THAT(Watched, ElementsAre(true));
    EXPECT_THAT(Tracked, ElementsAre("Ad/break/Show", "Ad/break/Success"));
    Launch(AdTypeEnum::Rewarded);
    EXPECT_THAT(Watched, ElementsAre(true, false)) << "None of that kind is registered";
}

TEST_F(Adverts, AdFreePlayStillOffersRewards) {
    Register({AdTypeEnum::Interstitial, AdTypeEnum::Rewarded});
    Player& me = SignInAs(7);
    me.ShowAdsMC = true;
    me.AdFreePlayUntil = TimeZk::Now() + TimeSpan::FromDays(1);
    EXPECT_FALSE(AdManagerVM::CanShow(AdTypeEnum::Interstitial));
    EXPECT_TRUE(AdManagerVM::CanShow(AdTypeEnum::Rewarded));
    Launch(AdTypeEnum::Rewarded);
    Succeed();
    EXPECT_THAT(Server.Pending(), ElementsAre(MessageTypes::Pala));
}

TEST_F(Adverts, GivesUpAfterThreeSecondsOfWaiting) {
    Register({AdTypeEnum::Rewarded});
    Ready = false;
    Launch(AdTypeEnum::Rewarded);
    Advance(2900);
    EXPECT_THAT(Watched, IsEmpty());
    Advance(200);
    EXPECT_THAT(Watched, ElementsAre(false));
    EXPECT_EQ(Shown, 0);
    EXPECT_THAT(Tracked, ElementsAre("Ad/reward/NotReady", "Ad/reward/Failed"));
}

}  // namespace
}  // namespace quorvel::test
