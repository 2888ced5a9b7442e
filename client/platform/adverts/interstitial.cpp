/*
 * Runs one reusable full-screen advert and turns the network's events into a single success or
 * failure for whoever asked. `Show` keeps the two continuations and polls until the advert has
 * loaded or patience runs out. Once it is on screen, events take over, and closing it both loads
 * the next and settles the request. Events are posted to the main thread, so the members need no
 * lock.
 */
#include "client/platform/adverts/interstitial.hpp"

#include "client/platform/logging/logging.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/errors/exception_report.hpp"
#include "shared/foundation/time/time_text.hpp"

namespace quorvel {
namespace {

constexpr std::string_view kArea = "Interstitial";
constexpr TimeSpan kPatience = TimeSpan::FromSeconds(8);
constexpr TimeSpan kReloadAfter = TimeSpan::FromMinutes(1);
constexpr int kCheckIntervalMS = 500;

}  // namespace

// `_ad` is declared last, so `_lifetime` exists by the time the listener is bound to it. Loading
// starts here, before anyone has asked for an advert.
Interstitial::Interstitial(IAdProvider& provider, AdTypeEnum type, const std::string& unit)
    : _id(RandomUtility::GenerateToken(14, 19, true)),
      _type(type),
      _createdAt(TimeZk::Now()),
      _ad(provider.CreateFullScreen(type, unit,
                                    OnMainThread(_lifetime, std::bind_front(&Interstitial::OnEvent, this)))) {
    Logging::Log(kArea, "{} created, type={}", _id, EnumName(type));
    LoadAd();
}

void Interstitial::Show(Action success, Action failure) {
    // A continuation may itself ask for an advert.
    while (_failure) {
        Logging::Log(kArea, "Callbacks already set, marking previous call as failure");
        Finish(false);
    }
    _success = std::move(success);
    // A `_failure` that is set is what marks a request as pending.
    _failure = std::move(failure);
    _sinceRequested.Restart();
    ShowWhenLoaded();
}

void Interstitial::LoadAd() {
    Logging::Log(kArea, "{} LoadAd()", _id);
    _sinceLoadBegan.Restart();
    _ad->Load();
}

void Interstitial::ShowWhenLoaded() {
    try {
        if (IsLoaded()) {
            Logging::Log(kArea, "Interstitial is loaded. Showing");
            _ad->Show();
            // The continuations stay in place; a later closing or failure event settles them.
            return;
        }
        // Checks come every 500 ms. One at exactly 8 seconds still waits, and the next gives up.
        if (_sinceRequested.Elapsed() <= kPatience) {
            const double minutes = _sinceLoadBegan.Elapsed().TotalMinutes();
            // `LoadAd` restarts this stopwatch, so a slow load is begun again at most once a
            // minute.
            if (_sinceLoadBegan.Elapsed() > kReloadAfter) {
                Logging::Log(kArea, "Interstitial hasn't loaded in {:.1f}m, retrying.  CreatedAt={}", minutes,
                             ToString(_createdAt));
                LoadAd();
            } else {
                Logging::Log(kArea, "Interstitial still loading, requested {:.1f}m ago", minutes);
            }
            TimerVM::Delay("InterstitialLoading", kCheckIntervalMS, _request.Bind([this] { ShowWhenLoaded(); }));
            return;
        }
        Logging::Log(kArea, "Interstitial was not able to show in {:.1f}s, giving up and marking it as a failure",
                     _sinceRequested.Elapsed().TotalSeconds());
    } catch (const std::exception& error) {
        Logging::LogWarning(kArea, "ShowInterstitialFailed: " + SharedUtility::FormatException(error));
    }
    // Reached when patience has run out and also after an exception, so neither leaves the caller
    // waiting.
    Finish(false);
}

void Interstitial::OnEvent(AdEvent event, const std::string& details) {
    Logging::Log(kArea, "{} {} {}", _id, EnumName(event), details);
    if (event == AdEvent::RewardEarned) {
        _rewardEarned = true;
    } else if (event == AdEvent::Closed) {
        // Loading comes first, so a continuation that asks for another advert finds it under way.
        LoadAd();
        // The reward is cleared as it is read, or it would count for the next showing too. Other
        // types succeed by being closed.
        Finish(std::exchange(_rewardEarned, false) || _type != AdTypeEnum::Rewarded);
    } else if (event == AdEvent::FailedToLoad || event == AdEvent::FailedToShow) {
        Finish(false);
    }
}

void Interstitial::Finish(bool succeeded) {
    _request.Reset();
    // Both are taken out before either runs, because the continuation may call `Show` and store
    // new ones. With no request pending both are empty and nothing runs.
    const Action success = std::exchange(_success, nullptr);
    const Action failure = std::exchange(_failure, nullptr);
    if (const Action& continuation = succeeded ? success : failure) {
        continuation();
    }
}

AdListener OnMainThread(const Lifetime& owner, AdListener listener) {
    return [bound = owner.Bind(std::move(listener))](AdEvent event, const std::string& details) {
        // The owner is checked when the call runs on the main thread, not when the event is
        // raised. `bind_front` copies `details`, so the text outlives the network's callback.
        ThreadingVM::RunOnUIThread(std::bind_front(bound, event, details));
    };
}

}  // namespace quorvel
