/*
 * Carries values between a GameTemplate and the controls of the settings pages, through functions
 * that the controls supply. Populate pushes the stored value to the control; the synchronous
 * submissions read it back, check it where there is a rule, and write only after the checks pass,
 * so a refusal leaves the template unchanged. The mods and map settings report through a
 * continuation instead, and pure skill changes the template only when its stored function is
 * called. Getters and setters are called without a null check, so binding must come before
 * Populate or submission; validators and the refresh callback may be empty.
 */
#include "shared/viewmodels/create/settings_pages/special_settings.hpp"

#include "shared/foundation/numbers/rounding.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/viewmodels/caches/map_details_cache.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {
namespace {

using AlertVM::DoPopupIf;

constexpr int kMaxWastelandSize = 1000;
constexpr int kMaxOverriddenBonus = 1000;

// Rounds because the product may fall just short of a whole number: 0.29 * 100 is
// 28.999999999999996 in a double, which truncation would turn into 28.
int LuckPercent(double luck) {
    return SharedUtility::Round(luck * 100);
}

}  // namespace

void BonusArmySettingVM::InitVMI(std::function<int()> getState, std::function<void(int)> setState) {
    _getState = std::move(getState);
    _setState = std::move(setState);
}

void BonusArmySettingVM::Populate(const GameTemplate& settings) {
    _setState(settings.BonusArmyPer);
}

bool BonusArmySettingVM::ValidateAndSubmit(StackRef stack, GameTemplate& settings, bool showAlerts) {
    // Read once, so the number the validator accepts is the one stored. Without a validator it is
    // stored as read.
    const int value = _getState();
    if (_validate && !_validate(stack, showAlerts, value)) {
        return false;
    }
    settings.BonusArmyPer = value;
    return true;
}

void LuckModifierSettingVM::InitVMI(std::function<int()> getState, std::function<void(int)> setState,
                                    std::function<bool(bool)> validateVMI) {
    _getState = std::move(getState);
    _setState = std::move(setState);
    _validateVMI = std::move(validateVMI);
}

void LuckModifierSettingVM::Populate(const GameTemplate& settings) {
    _setState(LuckPercent(settings.LuckModifier));
}

bool LuckModifierSettingVM::ValidateAndSubmit(StackRef stack, GameTemplate& settings, bool showAlerts) {
    // The control's own check runs before the value is read, and its refusal ends the submission
    // without reaching the range checks below, which accept 0 and 100 themselves.
    if (_validateVMI && !_validateVMI(showAlerts)) {
        return false;
    }
    const int value = _getState();
    if (value > 100) {
        return DoPopupIf(stack, showAlerts, "Luck modifier cannot be greater than 100%");
    }
    if (value < 0) {
        return DoPopupIf(stack, showAlerts, "Luck modifier cannot be less than 0%");
    }
    // A modifier between whole percentages stays as it is unless the player moved it.
    if (value != LuckPercent(settings.LuckModifier)) {
        // Dividing by 100.0 keeps the fraction: 75 gives 0.75, where integer division would give
        // 0. A stored 0.752 shows as 75, so submitting 75 skips this line and keeps 0.752.
        settings.LuckModifier = value / 100.0;
    }
    return true;
}

bool FogSettingVM::CanUseFogLevel(GameFogLevel level) {
    const bool high =
        level == GameFogLevel::ModerateFog || level == GameFogLevel::VeryFoggy || level == GameFogLevel::ExtremeFog;
    // Levels outside the three listed pass without the flag being consulted.
    return !high || SignIn::HasFlag(PlayerFlags::CanUseHighFog);
}

std::string FogSettingVM::Note() {
    return SignIn::HasFlag(PlayerFlags::CanUseHighFog)
               ? "For Dense Fog, Heavy Fog, and Complete Fog, it's recommended to include the spy card, reconnaissance "
                 "card, or surveillance card"
               : "";
}

void FogSettingVM::InitVMI(std::function<GameFogLevel()> getState, std::function<void(GameFogLevel)> setState) {
    _getState = std::move(getState);
    _setState = std::move(setState);
}

void FogSettingVM::Populate(const GameTemplate& settings) {
    _setState(settings.FogLevel);
}

bool FogSettingVM::ValidateAndSubmit(StackRef, GameTemplate& settings, bool) {
    settings.FogLevel = _getState();
    return true;
}

// There is no InitVMI here: GetState and SetState are public and must be assigned first, since
// calling an empty std::function throws std::bad_function_call.
void PersonalMessageSettingVM::Populate(const GameTemplate& settings) {
    SetState(settings.PersonalMessage);
}

bool PersonalMessageSettingVM::ValidateAndSubmit(StackRef, GameTemplate& settings, bool) {
    settings.PersonalMessage = GetState();
    return true;
}

