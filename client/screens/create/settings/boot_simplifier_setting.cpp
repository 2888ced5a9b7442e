/*
 * Edits a game's boot time, automatic booting and banked time, in units that depend on whether the
 * game is real-time. SetState fills the boxes from a template and keeps the exact values along
 * with the text shown. ValidateAndSubmit compares the boxes with that text, takes the exact values
 * back where nothing was edited, and writes to the template only once its checks have passed.
 * PaceChanged switches units and slider ranges, and has to run before the boxes are filled.
 */
#include "client/screens/create/settings/boot_simplifier_setting.hpp"

#include <cmath>
#include <limits>

#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/text.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/viewmodels/create/settings_pages/boot_simplifier_vm.hpp"

namespace quorvel {

using namespace engine;

namespace {

// The bank gain of a game that is not real-time is stored in minutes but edited in hours, so a
// stored 90 shows as 1.5.
constexpr double kMinutesPerHour = 60;

std::string OneDecimal(double value) {
    return ZkUtility::FormatFloat(value, 1);
}

Node BoxRow(LabelRef& name, std::string text, SliderRef& slider, InputFieldRef& box, LabelRef& unit) {
    return Column(Caption(name, std::move(text)), Row(FractionSlider(slider, 0, 1, 0).Grow(), DecimalField(box),
                                                      Caption(unit, "").Width(Theme::kFigureWidth))
                                                      .Gap(Theme::kItemGap))
        .Gap(Theme::kTightGap);
}

}  // namespace

void BootSimplifierSetting::Build() {
    LabelRef directName;
    LabelRef initialName;
    Content(
        Column(Row(Subheading("Boot Time").Grow()),
               Caption("A player who runs out of time can be booted, and an AI plays on for them."),
               BoxRow(directName, "Players can be booted after", DirectBootSlider, DirectBootBox, MinutesOrDaysLabel),
               SwitchRow(AutoBootToggle, "Boot automatically",
                         "Players who run out of time are booted without waiting for a vote"),
               Divider(),
               BoxRow(initialName, "Players start with banked time of", InitialBankSlider, InitialBankBox,
                      MinutesOrHoursLabel),
               BoxRow(BankGainLabel, "", BankGainSlider, BankGainBox, SecondsOrHoursLabel),
               Caption("Banked time is used up before a player can be booted."))
            .Gap(Theme::kItemGap));
    InitialBankSlider->SetWholeNumbers(true);
    BankGainSlider->SetWholeNumbers(true);
    Utility::LinkSliderAndTextBox(*DirectBootSlider, *DirectBootBox);
    Utility::LinkSliderAndTextBox(*InitialBankSlider, *InitialBankBox);
    Utility::LinkSliderAndTextBox(*BankGainSlider, *BankGainBox);
    VM.InitVMI([this](const GameTemplate& settings) { SetState(settings); },
               [this](StackRef stack, GameTemplate& settings, bool showAlerts) {
                   return ValidateAndSubmit(std::move(stack), settings, showAlerts);
               },
               [this](bool realTime) { PaceChanged(realTime); });
    // The unit captions are created empty, so this gives them their first text, together with the
    // slider ranges for days and hours.
    PaceChanged(false);
}

void BootSimplifierSetting::PaceChanged(bool realTime) {
    // Compared before _rt is overwritten; afterwards the two would always be equal.
    const bool reset = realTime != _rt;
    _rt = realTime;
    MinutesOrDaysLabel->SetText(realTime ? "minutes" : "days");
    MinutesOrHoursLabel->SetText(realTime ? "minutes" : "hours");
    SecondsOrHoursLabel->SetText(realTime ? "seconds" : "hours");
    DirectBootSlider->SetWholeNumbers(realTime);
    DirectBootSlider->SetRange(realTime ? 1.0F : 0.5F, realTime ? 15.0F : 10.0F);
    InitialBankSlider->SetRange(0, realTime ? 20.0F : 72.0F);
    BankGainSlider->SetRange(0, realTime ? 30.0F : 12.0F);
    BankGainLabel->SetText(std::string("Each ") + (realTime ? "minute" : "day") + " players receive banked time of ");
    // A bank figure means something else in the new unit, 5 minutes against 5 hours, so a change
    // of pace puts both bank sliders back to a starting value. Repeating the same pace leaves them
    // alone.
    if (reset) {
        InitialBankSlider->SetValue(realTime ? 5.0F : 0.0F);
        BankGainSlider->SetValue(0);
    }
}

// Keeps in `shown` exactly the text the box ends up with, since ValidateAndSubmit detects an edit
// by comparing the two strings.
void BootSimplifierSetting::Show(InputField& box, std::string& shown, double value) {
    shown = OneDecimal(value);
    box.SetText(shown);
    // Setting the box moves its slider, which writes its own rounding back into the box.
    box.SetTextSilently(shown);
}

// Text that is not a number counts as 0. NaN needs its own case because it compares false with
// every bound and could slip through a range check.
double BootSimplifierSetting::Read(const InputField& box) {
    const std::optional<double> typed = SharedUtility::TryParseDouble(box.Text());
    if (!typed) {
        return 0;
    }
    // Beyond any limit, so that the range checks refuse it by name.
    return std::isnan(*typed) ? std::numeric_limits<double>::infinity() : *typed;
}

void BootSimplifierSetting::SetState(const GameTemplate& settings) {
    // Comes first because a change of pace resets the bank sliders, which would otherwise
    // overwrite the values filled in below.
    PaceChanged(settings.RealTimeGame);
    const bool rt = settings.RealTimeGame;
    Show(*DirectBootBox, _directShown,
         rt ? settings.DirectBootTime.TotalMinutes() : settings.DirectBootTime.TotalDays());
    if (settings.BankingBootTimes) {
        Show(*InitialBankBox, _initialShown,
             rt ? settings.InitialBank.TotalMinutes() : settings.InitialBank.TotalHours());
        // Real-time gains are stored in the unit shown, seconds, and need no conversion.
        Show(*BankGainBox, _gainShown, rt ? *settings.BankingBootTimes : *settings.BankingBootTimes / kMinutesPerHour);
    } else {
        Show(*InitialBankBox, _initialShown, 0);
        Show(*BankGainBox, _gainShown, 0);
    }
    AutoBootToggle->SetIsOn(settings.AutoBootEnabled());
    // The exact values behind the rounded text, with the pace they were shown in.
    _stored = Stored{settings.DirectBootTime,   settings.AutoBootTime,      settings.InitialBank,
                     settings.BankingBootTimes, settings.AutoBootEnabled(), rt};
}

bool BootSimplifierSetting::ValidateAndSubmit(StackRef stack, GameTemplate& settings, bool showAlerts) {
    const bool rt = _rt;
    // A box left as it was filled keeps the stored time exactly, though it shows it rounded to a tenth.
    const bool samePace = _stored && _stored->RealTime == rt;
    const bool directUntouched = samePace && _directShown == DirectBootBox->Text();
    // The two bank boxes stand or fall together: editing one makes both be read again from their
    // text.
    const bool bankUntouched = samePace && _initialShown == InitialBankBox->Text() && _gainShown == BankGainBox->Text();

    const TimeSpan direct = directUntouched ? _stored->Direct
                            : rt            ? TimeSpan::FromMinutes(Read(*DirectBootBox))
                                            : TimeSpan::FromDays(Read(*DirectBootBox));
    // MaxValue stands for automatic booting being off. When on, it follows the direct boot time,
    // unless neither the box nor the toggle was changed; then the stored time stays, even if it
    // differs from the direct one.
    TimeSpan automatic = AutoBootToggle->IsOn() ? direct : TimeSpan::MaxValue;
    if (directUntouched && AutoBootToggle->IsOn() == _stored->AutoOn) {
        automatic = _stored->Auto;
    }

    TimeSpan initial;
    std::optional<int> banking;
    // Taking both back also preserves whether banking was absent or present with a gain of 0,
    // which the boxes show alike.
    if (bankUntouched) {
        initial = _stored->Initial;
        banking = _stored->Banking;
    } else {
        const double initialBox = Read(*InitialBankBox);
        initial = rt ? TimeSpan::FromMinutes(initialBox) : TimeSpan::FromHours(initialBox);
        const double gainBox = Read(*BankGainBox);
        // Back to the stored unit: 1.5 hours become 90 minutes, while 12 seconds in a real-time
        // game stay 12.
        const double gain = rt ? gainBox : gainBox * kMinutesPerHour;
        // With both at zero, banking stays empty, which means none. An initial bank with no gain
        // still stores a gain of 0, so that the bank counts.
        if (gain != 0 || initial != TimeSpan()) {
            banking = SharedUtility::Round(gain, Halves::AwayFromZero, BeyondRange::Saturates);
        }
    }

    // The first check that fails ends the chain, so the later ones do not run.
    if (!BootSimplifierVM::ValidateBankingBoot(stack, rt, banking, showAlerts) ||
        !BootSimplifierVM::Validate(stack, BootTimer::Direct, direct, rt, showAlerts) ||
        !BootSimplifierVM::ValidateInitialBank(stack, rt, initial, showAlerts)) {
        return false;
    }
    // A gain of 30 with an initial bank of 0 stops here, while 0 with 0 passes.
    if (banking.value_or(0) > 0 && initial == TimeSpan()) {
        return AlertVM::DoPopupIf(
            stack, showAlerts,
            "Banking time can never go above the amount players start with.  Therefore, receiving additional bank "
            "time with an starting bank of 0 won't do anything.  Please increase initial bank time or set banking "
            "time received to 0.");
    }
    // Nothing is written before this point, so a refusal leaves the template as it was.
    settings.DirectBootTime = direct;
    settings.AutoBootTime = automatic;
    settings.BankingBootTimes = banking;
    settings.InitialBank = initial;
    return true;
}

}  // namespace quorvel
