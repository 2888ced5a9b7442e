#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/scene/event.hpp"
#include "shared/viewmodels/adverts/ad_type.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"

namespace quorvel {

class IAdProvider;

/// Full-screen adverts and the banner. Without a provider, which is how the game ships, nothing is supported or
/// ready and every request to show one fails.
namespace AdsManager {

/// What a tab has open, as far as the banner cares.
struct TabContents {
    bool SuppressesBannerAds = false;  ///< One of its single-player games does.
    bool HasKelvMainMenu = false;
};

struct Hooks {
    std::function<std::vector<TabContents>()> Tabs;
    /// The pixels at the top of the screen that the banner needs from now on.
    engine::Event<float> TopSpaceReservedForAds;

    // For tests on the desktop.
    bool EnableBannerAdsInEditor = false;
    bool RewardedInterstitialsPass = false;
    /// An automated run may offer the coin wheel without rewarded adverts.
    bool CoinWheelInAutomatedTests = false;
};

Hooks& Installed();

void Init(std::shared_ptr<IAdProvider> providerOpt = nullptr);

bool NormalInterstitialsSupported();
bool RewardedInterstitialsSupported();
/// Whether the coin wheel can be offered: to a signed-in player on a device that shows rewarded adverts, or in an
/// automated run that asked for it. The settings screen and the wheel itself ask this one rule.
bool CoinWheelEligible();
bool BannersSupported();

bool IsReadyForAds(AdTypeEnum type);
bool RewardedInterstitialIsLoaded();

/// Exactly one of the two runs. A rewarded advert succeeds only if the player has earned the reward.
void ShowInterstitialAd(AdTypeEnum type, Action success, Action failure);

/// Decides anew whether the banner shows.
void RefreshBannerAds(bool forceRecreate = false);
void ShowOrHideBannerAds(bool show, bool forceRecreate);

/// 0 for real adverts, or the number of the network's test adverts to show. It is stored.
int ForceTestAds();
void SetForceTestAds(int value);

}  // namespace AdsManager
}  // namespace quorvel