void WastelandSettingVM::InitVMI(std::function<int()> getNumberOfWastelands, std::function<int()> getWastelandSize,
                                 std::function<void(int, int)> setNumberAndSize) {
    _getNumber = std::move(getNumberOfWastelands);
    _getSize = std::move(getWastelandSize);
    _set = std::move(setNumberAndSize);
}

void WastelandSettingVM::Populate(const GameTemplate& settings) {
    _set(settings.NumberOfWastelands, settings.WastelandSize);
}

bool WastelandSettingVM::ValidateAndSubmit(StackRef stack, GameTemplate& settings, bool showAlerts) {
    const int number = _getNumber();
    const int size = _getSize();
    if (number < 0) {
        return DoPopupIf(stack, showAlerts, "Number of wastelands cannot be negative");
    }
    // The size counts only when there are wastelands: with 0 of them a size of 5000 passes and is
    // stored, while with 3 of them 1000 passes and 1001 is refused.
    if (number != 0 && (size < 0 || size > kMaxWastelandSize)) {
        return DoPopupIf(stack, showAlerts, "Wastelands must be between 0 and 1000");
    }
    settings.NumberOfWastelands = number;
    settings.WastelandSize = size;
    return true;
}

void CommerceSettingVM::InitVMI(std::function<std::optional<int>()> getMultiplier,
                                std::function<std::optional<int>()> getCityBaseCost,
                                std::function<void(std::optional<int>, std::optional<int>)> set) {
    _getMultiplier = std::move(getMultiplier);
    _getCityBaseCost = std::move(getCityBaseCost);
    _set = std::move(set);
}

void CommerceSettingVM::Populate(const GameTemplate& settings) {
    _set(settings.CommerceArmyCostMultiplier, settings.CommerceCityBaseCost);
}

bool CommerceSettingVM::ValidateAndSubmit(StackRef stack, GameTemplate& settings, bool showAlerts) {
    const std::optional<int> multiplier = _getMultiplier();
    const std::optional<int> cost = _getCityBaseCost();
    // Presence decides, not the number: a multiplier of 0 still counts as given and has the city
    // cost checked. With no multiplier the cost is not checked, and both values are stored as they
    // are, empty ones included.
    if (multiplier) {
        if (*multiplier < 0) {
            return DoPopupIf(stack, showAlerts, "Commerces multiplier cannot be negative");
        }
        if (cost && *cost < 0) {
            return DoPopupIf(stack, showAlerts, "Commerce city cost cannot be negative");
        }
    }
    settings.CommerceArmyCostMultiplier = multiplier;
    settings.CommerceCityBaseCost = cost;
    return true;
}

void OverriddenBonusesSettingVM::InitVMI(std::function<Bonuses()> getState,
                                         std::function<void(const Bonuses&, const MapDetails&)> setState,
                                         std::function<bool(StackRef, bool)> validateVMI) {
    _getState = std::move(getState);
    _setState = std::move(setState);
    _validateVMI = std::move(validateVMI);
}

void OverriddenBonusesSettingVM::Populate(const GameTemplate& settings) {
    _setState(settings.OverriddenBonuses, *MapDetailsCacheManager::GetSynchronous(settings.MapID));
}

bool OverriddenBonusesSettingVM::ValidateAndSubmit(StackRef stack, GameTemplate& settings, bool showAlerts) {
    if (_validateVMI && !_validateVMI(stack, showAlerts)) {
        return false;
    }
    // A local copy, checked entry by entry and moved into the template only after the loop, so one
    // bad entry keeps the whole set out. Both limits are inclusive: -1000 and 1000 pass. An empty
    // set passes and removes the stored overrides.
    Bonuses bonuses = _getState();
    for (const auto& [bonus, value] : bonuses) {
        if (value < -kMaxOverriddenBonus) {
            return DoPopupIf(stack, showAlerts, "Overridden bonuses cannot be less than -1000");
        }
        if (value > kMaxOverriddenBonus) {
            return DoPopupIf(stack, showAlerts, "Overridden bonuses cannot be greater than 1000");
        }
    }
    settings.OverriddenBonuses = std::move(bonuses);
    return true;
}

void PrerequisitesSettingVM::InitVMI(std::function<Prerequisites()> getState,
                                     std::function<void(const Prerequisites&)> setState,
                                     std::function<bool(bool)> validateVMI) {
    _getState = std::move(getState);
    _setState = std::move(setState);
    _validateVMI = std::move(validateVMI);
}

void PrerequisitesSettingVM::Populate(const GameTemplate& settings) {
    _setState(settings.OpenSeatPrerequisites);
}

