/*
 * Decides which adverts can be offered, and keeps at most one full-screen advert per type and one
 * banner. `Init` stores the optional provider and starts it; the provider's answer, moved to the
 * UI thread, marks adverts as initialized and requests the full-screen ones. The banner goes its
 * own way: a refresh asks the `Tabs` hook what is open, replaces or removes the banner if needed,
 * and raises the space to keep free at the top. Exceptions from creating adverts end in the log.
 */
#include "client/platform/adverts/ads_manager.hpp"

#include <fmt/format.h>

#include "client/platform/adverts/interstitial.hpp"
#include "client/platform/application/app_state.hpp"
#include "client/platform/application/debug_switches.hpp"
#include "client/platform/logging/logging.hpp"
#include "engine/platform/window.hpp"
#include "engine/scene/stage.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/errors/exception_report.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/protocol/progress/level_unlockable.hpp"
#include "shared/viewmodels/adverts/ad_manager_vm.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/deployment.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"

namespace quorvel::AdsManager {
namespace {

using LoggingVM::Bool;

constexpr std::string_view kArea = "AdsManager";
constexpr const char* kForceTestAdsKey = "ForceTestAds";
constexpr float kDpiOfOneUnit = 153.07f;
constexpr float kBannerWidth = 320;

struct State {
    std::shared_ptr<IAdProvider> Provider;
    // Set when the provider has answered. Until then `IsReadyForAds` says no for each type.
    bool InitCalledBack = false;
    std::map<AdTypeEnum, Interstitial> Interstitials;
    std::unique_ptr<IAd> Banner;
    // Ties the banner's events and its retry timer to the banner they belong to.
    Lifetime BannerLifetime;
    int Backoff = 1000;
};

State& Ads() {
    return RunState<State>();
}

const PlatformProfile& Profile() {
    return App().Profile;
}

/// Adverts are never worth an error dialog.
void EatingErrors(std::string_view what, const Action& action) {
    // Only exceptions derived from `std::exception` stop here; others pass through to the caller.
    try {
        action();
    } catch (const std::exception& error) {
        Logging::LogWarning(kArea, fmt::format("Eating error {}: {}", what, SharedUtility::FormatException(error)));
    }
}

std::string Unit(const std::string& name) {
    const auto& units = Deployment().Adverts.Units;
    // Names the missing key in the failure, which the exception from `at` would not do.
    Assert::Fatal(units.contains(name), "adUnitID: adverts.{} is not set", name);
    return units.at(name);
}

std::string ProductionUnit(std::string_view kind) {
    Assert::Fatal(Profile().IsMobile(), "Platform");
    // On iOS the kind "banner" looks up "ios.banner"; on the other mobile system it is
    // "android.banner". The assertion above keeps a desktop run from falling into the Android
    // branch.
    return Unit(fmt::format("{}.{}", Profile().System == TargetSystem::IOS ? "ios" : "android", kind));
}

std::string GetID(AdTypeEnum type) {
    // Interstitials use a test unit for 1 and 2 and the production unit otherwise. Rewarded
    // adverts use a test unit for any value but 0, so 2 looks up "test.rewarded-2".
    const int test = ForceTestAds();
    if (type == AdTypeEnum::Interstitial) {
        return test == 1 || test == 2 ? Unit(fmt::format("test.interstitial-{}", test))
                                      : ProductionUnit("interstitial");
    }
    return test != 0 ? Unit(fmt::format("test.rewarded-{}", test))
                     : ProductionUnit(Profile().IsKelv ? "idle-rewarded" : "rewarded");
}

std::string GetBannerID() {
    // The test unit is chosen before the platform is looked at, so it also serves a desktop run,
    // where `ProductionUnit` would fail its assertion.
    if (ForceTestAds() != 0) {
        return Unit("test.banner");
    }
    Assert::Fatal(!Profile().IsKelv, "No banners in KELV");
    return ProductionUnit("banner");
}

void RequestInterstitial(AdTypeEnum type) {
    if (Ads().Interstitials.contains(type)) {
        Logging::Log(kArea, "Interstitial type={} already exists, ignoring request for new one", EnumName(type));
        return;
    }
    Logging::Log(kArea, "Requesting interstitial type={}", EnumName(type));
    // The advert is built in place because its constructor binds `this` into the listener, and a
    // map entry keeps its address. The unit is looked up inside the guarded action too. If
    // anything throws, no entry is left, and a later request to show this type fails at once.
    EatingErrors(fmt::format("requesting {}", EnumName(type)),
                 [type] { Ads().Interstitials.try_emplace(type, *Ads().Provider, type, GetID(type)); });
}

void ProviderInitialized() {
    Logging::Log(kArea, "The provider is initialized");
    Ads().InitCalledBack = true;
    RequestInterstitial(AdTypeEnum::Rewarded);
    if (!Profile().IsKelv) {
        RequestInterstitial(AdTypeEnum::Interstitial);
    }
}

bool IsLoaded(AdTypeEnum type) {
    return Ads().Interstitials.contains(type) && Ads().Interstitials.at(type).IsLoaded();
}

bool WantsBanner(const TabContents& tab) {
    if (Profile().IsKelv || tab.SuppressesBannerAds) {
        return false;
    }
    const Player* player = SignIn::CurrentPlayerOpt();
    // With no player known the banner shows. Otherwise the player must be one who sees adverts,
    // the ad-free time must be over (an end equal to now counts as over), and the tab must not
    // have the main menu open.
    return !player || (player->ShowAdsMC && player->AdFreePlayUntil <= TimeZk::Now() && !tab.HasKelvMainMenu);
}

float BannerAdScale() {
    const float dpi = engine::Stage::Current().Screen().Dpi;
    // Gives the pixels in one banner unit: a dpi of 306.14 gives 2. A screen that reports no dpi
    // gets 1, which also keeps `BannerPosition` from dividing by zero.
    return dpi > 0 ? dpi / kDpiOfOneUnit : 1;
}

/// Centred at the top, unless a debug word such as "Ad 10 20" says otherwise.
engine::Vector2Int BannerPosition() {
    const engine::ScreenInfo& screen = engine::Stage::Current().Screen();
    const float width = screen.Size.x - screen.Unsafe.Left - screen.Unsafe.Right;
    // In banner units, not pixels. With 1080 usable pixels and a scale of 2 the width is 540
    // units, so x is (540 - 320) / 2 = 110 and y is 0.
    std::array<float, 2> position = {(width / BannerAdScale() - kBannerWidth) / 2, 0};
    const auto forced = SharedUtility::SplitOnChar(DebugWords::After("Ad ").value_or(""), ' ');
    for (std::size_t i = 0; i < std::min(forced.size(), position.size()); ++i) {
        // Each number replaces one coordinate in turn: "Ad 10 20" gives x 10 and y 20, while "Ad
        // 10" moves x alone. A piece that does not parse keeps the computed value.
        position[i] = SharedUtility::ParseFloatOr(forced[i], position[i]);
    }
    return {TruncateToInt(position[0]), TruncateToInt(position[1])};
}

int RetryBackoff() {
    // Grows before it is used, so from 1000 the retries wait 1300, 1690, then 2197. The result is
    // stored for the next failure, and saturating keeps a long run of failures from overflowing
    // the integer.
    const int grown =
        SharedUtility::Round(static_cast<float>(Ads().Backoff) * 1.3f, Halves::AwayFromZero, BeyondRange::Saturates);
    Logging::Log(kArea, "Backoff increasing from {} to {}", Ads().Backoff, grown);
    return Ads().Backoff = grown;
}

void DestroyBanner() {
    if (Ads().Banner) {
        Logging::Log(kArea, "DestroyBanner");
        // Reset before the banner goes, so that events and a retry still queued for the old banner
        // do not act on the next one.
        Ads().BannerLifetime.Reset();
        Ads().Banner.reset();
    }
}

void OnBannerEvent(AdEvent event, const std::string& details) {
    Logging::Log(kArea, "Banner {} {}", EnumName(event), details);
    if (event == AdEvent::FailedToLoad) {
        // The retry has to force recreation: the failed banner object still exists, so asking
        // merely to show one would return early. Being bound to the banner's lifetime, the retry
        // lapses if the banner is hidden or replaced meanwhile.
        TimerVM::Delay("BannerRetry-DontPauseTests", RetryBackoff(),
                       Ads().BannerLifetime.Bind([] { ShowOrHideBannerAds(true, true); }));
    }
}

void ShowBanner() {
    // Resolved before anything is created: if it throws, there is no banner and the caller
    // reserves no space.
    const std::string unit = GetBannerID();
    const engine::Vector2Int position = BannerPosition();
    Logging::Log(kArea, "ShowBanner x={} y={} scale={} unit={}", position.x, position.y, BannerAdScale(), unit);
    // The network may raise events on any thread, while the banner's state is touched on the main
    // thread, hence the wrapped listener.
    Ads().Banner = Ads().Provider->CreateBanner(unit, position, OnMainThread(Ads().BannerLifetime, OnBannerEvent));
    Ads().Banner->Load();
}

}  // namespace

Hooks& Installed() {
    return RunState<Hooks>();
}

void Init(std::shared_ptr<IAdProvider> providerOpt) {
    Ads().Provider = std::move(providerOpt);
    // A level-up that grants ad-free play takes the banner down now rather than at the next minute's refresh.
    ApplyAdFreePlay::AdFreePlayGrantedOpt() = [] { RefreshBannerAds(); };
    if (Ads().Provider) {
        // Without a provider nothing is offered, so a level starts at once instead of waiting for an advert.
        const auto kind = [](const char* id, AdTypeEnum type) {
            return AdTypeVM{.ID = id, .Type = type, .Show = [type](auto, Action success, Action failure) {
                                ShowInterstitialAd(type, std::move(success), std::move(failure));
                            }};
        };
        AdManagerVM::Init(
            {kind("AdsenseInterstitial", AdTypeEnum::Interstitial), kind("AdsenseRewarded", AdTypeEnum::Rewarded)},
            IsReadyForAds);
        Logging::Log(kArea, "Calling PlatformInit");
        // The answer may come on any thread, so it hops to the UI thread before the shared state
        // is changed.
        Ads().Provider->Initialize(Deployment().Adverts.TestDevice,
                                   [] { ThreadingVM::RunOnUIThread(ProviderInitialized); });
    }
}

bool NormalInterstitialsSupported() {
    return Ads().Provider && Profile().IsMobile();
}

bool RewardedInterstitialsSupported() {
    // The hook lets a desktop test count as supported, but a provider is needed even then.
    return Ads().Provider && (Profile().IsMobile() || Installed().RewardedInterstitialsPass);
}

bool CoinWheelEligible() {
    if (!SignIn::IsSignedIn()) {
        return false;
    }
    return RewardedInterstitialsSupported() ||
           (ConfigurationVM::IsAutomatedTest() && Installed().CoinWheelInAutomatedTests);
}

bool BannersSupported() {
    return Ads().Provider && (Profile().IsMobile() || Installed().EnableBannerAdsInEditor);
}

bool IsReadyForAds(AdTypeEnum type) {
    return Ads().InitCalledBack && IsLoaded(type);
}

bool RewardedInterstitialIsLoaded() {
    return IsLoaded(AdTypeEnum::Rewarded);
}

void ShowInterstitialAd(AdTypeEnum type, Action success, Action failure) {
    Logging::Log(kArea, "ShowInterstitialAd type={} Loaded={}", EnumName(type), Bool(IsLoaded(type)));
    // A type that was never requested, or whose creation failed, has no entry, and `failure` runs
    // within this call. One that is still loading is passed on, as `Show` does the waiting.
    if (const auto advert = Ads().Interstitials.find(type); advert != Ads().Interstitials.end()) {
        advert->second.Show(std::move(success), std::move(failure));
    } else {
        failure();
    }
}

void RefreshBannerAds(bool forceRecreate) {
    // Without the hook there is nothing to judge by, so the banner stays as it is. An empty list
    // of tabs leaves it alone too.
    if (!BannersSupported() || !Installed().Tabs) {
        return;
    }
    Logging::Log(kArea, "RefreshBannerAds");
    // There is one banner for all tabs, and the last has the say.
    if (const std::vector<TabContents> tabs = Installed().Tabs(); !tabs.empty()) {
        ShowOrHideBannerAds(WantsBanner(tabs.back()), forceRecreate);
    }
}

void ShowOrHideBannerAds(bool show, bool forceRecreate) {
    const bool existing = Ads().Banner != nullptr;
    Logging::Log(kArea, "ShowOrHideBannerAds show={} existing={} forceRecreate={}", Bool(show), Bool(existing),
                 Bool(forceRecreate));
    // Nothing is done or raised when the banner is already in the wanted state, unless recreation
    // is forced.
    if (!Ads().Provider || (existing == show && !forceRecreate)) {
        return;
    }
    DestroyBanner();
    if (show) {
        EatingErrors("in ShowOrHideBannerAds show=True", ShowBanner);
    }
    // Raised after a failed attempt as well: with no banner created the space is 0. A banner 50
    // units high at a scale of 2 needs 100 pixels.
    Installed().TopSpaceReservedForAds.Raise(Ads().Banner ? Ads().Provider->BannerHeight() * BannerAdScale() : 0);
}

int ForceTestAds() {
    const StoredValue stored = LocalStorageVM::SharedBucket()->GetValueSync(kForceTestAdsKey).value_or(0);
    // Nothing stored means 0, real adverts. A stored value that is not an integer counts as 1, so
    // test adverts show.
    return std::holds_alternative<int>(stored) ? std::get<int>(stored) : 1;
}

void SetForceTestAds(int value) {
    // Zero is stored as absence, which `ForceTestAds` reads back as 0.
    if (value == 0) {
        LocalStorageVM::SharedBucket()->DeleteValue(kForceTestAdsKey);
    } else {
        LocalStorageVM::SharedBucket()->SetValue(kForceTestAdsKey, value);
    }
}

}  // namespace quorvel::AdsManager
