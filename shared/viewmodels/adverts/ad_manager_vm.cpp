/*
 * Picks an advert of the wanted type at random, waits until the device is ready, shows it and
 * passes on whether it was watched. Launch filters and picks, then ShowAd calls itself through a
 * timer until IsReadyForAds agrees or the time is up. Outcomes go to analytics, and successes and
 * failures also to the server when the player is signed in. Init has to come first, since Launch
 * answers false while State holds no list.
 */
#include "shared/viewmodels/adverts/ad_manager_vm.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "shared/foundation/codecs/zk_encoding.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/protocol/requests/report_requests.hpp"
#include "shared/viewmodels/facades/feedback.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel::AdManagerVM {
namespace {

constexpr const char* kArea = "AdManagerVM";
constexpr TimeSpan kGiveUpAfter = TimeSpan::FromSeconds(3);
constexpr int kRetryMs = 100;

struct State {
    std::optional<std::vector<AdTypeVM>> Ads;
    std::function<bool(AdTypeEnum)> IsReadyForAds;
};

void Answer(const std::function<void(bool)>& contOpt, bool watched) {
    if (contOpt) {
        contOpt(watched);
    }
}

// The indicator is 1 for an advert that succeeded and 0 for one that failed or was not ready in
// time. A blocked advert is tracked but not reported here.
void Report(const AdTypeVM& ad, int indicator) {
    if (SignIn::IsSignedIn()) {
        Message::PalaAsync(SignIn::AuthOpt(), ZkEncoding::Obfuscate(ad.ID), indicator);
    }
}

}  // namespace

void Init(std::vector<AdTypeVM> ads, std::function<bool(AdTypeEnum)> isReadyForAds) {
    RunState<State>() = {std::move(ads), std::move(isReadyForAds)};
}

void Launch(AdLaunchedFrom whereFrom, AdTypeEnum type, std::function<void(bool)> contOpt) {
    // A test run counts the advert as watched, whatever the type and even before Init, so flows
    // that depend on an advert go on without one.
    if (ConfigurationVM::IsAutomatedTest()) {
        return Answer(contOpt, true);
    }
    const State& state = RunState<State>();
    if (!state.Ads || !CanShow(type)) {
        return Answer(contOpt, false);
    }
    std::vector<AdTypeVM> candidates;
    std::vector<std::string> ids;
    for (const AdTypeVM& ad : *state.Ads) {
        if (ad.Type == type) {
            candidates.push_back(ad);
            ids.push_back(ad.ID);
        }
    }
    const std::string canShow = fmt::format("{}", fmt::join(ids, ","));
    LoggingVM::Log(kArea, "Launch {} {} canShowAds={}", EnumName(whereFrom), EnumName(type), canShow);
    if (candidates.empty()) {
        return Answer(contOpt, false);
    }
    ShowAd(RandomUtility::Random(candidates), std::move(contOpt), std::nullopt);
}

bool CanShow(AdTypeEnum ad) {
    const Player* player = SignIn::CurrentPlayerOpt();
    // With no current player there is no ad-free time to look up, so adverts are allowed. Rewarded
    // ones pass even during ad-free play. For an interstitial with AdFreePlayUntil at 12:00, the
    // answer is false at 11:59 and, if ShowAdsMC is set, true from 12:00.
    if (!player || ad == AdTypeEnum::Rewarded) {
        return true;
    }
    return player->AdFreePlayUntil <= TimeZk::Now() && player->ShowAdsMC;
}

void ShowAd(const AdTypeVM& ad, std::function<void(bool)> contOpt, std::optional<TimeSpan> startedWaiting) {
    // The first call fixes the start and each retry hands the same one on, so the limit covers the
    // whole wait: at 100 ms a step, about 30 tries in 3 seconds. Taking a new start each time
    // would keep it waiting for ever.
    const TimeSpan started = startedWaiting.value_or(TimeZk::Monotonic());
    const State& state = RunState<State>();
    if (state.IsReadyForAds && state.IsReadyForAds(ad.Type)) {
        AnalyticsVM::Track(fmt::format("Ad/{}/Show", ad.ID));
        // The callbacks may run after this call has returned, so they hold copies of the advert
        // and of the continuation.
        return ad.Show(
            [ad, contOpt] {
                AdBlocked(ad);
                Answer(contOpt, false);
            },
            [ad, contOpt] {
                AdShowSuccess(ad);
                Answer(contOpt, true);
            },
            [ad, contOpt] {
                AdFailed(ad);
                Answer(contOpt, false);
            });
    }
    if (TimeZk::Monotonic() - started < kGiveUpAfter) {
        return TimerVM::Delay("AdManagerVM.ShowAd", kRetryMs, [ad, contOpt, started] { ShowAd(ad, contOpt, started); });
    }
    LoggingVM::Log(kArea, "Gave up waiting for ads to be ready.  startedWaiting={}", started.TotalSeconds());
    AnalyticsVM::Track(fmt::format("Ad/{}/NotReady", ad.ID));
    // Running out of time counts as a failure too, so it is tracked as both NotReady and Failed.
    AdFailed(ad);
    Answer(contOpt, false);
}

void AdFailed(const AdTypeVM& ad) {
    AnalyticsVM::Track(fmt::format("Ad/{}/Failed", ad.ID));
    Report(ad, 0);
}

void AdBlocked(const AdTypeVM& ad) {
    AnalyticsVM::Track(fmt::format("Ad/{}/{}", ad.ID, SignIn::IsSignedIn() ? "BlockedSignedIn" : "Blocked"));
}

void AdShowSuccess(const AdTypeVM& ad) {
    AnalyticsVM::Track(fmt::format("Ad/{}/Success", ad.ID));
    Report(ad, 1);
}

}  // namespace quorvel::AdManagerVM