bool PrerequisitesSettingVM::ValidateAndSubmit(StackRef stack, GameTemplate& settings, bool showAlerts) {
    if (_validateVMI && !_validateVMI(showAlerts)) {
        return false;
    }
    Prerequisites list = _getState();
    for (const OpenSeatPrerequisite& prereq : list) {
        const auto& min = prereq.Minimum;
        const auto& max = prereq.Maximum;
        // A missing bound leaves that side open, and equal bounds pass. This comparison comes
        // first, so a minimum of 3 with a maximum of -1 is reported as a wrong order, while -2
        // with -1 gets past it and fails on the negative minimum.
        if (min && max && *max < *min) {
            return DoPopupIf(stack, showAlerts, "Minimum cannot be greater than the maximum");
        }
        if (min && *min < 0) {
            return DoPopupIf(stack, showAlerts, "Prerequisite minimum cannot be negative");
        }
        if (max && *max < 0) {
            return DoPopupIf(stack, showAlerts, "Prerequisite maximum cannot be negative");
        }
    }
    settings.OpenSeatPrerequisites = std::move(list);
    return true;
}

// The argument goes unused because Refresh takes the settings from the supplier given to the
// constructor.
void PureSkillSettingVM::Populate(const GameTemplate&) {
    Refresh();
}

void PureSkillSettingVM::Refresh() {
    GameTemplate& settings = _settings();
    const auto map = MapDetailsCacheManager::GetSynchronous(settings.MapID);
    // The qualifier is needed: inside the class, the plain name finds the member function object
    // MakePureSkill instead of the namespace function. The plan is shared so that it outlives this
    // call and every copy of the lambda below uses the same one.
    auto plan = std::make_shared<PureSkillPlan>(quorvel::MakePureSkill(settings, *map));
    ChangesDescription = plan->Description();
    Obstacles = plan->Obstacles;
    // Captures the supplier rather than this or the settings reference, so the settings are looked
    // up when the function runs. The plan itself dates from the last Refresh, so call Refresh
    // again after the settings change.
    MakePureSkill = [plan, get = _settings] { plan->MakeChanges(get()); };
    // Comes last so that the screen reads the new description, obstacles and function.
    if (_refresh) {
        _refresh();
    }
}

void ModsSettingVM::InitVMI(std::function<void(const GameTemplate&)> populateVMI,
                            std::function<void(GameTemplate&, bool, std::function<void(bool)>)> validateAndSubmitVMI) {
    _populateVMI = std::move(populateVMI);
    _validateAndSubmitVMI = std::move(validateAndSubmitVMI);
}

void ModsSettingVM::Populate(const GameTemplate& settings) {
    _populateVMI(settings);
}

void ModsSettingVM::AsynchronousValidateAndSubmit(StackRef, GameTemplate& settings, bool showAlerts,
                                                  std::function<void(bool)> cont) {
    // The outcome is left to the bound function, which receives the continuation and has to call
    // it.
    _validateAndSubmitVMI(settings, showAlerts, std::move(cont));
}

void MapBrowserSettingVM::Populate(const GameTemplate& settings) {
    SetState(settings.MapID);
}

void MapBrowserSettingVM::AsynchronousValidateAndSubmit(StackRef stack, GameTemplate& settings, bool showAlerts,
                                                        std::function<void(bool)> cont) {
    if (Validate && !Validate(showAlerts)) {
        return cont(false);
    }
    const MapIDType chosen = GetState();
    // An unchanged map ends here without a fetch, which also spares the overridden bonuses,
    // distribution mode and scenario that SetTemplateToMap would reset.
    if (chosen == settings.MapID) {
        return cont(true);
    }
    WaitDialogVM::Start(stack, "Getting map...", {.MessageForLog = "MapBrowserSettingVM"});
    // The callback may run after this method has returned, so it holds a pointer to the caller's
    // template, which must stay alive until then. Capturing the reference by value would copy the
    // template and lose the changes.
    GameTemplate* target = &settings;
    MapDetailsCacheManager::TryGetMap(
        chosen,
        [stack, target, cont](const std::shared_ptr<const MapDetails>& map) {
            WaitDialogVM::Stop(stack, "GetMap");
            // The template is updated before the continuation runs, so whatever follows already
            // sees the new map.
            SetTemplateToMap(*target, *map);
            cont(true);
        },
        [stack](const ServerException& error) {
            WaitDialogVM::Stop(stack, "GetMap");
            throw error;
        });
}

void MapBrowserSettingVM::SetTemplateToMap(GameTemplate& settings, const MapDetails& map) {
    settings.MapID = map.ID;
    settings.MapRevision = map.VisionRevision;
    // A map without a family gets a default-constructed creator ID, so the previous map's creator
    // does not linger.
    settings.MapCreator = map.FamilyForClient ? map.FamilyForClient->CreatedBy : PlayerIDType();
    settings.OverriddenBonuses.clear();
    settings.DistributionModeID = map.DefaultDistributionMode;
    // Invited players lose their slots only when a scenario is dropped with the old map; without
    // one, their slots are kept.
    if (settings.CustomScenario) {
        settings.CustomScenario = nullptr;
        for (PlayerInvite& invite : settings.InvitedPlayers) {
            invite.Slot.reset();
        }
    }
}

}  // namespace quorvel
