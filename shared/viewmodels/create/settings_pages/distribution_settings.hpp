#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shared/foundation/core/ids.hpp"
#include "shared/viewmodels/create/settings_pages/setting_vm.hpp"

namespace quorvel {

class SpecialUnit;
struct CustomScenario;
struct MapDetails;

/// The list of distribution modes: the map's own, then the built-in ones, each with a one-line summary.
class DistributionSettingVM : public SettingVM {
public:
    using Choices = std::vector<std::pair<DistributionIDType, std::string>>;

    using SettingVM::SettingVM;
    void InitVMI(std::function<DistributionIDType()> getState,
                 std::function<void(DistributionIDType, const Choices&, const MapDetails&)> setState);
    /// Needs the map in memory.
    void Populate(const GameTemplate& settings) override;
    bool ValidateAndSubmit(StackRef stack, GameTemplate& settings, bool showAlerts) override;
    void SetState(DistributionIDType distIDToSetTo, const MapDetails& map);

private:
    std::function<DistributionIDType()> _getState;
    std::function<void(DistributionIDType, const Choices&, const MapDetails&)> _setState;
};

/// A scenario that fixes every territory: its owner's slot, its armies and its special units.
class CustomScenarioSettingVM : public SettingVM {
public:
    /// `isAutomaticDistribution` reads the choice of the distribution drop-down on the same page.
    CustomScenarioSettingVM(const CreateSettingInfo& info, std::function<bool()> isAutomaticDistribution,
                            std::function<void(bool isCustom)> changed)
        : SettingVM(info), Changed(std::move(changed)), _isAutomaticDistribution(std::move(isAutomaticDistribution)) {}

    /// The screen calls it whenever the player flips the switch.
    std::function<void(bool)> Changed;

    void InitVMI(std::function<bool()> getOnOff, std::function<void(bool)> setOnOff,
                 std::function<std::shared_ptr<const CustomScenario>()> getCustomScenario,
                 std::function<void(const CustomScenario&)> setCustomScenario);
    void Populate(const GameTemplate& settings) override;
    bool ValidateAndSubmit(StackRef stack, GameTemplate& settings, bool showAlerts) override;
    bool IsAutomaticDistribution() const { return _isAutomaticDistribution(); }
    bool IsLevel() const { return Mode == CreateMode::SinglePlayerLevel; }

    /// Also gives territories without a list of units an empty one.
    static bool ValidateScenario(StackRef stack, bool showAlerts, CustomScenario& scenario, bool automaticDistribution,
                                 bool isLevel);
    /// Why the unit cannot go on a territory with these, or nothing.
    static std::optional<std::string> CanAddSpecialUnit(const std::vector<std::shared_ptr<const SpecialUnit>>* existing,
                                                        const SpecialUnit* adding);
    static std::string CopyToAllPromptText(std::optional<SlotType> slot, int armies);

private:
    std::function<bool()> _isAutomaticDistribution;
    std::function<bool()> _getOnOff;
    std::function<void(bool)> _setOnOff;
    std::function<std::shared_ptr<const CustomScenario>()> _getCustomScenario;
    std::function<void(const CustomScenario&)> _setCustomScenario;
};

}  // namespace quorvel
