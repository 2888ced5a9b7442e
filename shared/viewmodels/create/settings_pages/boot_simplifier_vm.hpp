#pragma once

#include <functional>
#include <optional>
#include <string>

#include "shared/foundation/time/time_span.hpp"
#include "shared/model/game/game_enums.hpp"
#include "shared/viewmodels/create/settings_pages/setting_vm.hpp"

namespace quorvel {

/// The one control of the boot times: the direct and automatic boot, the first bank of time and the time banked each
/// period. The control reads and writes the settings itself; the checks are shared with the tournament steps.
class BootSimplifierVM : public SettingVM {
public:
    BootSimplifierVM(const CreateSettingInfo& info, std::function<bool()> isMultiDay)
        : SettingVM(info), IsMultiDay(std::move(isMultiDay)) {}

    std::function<bool()> IsMultiDay;

    void InitVMI(std::function<void(const GameTemplate&)> setState,
                 std::function<bool(StackRef, GameTemplate&, bool showAlerts)> validateAndSubmit,
                 std::function<void(bool realTime)> paceChanged);
    void Populate(const GameTemplate& settings) override;
    bool ValidateAndSubmit(StackRef stack, GameTemplate& settings, bool showAlerts) override;
    /// The control switches its units.
    void PaceChanged(bool realTime);

    static bool Validate(StackRef stack, BootTimer type, TimeSpan state, bool realTime, bool showAlerts);
    /// In minutes.
    static int MaximumBootTime(BootTimer type, bool realTime);
    static bool ValidateInitialBank(StackRef stack, bool realTimeGame, TimeSpan initial, bool showAlerts);
    static bool ValidateBankingBoot(StackRef stack, bool realTimeGame, std::optional<int> main, bool showAlerts);

private:
    std::function<void(const GameTemplate&)> _setState;
    std::function<bool(StackRef, GameTemplate&, bool)> _validateAndSubmit;
    std::function<void(bool)> _paceChanged;
};

namespace BankingBootSettingVM {
/// "Receives 5 minutes per day (added on turn advance)"
std::string ReceivesBankDescription(int bankSetting, bool realTime);
}  // namespace BankingBootSettingVM

}  // namespace quorvel
