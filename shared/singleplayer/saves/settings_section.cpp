#include <fmt/format.h>

#include "shared/foundation/numbers/formatting.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/units/special_unit.hpp"
#include "shared/singleplayer/saves/sections.hpp"

namespace quorvel::SerializeSPEGame {
namespace {

/// A rule that every game had before it became a setting: only "0" turns it off.
void DoFlagOnByDefault(SerializeHelper h, const char* name, bool& flag) {
    h.AttributeOr(name, flag, true,
                  XmlForm{DefaultXmlForm<bool>::Write, [](std::string_view text) { return text != "0"; }});
}

void DoCardGame(SerializeHelper h, CardIDType cardID, ClonePtr<CardGame>& card) {
    if (h.IsDeserializing()) {
        // A card that no kind has fails as it is looked up.
        const CardType& type = CardType::GetByID(cardID);
        card = ClonePtr<CardGame>(
            std::shared_ptr(CardGame::CreateFromToken(static_cast<std::uint8_t>(type.CardID.GetValue()))));
    }
    card->SerializeCard(h);
}

/// A scenario's units get their ids and owners when the game starts.
void DoSpecialUnit(SerializeHelper h, SpecialUnitPtr& unit) {
    h.Attribute("su", unit,
                XmlForm{[](const SpecialUnitPtr& written) { return written->SerializeToString(true); },
                        [](std::string_view text) { return SpecialUnit::DeserializeFromString(text, true); }});
}

void DoCustomScenarioTerritory(SerializeHelper h, TerritoryIDType id, CustomScenarioTerritory& territory) {
    if (h.IsDeserializing()) {
        territory.TerritoryID = id;
    }
    h.Attribute("a", territory.InitialArmies);
    h.NullableAttribute("s", territory.Slot);
    if (HasElement(h, "su", true)) {
        h.Collection("su", territory.SpecialUnits, DoSpecialUnit);
    }
}

void DoCustomScenario(SerializeHelper h, ClonePtr<CustomScenario>& scenario) {
    h.ElementIf("CustomScenario", static_cast<bool>(scenario), [&](SerializeHelper element) {
        if (element.IsDeserializing()) {
            scenario = CustomScenario();
        }
        element.DictionarySC("Terrs", scenario->Territories, DoCustomScenarioTerritory);
    });
}

void DoModGame(SerializeHelper h, ModGame& mod) {
    h.Attribute("ModID", mod.ModID);
    h.Attribute("SettingsSerialized", mod.SettingsSerialized);
}

}  // namespace

void DoSettings(SerializeHelper h, GameSettings& settings) {
    h.Attribute("Created", settings.Created);
    h.Attribute("AtStartDivideIntoTeamsOf", settings.AtStartDivideIntoTeamsOf);
    h.NullableAttribute("TemplateName", settings.TemplateName);
    h.NullableAttribute("TemplateIDUsed", settings.TemplateIDUsed);
    h.NullableAttribute("ArmyCap", settings.ArmyCap, ExactDouble{20});
    h.DictionarySS("OverriddenBonuses", settings.OverriddenBonuses);
    h.Attribute("AutoTerrDist", settings.AutomaticTerritoryDistribution);
    h.Attribute("InitialPlayerArmiesPerTerr", settings.InitialPlayerArmiesPerTerritory);
    h.Attribute("InitialNonDistributionArmies", settings.InitialNonDistributionArmies);
    h.Attribute("InitialNeutralsInDistribution", settings.InitialNeutralsInDistribution);
    h.Attribute("MinimumArmyBonus", settings.MinimumArmyBonus);
    h.Attribute("BonusArmyPer", settings.BonusArmyPer);
    h.Attribute("LimitDistributionTerritories", settings.LimitDistributionTerritories);
    h.Attribute("NumberOfWastelands", settings.NumberOfWastelands);
    h.Attribute("WastelandSize", settings.WastelandSize);
    h.Attribute("NumberOfCardsToReceiveEachTurn", settings.NumberOfCardsToReceiveEachTurn);
    h.Attribute("MaxCardsHold", settings.MaxCardsHold);
    h.Attribute("MultiAttack", settings.MultiAttack);
    h.Attribute("CardHoldingsAndReceivesFogged", settings.CardHoldingsAndReceivesFogged);
    h.Attribute("CardPlayingsFogged", settings.CardPlayingsFogged);
    h.Attribute("Fog", settings.FogLevel);
    h.Attribute("MoveOrder", settings.MoveOrder);
    h.Attribute("DistributionID", settings.DistributionModeID);
    h.Attribute("LuckModifier", settings.LuckModifier, ExactDouble{0});
    h.Attribute("OffenseKillRate", settings.OffenseKillRate, ExactDouble{GameSettings::DefaultOffensiveKillRatio});
    h.Attribute("DefenseKillRate", settings.DefenseKillRate, ExactDouble{GameSettings::DefaultDefensiveKillRatio});
    DoCustomScenario(h, settings.CustomScenario);

    // Older saves lack the rest, cards apart, and were played by the rules that the fallbacks give.
    h.AttributeOr("RoundingMode", settings.RoundingMode, RoundingModeEnum::WeightedRandom);
    DoFlagOnByDefault(h, "AllowTransferOnly", settings.AllowTransferOnly);
    DoFlagOnByDefault(h, "AllowAttackOnly", settings.AllowAttackOnly);
    DoFlagOnByDefault(h, "AllowPercentageAttacks", settings.AllowPercentageAttacks);
    h.AttributeOr("LocalDeployments", settings.LocalDeployments, false);
    h.AttributeOr("NoSplit", settings.NoSplit, false);
    h.AttributeOr("Commanders", settings.Commanders, false);
    DoFlagOnByDefault(h, "OneArmyStandsGuard", settings.OneArmyStandsGuard);
    h.NullableAttribute("StartedBy", settings.StartedBy);
    h.AttributeOr("PersonalMessage", settings.PersonalMessage, "");
    h.DictionarySC("Cards", settings.Cards, DoCardGame);
    if (HasElement(h, "Mods", true)) {
        h.DictionarySC("Mods", settings.Mods, DoModGame);
    }
    h.NullableAttribute("CommerceArmyMultiplier", settings.CommerceArmyCostMultiplier);
    h.NullableAttribute("CommerceCityBaseCost", settings.CommerceCityBaseCost);
    h.AttributeOr("MapID", settings.MapID, MapIDType());
    h.AttributeOr("Name", settings.Name, "");
}

}  // namespace quorvel::SerializeSPEGame
