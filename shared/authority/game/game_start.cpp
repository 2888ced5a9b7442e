/*
 * Builds a fresh game record and carries it to its first playable turn. With automatic
 * distribution the dealt standing goes straight into StartPlayingPhase; otherwise it becomes the
 * turn-zero standing and the game waits for picks. Each submission through TerritoriesPicked ends
 * in CheckTerritoryPicks, which applies the picks to a copy of that standing once everybody has
 * committed, and then starts play the same way. NumberOfTurns marks the progress: -1 until play
 * starts, then 0.
 */
#include "shared/authority/game/server_game.hpp"
#include "shared/authority/setup/distribution.hpp"
#include "shared/authority/setup/picks.hpp"
#include "shared/authority/turn/move_order.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/settings/game_template_info.hpp"

// From an empty game, through the distribution and the picks, to the first turn.
namespace quorvel {
namespace {

void CommerceAwardGoldFromIncome(const GameZk& game, GameStanding& standing) {
    if (!game.LinkedSettings().CommerceGame()) {
        return;
    }
    for (const GamePlayer* player : game.PlayingPlayers()) {
        // Gold is added to what the standing already holds, with the income worked out from that
        // same standing.
        standing.AddOrSubtractResources(player->ID(), ResourceType::Gold, player->Income(0, standing).Total());
    }
}

}  // namespace

void ServerGame::CreateHelper(GameIDType gameID, int atStartDivideIntoTeamsOf, const GameStartSettings& settings,
                              std::shared_ptr<const MapDetails> map) {
    const auto created = std::make_shared<GameSettings>(GameSettings::CreateFromStartSettings(settings));
    created->Created = TimeZk::Now();
    created->AtStartDivideIntoTeamsOf = atStartDivideIntoTeamsOf;

    Game = GameZk();
    Game.ID = gameID;
    Game.NumberOfTurns = -1;
    Game.Started = DateTime::MinValue;
    Game.LinkSettings(created);
    Game.LinkMap(std::move(map));
    // The cached text is built from the linked settings and the map, so both links have to be in
    // place first.
    SetCachedSettingsString();
    UpdateLastTurnTime(false);
}

void ServerGame::SetCachedSettingsString() {
    CachedSettingString = GameInfoSettings::BuildCachedString(Settings(), &Map());
}

void ServerGame::DetermineRandomTeams() {
    const int teamSize = Settings().AtStartDivideIntoTeamsOf;
    Assert::Fatal(teamSize > 0);
    int dealt = 0;
    for (GamePlayer* player : RandomUtility::OrderByRandom(Game.PlayingPlayers())) {
        // Integer division fills the teams one after another: with a team size of 2, five players
        // get teams 0, 0, 1, 1 and 2, so the last team may be short.
        player->Team = TeamIDType(dealt++ / teamSize);
    }
}

void ServerGame::CleanTeamsAndSlots() {
    for (GamePlayer& player : Values(Game.Players)) {
        if (player.State != GamePlayerState::Playing) {
            player.Slot.reset();
            // An AI keeps its team even when it is not playing; only its slot is cleared.
            if (!player.IsAI()) {
                player.Team = NoTeam;
            }
        }
    }
}

void ServerGame::StartTerritoryDistributionPhase() {
    Game.StartedDistribution = TimeZk::Now();
    CleanTeamsAndSlots();
    GameStanding standing = DistributeTerritories(Game);
    DistributeInitialCards(Game, standing);

    if (Settings().AutomaticTerritoryDistribution) {
        Assert::Fatal(standing.Territories.size() == Map().Territories.size(), "Not fully distributed");
        StartPlayingPhase(std::move(standing));
        return;
    }

    Game.State = GameState::DistributingTerritories;
    SetTurnZeroStanding(std::move(standing), ModHook::Server_StartDistribution);
    // Both names share one standing for now. StartPlayingPhase later points TurnZeroStanding at a
    // new object, and this one stays behind as the answer for turn -1.
    DistributionStanding = TurnZeroStanding;
    ActiveTerritoryPicks.emplace();
    for (GamePlayer& player : Values(Game.Players)) {
        player.HasCommittedOrders = false;
        player.HasUnCommitttedThisTurn = false;
    }
    Log("In DistributingTerritories phase");
    UpdateLastTurnTime(false);
}

/// Mods may change it in the hook. They keep their hold on it afterwards, so the game goes on with a copy.
void ServerGame::SetTurnZeroStanding(GameStanding standing, ModHook hook) {
    const auto shown = std::make_shared<GameStanding>(std::move(standing));
    TurnZeroStanding = shown;
    if (InvokeModHook(hook, StandingHookArguments{shown})) {
        TurnZeroStanding = std::make_shared<GameStanding>(*shown);
    }
}

void ServerGame::StartPlayingPhase(GameStanding standing) {
    standing.PlayerState.clear();
    standing.IsHumanTurnedIntoAI.clear();
    // The standing carries its own copy of each player's state, rebuilt here so that nothing from
    // the distribution lingers.
    for (const auto& [playerID, player] : Game.Players) {
        standing.PlayerState[playerID] = player.State;
        SharedUtility::AddOrRemove(standing.IsHumanTurnedIntoAI, playerID, player.HumanTurnedIntoAI);
    }
    PendingStateTransitions.emplace();
    ActiveTurnOrders.emplace();
    Game.State = GameState::Playing;
    Game.Started = TimeZk::Now();
    Game.NumberOfTurns = 0;

    SetTurnZeroStanding(std::move(standing), ModHook::Server_StartGame);
    // Taken after the hook, so that what mods changed at the start counts for the first turn as
    // well.
    LatestTurnStanding = *TurnZeroStanding;
    const bool someoneOut = EliminateLandlessAtStart();
    CommerceAwardGoldFromIncome(Game, *LatestTurnStanding);
    // Eliminations and gold went into LatestTurnStanding only, so turn zero is copied again;
    // replays that start from it would otherwise lack both.
    TurnZeroStanding = std::make_shared<GameStanding>(*LatestTurnStanding);

    Log("Game started");
    for (GamePlayer* player : Game.PlayingPlayers()) {
        player->HasCommittedOrders = false;
    }
    UpdateLastTurnTime(false);
    // Waits until the clocks and commit flags are reset, and is skipped if the game has already
    // ended on the way here.
    if (someoneOut && Game.State != GameState::Finished) {
        CheckGameOver();
    }
}

bool ServerGame::EliminateLandlessAtStart() {
    bool someoneOut = false;
    for (GamePlayer* player : Game.PlayingPlayers()) {
        const bool holdsLand = std::ranges::any_of(Values(LatestTurnStanding->Territories), [&](const auto& territory) {
            return territory.OwnerPlayerID == player->ID();
        });
        if (!holdsLand) {
            Log(fmt::format("Player {} holds no territory as play begins", player->ID()));
            // The elimination is entered in the player, the standing and the pending transitions
            // before PlayerEliminated acts on it, so that they agree.
            player->State = GamePlayerState::Eliminated;
            LatestTurnStanding->PlayerState[player->ID()] = GamePlayerState::Eliminated;
            InsertPendingStateTransition({player->ID(), GamePlayerState::Eliminated});
            PlayerEliminated(*player);
            someoneOut = true;
        }
    }
    return someoneOut;
}

GameStanding ServerGame::BeginFirstTurn(PlayerIDType playerID) {
    RequireState({GameState::Playing, GameState::DistributingTerritories});
    Require(Game.Players.contains(playerID), ErrorTypes::NotInGame);
    if (GamePlayer& player = Game.Players.at(playerID); !player.BegunFirstTurn) {
        // Stamped only once, so asking again cannot restart the clock. The stamp also has to come
        // before the request below: under the no-luck cycle GetGameStandingsForPlayer returns
        // nothing to a player who has not begun, and value() would throw.
        player.BegunFirstTurn = TimeZk::Now();
        Log(fmt::format("BegunFirstTurn called for {}", playerID));
    }
    return GetGameStandingsForPlayer({Game.NumberOfTurns}, playerID).value().front();
}

bool ServerGame::TerritoriesPicked(PlayerIDType playerID, const TerritoryPicks& picks, bool autopilotUsed) {
    RequireState({GameState::DistributingTerritories});
    GamePlayer& player = PlayingSeat(playerID, {GameState::DistributingTerritories});
    // Checked against the distribution standing, turn -1, before anything is stored. A later
    // submission replaces the earlier picks.
    ValidatePicks(player, picks, GetGameStanding(-1));
    Assert::Fatal(ActiveTerritoryPicks, "ActiveTerritoryPicks is null");

    (*ActiveTerritoryPicks)[playerID] = picks;
    OrdersOrPicksCommitted(player, autopilotUsed);
    Log(fmt::format("Player {} submitted {} picks as revision {}", playerID, picks.size(), player.OrdersRevision));
    return CheckTerritoryPicks(playerID);
}

bool ServerGame::CheckTerritoryPicks(std::optional<PlayerIDType> playerThatAdvanced) {
    Assert::Fatal(Game.State == GameState::DistributingTerritories && TurnZeroStanding && ActiveTerritoryPicks);
    if (!AllHaveCommitted()) {
        return false;
    }
    Log("All territory picks are in");
    UpdateBankedTimes();
    UpdateGameSpeed(playerThatAdvanced);

    // Works on a copy, because DistributionStanding still shares the original.
    GameStanding standing = *TurnZeroStanding;
    if (Map().IsScenarioDistribution(Settings().DistributionModeID)) {
        HonourPicksByScenario(Game, *ActiveTerritoryPicks, standing);
    } else {
        // Only this branch needs an order among the players, which stays in PickOrder afterwards.
        PickOrder = DetermineMoveOrder(*this);
        HonourPicksInOrder(Game, *ActiveTerritoryPicks, *PickOrder, standing);
    }
    SentAbandonEmail.reset();
    StartPlayingPhase(std::move(standing));
    return true;
}

}  // namespace quorvel
