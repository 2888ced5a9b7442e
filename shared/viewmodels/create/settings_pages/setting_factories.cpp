/*
 * Builds the view-model for a settings row by looking up the row's ID in a table of factories.
 * Small helpers make the factories for plain values out of texts, a range and a pointer to the
 * template's field; rows that convert their value or depend on another setting bring their own
 * functions. The table is shared by all pages, so a factory receives the page as an argument.
 * Links between settings that are written here call page.Find when they run, not when the
 * view-model is built, so the other setting need not exist yet at that time.
 */
#include <string>
#include <unordered_map>

#include "shared/authority/setup/settings_table/row_support.hpp"
#include "shared/foundation/collections/joins.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/numbers/numeric.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/cards/card_type.hpp"
#include "shared/model/game/game_texts.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/viewmodels/create/create_vm.hpp"
#include "shared/viewmodels/create/settings_pages/boot_simplifier_vm.hpp"
#include "shared/viewmodels/create/settings_pages/card_settings.hpp"
#include "shared/viewmodels/create/settings_pages/customize_settings_screen_vm.hpp"
#include "shared/viewmodels/create/settings_pages/distribution_settings.hpp"
#include "shared/viewmodels/create/settings_pages/generic_settings.hpp"
#include "shared/viewmodels/create/settings_pages/special_settings.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"

