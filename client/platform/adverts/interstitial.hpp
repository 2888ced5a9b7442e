#pragma once

#include <memory>
#include <string>

#include "client/platform/adverts/ad_provider.hpp"
#include "shared/foundation/core/lifetime.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"

namespace quorvel {

/// The full-screen advert of one kind. It loads the next as soon as one has been closed.
class Interstitial {
public:
    Interstitial(IAdProvider& provider, AdTypeEnum type, const std::string& unit);

    bool IsLoaded() const { return _ad->IsLoaded(); }

    /// Gives one that is still loading a few seconds. Exactly one of the two runs; an earlier request fails now.
    void Show(Action success, Action failure);

private:
    void LoadAd();
    void ShowWhenLoaded();
    void OnEvent(AdEvent event, const std::string& details);
    void Finish(bool succeeded);

    std::string _id;
    AdTypeEnum _type;
    DateTime _createdAt;
    Action _success;
    Action _failure;
    bool _rewardEarned = false;
    Stopwatch _sinceLoadBegan;
    Stopwatch _sinceRequested;
    Lifetime _request;
    Lifetime _lifetime;
    std::unique_ptr<IAd> _ad;
};

/// Wraps a listener so that it runs on the main thread, and only while its owner lives.
AdListener OnMainThread(const Lifetime& owner, AdListener listener);

}  // namespace quorvel
