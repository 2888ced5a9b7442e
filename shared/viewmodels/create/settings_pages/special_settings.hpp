#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/model/game/game_enums.hpp"
#include "shared/model/settings/open_seat_prerequisite.hpp"
#include "shared/model/settings/pure_skill.hpp"
#include "shared/viewmodels/create/settings_pages/setting_vm.hpp"

namespace quorvel {

struct MapDetails;

/// Extra armies for every so many territories; the state is 0 while the box is not ticked.
class BonusArmySettingVM : public SettingVM {
public:
    using Validate = std::function<bool(StackRef, bool showAlerts, int value)>;
    static constexpr const char* WikiLink = "Extra armies for territories";
    static constexpr const char* CheckLabel = "Give extra armies for territories (once base exceeded)";
    static constexpr int Minimum = 1;
    static constexpr int Maximum = 15;
    static constexpr int DefaultSliderValue = 3;

    BonusArmySettingVM(const CreateSettingInfo& info, Validate validate)
        : SettingVM(info), _validate(std::move(validate)) {}
    void InitVMI(std::function<int()> getState, std::function<void(int)> setState);
    void Populate(const GameTemplate& settings) override;
    bool ValidateAndSubmit(StackRef stack, GameTemplate& settings, bool showAlerts) override;

private:
    Validate _validate;
    std::function<int()> _getState;
    std::function<void(int)> _setState;
};

/// The luck modifier as a whole percentage.
class LuckModifierSettingVM : public SettingVM {
public:
    static constexpr const char* WikiLink = "Luck Modifier";
    static constexpr const char* Label = "Luck Modifier";
    static constexpr int DefaultSliderValue = 75;

    using SettingVM::SettingVM;
    void InitVMI(std::function<int()> getState, std::function<void(int)> setState,
                 std::function<bool(bool showAlerts)> validateVMI);
    void Populate(const GameTemplate& settings) override;
    bool ValidateAndSubmit(StackRef stack, GameTemplate& settings, bool showAlerts) override;

private:
    std::function<int()> _getState;
    std::function<void(int)> _setState;
    std::function<bool(bool)> _validateVMI;
};

class FogSettingVM : public SettingVM {
public:
    static constexpr const char* WikiPage = "Fog";

    using SettingVM::SettingVM;
    /// The three thickest fogs must be unlocked.
    static bool CanUseFogLevel(GameFogLevel level);
    static std::string Note();
    void InitVMI(std::function<GameFogLevel()> getState, std::function<void(GameFogLevel)> setState);
    void Populate(const GameTemplate& settings) override;
    bool ValidateAndSubmit(StackRef stack, GameTemplate& settings, bool showAlerts) override;

private:
    std::function<GameFogLevel()> _getState;
    std::function<void(GameFogLevel)> _setState;
};

/// The create flow's screen shows it itself, and assigns the two functions.
class PersonalMessageSettingVM : public SettingVM {
public:
    static constexpr const char* PersonalMessageHeader =
        "You may enter a personal message to associate with this game.";

    using SettingVM::SettingVM;
    std::function<std::string()> GetState;
    std::function<void(const std::string&)> SetState;

    void Populate(const GameTemplate& settings) override;
    bool ValidateAndSubmit(StackRef stack, GameTemplate& settings, bool showAlerts) override;
};

class WastelandSettingVM : public SettingVM {
public:
    using SettingVM::SettingVM;
    void InitVMI(std::function<int()> getNumberOfWastelands, std::function<int()> getWastelandSize,
                 std::function<void(int number, int size)> setNumberAndSize);
    void Populate(const GameTemplate& settings) override;
    bool ValidateAndSubmit(StackRef stack, GameTemplate& settings, bool showAlerts) override;

private:
    std::function<int()> _getNumber;
    std::function<int()> _getSize;
    std::function<void(int, int)> _set;
};

/// Commerce is on while a multiplier is given.
class CommerceSettingVM : public SettingVM {
public:
    using SettingVM::SettingVM;
    void InitVMI(std::function<std::optional<int>()> getMultiplier, std::function<std::optional<int>()> getCityBaseCost,
                 std::function<void(std::optional<int>, std::optional<int>)> set);
    void Populate(const GameTemplate& settings) override;
    bool ValidateAndSubmit(StackRef stack, GameTemplate& settings, bool showAlerts) override;

private:
    std::function<std::optional<int>()> _getMultiplier;
    std::function<std::optional<int>()> _getCityBaseCost;
    std::function<void(std::optional<int>, std::optional<int>)> _set;
};

class OverriddenBonusesSettingVM : public SettingVM {
public:
    using Bonuses = Dictionary<BonusIDType, int>;

