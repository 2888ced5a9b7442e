/*
 * Tells a returning player how long they were away, how much of that counts, and what money and
 * armies came in. The constructor only stores the four figures; Build turns them into lines of
 * text, a progress bar and a button, with the two static methods wording the gains. The bar opens
 * at the share of the limit used and, after a delay, a tween held by the dialog carries it to
 * full.
 */
#include "client/idle/session/idle_time_dialog.hpp"

#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/colors.hpp"
#include "engine/controls/slider.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"

namespace quorvel {

using namespace engine;

namespace {
/// The bar first shows the share used, then fills, so that the player sees how much more could have been earned.
constexpr int kFillDelayMs = 2000;
constexpr float kFillSeconds = 1.5f;
}  // namespace

IdleTimeDialog::IdleTimeDialog(StackRef stack, TimeSpan elapsed, TimeSpan maxIdleTime, double moneyGained,
                               double armiesGained)
    : Dialog(std::move(stack)),
      _elapsed(elapsed),
      _maxIdleTime(maxIdleTime),
      _moneyGained(moneyGained),
      _armiesGained(armiesGained) {}

std::string IdleTimeDialog::MoneyText(double money) {
    return "Money earned while you were away: " +
           Utility::InTone(Theme::kMoneyTone, "￦" + LargeNumberFormatter::FormatNumber(money, true, 2, 0));
}

std::string IdleTimeDialog::ArmiesText(double armies) {
    return "Armies trained while you were away: " +
           Utility::InTone(Theme::kArmiesTone, "₳" + LargeNumberFormatter::FormatNumber(armies, true, 2, 0));
}

void IdleTimeDialog::Build() {
    // A limit of zero counts as fully used, which also avoids dividing by it; 3 hours away under a
    // 12-hour limit give 0.25.
    const float fraction =
        _maxIdleTime.TotalSeconds() > 0 ? static_cast<float>(_elapsed.TotalSeconds() / _maxIdleTime.TotalSeconds()) : 1;
    DialogWindow(
        "While you were away",
        Detail("Time away", {TimeAwayLabel, SharedUtility::TurnForFriendlyString(_elapsed, true, true, false, true)}),
        Detail("Most time away that counts",
               {MaxIdleTimeLabel, SharedUtility::TurnForFriendlyString(_maxIdleTime, true, true, false, true)}),
        Progress(ProgressLabel, std::min(fraction, 1.0f)), Paragraph(MoneyGainedLabel, MoneyText(_moneyGained)),
        Paragraph(ArmiesGainedLabel, ArmiesText(_armiesGained)),
        Actions(PrimaryButton("Continue", [this] { Close(); })));
    // The tween starts from the same capped value that the bar shows: uncapped, 18 hours of 12
    // would start it at 1.5 and run it backwards. From 0.25 the bar waits two seconds, then climbs
    // evenly to full in 1.5.
    TimerVM::Delay("IdleTimeDialog-DontPauseTests", kFillDelayMs, Bind([this, fraction] {
                       _progress.StartTween(FloatTweenZk(kFillSeconds, EaseType::Linear, std::min(fraction, 1.0f), 1,
                                                         [this](float value) { ProgressLabel->SetFraction(value); }),
                                            this);
                   }));
}

}  // namespace quorvel
