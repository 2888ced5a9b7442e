/*
 * Compares two game templates field by field and puts the first difference into words, with the
 * path to it and both values. `DifferenceAt` is the hub: it compares and quotes simple values
 * itself and hands anything else to the `Difference` overload for that record, list, dictionary or
 * holder. Those call `DifferenceAt` again for their parts, so each level wraps the reason from the
 * level below. `TemplatesAreIdentical` ignores fields by making them equal in a copy before it
 * compares.
 */
#include "shared/model/settings/settings_equality.hpp"

#include <concepts>
#include <string_view>
#include <type_traits>

#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/numbers/numeric.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/units/special_unit.hpp"

namespace quorvel {
namespace {

using Reason = std::optional<std::string>;

/// The values that a reason quotes, as opposed to those that it leads into.
template <class T>
concept Quoted =
    std::is_arithmetic_v<T> || std::is_enum_v<T> || std::same_as<T, TimeSpan> || std::same_as<T, DateTime> ||
    std::derived_from<T, std::string> || std::same_as<T, std::optional<std::string>> || requires {
    typename T::RawType;
};

// `std::optional<std::string>` meets this concept as well as `Quoted`. `DifferenceAt` tests
// `Quoted` first, so such a text is compared and quoted whole.
template <class T>
concept QuotedOptional = std::same_as<T, std::optional<typename T::value_type>> && Quoted<typename T::value_type>;

// The branch for bool has to come before the general one, which would print "true" in lower case.
// Numbers, texts and ids fall through to `fmt`.
template <Quoted T>
std::string Quote(const T& value) {
    if constexpr (std::is_enum_v<T>) {
        return EnumName(value);
    } else if constexpr (std::same_as<T, bool>) {
        return value ? "True" : "False";
    } else if constexpr (std::same_as<T, double>) {
        return SharedUtility::DoubleToString(value);
    } else if constexpr (std::same_as<T, TimeSpan> || std::same_as<T, DateTime>) {
        return ToString(value);
    } else if constexpr (std::same_as<T, std::optional<std::string>>) {
        // An absent text and an empty one are unequal to `Same`, yet both are quoted as empty
        // brackets.
        return value.value_or("");
    } else {
        return fmt::format("{}", value);
    }
}

template <Quoted T>
bool Same(const T& one, const T& two) {
    if constexpr (std::same_as<T, double>) {
        // Tolerates small rounding errors, which exact comparison would report as a change of the
        // rules.
        return SharedUtility::ApproximatelyEqual(one, two);
    } else {
        // Dates tell a template's history, not its rules.
        return std::same_as<T, DateTime> || one == two;
    }
}

/// `path` leads from the enclosing pair to this one: ".MapID", "[i]".
template <class T>
Reason DifferenceAt(const std::string& path, const T& one, const T& two);

/// Goes through the fields of two records and keeps the first difference.
template <class Record>
class FieldWalk {
public:
    // Keeps references to both records, so they must outlive the walk.
    FieldWalk(const Record& one, const Record& two) : _one(one), _two(two) {}

