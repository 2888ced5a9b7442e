#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/time/clock.hpp"
#include "shared/viewmodels/adverts/ad_type.hpp"

namespace quorvel {

/// Where an advert was asked for, for the log.
enum class AdLaunchedFrom { SinglePlayerGameStart, CoinWheel, KelvAdWatchDialog };

/// One kind of advert that the device can show.
struct AdTypeVM {
    /// Shows the advert, then calls exactly one of its callbacks: blocked, success or failure.
    using ShowFn = std::function<void(std::function<void()> blocked, std::function<void()> success,
                                      std::function<void()> failure)>;

    std::string ID;
    AdTypeEnum Type = AdTypeEnum::Interstitial;
    ShowFn Show;
};

/// Shows an advert to a player who may see one, waiting a moment for the device to be ready, and tells the server how
/// it went. Answers whether the advert was watched to its end.
namespace AdManagerVM {

void Init(std::vector<AdTypeVM> ads, std::function<bool(AdTypeEnum)> isReadyForAds);
void Launch(AdLaunchedFrom whereFrom, AdTypeEnum type, std::function<void(bool watched)> contOpt);
bool CanShow(AdTypeEnum ad);
/// `startedWaiting` is on the monotonic clock; absent means now.
void ShowAd(const AdTypeVM& ad, std::function<void(bool)> contOpt, std::optional<TimeSpan> startedWaiting);
void AdFailed(const AdTypeVM& ad);
void AdBlocked(const AdTypeVM& ad);
void AdShowSuccess(const AdTypeVM& ad);

}  // namespace AdManagerVM
}  // namespace quorvel
