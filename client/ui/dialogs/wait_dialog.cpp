#include "client/ui/dialogs/wait_dialog.hpp"

#include <algorithm>

#include "client/ui/navigation/scene_controller.hpp"
#include "engine/scene/stage.hpp"
#include "engine/ui/ui.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/numbers/rounding.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr auto kArea = "WaitDialog";
/// Even an empty bar shows this much.
constexpr float kSliver = 0.05f;
constexpr float kPercentWidth = 40;
constexpr float kPanelWidth = 280;
constexpr float kSpinnerSize = 36;
// Most waits are over in a moment, and should not make the screen flash.
constexpr double kUnseenSeconds = 0.12;
constexpr double kFadeSeconds = 0.15;

WaitDialog* OverlayOf(SceneStackVM& stack) {
    const SceneStack* target = TryStackOf(stack);
    return target ? &target->Controller().Wait() : nullptr;
}

/// A member as one of the facade's hooks, which does nothing for a tab that is closing.
template <auto Member>
constexpr auto OnOverlay = [](SceneStackVM& stack, const auto&... args) {
    WaitDialog* overlay = OverlayOf(stack);
    return overlay ? (overlay->*Member)(args...) : decltype((overlay->*Member)(args...))();
};

}  // namespace

void ProgressBar::Set(float value) {
    _value = value > 0 ? std::min(value, 1.f) : 0;
    FillRect->SetFraction((_value + kSliver) / (1 + kSliver));
    FillRect->SetColor({1, 1 - _value, 1 - _value});
    Label->SetText(fmt::format("{}%", SharedUtility::Round(_value * 100)));
}

void ProgressBar::Build() {
    Content(Row(engine::Progress(FillRect).Grow(), Caption(Label).RightAligned().Width(kPercentWidth)));
    Set(0);
}

void WaitDialog::Init() {
    WaitDialogVM::Init({.Start = OnOverlay<&WaitDialog::StartWait>,
                        .Stop = OnOverlay<&WaitDialog::StopWait>,
                        .ReportProgress = OnOverlay<&WaitDialog::ReportProgress>,
                        .IsActive = OnOverlay<&WaitDialog::IsActive>,
                        .ActiveWaitDialogIsInvisible = OnOverlay<&WaitDialog::Invisible>});
}

void WaitDialog::StartWait(const std::string& message, const WaitDialogVM::Options& options) {
    LoggingVM::Log(kArea, "Starting with message \"{}\" ForLog={}  Stack {}", message, options.MessageForLog,
                   DescribeLevels());
    // A wait that follows straight on another carries on its overlay.
    if (_levels.empty() && _fade->Alpha() == 0) {
        _sinceRaised.Restart();
    }
    _levels.push_back(message);
    _dateStarted = TimeZk::Now();
    Message->SetText(message);
    Progress->SetActive(false);
    _visiblePart->SetActive(!options.Invisible);
}

void WaitDialog::StopWait(const std::string& reason) {
    if (_levels.empty()) {
        LoggingVM::Log(kArea, "Stop called with no active wait dialogs. stopReason={}", reason);
        return;
    }
    const std::string message = std::move(_levels.back());
    _levels.pop_back();
    LoggingVM::Log(kArea, "Stop called from \"{}\".  Popped the message \"{}\".  Stack {}", reason, message,
                   DescribeLevels());
    if (_levels.empty()) {
        ResetWaitDialog();
    }
}

void WaitDialog::ReportProgress(float fraction) {
    Progress->SetActive(true);
    Progress->Set(fraction);
}

void WaitDialog::ResetWaitDialog() {
    _levels.clear();
    _visiblePart->SetActive(false);
}

void WaitDialog::Build() {
    const Node panel = FloatingPanel(BusyIndicator(kSpinnerSize).Hug(Placement::Center),
                                     Paragraph(Message).Tint(Theme::kStrongText).Centered(), Embed(Progress))
                           .Padding(Theme::kSectionGap)
                           .Gap(Theme::kGroupGap)
                           .Width(kPanelWidth)
                           .Pinned({0.5f, 0.5f});
    // The outer part blocks the pointer and the keys from the start, before anything can be seen.
    Backdrop(Backdrop(panel).With<CanvasGroup>().As(_fade))
        .Background(kClear)
        .Named("VisiblePart")
        .Hidden()
        .As(_visiblePart)
        .AddTo(Owner());
    _fade->SetAlpha(0);
}

void WaitDialog::Update() {
    const double seen = IsActive() ? (_sinceRaised.Elapsed().TotalSeconds() - kUnseenSeconds) / kFadeSeconds : 0;
    _fade->SetAlpha(static_cast<float>(std::clamp(seen, 0.0, 1.0)));
    if (IsActive() && seen < 0) {
        // Nothing shows until the fade starts, so the loop is asked to be back for it.
        Owner().Stage().WakeWithin(-seen * kFadeSeconds);
    }
}

std::string WaitDialog::DescribeLevels() const {
    return fmt::format("{}={}", _levels.size(), fmt::join(_levels.rbegin(), _levels.rend(), ", "));
}

}  // namespace quorvel
