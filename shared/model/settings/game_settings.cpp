#include "shared/model/settings/game_settings.hpp"

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/records/next_release_field.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/foundation/xml/xml_fields.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/game/player_info2.hpp"
#include "shared/model/settings/coins.hpp"
#include "shared/model/settings/game_template.hpp"

namespace quorvel {

GameStartSettings GameStartSettings::CreateFromTemplate(const GameTemplate& gameTemplate, bool customized) {
    GameStartSettings settings;
    settings.InitFrom(gameTemplate);
    if (!customized) {
        settings.TemplateIDUsed = gameTemplate.ID;
    }
    return settings;
}

void GameStartSettings::Fields(BinaryIO& io) {
    FieldList(io);
}

template <class IO>
void GameStartSettings::FieldList(IO& io) {
    io("GameInviteCode", GameInviteCode, NoXml);
    io("StartedByInfo", StartedByInfo, NoXml);
    io("TemplateIDUsed", TemplateIDUsed);
    io("TemplateName", TemplateName);
    GameSettingsBase::FieldList(io);
}

template void GameStartSettings::FieldList(BinaryIO&);
template void GameStartSettings::FieldList(XmlFields&);

GameSettings GameSettings::CreateFromStartSettings(const GameStartSettings& settings) {
    GameSettings created;
    if (const auto* ofGame = dynamic_cast<const GameSettings*>(&settings)) {
        created = *ofGame;
    } else {
        static_cast<GameStartSettings&>(created) = settings;
    }
    created.TemplateName.reset();
    created.ClanWarTimeslotID.reset();
    created.IsQuickmatchGame = false;
    return created;
}

bool GameSettings::IsTournamentLadderQuickmatchOrClanWar() const {
    return TournamentID || LadderID || IsQuickmatchGame || ClanWarTimeslotID;
}

bool GameSettings::IsCoinsGame() const {
    return CoinEntryFee > 0 || CoinPrize > 0 || (TournamentPrizesOpt && !ParsePrizes(*TournamentPrizesOpt).empty());
}

bool GameSettings::OffersVoteToEnd() const {
    return !IsTournamentLadderQuickmatchOrClanWar() && !SinglePlayer && !IsCoinsGame();
}

bool GameSettings::KillRatesAreModified() const {
    return OffenseKillRate != DefaultOffensiveKillRatio || DefenseKillRate != DefaultDefensiveKillRatio;
}

std::string GameSettings::DirectBootTimeSummaryString() const {
    using SharedUtility::BootTimeFriendlyString;
    std::string text = BootTimeFriendlyString(DirectBootTime, /*capitalize=*/true);
    if (!BankingBootTimes) {
        return text;
    }
    if (InitialBank > TimeSpan::Zero) {
        text += fmt::format(".  {} banked", BootTimeFriendlyString(InitialBank));
    }
    if (const int banked = *BankingBootTimes; banked > 0) {
        text += RealTimeGame
                    ? fmt::format(" plus {} seconds banked each minute", banked)
                    : fmt::format(" plus {} banked each day", BootTimeFriendlyString(TimeSpan::FromMinutes(banked)));
    }
    return text;
}

std::string GameSettings::ReceivesBankDescription(int bankSetting, bool realTime) {
    const std::string rate =
        realTime ? SharedUtility::TurnForFriendlyStringWithSeconds(TimeSpan::FromSeconds(bankSetting)) + " per minute"
                 : SharedUtility::TurnForFriendlyString(TimeSpan::FromMinutes(bankSetting)) + " per day";
    return "Receives " + rate + " (added on turn advance)";
}

std::string GameSettings::ComerceArmyMultiplierExplanation(int costMultiplier) {
    if (costMultiplier <= 0) {
        return "Armies always cost 1 gold each";
    }
    if (costMultiplier == 1) {
        return "First army each turn costs 1 gold, next costs 2 gold, next costs 3 gold, etc.";
    }
    return fmt::format("First {0} armies each turn cost 1 gold, next {0} cost 2 gold, next {0} cost 3 gold, etc.",
                       costMultiplier);
}

std::string GameSettings::CommerceCityCostExplanation(int cityBaseCost) {
    return fmt::format(
        "Cities give 1 gold per turn and cost {} gold plus 1 additional for each city already on that territory",
        cityBaseCost);
}

void GameSettings::Fields(BinaryIO& io) {
    FieldList(io);
}

template <class IO>
void GameSettings::FieldList(IO& io) {
    io("AtStartDivideIntoTeamsOf", AtStartDivideIntoTeamsOf);
    io("AutoGameID", AutoGameID, NoXml);
    io("ClanWarTimeslotID", ClanWarTimeslotID, NoXml);
    io("CoinPrize", CoinPrize, NoXml);
    io("Created", Created);
    io("IsArchived", IsArchived, NoXml);
    io("IsQuickmatchGame", IsQuickmatchGame, NoXml);
    io("LadderID", LadderID, NoXml);
    io("MapTestingGame", MapTestingGame, NoXml);
    io("MegaGame", MegaGame, NoXml);
    io("MinimumVersionRequired", MinimumVersionRequired, NoXml);
    io("StartedBy", StartedBy);
    io("TournamentID", TournamentID, NoXml);
    io("TournamentName", TournamentName, NoXml);
    io("TournamentPrizesOpt", TournamentPrizesOpt, NoXml);
    GameStartSettings::FieldList(io);
#ifdef QUORVEL_RECORDS_NEXT
    FieldOfTheNextRelease(io, "NameAgain", Name);
#endif
}

template void GameSettings::FieldList(BinaryIO&);
template void GameSettings::FieldList(XmlFields&);

const XmlAttributeOrder& GameSettings::XmlOrder() {
    // The order in which saves have always had them.
    static const XmlAttributeOrder order{.First = {"Created",
                                                   "AtStartDivideIntoTeamsOf",
                                                   "TemplateName",
                                                   "TemplateIDUsed",
                                                   "ArmyCap",
                                                   "AutoTerrDist",
                                                   "InitialPlayerArmiesPerTerr",
                                                   "InitialNonDistributionArmies",
                                                   "InitialNeutralsInDistribution",
                                                   "MinimumArmyBonus",
                                                   "BonusArmyPer",
                                                   "LimitDistributionTerritories",
                                                   "NumberOfWastelands",
                                                   "WastelandSize",
                                                   "NumberOfCardsToReceiveEachTurn",
                                                   "MaxCardsHold",
                                                   "MultiAttack",
                                                   "CardHoldingsAndReceivesFogged",
                                                   "CardPlayingsFogged",
                                                   "Fog",
                                                   "MoveOrder",
                                                   "DistributionID",
                                                   "LuckModifier",
                                                   "OffenseKillRate",
                                                   "DefenseKillRate",
                                                   "RoundingMode",
                                                   "AllowTransferOnly",
                                                   "AllowAttackOnly",
                                                   "AllowPercentageAttacks",
                                                   "LocalDeployments",
                                                   "NoSplit",
                                                   "Commanders",
                                                   "OneArmyStandsGuard",
                                                   "StartedBy",
                                                   "PersonalMessage",
                                                   "CommerceArmyMultiplier",
                                                   "CommerceCityBaseCost",
                                                   "MapID",
                                                   "Name"},
                                         .Children = {"OverriddenBonuses", "CustomScenario", "Cards", "Mods"}};
    return order;
}

void TournamentSettings::Fields(BinaryIO& io) {
    io("Created", Created);
    io("StartedBy", StartedBy);
    GameStartSettings::Fields(io);
}

}  // namespace quorvel
