#include "shared/model/settings/game_settings_base.hpp"

#include <algorithm>
#include <stdexcept>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/foundation/records/nullable_text_field.hpp"
#include "shared/foundation/xml/xml_fields.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/standing/game_standing.hpp"

namespace quorvel {
namespace {

/// A rule that every game had before it became a setting, which only "0" turns off.
constexpr XmlForm kFlagOnByDefault{DefaultXmlForm<bool>::Write, [](std::string_view text) { return text != "0"; }};

void DoCards(SerializeHelper h, const char* name, CardGames& cards) {
    h.DictionarySC(name, cards, CardGame::DoSerialize);
}

constexpr TimeSpan kLeastTimeToJoin = TimeSpan::FromMinutes(5);

/// How many armies sell at each price, or 0 when the price never rises. Mods can make the setting negative.
int ArmiesPerPriceStep(const GameSettingsBase& settings) {
    Assert::Fatal(settings.CommerceGame(), "Not commerce game");
    return std::max(*settings.CommerceArmyCostMultiplier, 0);
}

}  // namespace

GameSettingsBase::GameSettingsBase() = default;
GameSettingsBase::GameSettingsBase(const GameSettingsBase&) = default;
GameSettingsBase::GameSettingsBase(GameSettingsBase&&) noexcept = default;
GameSettingsBase& GameSettingsBase::operator=(const GameSettingsBase&) = default;
GameSettingsBase& GameSettingsBase::operator=(GameSettingsBase&&) noexcept = default;

void GameSettingsBase::SetCard(const CardGame& card) {
    Cards.insert_or_assign(card.ID, ClonePtr<CardGame>(card.Clone()));
}

bool GameSettingsBase::HasAnySortOfFog() const {
    return FogLevel != GameFogLevel::NoFog || CardHoldingsAndReceivesFogged || CardPlayingsFogged;
}

bool GameSettingsBase::UsesCustomScenario() const {
    return DistributionModeID == DistributionMode::CustomScenario;
}

std::vector<OpenSeatPrerequisite> GameSettingsBase::VisibleOpenSeatPrerequisites() const {
    return SharedUtility::Where(OpenSeatPrerequisites, &OpenSeatPrerequisite::IsVisible);
}

TimeSpan GameSettingsBase::GetBootTime(BootTimer timer) const {
    switch (timer) {
        case BootTimer::Direct: return DirectBootTime;
        case BootTimer::Auto: return AutoBootTime;
    }
    throw std::runtime_error("Unknown boot timer");
}

TimeSpan GameSettingsBase::ForceJoinTime() const {
    return std::max(DirectBootTime, kLeastTimeToJoin);
}

TimeSpan GameSettingsBase::AutoForceJoinTime() const {
    return std::max(AutoBootTime, kLeastTimeToJoin);
}

int GameSettingsBase::TerritoriesPerPlayer(const GameZk& game, const MapDetails& map,
                                           const GameStanding& standing) const {
    Assert::Fatal(map.ID == MapID);
    Assert::Fatal(game.State == GameState::DistributingTerritories, "Unexpected state: {}", EnumName(game.State));
    Assert::Fatal(!map.IsScenarioDistribution(DistributionModeID), "Scenario dists don't use this");

    const int players = SharedUtility::Count(game.PlayingPlayers());
    if (players == 0) {
        return 0;
    }
    const int available =
        SharedUtility::CountWhere(Values(standing.Territories), [](const TerritoryStanding& territory) {
            return territory.OwnerPlayerID == TerritoryStanding::AvailableForDistribution;
        });
    const int share = available / players;
    return LimitDistributionTerritories > 0 ? std::min(LimitDistributionTerritories, share) : share;
}

int GameSettingsBase::MinimumNumberOfPicks(const GameZk& game, const MapDetails& map,
                                           const GameStanding& standing) const {
    constexpr int kMostPicksDemanded = 10;
    return std::min(TerritoriesPerPlayer(game, map, standing), kMostPicksDemanded);
}

int GameSettingsBase::CostOfBuyingArmies(int armies) const {
    const int step = ArmiesPerPriceStep(*this);
    if (step == 0 || armies <= 0) {
        return std::max(armies, 0);
    }
    // The whole steps sell at 1, 2, ... gold an army, and the rest at the next price.
    const std::int64_t wholeSteps = armies / step;
    const std::int64_t nextPrice = wholeSteps + 1;
    return SaturateToInt(step * wholeSteps * nextPrice / 2 + armies % step * nextPrice);
}

int GameSettingsBase::HowManyArmiesCanAfford(int gold) const {
    const int step = ArmiesPerPriceStep(*this);
    if (step == 0) {
        return gold;
    }
    int armies = 0;
    for (int price = 1; gold >= price; ++price) {
        const int bought = std::min(step, gold / price);
        armies += bought;
        gold -= bought * price;
    }
    return armies;
}

std::unique_ptr<GameSettingsBase> GameSettingsBase::CreateFromToken(std::uint8_t token) {
    switch (token) {
        case kGameToken: return std::make_unique<GameSettings>();
        case kStartToken: return std::make_unique<GameStartSettings>();
        case kTemplateToken: return std::make_unique<GameTemplate>();
        case kTournamentToken: return std::make_unique<TournamentSettings>();
        default: return nullptr;
    }
}

void GameSettingsBase::Fields(BinaryIO& io) {
    FieldList(io);
}

template <class IO>
void GameSettingsBase::FieldList(IO& io) {
    io("AIsSurrenderWhenOneHumanRemains", AIsSurrenderWhenOneHumanRemains, NoXml);
    io("AllowAttackOnly", AllowAttackOnly, XmlAs(kFlagOnByDefault), XmlOr(true));
    io("AllowPercentageAttacks", AllowPercentageAttacks, XmlAs(kFlagOnByDefault), XmlOr(true));
    io("AllowTransferOnly", AllowTransferOnly, XmlAs(kFlagOnByDefault), XmlOr(true));
    io("AllowVacations", AllowVacations, NoXml);
    io("ArmyCap", ArmyCap, XmlAs(ExactDouble{20}));
    io("AutoBootTime", AutoBootTime, NoXml);
    io("AutomaticTerritoryDistribution", AutomaticTerritoryDistribution, Xml("AutoTerrDist"));
    io("BankingBootTimes", BankingBootTimes, NoXml);
    io("BonusArmyPer", BonusArmyPer);
    io("BootedPlayersTurnIntoAIs", BootedPlayersTurnIntoAIs, NoXml);
    io("CardHoldingsAndReceivesFogged", CardHoldingsAndReceivesFogged);
    io("CardPlayingsFogged", CardPlayingsFogged);
    io("Cards", Cards, XmlWith(DoCards));
    io("CoinEntryFee", CoinEntryFee, NoXml);
    io("Commanders", Commanders, XmlOr(false));
    io("CommerceArmyCostMultiplier", CommerceArmyCostMultiplier, Xml("CommerceArmyMultiplier"));
    io("CommerceCityBaseCost", CommerceCityBaseCost);
    io("CustomScenario", CustomScenario, XmlWith(CustomScenario::DoSerialize));
    io("DefenseKillRate", DefenseKillRate, XmlAs(ExactDouble{DefaultDefensiveKillRatio}));
    io("DirectBootTime", DirectBootTime, NoXml);
    io("DistributionModeID", DistributionModeID, Xml("DistributionID"));
    io("ExtraCoins", ExtraCoins, NoXml);
    io("FogLevel", FogLevel, Xml("Fog"));
    io("InitialBank", InitialBank, NoXml);
    io("InitialNeutralsInDistribution", InitialNeutralsInDistribution);
    io("InitialNonDistributionArmies", InitialNonDistributionArmies);
    io("InitialPlayerArmiesPerTerritory", InitialPlayerArmiesPerTerritory, Xml("InitialPlayerArmiesPerTerr"));
    io("InstantSurrender", InstantSurrender, NoXml);
    io("LimitDistributionTerritories", LimitDistributionTerritories);
    io("LocalDeployments", LocalDeployments, XmlOr(false));
    io("LuckModifier", LuckModifier, XmlAs(ExactDouble{0}));
    io("MapID", MapID, XmlOr(MapIDType()));
    io("MaxCardsHold", MaxCardsHold);
    io("MinimumArmyBonus", MinimumArmyBonus);
    io("Mods", Mods, XmlOr(Dictionary<ModIDType, ModGame>()));
    io("MoveOrder", MoveOrder);
    io("MultiAttack", MultiAttack);
    NullableTextField(io, "Name", Name);
    io("ReservedOpt", ReservedOpt, NoXml);
    io("NoSplit", NoSplit, XmlOr(false));
    io("NumberOfCardsToReceiveEachTurn", NumberOfCardsToReceiveEachTurn);
    io("NumberOfWastelands", NumberOfWastelands);
    io("OffenseKillRate", OffenseKillRate, XmlAs(ExactDouble{DefaultOffensiveKillRatio}));
    io("OneArmyStandsGuard", OneArmyStandsGuard, XmlAs(kFlagOnByDefault), XmlOr(true));
    io("OpenSeatPrerequisites", OpenSeatPrerequisites, NoXml);
    io("OverriddenBonuses", OverriddenBonuses);
    // A save that lacks the message has an empty one, while one that lacks the name has none.
    NullableTextField(io, "PersonalMessage", PersonalMessage, XmlOr(std::string()));
    io("PrivateMessaging", PrivateMessaging, NoXml);
    io("RankedGame", RankedGame, NoXml);
    io("RealTimeGame", RealTimeGame, NoXml);
    io("RoundingMode", RoundingMode, XmlOr(RoundingModeEnum::WeightedRandom));
    io("SurrenderedPlayersTurnIntoAIs", SurrenderedPlayersTurnIntoAIs, NoXml);
    io("TimesCanComeBackFromAI", TimesCanComeBackFromAI, NoXml);
    io("WastelandSize", WastelandSize);
}

template void GameSettingsBase::FieldList(BinaryIO&);
template void GameSettingsBase::FieldList(XmlFields&);

}  // namespace quorvel