    using SettingVM::SettingVM;
    void InitVMI(std::function<Bonuses()> getState, std::function<void(const Bonuses&, const MapDetails&)> setState,
                 std::function<bool(StackRef, bool showAlerts)> validateVMI);
    /// Needs the map in memory.
    void Populate(const GameTemplate& settings) override;
    bool ValidateAndSubmit(StackRef stack, GameTemplate& settings, bool showAlerts) override;

private:
    std::function<Bonuses()> _getState;
    std::function<void(const Bonuses&, const MapDetails&)> _setState;
    std::function<bool(StackRef, bool)> _validateVMI;
};

class PrerequisitesSettingVM : public SettingVM {
public:
    using Prerequisites = std::vector<OpenSeatPrerequisite>;

    using SettingVM::SettingVM;
    void InitVMI(std::function<Prerequisites()> getState, std::function<void(const Prerequisites&)> setState,
                 std::function<bool(bool showAlerts)> validateVMI);
    void Populate(const GameTemplate& settings) override;
    bool ValidateAndSubmit(StackRef stack, GameTemplate& settings, bool showAlerts) override;

private:
    std::function<Prerequisites()> _getState;
    std::function<void(const Prerequisites&)> _setState;
    std::function<bool(bool)> _validateVMI;
};

/// Offers the changes that make the settings pure skill; a screen applies them when the player agrees.
class PureSkillSettingVM : public SettingVM {
public:
    /// `settings` gives the settings being built, which the changes apply to.
    PureSkillSettingVM(const CreateSettingInfo& info, std::function<GameTemplate&()> settings)
        : SettingVM(info), _settings(std::move(settings)) {}
    void InitVMI(std::function<void()> refresh) { _refresh = std::move(refresh); }
    void Populate(const GameTemplate& settings) override;
    bool ValidateAndSubmit(StackRef, GameTemplate&, bool) override { return true; }
    void Refresh();

    std::string ChangesDescription;
    /// What no change of the rules mends, such as mods, a sentence each; the game stays short of pure skill.
    std::vector<std::string> Obstacles;
    /// Applies the changes to the settings that were shown.
    std::function<void()> MakePureSkill;

    /// Nothing to change and nothing in the way.
    bool IsPureSkill() const { return ChangesDescription.empty() && Obstacles.empty(); }

private:
    std::function<GameTemplate&()> _settings;
    std::function<void()> _refresh;
};

/// The mods screen checks and writes the mods itself, which may take requests.
class ModsSettingVM : public SettingVM {
public:
    using SettingVM::SettingVM;
    void InitVMI(std::function<void(const GameTemplate&)> populateVMI,
                 std::function<void(GameTemplate&, bool showAlerts, std::function<void(bool)>)> validateAndSubmitVMI);
    void Populate(const GameTemplate& settings) override;
    bool NeedsAsynchronousValidateAndSubmit() const override { return true; }
    void AsynchronousValidateAndSubmit(StackRef stack, GameTemplate& settings, bool showAlerts,
                                       std::function<void(bool)> cont) override;

private:
    std::function<void(const GameTemplate&)> _populateVMI;
    std::function<void(GameTemplate&, bool, std::function<void(bool)>)> _validateAndSubmitVMI;
};

/// The map; a new one is fetched before it is written, since so much depends on it.
class MapBrowserSettingVM : public SettingVM {
public:
    using SettingVM::SettingVM;
    std::function<MapIDType()> GetState;
    std::function<void(MapIDType)> SetState;
    std::function<bool(bool showAlerts)> Validate;

    void Populate(const GameTemplate& settings) override;
    bool NeedsAsynchronousValidateAndSubmit() const override { return true; }
    void AsynchronousValidateAndSubmit(StackRef stack, GameTemplate& settings, bool showAlerts,
                                       std::function<void(bool)> cont) override;
    /// What changes with the map: its bonuses, distribution and scenario no longer apply.
    static void SetTemplateToMap(GameTemplate& settings, const MapDetails& map);
};

}  // namespace quorvel
