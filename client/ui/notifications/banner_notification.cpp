/*
 * Puts one banner at a time on screen, whichever stack asks for it, through a queue and a handle
 * that the stacks share. A request is shown at once or queued as a closure; showing it asks the
 * text source, builds the view and polls the source at the refresh interval. When the source runs
 * out, the banner slides away, destroys itself and starts the next request. A banner destroyed in
 * some other way hands on the turn from OnDestroy instead, so the queue does not stall.
 */
#include "client/ui/notifications/banner_notification.hpp"

#include <deque>

#include "client/ui/navigation/scene_controller.hpp"
#include "client/ui/utility/input_helpers.hpp"
#include "engine/layout/fitters.hpp"
#include "engine/layout/layout_pass.hpp"
#include "engine/ui/ui.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/protocol/requests/connection_requests.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr auto kBannerNotificationArea = "BannerNotification";
constexpr float kSlideSeconds = 0.2f;
/// How long the countdown of a tournament stays up once it is shown.
constexpr TimeSpan kCountdownShownFor = TimeSpan::FromSeconds(5);

// Shared by every tab, so that one banner is shown at a time.
struct Banners {
    std::deque<Action> Queue;
    Handle<BannerNotification> ActiveOpt;
};

Banners& State() {
    return RunState<Banners>();
}

}  // namespace

void BannerNotification::Launch(StackRef stack, TimeSpan refreshInterval, TextSource source) {
    if (!State().ActiveOpt) {
        DoLaunch(stack, refreshInterval, std::move(source));
    } else {
        // The closure calls DoLaunch rather than Launch, because its turn has come: Launch would
        // look at the handle again and might put it back at the end of the queue.
        State().Queue.push_back(
            [stack, refreshInterval, source = std::move(source)] { DoLaunch(stack, refreshInterval, source); });
    }
}

void BannerNotification::DoLaunch(StackRef stack, TimeSpan refreshInterval, TextSource source) {
    // Asked before anything is built, so a queued request whose time has passed never flashes up.
    // It gives its turn to the next one; each such step takes one entry off the queue, so the
    // chain ends at the latest when the queue is empty.
    const std::optional<std::string> text = source();
    SceneStack* target = TryStackOf(stack);
    if (!text || !target) {
        CheckLaunchNext();
        return;
    }
    auto& banner = CreateView<BannerNotification>(&ControllerOf(*target).Overlays(), stack);
    banner.MainLabel->SetText(*text);
    banner.AnimateIn();
    PmqExtenz::StartInterval(banner, refreshInterval.TotalSeconds(), [&banner, source = std::move(source)] {
        if (std::optional<std::string> next = source()) {
            banner.MainLabel->SetText(*next);
            return true;
        }
        banner.AnimateOut([&banner] {
            // Set before the destruction, so that OnDestroy does not hand on a turn that is handed
            // on here.
            banner._finished = true;
            banner.Owner().Destroy();
            CheckLaunchNext();
        });
        return false;
    });
    State().ActiveOpt = banner;
}

void BannerNotification::CheckLaunchNext() {
    if (!State().Queue.empty()) {
        // Taken off the queue before it runs: a request with nothing to show comes straight back
        // into this method, and would otherwise find itself at the front again.
        const Action next = std::move(State().Queue.front());
        State().Queue.pop_front();
        next();
    }
}

BannerNotification* BannerNotification::ActiveOpt() {
    return State().ActiveOpt.Get();
}

std::size_t BannerNotification::QueuedCount() {
    return State().Queue.size();
}

void BannerNotification::Build() {
    Content(FloatingPanel(Paragraph(MainLabel).Centered().Tint(Theme::kStrongText))
                .Padding(Theme::kRowPaddingAcross, Theme::kRowPaddingDown)
                .With<ContentSizeFitter>(FitMode::Unconstrained, FitMode::PreferredSize));
    RectTransform().Pin({0.5f, 1});
}

void BannerNotification::FitWidth() {
    // The canvas itself, which a resize sizes at once, rather than the overlays that the next layout pass sizes.
    const engine::Canvas* canvas = Owner().GetInParents<engine::Canvas>();
    const float canvasWidth = (canvas ? canvas->Owner() : *Owner().Parent()).RectTransform().Width();
    const float width = std::min(kWidth, canvasWidth - 2 * Theme::kPageMargin);
    // A canvas narrower than its two margins gives a width of 0 instead of a negative one.
    RectTransform().SetSize(kHorizontal, std::max(width, 0.f));
}