    // The name goes into the reason and the pointer selects the value; the compiler does not check
    // that the two belong together. `auto` lets one method take fields of different types. Once a
    // reason is found, later calls do nothing, so the order of the calls decides which of several
    // differences is reported.
    FieldWalk& Field(const char* name, auto member) {
        if (!_reason) {
            _reason = DifferenceAt(std::string(".") + name, _one.*member, _two.*member);
        }
        return *this;
    }
    // The reference points into the walk, which is a temporary in the functions below. They return
    // a `Reason` by value, so it is copied before the walk is gone.
    const Reason& Result() const { return _reason; }

private:
    const Record& _one;
    const Record& _two;
    Reason _reason;
};

Reason Difference(const PlayerInvite& one, const PlayerInvite& two) {
    return FieldWalk(one, two)
        .Field("InviteString", &PlayerInvite::InviteString)
        .Field("Team", &PlayerInvite::Team)
        .Field("Slot", &PlayerInvite::Slot)
        .Result();
}

Reason Difference(const SinglePlayerLevelCardModification& one, const SinglePlayerLevelCardModification& two) {
    return FieldWalk(one, two).Field("InitialPieces", &SinglePlayerLevelCardModification::InitialPieces).Result();
}

Reason Difference(const SinglePlayerLevelData& one, const SinglePlayerLevelData& two) {
    return FieldWalk(one, two)
        .Field("GoldStar", &SinglePlayerLevelData::GoldStar)
        .Field("IntroTextOpt", &SinglePlayerLevelData::IntroTextOpt)
        .Field("AIDirectivesOpt", &SinglePlayerLevelData::AIDirectivesOpt)
        .Field("State", &SinglePlayerLevelData::State)
        .Field("SetNames", &SinglePlayerLevelData::SetNames)
        .Field("SetColors", &SinglePlayerLevelData::SetColors)
        .Field("CardModifiers", &SinglePlayerLevelData::CardModifiers)
        .Field("ParentLevelID", &SinglePlayerLevelData::ParentLevelID)
        .Field("DateWentPublic", &SinglePlayerLevelData::DateWentPublic)
        .Field("AIType", &SinglePlayerLevelData::AIType)
        .Result();
}

// The settings hold their cards through pointers, so the overload for holders deals with null
// before two cards get here.
Reason Difference(const CardGame& one, const CardGame& two) {
    return FieldWalk(one, two)
        .Field("ID", &CardGame::ID)
        .Field("NumPieces", &CardGame::NumPieces)
        .Field("MinimumPiecesPerTurn", &CardGame::MinimumPiecesPerTurn)
        .Field("InitialPieces", &CardGame::InitialPieces)
        .Field("Weight", &CardGame::Weight)
        .Result();
}

Reason Difference(const ModGame& one, const ModGame& two) {
    return FieldWalk(one, two)
        .Field("ModID", &ModGame::ModID)
        .Field("SettingsSerialized", &ModGame::SettingsSerialized)
        .Result();
}

Reason Difference(const OpenSeatPrerequisite& one, const OpenSeatPrerequisite& two) {
    return FieldWalk(one, two).Field("PrerequisiteID", &OpenSeatPrerequisite::PrerequisiteID).Result();
}

Reason Difference(const SpecialUnit& one, const SpecialUnit& two) {
    return FieldWalk(one, two).Field("OwnerID", &SpecialUnit::OwnerID).Result();
}

Reason Difference(const CustomScenarioTerritory& one, const CustomScenarioTerritory& two) {
    return FieldWalk(one, two)
        .Field("TerritoryID", &CustomScenarioTerritory::TerritoryID)
        .Field("InitialArmies", &CustomScenarioTerritory::InitialArmies)
        .Field("Slot", &CustomScenarioTerritory::Slot)
        .Field("SpecialUnits", &CustomScenarioTerritory::SpecialUnits)
        .Result();
}

// Settings without a scenario hold a null pointer, which the overload for holders settles first.
// Two templates without one are equal here, and one with and one without are not.
Reason Difference(const CustomScenario& one, const CustomScenario& two) {
    return FieldWalk(one, two).Field("Territories", &CustomScenario::Territories).Result();
}

// This list defines what equality of templates means: a field that is not named here can differ
// without being noticed, so a new setting has to be added. `ID` comes first, so when the ids
// differ no other field is looked at.
Reason Difference(const GameTemplate& one, const GameTemplate& two) {
    return FieldWalk(one, two)
        .Field("ID", &GameTemplate::ID)
        .Field("AtStartDivideIntoTeamsOf", &GameTemplate::AtStartDivideIntoTeamsOf)
        .Field("TemplateName", &GameTemplate::TemplateName)
        .Field("TemplateDescription", &GameTemplate::TemplateDescription)
        .Field("TemplateOwner", &GameTemplate::TemplateOwner)
        .Field("TemplateCategory", &GameTemplate::TemplateCategory)
        .Field("InvitedPlayers", &GameTemplate::InvitedPlayers)
        .Field("NumberOfFixedTeams", &GameTemplate::NumberOfFixedTeams)
        .Field("SinglePlayerLevelData", &GameTemplate::SinglePlayerLevelData)
        .Field("MapID", &GameTemplate::MapID)
        .Field("Name", &GameTemplate::Name)
        .Field("PersonalMessage", &GameTemplate::PersonalMessage)
        .Field("Cards", &GameTemplate::Cards)
        .Field("Mods", &GameTemplate::Mods)
        .Field("ArmyCap", &GameTemplate::ArmyCap)
        .Field("OverriddenBonuses", &GameTemplate::OverriddenBonuses)
        .Field("AutomaticTerritoryDistribution", &GameTemplate::AutomaticTerritoryDistribution)
        .Field("InitialPlayerArmiesPerTerritory", &GameTemplate::InitialPlayerArmiesPerTerritory)
        .Field("InitialNonDistributionArmies", &GameTemplate::InitialNonDistributionArmies)
        .Field("MinimumArmyBonus", &GameTemplate::MinimumArmyBonus)
        .Field("BonusArmyPer", &GameTemplate::BonusArmyPer)
        .Field("FogLevel", &GameTemplate::FogLevel)
        .Field("DistributionModeID", &GameTemplate::DistributionModeID)
        .Field("MultiAttack", &GameTemplate::MultiAttack)
        .Field("LuckModifier", &GameTemplate::LuckModifier)
        .Field("InitialNeutralsInDistribution", &GameTemplate::InitialNeutralsInDistribution)
        .Field("LimitDistributionTerritories", &GameTemplate::LimitDistributionTerritories)
        .Field("DirectBootTime", &GameTemplate::DirectBootTime)
        .Field("AutoBootTime", &GameTemplate::AutoBootTime)
        .Field("NumberOfWastelands", &GameTemplate::NumberOfWastelands)
        .Field("WastelandSize", &GameTemplate::WastelandSize)
        .Field("NumberOfCardsToReceiveEachTurn", &GameTemplate::NumberOfCardsToReceiveEachTurn)
        .Field("OffenseKillRate", &GameTemplate::OffenseKillRate)
        .Field("DefenseKillRate", &GameTemplate::DefenseKillRate)
        .Field("MaxCardsHold", &GameTemplate::MaxCardsHold)
        .Field("CardHoldingsAndReceivesFogged", &GameTemplate::CardHoldingsAndReceivesFogged)
        .Field("CardPlayingsFogged", &GameTemplate::CardPlayingsFogged)
        .Field("RankedGame", &GameTemplate::RankedGame)
        .Field("PrivateMessaging", &GameTemplate::PrivateMessaging)
        .Field("BankingBootTimes", &GameTemplate::BankingBootTimes)
        .Field("InitialBank", &GameTemplate::InitialBank)
        .Field("BootedPlayersTurnIntoAIs", &GameTemplate::BootedPlayersTurnIntoAIs)
        .Field("SurrenderedPlayersTurnIntoAIs", &GameTemplate::SurrenderedPlayersTurnIntoAIs)
        .Field("AIsSurrenderWhenOneHumanRemains", &GameTemplate::AIsSurrenderWhenOneHumanRemains)
        .Field("InstantSurrender", &GameTemplate::InstantSurrender)
        .Field("RealTimeGame", &GameTemplate::RealTimeGame)
        .Field("OpenSeatPrerequisites", &GameTemplate::OpenSeatPrerequisites)
        .Field("CustomScenario", &GameTemplate::CustomScenario)
        .Field("MoveOrder", &GameTemplate::MoveOrder)
        .Field("AllowVacations", &GameTemplate::AllowVacations)
        .Field("RoundingMode", &GameTemplate::RoundingMode)
        .Field("AllowPercentageAttacks", &GameTemplate::AllowPercentageAttacks)
        .Field("AllowTransferOnly", &GameTemplate::AllowTransferOnly)
        .Field("AllowAttackOnly", &GameTemplate::AllowAttackOnly)
        .Field("TimesCanComeBackFromAI", &GameTemplate::TimesCanComeBackFromAI)
        .Field("LocalDeployments", &GameTemplate::LocalDeployments)
        .Field("NoSplit", &GameTemplate::NoSplit)
        .Field("Commanders", &GameTemplate::Commanders)
        .Field("OneArmyStandsGuard", &GameTemplate::OneArmyStandsGuard)
        .Field("CommerceArmyCostMultiplier", &GameTemplate::CommerceArmyCostMultiplier)
        .Field("CommerceCityBaseCost", &GameTemplate::CommerceCityBaseCost)
        .Field("ReservedOpt", &GameTemplate::ReservedOpt)
        .Field("CoinEntryFee", &GameTemplate::CoinEntryFee)
        .Field("ExtraCoins", &GameTemplate::ExtraCoins)
        .Result();
}

// Order counts: the same items in another order are a difference. The lengths are compared first,
// so that each index is valid in both lists. The reason says "[i]" literally and does not give the
// position.
template <class T>
Reason Difference(const std::vector<T>& one, const std::vector<T>& two) {
    if (one.size() != two.size()) {
        return "List count inequality";
    }
    for (std::size_t i = 0; i < one.size(); ++i) {
        if (Reason reason = DifferenceAt("[i]", one[i], two[i])) {
            return reason;
        }
    }
    return std::nullopt;
}

// Keys are unique, so with equal counts it is enough to look up the keys of `one` in `two`; an
// extra key in `two` would mean that one of these is missing there. The order of the entries does
// not affect whether the dictionaries are equal, only which difference is found first.
template <class Key, class Value>
Reason Difference(const Dictionary<Key, Value>& one, const Dictionary<Key, Value>& two) {
    if (one.size() != two.size()) {
        return "Dictionary count inequality";
    }
    for (const auto& [key, value] : one) {
        if (!two.contains(key)) {
            return fmt::format("Dictionary does not contain {}", key);
        }
        if (Reason reason = DifferenceAt("[key]", value, two.at(key))) {
            return reason;
        }
    }
    return std::nullopt;
}

/// An optional or a pointer.
template <class Holder>
requires requires(const Holder& holder) {
    *holder;
}
// Compares what is held, not the pointers, so two separate copies with the same content are equal.
// Stands after the other overloads because its own call to `Difference` must find them.
Reason Difference(const Holder& one, const Holder& two) {
    if (one && two) {
        return Difference(*one, *two);
    }
    if (!one && !two) {
        return std::nullopt;
    }
    // One side is empty and the other is not. A dictionary is a range too, so it also gets the
    // wording for lists.
    return std::ranges::range<decltype(*one)> ? "List null inequality" : "Fields null inequality";
}

// Defined after the `Difference` overloads so that its call can find them, while they reach this
// function through the declaration above. The branches run from the simplest values to the
// compound ones, and an empty result means no difference.
template <class T>
Reason DifferenceAt(const std::string& path, const T& one, const T& two) {
    if constexpr (Quoted<T>) {
        if (!Same(one, two)) {
            // Maps 3 and 5 give "Inequality between one.MapID (3) and two.MapID (5)".
            return fmt::format("Inequality between one{0} ({1}) and two{0} ({2})", path, Quote(one), Quote(two));
        }
    } else if constexpr (QuotedOptional<T>) {
        // Two set values are compared as values. Otherwise the presence flags are compared: two
        // empty optionals are equal, and a slot on one side only gives "one.Slot.HasValue (True)"
        // against "two.Slot.HasValue (False)".
        return one && two ? DifferenceAt(path + ".Value", *one, *two)
                          : DifferenceAt(path + ".HasValue", one.has_value(), two.has_value());
    } else if (const Reason inner = Difference(one, two)) {
        // A card whose minimum is 1 in one template and 2 in the other is reported from the
        // outside in: first `.Cards`, then `[key]`, then `.MinimumPiecesPerTurn` with (1) and (2).
        return fmt::format("Inequality between one{0} and two{0}: {1}", path, *inner);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> GameTemplateSettingsEquality::FirstDifference(const GameTemplate& one,
                                                                         const GameTemplate& two) {
    return Difference(one, two);
}

// Works on a copy of `two`, so neither argument is changed.
bool TemplatesAreIdentical(const GameTemplate& one, const GameTemplate& two, IgnoredSettings ignored) {
    GameTemplate other = two;
    // Copies the listed fields of `one` over those of the copy, so that they cannot differ in the
    // comparison at the end. This has to happen before `AreEqual` is called.
    const auto ignore = [&](auto... fields) { ((other.*fields = one.*fields), ...); };

    // These three are left out of the comparison whatever the caller asks for.
    ignore(&GameTemplate::TemplateName, &GameTemplate::TemplateOwner, &GameTemplate::InvitedPlayers);
    // Only the mods of `one` are asked about, so swapping the arguments can change whether the
    // prerequisites count.
    if (one.HasMods()) {
        ignore(&GameTemplate::OpenSeatPrerequisites);
    }
    if (ignored.NameAndPersonalMessage) {
        ignore(&GameTemplate::Name, &GameTemplate::PersonalMessage);
    }
    // Covers the whole pace of the game and not just the boot times: whether it is real-time,
    // allows vacations or banks time is ignored with them.
    if (ignored.BootTimeSettings) {
        ignore(&GameTemplate::AutoBootTime, &GameTemplate::BankingBootTimes, &GameTemplate::DirectBootTime,
               &GameTemplate::RealTimeGame, &GameTemplate::AllowVacations, &GameTemplate::InitialBank);
    }
    if (ignored.CoinSettings) {
        ignore(&GameTemplate::CoinEntryFee, &GameTemplate::ExtraCoins);
    }
    return GameTemplateSettingsEquality::AreEqual(one, other);
}

}  // namespace quorvel
