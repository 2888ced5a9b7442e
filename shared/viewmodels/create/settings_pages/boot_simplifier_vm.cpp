/*
 * Checks boot times and banking boot values against the limits for real-time and multi-day games,
 * and passes the screen's events on to hooks supplied at start-up. The validators read no members:
 * they work from their arguments alone, stop at the first broken limit and pass showAlerts along
 * to decide on the popup. The pace of the game selects both the limits and the unit in which a
 * banking gain is counted.
 */
#include "shared/viewmodels/create/settings_pages/boot_simplifier_vm.hpp"

#include <stdexcept>

#include <fmt/format.h>

#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"

namespace quorvel {
namespace {

using AlertVM::DoPopupIf;

// The popup text in Validate spells this number out, so the two must change together.
constexpr double kLeastAutoBootMinutes = 3;

std::string TimeText(TimeSpan span) {
    return SharedUtility::BootTimeFriendlyString(span, false, true, false);
}

}  // namespace

// Has to run before Populate or ValidateAndSubmit, which call their hooks without a test, and
// calling an empty std::function throws. Only paceChanged may be left empty.
void BootSimplifierVM::InitVMI(std::function<void(const GameTemplate&)> setState,
                               std::function<bool(StackRef, GameTemplate&, bool)> validateAndSubmit,
                               std::function<void(bool)> paceChanged) {
    _setState = std::move(setState);
    _validateAndSubmit = std::move(validateAndSubmit);
    _paceChanged = std::move(paceChanged);
}

void BootSimplifierVM::Populate(const GameTemplate& settings) {
    _setState(settings);
}

bool BootSimplifierVM::ValidateAndSubmit(StackRef stack, GameTemplate& settings, bool showAlerts) {
    return _validateAndSubmit(stack, settings, showAlerts);
}

void BootSimplifierVM::PaceChanged(bool realTime) {
    if (_paceChanged) {
        _paceChanged(realTime);
    }
}

// Limits are inclusive: a time equal to the minimum or maximum passes. The auto boot floor is
// tested first, so an auto time of 2 minutes gets that message whatever the minimum for the pace
// is.
bool BootSimplifierVM::Validate(StackRef stack, BootTimer type, TimeSpan state, bool realTime, bool showAlerts) {
    if (type == BootTimer::Auto && state.TotalMinutes() < kLeastAutoBootMinutes) {
        return DoPopupIf(stack, showAlerts, "Auto boot cannot be less than 3 minutes");
    }
    const TimeSpan minimum = TimeSpan::FromMinutes(realTime ? GameSettings::MinimumBootTimeForRealTimeGames
                                                            : GameSettings::MinimumBootTimeForMultiDayGames);
    if (state < minimum) {
        return DoPopupIf(stack, showAlerts, "You cannot specify a boot time lower than " + TimeText(minimum));
    }
    // These cases have no upper limit: in multi-day games, timers other than direct and auto, and
    // at either pace an auto time of TimeSpan::MaxValue. Leaving here also keeps MaximumBootTime
    // from throwing for the timers it has no maximum for.
    if ((!realTime && type != BootTimer::Direct && type != BootTimer::Auto) ||
        (type == BootTimer::Auto && state == TimeSpan::MaxValue)) {
        return true;
    }
    const TimeSpan maximum = TimeSpan::FromMinutes(MaximumBootTime(type, realTime));
    if (state > maximum) {
        return DoPopupIf(stack, showAlerts, "You cannot specify a boot time greater than " + TimeText(maximum));
    }
    return true;
}

// The result is in minutes. Real-time games share one maximum across timer types, but in multi-day
// games only direct and auto have one, so a caller must rule out the others first, as Validate
// does.
int BootSimplifierVM::MaximumBootTime(BootTimer type, bool realTime) {
    if (realTime) {
        return GameSettings::MaximumBootTimeForRealTimeGames;
    }
    if (type == BootTimer::Direct || type == BootTimer::Auto) {
        return GameSettings::MaximumDirectBootTimeForMultiDayGames;
    }
    throw std::logic_error("No max");
}

bool BootSimplifierVM::ValidateInitialBank(StackRef stack, bool realTimeGame, TimeSpan initial, bool showAlerts) {
    if (initial < TimeSpan()) {
        return DoPopupIf(stack, showAlerts, "Initial banking boot cannot be negative");
    }
    if (realTimeGame && initial > TimeSpan::FromMinutes(GameSettings::MaxInitialBankInRealTimeGames)) {
        return DoPopupIf(stack, showAlerts,
                         fmt::format("Initial banking boot cannot be greater than {} minutes",
                                     GameSettings::MaxInitialBankInRealTimeGames));
    }
    // The multi-day cap on the initial bank is the same constant that caps a direct boot time, so
    // changing it moves both.
    const TimeSpan multiDayLimit = TimeSpan::FromMinutes(GameSettings::MaximumDirectBootTimeForMultiDayGames);
    if (!realTimeGame && initial > multiDayLimit) {
        return DoPopupIf(stack, showAlerts, "Initial banking boot cannot be greater than " + TimeText(multiDayLimit));
    }
    return true;
}

// The gain is in seconds for a real-time game and in minutes for a multi-day one, so the same
// number means different amounts. No value at all is valid, and so is zero.
bool BootSimplifierVM::ValidateBankingBoot(StackRef stack, bool realTimeGame, std::optional<int> main,
                                           bool showAlerts) {
    if (!main) {
        return true;
    }
    if (*main < 0) {
        return DoPopupIf(stack, showAlerts, "Banking boot gain cannot be negative");
    }
    if (realTimeGame && *main > GameSettings::MaxBankingBootInRealTimeGamesInSeconds) {
        return DoPopupIf(stack, showAlerts,
                         fmt::format("Banking boot gain cannot be greater than {} seconds",
                                     GameSettings::MaxBankingBootInRealTimeGamesInSeconds));
    }
    if (!realTimeGame && *main > GameSettings::MaxBankingBootInMultiDayGamesInMinutes) {
        return DoPopupIf(stack, showAlerts,
                         "Banking boot gain cannot be greater than " +
                             ZkUtility::FormatFloat(GameSettings::MaxBankingBootInMultiDayGamesInMinutes / 60.0, 0) +
                             " hours");
    }
    return true;
}

namespace BankingBootSettingVM {

// Uses the same units as ValidateBankingBoot: a setting of 90 is described as 90 seconds per
// minute in real time, but as 90 minutes per day in a multi-day game.
std::string ReceivesBankDescription(int bankSetting, bool realTime) {
    if (realTime) {
        return "Receives " +
               SharedUtility::TurnForFriendlyStringWithSeconds(TimeSpan::FromSeconds(bankSetting), false, false) +
               " per minute (added on turn advance)";
    }
    return "Receives " +
           SharedUtility::TurnForFriendlyString(TimeSpan::FromMinutes(bankSetting), false, true, false, false) +
           " per day (added on turn advance)";
}

}  // namespace BankingBootSettingVM
}  // namespace quorvel
