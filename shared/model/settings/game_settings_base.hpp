#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/clone_ptr.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/text/nullable_text.hpp"
#include "shared/foundation/time/time_span.hpp"
#include "shared/model/cards/card_game_fwd.hpp"
#include "shared/model/game/game_enums.hpp"
#include "shared/model/mods/mod_game.hpp"
#include "shared/model/settings/custom_scenario.hpp"
#include "shared/model/settings/open_seat_prerequisite.hpp"

namespace quorvel {

class BinaryIO;
struct GameStanding;
class GameZk;
struct MapDetails;

/// The rules of one game, which games, tournaments and templates all carry. A new record holds the standard rules,
/// and a copy shares nothing that can change.
class GameSettingsBase {
public:
    static constexpr double DefaultOffensiveKillRatio = 0.6;
    static constexpr double DefaultDefensiveKillRatio = 0.7;

    MapIDType MapID;
    /// Null only where a file, a peer or a mod left it so; shown as empty.
    NullableText Name;
    /// From the host to those invited.
    NullableText PersonalMessage;
    bool RankedGame = true;
    bool PrivateMessaging = true;
    std::vector<OpenSeatPrerequisite> OpenSeatPrerequisites;
    Dictionary<ModIDType, ModGame> Mods;
    int CoinEntryFee = 0;
    /// What the creator adds to the prize.
    int ExtraCoins = 0;

    // The start

    DistributionIDType DistributionModeID;
    /// When false, players pick their territories.
    bool AutomaticTerritoryDistribution = true;
    /// The most territories that a player starts with; no limit at 0 or below.
    int LimitDistributionTerritories = 0;
    int InitialPlayerArmiesPerTerritory = 5;
    int InitialNeutralsInDistribution = 2;
    int InitialNonDistributionArmies = 2;
    int NumberOfWastelands = 0;
    int WastelandSize = 100;
    ClonePtr<quorvel::CustomScenario> CustomScenario;
    bool Commanders = false;

    // Income

    int MinimumArmyBonus = 5;
    /// One more army for every so many territories; none at 0 or below.
    int BonusArmyPer = 0;
    Dictionary<BonusIDType, int> OverriddenBonuses;
    /// Income stops when a player's armies reach this multiple of it.
    std::optional<double> ArmyCap;
    /// A bonus's armies must be deployed inside it.
    bool LocalDeployments = false;
    /// Makes it a commerce game, in which the price of an army rises by one gold after every so many bought.
    std::optional<int> CommerceArmyCostMultiplier;
    /// Without it no cities can be built.
    std::optional<int> CommerceCityBaseCost;

    // Moving and fighting

    GameFogLevel FogLevel = GameFogLevel::Foggy;
    MoveOrderEnum MoveOrder = MoveOrderEnum::Cycle;
    double OffenseKillRate = DefaultOffensiveKillRatio;
    double DefenseKillRate = DefaultDefensiveKillRatio;
    /// The share of luck in a fight, from 0 to 1.
    double LuckModifier = 0;
    RoundingModeEnum RoundingMode = RoundingModeEnum::StraightRound;
    /// Armies may attack on from a territory that they took this turn.
    bool MultiAttack = false;
    bool OneArmyStandsGuard = false;
    /// Every attack or transfer moves all of a territory's armies.
    bool NoSplit = false;
    bool AllowPercentageAttacks = false;
    bool AllowTransferOnly = false;
    bool AllowAttackOnly = false;

    // Cards

    CardGames Cards;
    /// In pieces.
    int NumberOfCardsToReceiveEachTurn = 1;
    int MaxCardsHold = 3;
    bool CardHoldingsAndReceivesFogged = true;
    bool CardPlayingsFogged = true;

    // Pace, booting and surrender. The largest time span means never.

    bool RealTimeGame = false;
    /// After this long the others may boot a player who has not moved.
    TimeSpan DirectBootTime = TimeSpan::FromDays(3);
    TimeSpan AutoBootTime = TimeSpan::FromDays(3);
    /// Seconds banked each minute in a real-time game, minutes banked each day in a multi-day one.
    std::optional<int> BankingBootTimes;
    TimeSpan InitialBank;
    bool AllowVacations = true;
    /// When false, the others must accept a surrender.
    bool InstantSurrender = true;
    bool BootedPlayersTurnIntoAIs = false;
    bool SurrenderedPlayersTurnIntoAIs = false;
    int TimesCanComeBackFromAI = 2;
    bool AIsSurrenderWhenOneHumanRemains = false;

    /// The server's own; carried unchanged.
    std::optional<int> ReservedOpt;

    virtual ~GameSettingsBase() = default;

    /// Takes over another record's rules, and keeps what this kind of record adds to them.
    void InitFrom(const GameSettingsBase& other) { *this = other; }

    /// Puts a kind of card in play, or replaces its settings.
    void SetCard(const CardGame& card);
    /// Null when that kind is not in play.
    template <class Kind>
    const Kind* FindCard() const {
        const auto entry = Cards.find(Kind::kCardID);
        return entry == Cards.end() ? nullptr : dynamic_cast<const Kind*>(entry->second.get());
    }
    template <class Kind>
    const Kind& GetCard() const {
        const Kind* card = FindCard<Kind>();
        Assert::Fatal(card, "Card {} is not in play", Kind::kCardID);
        return *card;
    }

    bool HasMods() const { return !Mods.empty(); }
    bool HasSpecialUnits() const { return Commanders; }
    bool HasAnySortOfFog() const;
    bool UsesCustomScenario() const;
    /// Whether players take the slots of a custom scenario.
    bool UsesSlots() const { return UsesCustomScenario() && AutomaticTerritoryDistribution; }
    std::vector<OpenSeatPrerequisite> VisibleOpenSeatPrerequisites() const;

    bool AutoBootEnabled() const { return AutoBootTime < TimeSpan::MaxValue; }
    TimeSpan GetBootTime(BootTimer timer) const;
    /// The boot times as they apply to joining, for which a player always has five minutes.
    TimeSpan ForceJoinTime() const;
    TimeSpan AutoForceJoinTime() const;

    /// How many territories each player gets, while they are being distributed.
    int TerritoriesPerPlayer(const GameZk& game, const MapDetails& map, const GameStanding& standing) const;
    int MinimumNumberOfPicks(const GameZk& game, const MapDetails& map, const GameStanding& standing) const;

    bool CommerceGame() const { return CommerceArmyCostMultiplier.has_value(); }
    /// The gold that so many armies cost within one turn, up to the largest `int`.
    int CostOfBuyingArmies(int armies) const;
    int HowManyArmiesCanAfford(int gold) const;

    virtual std::string ToString() const { return Name; }

    static std::unique_ptr<GameSettingsBase> CreateFromToken(std::uint8_t token);
    virtual std::uint8_t GetToken() const = 0;
    virtual void Fields(BinaryIO& io);
    /// The rules' fields in wire order. A saved game keeps the part of them that a game on the device plays by.
    template <class IO>
    void FieldList(IO& io);

protected:
    enum Token : std::uint8_t { kGameToken = 1, kStartToken, kTemplateToken, kTournamentToken };

    // Defined out of line, so that every user of a settings record does not compile its copy. The moves are noexcept,
    // as those of every member are, or else a vector of records would copy them whenever it grows.
    GameSettingsBase();
    GameSettingsBase(const GameSettingsBase&);
    GameSettingsBase(GameSettingsBase&&) noexcept;
    GameSettingsBase& operator=(const GameSettingsBase&);
    GameSettingsBase& operator=(GameSettingsBase&&) noexcept;
};

}  // namespace quorvel