void BannerNotification::AnimateIn() {
    // Hidden first, so that the layout pass does not leave it in view before the slide begins.
    SetY(kHiddenY);
    ForceLayoutPass();
    FitWidth();
    _tweenRunner.StartTween(
        FloatTweenZk(kSlideSeconds, EaseType::EaseOutQuad, kHiddenY, kShownY, Bind([this](float y) { SetY(y); })),
        nullptr);
}

// A window made narrow, or a phone turned, while the banner is up keeps it on screen: the layer that holds it takes
// the window's new size, which the canvas's own may not have yet.
void BannerNotification::OnParentResized() {
    FitWidth();
}

void BannerNotification::AnimateOut(Action cont) {
    // The slide starts from kShownY, not from wherever the banner is at that moment.
    _tweenRunner.StartTween(
        FloatTweenZk(kSlideSeconds, EaseType::EaseOutQuad, kShownY, kHiddenY, Bind([this](float y) { SetY(y); }))
            .Then(std::move(cont)),
        nullptr);
}

void BannerNotification::SetY(float y) {
    RectTransform().SetAnchoredPosition({0, y});
}

void BannerNotification::OnDestroy() {
    // A banner whose tab closed under it still lets the next one go.
    if (!_finished && State().ActiveOpt.Get() == nullptr) {
        // Put off until the destruction is over, since the next banner is a new view. The handle
        // is tested again then, because another launch may have filled it in the meantime. The
        // closure captures nothing, as this banner will be gone.
        TimerVM::Delay("BannerNotification", 0, [] {
            if (!State().ActiveOpt) {
                CheckLaunchNext();
            }
        });
    }
}

void BannerNotification::StartSimpleMessage(StackRef stack, std::string message, double seconds) {
    // Counted from the call, not from when the banner appears, so waiting in the queue uses it up:
    // a 3-second message that waits 4 seconds is passed over. On screen the end is noticed at a
    // refresh, so 2.5 seconds with refreshes at 1, 2 and 3 lasts about 3.
    const TimeSpan deadline = TimeZk::Monotonic() + TimeSpan::FromSeconds(seconds);
    Launch(stack, TimeSpan::FromSeconds(1), [message = std::move(message), deadline]() -> std::optional<std::string> {
        if (TimeZk::Monotonic() < deadline) {
            return message;
        }
        return std::nullopt;
    });
}

void BannerNotification::StartRealTimeTournamentNotification(StackRef stack, DateTime start) {
    const auto launch = [stack, start] {
        if (ServerTimeVM::Now() > start) {
            return;
        }
        Launch(stack, TimeSpan::FromSeconds(0.3),
               [start, closeAt = std::optional<DateTime>()]() mutable -> std::optional<std::string> {
                   if (!closeAt) {
                       // Set at the first call, which DoLaunch makes when the turn comes, so time
                       // in the queue does not shorten the countdown. The same source object then
                       // goes on to the interval and keeps the value.
                       closeAt = TimeZk::Now() + kCountdownShownFor;
                   } else if (TimeZk::Now() > *closeAt) {
                       return std::nullopt;
                   }
                   // Measured by the server's clock, while closeAt uses the local one. If 3
                   // seconds remain when the banner appears, it leaves after about 3, not 5.
                   const TimeSpan remaining = start - ServerTimeVM::Now();
                   if (remaining < TimeSpan::Zero) {
                       return std::nullopt;
                   }
                   return "Real-time tournament starts in " +
                          SharedUtility::TurnForFriendlyStringWithSeconds(remaining);
               });
    };
    if (ServerTimeVM::Available()) {
        launch();
        return;
    }
    // The stopwatch starts with the request, so the time the reply took is known when the server's
    // time is taken in. The start may pass during that wait, which is why launch tests it itself.
    // A failed reply shows nothing.
    Message::GetServerTimeAsync([launch, sent = Stopwatch()](const Reply<DateTime>& reply) {
        if (reply.Error) {
            LoggingVM::Log(kBannerNotificationArea, "Skipping since GetServerTime returned {}", reply.Error->what());
            return;
        }
        ServerTimeVM::GotServerTime(reply.Value, sent);
        launch();
    });
}

}  // namespace quorvel