// The view-models of the rows of the create-settings table that show one value with a standard control.
namespace quorvel {
namespace {

using Factory = std::function<std::unique_ptr<SettingVM>(const CreateSettingInfo&, CustomizeSettingsScreenVM&)>;
using Page = CustomizeSettingsScreenVM;

// Turns a pointer to member into the pair of functions that a view-model needs. The pointer holds
// no template, so one access works on whichever template is passed in. The field's type picks
// between this overload and the one for int.
SettingAccess<bool> Field(bool GameSettingsBase::*field) {
    return {[field](const GameTemplate& t) { return t.*field; }, [field](GameTemplate& t, bool v) { t.*field = v; }};
}

SettingAccess<int> Field(int GameSettingsBase::*field) {
    return {[field](const GameTemplate& t) { return t.*field; }, [field](GameTemplate& t, int v) { t.*field = v; }};
}

// The texts are copied into the view-model and not moved, because the factory stays in the shared
// table and may run again for another page.
Factory CheckBox(std::string wiki, std::string label, bool GameSettingsBase::*field) {
    return [=](const CreateSettingInfo& row, Page&) {
        return std::make_unique<CheckBoxSettingVM>(row, wiki, label, Field(field));
    };
}

/// A value in a range, refused with the message outside it.
SliderSettingVM::Validate Between(int minimum, long long maximum, std::string message) {
    return [=](StackRef stack, bool showAlerts, int value, const GameTemplate&) {
        // Both ends are accepted: with 0 and 1000, the value 1000 passes and 1001 does not. For a
        // refused value the result of DoPopupIf becomes the verdict, and the submit stops if that
        // is false.
        return (value >= minimum && value <= maximum) || AlertVM::DoPopupIf(stack, showAlerts, message);
    };
}

// The minimum and maximum here describe the slider, while validate decides what may be stored, so
// the two ranges can differ. The rows for starting armies slide from 0 to 15 but accept up to
// 1000.
Factory Slider(std::string wiki, std::string label, int minimum, int maximum, int defaultValue,
               int GameSettingsBase::*field, SliderSettingVM::Validate validate) {
    return [=](const CreateSettingInfo& row, Page&) {
        return std::make_unique<SliderSettingVM>(row, wiki, label, minimum, maximum, defaultValue, Field(field),
                                                 validate);
    };
}

/// A choice between two texts that a flag stands for: the first option is false.
template <class Kind>
Factory Choice(std::string wiki, std::string label, std::vector<std::string> options, bool GameSettingsBase::*field,
               bool firstIsTrue, std::string first, std::string second, int labelWidth,
               std::function<std::function<void(int)>(Page&)> changedOpt = {}) {
    return [=](const CreateSettingInfo& row, Page& page) -> std::unique_ptr<SettingVM> {
        // A listener needs the page, which is known only when the factory runs, so the row
        // supplies a function that makes the listener from it. Without one the view-model gets an
        // empty function, which it skips.
        std::function<void(int)> changed = changedOpt ? changedOpt(page) : std::function<void(int)>();
        // Index 0 stands for the flag being equal to firstIsTrue, and the write undoes the read.
        // For Pace, firstIsTrue is false: a false flag reads as 0, and index 1 writes (false ==
        // false), which is true. For AutomaticTerritoryDistribution it is true: a true flag reads
        // as 0, and index 1 writes (false == true), which is false. A change to one function needs
        // the matching change in the other.
        SettingAccess<int> access{[=](const GameTemplate& t) { return (t.*field == firstIsTrue) ? 0 : 1; },
                                  [=](GameTemplate& t, int index) { t.*field = (index == 0) == firstIsTrue; }};
        // An index other than 0 gives the second text, in line with the write above.
        auto serialize = [=](int index) { return index == 0 ? first : second; };
        // The match is exact, letter case included. Text that is neither name gives nothing, so it
        // is not mistaken for the first option.
        auto deserialize = [=](const std::string& text) -> std::optional<int> {
            return text == first ? std::optional(0) : text == second ? std::optional(1) : std::nullopt;
        };
        // Radio buttons have no link, label or width of their own, so those arguments are dropped
        // for them; the Pace row passes empty texts and 0.
        if constexpr (std::is_same_v<Kind, RadioButtonSettingVM>) {
            return std::make_unique<RadioButtonSettingVM>(row, options, access, serialize, deserialize, changed);
        } else {
            return std::make_unique<DropDownSettingVM>(row, wiki, label, options, access, serialize, deserialize,
                                                       labelWidth, changed);
        }
    };
}

/// A drop-down whose index is the value of an enumeration, stored by the member's name.
template <class Enum>
Factory EnumDropDown(std::string wiki, std::string label, std::vector<std::string> options,
                     Enum GameSettingsBase::*field, int labelWidth) {
    // The options must be listed in the order of the enumeration's values, starting at 0 and
    // without gaps, because the index is cast straight to the enumeration and back. Swapping two
    // texts would leave the stored values alone but show each under the other's description.
    return [=](const CreateSettingInfo& row, Page&) -> std::unique_ptr<SettingVM> {
        return std::make_unique<DropDownSettingVM>(
            row, wiki, label, options,
            SettingAccess<int>{[=](const GameTemplate& t) { return static_cast<int>(t.*field); },
                               [=](GameTemplate& t, int index) { t.*field = static_cast<Enum>(index); }},
            [](int index) { return EnumName(static_cast<Enum>(index)); },
            [](const std::string& text) -> std::optional<int> {
                const auto value = SharedUtility::EnumTryParse<Enum>(text);
                // Text that does not parse gives nothing, and the caller decides what to do then.
                return value ? std::optional(static_cast<int>(*value)) : std::nullopt;
            },
            labelWidth);
    };
}

/// A kill rate is a fraction, shown as a whole percentage.
Factory KillRate(std::string label, int minimum, int defaultValue, double GameSettingsBase::*field,
                 std::string message) {
    // The slider works in percent while the field holds a fraction: 0.6 is shown as 60. Unlike the
    // army sliders, the range of the track and the accepted range are the same here.
    return [=](const CreateSettingInfo& row, Page&) {
        return std::make_unique<SliderSettingVM>(
            row, "Offense and defense kill rates", label, minimum, 100, defaultValue,
            SettingAccess<int>{[=](const GameTemplate& t) { return SharedUtility::Round(t.*field * 100); },
                               [=](GameTemplate& t, int value) {
                                   // A rate between whole percentages stays as it is unless the player moved it.
                                   if (SharedUtility::Round(t.*field * 100) != value) {
                                       // A rate of 0.604 is shown as 60. Submitting 60 leaves it
                                       // at 0.604, and submitting 61 stores 0.61. The divisor has
                                       // to be floating-point, since whole-number division would
                                       // turn every rate below 100 into 0.
                                       t.*field = value / 100.0;
                                   }
                               }},
            Between(minimum, 100, message));
    };
}

Factory TerritoryLimit() {
    return [](const CreateSettingInfo& row, Page&) {
        return std::make_unique<CheckBoxAndSliderVM>(
            row, "Territory Limit", "Limit the number of territories a player will receive",
            "Players will not receive more than this many territories", 1, 15, 4,
            SettingAccess<std::optional<int>>{
                [](const GameTemplate& t) {
                    // Zero in the template means that there is no limit, and it is shown as an
                    // absent value. The write turns absent back into 0, so a ticked box with the
                    // value 0 is stored the same way and reads back as absent.
                    return t.LimitDistributionTerritories == 0 ? std::nullopt
                                                               : std::optional(t.LimitDistributionTerritories);
                },
                [](GameTemplate& t, std::optional<int> v) { t.LimitDistributionTerritories = v.value_or(0); }},
            [](StackRef stack, bool showAlerts, std::optional<int> value) {
                // An absent limit passes, and so does one above 15, where the slider ends; only a
                // negative number is refused.
                return !(value && *value < 0) ||
                       AlertVM::DoPopupIf(stack, showAlerts, "Territory limit cannot be negative");
            });
    };
}

Factory ArmyCap() {
    // The cap is kept in higher precision than the control handles, so the value is narrowed for
    // display and widened again on the way back.
    return [](const CreateSettingInfo& row, Page&) {
        return std::make_unique<FloatingCheckBoxAndSliderVM>(
            row, "Army Cap", "Army Cap", "Player's total army counts will cap at their income times this number", 1.0f,
            40.0f, 25.0f,
            SettingAccess<std::optional<float>>{[](const GameTemplate& t) { return SharedUtility::ToFloat(t.ArmyCap); },
                                                [](GameTemplate& t, std::optional<float> v) {
                                                    // A cap with more digits than single precision holds stays as it is
                                                    // unless the player moved it.
                                                    if (SharedUtility::ToFloat(t.ArmyCap) != v) {
                                                        // Writing without the test would change a cap that
                                                        // nobody touched: 1.1 narrowed and widened again
                                                        // comes back as about 1.10000002. An absent value
                                                        // differs from every number, so ticking or clearing
                                                        // the box counts as a change and is stored.
                                                        t.ArmyCap = SharedUtility::ToDouble(v);
                                                    }
                                                }},
            [](StackRef stack, bool showAlerts, std::optional<float> value) {
                // An absent cap skips both tests. The limits themselves are allowed, so 1 and
                // 10,000 are accepted, although the slider ends at 40.
                if (value && *value < 1) {
                    return AlertVM::DoPopupIf(stack, showAlerts, "Army cap cannot be less than 1");
                }
                if (value && *value > 10000) {
                    return AlertVM::DoPopupIf(stack, showAlerts, "Army cap cannot be greater than 10,000");
                }
                return true;
            });
    };
}

// Combines a fixed range with a lower limit that depends on other settings. The range is tested
// first, so the message about the cards' minimum appears only for a number that is otherwise
// acceptable.
SliderSettingVM::Validate CardsPerTurn() {
    return [](StackRef stack, bool showAlerts, int value, const GameTemplate& t) {
        if (value < 0 || value > 1000) {
            return AlertVM::DoPopupIf(stack, showAlerts, "Number of cards received must be between 0 and 1000");
        }
        // Computed from the template being submitted to, as it stands at this moment. What other
        // settings have already written to it counts; what they have yet to write does not.
        const long long minimum = CreateSettingRows::MinimumPiecesPerTurn(t);
        if (value < minimum) {
            // The message offers both ways out. With a minimum of 5 and a value of 3, it asks for
            // at least 5 pieces per turn, or for combined card minimums of 3 or less.
            return AlertVM::DoPopupIf(stack, showAlerts,
                                      fmt::format("Please increase the \"number of pieces of cards you receive each "
                                                  "turn\" to at least {} or reduce the the \"minimum pieces awarded "
                                                  "per turn\" of all cards combined to {} or less.",
                                                  minimum, value));
        }
        return true;
    };
}

// The type is held by reference for as long as the shared table exists, so pass an object that
// lives until the program ends and never a temporary.
Factory Card(const CardType& type) {
    return
        [&type](const CreateSettingInfo& row, Page& page) { return std::make_unique<CardSettingsVM>(row, page, type); };
}

// For view-models that can be built from the row alone; one that needs the page or a callback gets
// its own lambda in the table.
template <class Kind>
Factory Special() {
    return [](const CreateSettingInfo& row, Page&) { return std::make_unique<Kind>(row); };
}

const std::unordered_map<std::string, Factory>& Factories() {
    // Built on the first call and kept until the program ends. Nothing that belongs to one page
    // may be captured while the table is being filled, because later pages would then use it too.
    static const std::unordered_map<std::string, Factory> factories = {
        {"PersonalMessage", Special<PersonalMessageSettingVM>()},
        {"Map", Special<MapBrowserSettingVM>()},
        {"ReinforcementCard", Card(CardType::Reinforcement)},
        {"SpyCard", Card(CardType::Spy)},
        {"AbandonCard", Card(CardType::EmergencyBlockade)},
        {"OrderPriorityCard", Card(CardType::OrderPriority)},
        {"OrderDelayCard", Card(CardType::OrderDelay)},
        {"AirliftCard", Card(CardType::Airlift)},
        {"GiftCard", Card(CardType::Gift)},
        {"DiplomacyCard", Card(CardType::Diplomacy)},
        {"SanctionsCard", Card(CardType::Sanctions)},
        {"ReconnaissanceCard", Card(CardType::Reconnaissance)},
        {"SurveillanceCard", Card(CardType::Surveillance)},
        {"BlockadeCard", Card(CardType::Blockade)},
        {"BombCard", Card(CardType::Bomb)},
        {"DistributionMode", Special<DistributionSettingVM>()},
        {"CustomScenario",
         [](const CreateSettingInfo& row, Page& page) {
             // Asks the drop-down each time it is called, so the answer follows the player's
             // current choice and not the template. Index 0 is the automatic option, because that
             // row is built with firstIsTrue set. A page without the drop-down counts as
             // automatic. The page is captured by reference and must outlive this function.
             const auto automatic = [&page] {
                 const auto* manual = dynamic_cast<const OptionSettingVM*>(page.Find("AutomaticTerritoryDistribution"));
                 return !manual || manual->GetState() == 0;
             };
             // While a scenario fixes the start, the settings that it replaces do not apply.
             const auto changed = [&page](bool isCustom) {
                 // The same loop serves both directions: true makes these settings inapplicable,
                 // and false makes them apply again. Renaming one of these rows in the table means
                 // renaming it here as well, since the IDs are matched as text.
                 for (const char* id :
                      {"DistributionMode", "InitialPlayerArmiesPerTerritory", "InitialNonDistributionArmies",
                       "InitialNeutralsInDistribution", "Wastelands"}) {
                     // Settings that the page does not have are passed over.
                     if (SettingVM* vm = page.Find(id)) {
                         vm->SetApplicable(!isCustom);
                     }
                 }
             };
             return std::make_unique<CustomScenarioSettingVM>(row, automatic, changed);
         }},
        {"Fog", Special<FogSettingVM>()},
        {"Commerce", Special<CommerceSettingVM>()},
        {"LuckModifier", Special<LuckModifierSettingVM>()},
        {"OverriddenBonuses", Special<OverriddenBonusesSettingVM>()},
        {"Wastelands", Special<WastelandSettingVM>()},
        {"OpenSeatPrerequisites", Special<PrerequisitesSettingVM>()},
        {"Mods", Special<ModsSettingVM>()},
        {"PureSkill",
         [](const CreateSettingInfo& row, Page& page) {
             // Keeps the address of the CreateVM and calls Settings() whenever the template is
             // needed, so no reference to a particular template is held between calls. The
             // CreateVM must outlive the view-model.
             CreateVM* create = &page.Create();
             return std::make_unique<PureSkillSettingVM>(row,
                                                         [create]() -> GameTemplate& { return create->Settings(); });
         }},
        {"BonusArmyPer",
         [](const CreateSettingInfo& row, Page&) {
             return std::make_unique<BonusArmySettingVM>(row, [](StackRef stack, bool showAlerts, int value) {
                 // Only the lower end is checked here: 0 passes and -1 is refused.
                 return value >= 0 || AlertVM::DoPopupIf(stack, showAlerts, "Bonus armies cannot be negative");
             });
         }},
        {"Pace", Choice<RadioButtonSettingVM>("", "",
                                              {"Multi-day game (players are expected to take one or two turns per day)",
                                               "Real-time game (game should be played in a single sitting)"},
                                              &GameSettingsBase::RealTimeGame, false, "MultiDay", "RealTime", 0,
                                              // The boot control on the same page switches its units.
                                              [](Page& page) {
                                                  // Runs when the pace is loaded as well, because
                                                  // Populate calls the listener, so the boot control
                                                  // may not be on the page at that time. In that case
                                                  // nothing happens.
                                                  return [&page](int index) {
                                                      if (auto* boot = dynamic_cast<BootSimplifierVM*>(
                                                              page.Find("BootSimplifier"))) {
                                                          // Index 1 is the real-time option, so the argument
                                                          // is true for a real-time game and false for a
                                                          // multi-day one.
                                                          boot->PaceChanged(index != 0);
                                                      }
                                                  };
                                              })},
        {"BootSimplifier",
         [](const CreateSettingInfo& row, Page& page) {
             // The reverse link to the one above: the boot control asks for the pace, and true
             // means multi-day. It reads the state of the radio buttons, so Pace must have been
             // through InitVMI before this is called.
             return std::make_unique<BootSimplifierVM>(row, [&page] {
                 const auto* pace = dynamic_cast<const RadioButtonSettingVM*>(page.Find("Pace"));
                 // Here a missing Pace is an error and not a case to pass over, because there is
                 // no sensible answer to give without it.
                 Assert::Fatal(pace, "The pace is not on the page");
                 return pace->GetState() == 0;
             });
         }},
        {"PrivateMessaging",
         CheckBox("Private Messaging", "Allow private messaging between players", &GameSettingsBase::PrivateMessaging)},
        {"PracticeGame",
         [](const CreateSettingInfo& row, Page&) {
             // The box says the opposite of the field it stands for: ticking it stores RankedGame
             // as false. Both functions negate, so a loaded value that is submitted unchanged
             // comes back the same.
             return std::make_unique<CheckBoxSettingVM>(
                 row, "Ranked versus Practice", "Practice Game (no points/achievements can be earned)",
                 SettingAccess<bool>{[](const GameTemplate& t) { return !t.RankedGame; },
                                     [](GameTemplate& t, bool practice) { t.RankedGame = !practice; }});
         }},
        {"MultiAttack", CheckBox("Multi Attack", "Multi-Attack", &GameSettingsBase::MultiAttack)},
        {"AllowPercentageAttacks",
         CheckBox("Percentage attacks", "Can attack by percentage", &GameSettingsBase::AllowPercentageAttacks)},
        {"AllowTransferOnly", CheckBox("Transfer Only", "Can transfer-only", &GameSettingsBase::AllowTransferOnly)},
        {"AllowAttackOnly", CheckBox("Attack Only", "Can attack-only", &GameSettingsBase::AllowAttackOnly)},
        {"MoveOrder", EnumDropDown("Move Order", "Move order: ",
                                   {"Random: Move order is determined randomly each turn",
                                    "Cyclic: Move order cycles between each player",
                                    "No-luck Cyclic: Cycle is determined by the first turn's move speed"},
                                   &GameSettingsBase::MoveOrder, 80)},
        {"InstantSurrender",
         Choice<DropDownSettingVM>("Surrendering", "Surrenders: ",
                                   {"Surrenders must be accepted by all players", "Surrenders happen instantly"},
                                   &GameSettingsBase::InstantSurrender, false, "MustAccept", "Instant", 80)},
        {"BootedPlayersTurnIntoAIs",
         CheckBox("Players turning into AIs", "Players turn into AI controlled players when booted",
                  &GameSettingsBase::BootedPlayersTurnIntoAIs)},
        {"SurrenderedPlayersTurnIntoAIs",
         CheckBox("Players turning into AIs", "Players turn into AI controlled players when surrendered",
                  &GameSettingsBase::SurrenderedPlayersTurnIntoAIs)},
        {"TimesCanComeBackFromAI",
         Slider("Players turning into AIs", "Number of times players can come back after being turned into an AI", 0,
                10, 2, &GameSettingsBase::TimesCanComeBackFromAI,
                Between(0, std::numeric_limits<int>::max(),
                        "Number of times players come back from being an AI must be a positive number"))},
        {"AIsSurrenderWhenOneHumanRemains",
         CheckBox("AI surrenders when one human remains", "AIs surrender when only one human remains",
                  &GameSettingsBase::AIsSurrenderWhenOneHumanRemains)},
        {"AllowVacations", CheckBox("Vacations honored", "Respect vacations (players on vacation are unbootable)",
                                    &GameSettingsBase::AllowVacations)},
        {"AutomaticTerritoryDistribution",
         Choice<DropDownSettingVM>(
             "Manual Distribution", "Automatic/Manual distribution: ",
             {"Automatically distribute territories to players", "Players choose their starting position"},
             &GameSettingsBase::AutomaticTerritoryDistribution, true, "Automatic", "Manual", -1)},
        {"TerritoryLimit", TerritoryLimit()},
        {"InitialPlayerArmiesPerTerritory",
         Slider("Base armies per turn", "Number of armies each player territory starts with", 0, 15, 5,
                &GameSettingsBase::InitialPlayerArmiesPerTerritory,
                Between(0, 1000, "Initial player armies must be between 0 and 1000."))},
        {"InitialNonDistributionArmies",
         Slider("Non-distribution neutrals",
                "Number of armies each neutral territory starts with (applies to territories that are not in the "
                "selected map distribution)",
                0, 15, 2, &GameSettingsBase::InitialNonDistributionArmies,
                Between(0, 1000, "Neutral size must be between 0 and 1000."))},
        {"InitialNeutralsInDistribution",
         Slider("In-distribution neutrals",
                "Number of armies each neutral territory starts with (applies to territories that are in the "
                "distribution, but a player did not end up with)",
                0, 15, 2, &GameSettingsBase::InitialNeutralsInDistribution,
                Between(0, 1000, "Neutral size must be between 0 and 1000."))},
        {"Commanders", CheckBox("Commanders", "Commanders", &GameSettingsBase::Commanders)},
        {"OneArmyStandsGuard",
         CheckBox("One Army Must Stand Guard", "One Army Must Stand Guard", &GameSettingsBase::OneArmyStandsGuard)},
        {"MinimumArmyBonus", Slider("Base armies per turn", "Base number of armies players receive each turn", 0, 15, 5,
                                    &GameSettingsBase::MinimumArmyBonus,
                                    Between(0, 1000, "Base number of armies must be between 0 and 1000"))},
        {"RoundingMode", EnumDropDown("Rounding mode", "Rounding Mode: ",
                                      {ZkUtility::ToFriendlyStringRoundingMode(RoundingModeEnum::WeightedRandom),
                                       ZkUtility::ToFriendlyStringRoundingMode(RoundingModeEnum::StraightRound)},
                                      &GameSettingsBase::RoundingMode, -1)},
        {"ArmyCap", ArmyCap()},
        {"OffensiveKillRate",
         KillRate("Offense kill rate (controls how many defending armies die. 60% is default)", 5, 60,
                  &GameSettingsBase::OffenseKillRate, "Offensive kill rate must be between 5 and 100")},
        {"DefensiveKillRate",
         KillRate("Defense kill rate (controls how many attacking armies die. 70% is default)", 0, 70,
                  &GameSettingsBase::DefenseKillRate, "Defensive kill rate must be between 0 and 100")},
        {"LocalDeployments", CheckBox("Local deployments", "Local Deployments", &GameSettingsBase::LocalDeployments)},
        {"NoSplit", CheckBox("No-split mode", "No-split mode", &GameSettingsBase::NoSplit)},
        {"MaxCardsHold", Slider("Maximum number of cards you can hold",
                                "Maximum cards a player or team can hold onto at once without having to play any", 0,
                                15, 3, &GameSettingsBase::MaxCardsHold,
                                [](StackRef stack, bool showAlerts, int value, const GameTemplate&) {
                                    // Written out instead of using Between because the two ends
                                    // have different messages. Zero is accepted.
                                    if (value < 0) {
                                        return AlertVM::DoPopupIf(
                                            stack, showAlerts,
                                            "Maximim cards you can hold must be a positive integer.");
                                    }
                                    // Exactly 2,000,000,000 is still accepted. An int reaches
                                    // 2,147,483,647, so larger numbers can arrive here and need a
                                    // refusal.
                                    if (value >= 2'000'000'001) {
                                        return AlertVM::DoPopupIf(
                                            stack, showAlerts, "Maximum cards you can hold cannot be over 2 billion");
                                    }
                                    return true;
                                })},
        {"NumberOfCardsToReceiveEachTurn",
         Slider("Number of card pieces per turn", "Number of pieces of cards that players receive each turn", 0, 15, 1,
                &GameSettingsBase::NumberOfCardsToReceiveEachTurn, CardsPerTurn())},
        {"CardPlayingsFogged",
         CheckBox("Card fog", "Hide when an opponent plays a card", &GameSettingsBase::CardPlayingsFogged)},
        {"CardsHoldingAndReceivingFogged", CheckBox("Card fog", "Hide the cards your opponent is holding",
                                                    &GameSettingsBase::CardHoldingsAndReceivesFogged)},
    };
    return factories;
}

}  // namespace

// Gives the caller ownership of a new view-model, or null when the table has no entry for the
// row's ID, so the result has to be tested before use. The ID must match a key exactly, letter
// case included. Since some view-models keep a reference to the page, they must not outlive it.
std::unique_ptr<SettingVM> CustomizeSettingsScreenVM::MakeSettingVM(const CreateSettingInfo& row,
                                                                    CustomizeSettingsScreenVM& page) {
    const auto& factories = Factories();
    const auto factory = factories.find(row.ID);
    return factory == factories.end() ? nullptr : factory->second(row, page);
}

}  // namespace quorvel
