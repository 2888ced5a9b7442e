#pragma once

#include <functional>
#include <optional>
#include <string>

#include "client/ui/animation/tween.hpp"
#include "engine/ui/view.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"

namespace quorvel {

/// A strip that slides down from the top of a tab, shows a text that may change while it is up, and slides back up
/// once its text runs out. One is on screen at a time, across every tab; the others wait their turn in order.
class BannerNotification final : public engine::View {
public:
    /// Asked when the banner comes on screen and after each refresh: the text to show, or nothing to make it leave.
    using TextSource = std::function<std::optional<std::string>()>;

    /// Where the banner's top edge rests, below the top of the window, and where it hides, above it.
    static constexpr float kShownY = -20;
    static constexpr float kHiddenY = 37;
    static constexpr float kWidth = 480;

    explicit BannerNotification(StackRef stack) : _stack(stack) {}

    engine::LabelRef MainLabel;

    /// Shows it now if no banner is on screen, and otherwise queues it.
    static void Launch(StackRef stack, TimeSpan refreshInterval, TextSource source);
    /// A fixed text for that many seconds, give or take the one-second refresh.
    static void StartSimpleMessage(StackRef stack, std::string message, double seconds);
    /// Counts down for about five seconds from when it is shown. Nothing is shown for a start that has passed.
    static void StartRealTimeTournamentNotification(StackRef stack, DateTime start);

    void AnimateIn();
    /// As wide as the banner is, or as the canvas allows.
    void FitWidth();
    void AnimateOut(Action cont);

    /// The banner most recently put on screen, while it lasts.
    static BannerNotification* ActiveOpt();
    static std::size_t QueuedCount();

private:
    static void DoLaunch(StackRef stack, TimeSpan refreshInterval, TextSource source);
    static void CheckLaunchNext();

    void Build() override;
    void OnDestroy() override;
    void OnParentResized() override;
    void SetY(float y);

    StackRef _stack;
    TweenRunnerZk _tweenRunner;
    /// Whether it left by itself, having let the next banner go.
    bool _finished = false;
};

}  // namespace quorvel
