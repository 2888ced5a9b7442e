/*
 * Answers what players, spectators and admins ask of a game, without changing it. GetGameStanding
 * picks one of the few standings kept, while GetGameStandingsForPlayer and GetTurns check the
 * request and then decide whether it passes through the fog. GetLatestGameInfo combines those two
 * with the orders or picks in progress. A requester with a seat is treated as that player; being
 * an admin lifts the fog by itself only for someone without a seat.
 */
#include "shared/authority/fog/fog_turn.hpp"
#include "shared/authority/game/server_game.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/breadcrumb.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/model/orders/order_lists.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/protocol/games/latest_game_info.hpp"

// What the game tells each player.
namespace quorvel {
namespace {

/// Later clients know to begin the first turn before they ask for its standing.
constexpr int kLastVersionWithoutBeginFirstTurn = 96;

// Both ends are included: -1 to 2 gives -1, 0, 1, 2. The max keeps the range empty, rather than
// ill-formed, when last lies below first.
std::vector<int> NumbersFromTo(int first, int last) {
    return SharedUtility::ToVector(std::views::iota(first, std::max(first, last + 1)));
}

/// Where the quickest first turn earns the first move, nobody may study the map before their clock runs.
bool MustBeginFirstTurn(const GameZk& game, std::optional<PlayerIDType> playerID) {
    const GameSettings& settings = game.LinkedSettings();
    // Someone without a seat has no clock to start, so they are held back as well until the first
    // turn is over.
    return settings.MultiPlayer() && settings.MoveOrder == MoveOrderEnum::NoLuckCycle &&
           game.NumberOfLogicalTurns() == 0 && game.State != GameState::Finished &&
           !(playerID && game.Players.at(*playerID).BegunFirstTurn);
}

/// What the player and their teammates have sent so far for the coming turn.
void AddWorkInProgress(const ServerGameRecord& stored, PlayerIDType playerID, LatestGameInfo& info) {
    const GameZk& game = stored.Game;
    // Created even if no teammate has sent anything, so an empty list tells a team player apart
    // from one without a team. entryOf relies on it.
    if (game.Players.at(playerID).Team != NoTeam) {
        info.TeammatesOrders.emplace();
    }
    const auto entryOf = [&](PlayerIDType teammate) -> TeammateOrders& {
        return SharedUtility::Add(*info.TeammatesOrders, teammate,
                                  {.OrderRevision = game.Players.at(teammate).OrdersRevision});
    };

    if (game.State == GameState::Playing) {
        Assert::Fatal(stored.ActiveTurnOrders, "ActiveTurnOrders is null");
        for (const auto& [sender, orders] : *stored.ActiveTurnOrders) {
            // Opponents' orders are passed over here. What goes out is a clone, so the reply
            // shares no order with the game.
            if (game.AreTeammates(sender, playerID)) {
                (sender == playerID ? info.ActiveOrders : entryOf(sender).Orders) = ZkUtility::CloneOrders(orders);
            }
        }
    } else if (game.State == GameState::DistributingTerritories) {
        Assert::Fatal(stored.ActiveTerritoryPicks, "ActiveTerritoryPicks is null");
        for (const auto& [sender, picks] : *stored.ActiveTerritoryPicks) {
            if (game.AreTeammates(sender, playerID)) {
                (sender == playerID ? info.ActivePicks : entryOf(sender).Picks) = picks;
            }
        }
    }
}

}  // namespace

const GameStanding& ServerGame::GetGameStanding(int turnNumber) const {
    RequireStarted();
    const int latest = Game.NumberOfTurns;
    Assert::Fatal(turnNumber <= latest, "Turn number too high");
    // Only the distribution, turn zero and the two newest standings can be asked for. At turn 5
    // that allows -1, 0, 4 and 5, while 3 is refused.
    Require(turnNumber == -1 || turnNumber == 0 || turnNumber >= latest - 1, ErrorTypes::StandingNonStandard);
    // The order of the cases matters where numbers coincide. At turn 0, latest - 1 is -1 and has
    // to mean the distribution; at turn 1, number 0 is served from PreviousTurnStanding.
    const GameStanding* standing = turnNumber == -1           ? DistributionStanding.get()
                                   : turnNumber == latest - 1 ? PreviousTurnStanding.get()
                                   : turnNumber == latest     ? LatestTurnStanding.get()
                                                              : TurnZeroStanding.get();
    Assert::Fatal(standing, "GetGameStanding returned null for {}", turnNumber);
    return *standing;
}

// Returns no value, rather than an error, when the caller must begin the first turn before seeing
// the map. An empty turnNumbers asks for the whole range from first to last.
std::optional<std::vector<GameStanding>> ServerGame::GetGameStandingsForPlayer(std::vector<int> turnNumbers,
                                                                               std::optional<PlayerIDType> requester,
                                                                               bool admin,
                                                                               std::optional<int> clientVersion) const {
    RequireStarted();
    const int first = Settings().AutomaticTerritoryDistribution ? 0 : -1;
    const int last = Game.NumberOfTurns;
    Assert::Fatal(Game.State != GameState::DistributingTerritories || last == -1,
                  "If in distributing phase, highestTurnNumber should get -1");
    Require(std::ssize(turnNumbers) <= last - first + 1, ErrorTypes::TooManyTurnsPassed);
    if (turnNumbers.empty()) {
        turnNumbers = NumbersFromTo(first, last);
    }

    const FogViewer viewer(Game, requester);
    // An admin who holds a seat is shown what that player may see; the admin argument overrides
    // this, for callers that have settled the question themselves.
    const bool seesAll = admin || (requester && !viewer.PlayerID() && IsAdmin(*requester));
    // Mods and commerce send a standing through the viewer even without fog. Once the game is
    // finished, standings are shown as they are.
    const bool fogApplies = Game.State == GameState::Playing && !seesAll &&
                            (Settings().HasAnySortOfFog() || Settings().HasMods() || Settings().CommerceGame());
    std::vector<GameStanding> standings;
    for (const int turnNumber : turnNumbers) {
        Require(turnNumber >= first, ErrorTypes::TurnTooLow);
        Require(turnNumber <= last, ErrorTypes::TurnTooHigh);
        const GameStanding& standing = GetGameStanding(turnNumber);
        // The distribution standing is handed out as it is, even while later ones are fogged.
        standings.push_back(fogApplies && turnNumber >= 0 ? viewer.FogStanding(standing) : standing);
    }

    const bool isOldClient = clientVersion && *clientVersion <= kLastVersionWithoutBeginFirstTurn;
    if (!seesAll && !isOldClient && MustBeginFirstTurn(Game, viewer.PlayerID())) {
        return std::nullopt;
    }
    return standings;
}

// Refers to the slot in Turns, not to a fixed turn: UpdateLastTurn puts an amended copy in the
// same slot, so copy the pointer to hold on to one version.
const GameTurnPtr& ServerGame::LatestTurn() const {
    if (Turns.empty()) {
        throw std::runtime_error("LatestTurn called with no turns");
    }
    return Turns.back();
}

std::vector<GameTurnPtr> ServerGame::GetTurns(std::vector<int> indexes, std::optional<PlayerIDType> requester,
                                              bool skipFog) const {
    RequireStarted();
    const int count = Game.NumberOfTurns;
    if (count <= 0) {
        return {};
    }
    Require(std::ssize(indexes) <= count, ErrorTypes::GetTooManyTurns);
    if (indexes.empty()) {
        indexes = NumbersFromTo(0, count - 1);
    }
    // The range check below looks only at both ends, and FogTurns can only replay forwards. The
    // answer therefore comes in ascending order, whatever order was asked for.
    std::ranges::sort(indexes);
    Require(indexes.front() >= 0 && indexes.back() < count, ErrorTypes::InvalidTurn);

    const bool admin = requester && IsAdmin(*requester);
    // The newest turn alone needs no right to the history; anything more does. With one turn
    // played, an empty request counts as the newest too.
    const bool onlyTheLatest = indexes == std::vector{count - 1};
    Require(onlyTheLatest || Game.CanDownloadHistory(admin), ErrorTypes::CannotDownloadHistory);

    const bool seesAll = skipFog || (admin && !Seated(requester));
    if (Game.State == GameState::Playing && !seesAll && (Settings().HasAnySortOfFog() || Settings().HasMods())) {
        return FogTurns(indexes, requester);
    }
    return SharedUtility::Select(indexes, [&](int index) { return TurnAt(index); });
}

const GameTurnPtr& ServerGame::TurnAt(int index) const {
    const GameTurnPtr& turn = Turns.at(static_cast<std::size_t>(index));
    Assert::Fatal(turn != nullptr, "Turn {} was not loaded", index);
    return turn;
}

/// What a player saw of a turn depends on the standing at each order, so the game is replayed up to there.
std::vector<GameTurnPtr> ServerGame::FogTurns(std::span<const int> indexes,
                                              std::optional<PlayerIDType> requester) const {
    const FogViewer viewer(Game, requester);
    // Standing n is the board before turn n. If only the newest turn is wanted,
    // PreviousTurnStanding already is that board and nothing is replayed; otherwise the replay
    // starts from turn zero.
    int next = indexes.front() == Game.NumberOfTurns - 1 ? indexes.front() : 0;
    GameStanding standing = GetGameStanding(next);

    std::vector<GameTurnPtr> fogged;
    for (const int index : indexes) {
        // A repeated index fails here: after the first 2, next stands at 3.
        Assert::Fatal(index >= next, "Array was not fully traversed");
        for (; next < index; ++next) {
            standing.ApplyTurn(Game, *TurnAt(next));
        }
        // The loop above passes over the turn that is fogged here, so FogTurn has to leave
        // standing as it is after that turn. For 2 and 4, the loop applies 0, 1 and 3.
        fogged.push_back(std::make_shared<GameTurn>(ServerOrder::FogTurn(viewer, *TurnAt(next++), standing).Turn));
    }
    return fogged;
}

LatestGameInfo ServerGame::GetLatestGameInfo(std::optional<PlayerIDType> requester) const {
    Breadcrumb::Set("GetLatestGameInfo.Start");
    RequireStarted();
    const std::optional<PlayerIDType> playerID = Seated(requester);
    const bool admin = requester && !playerID && IsAdmin(*requester);
    const auto standingAfter = [&](int turns) -> std::optional<GameStanding> {
        // playerID is empty for an admin without a seat, so their rights must travel in the flag.
        // An answer withheld until the first turn begins stays empty in the reply.
        auto standings = GetGameStandingsForPlayer({turns}, playerID, admin);
        return standings ? std::optional(std::move(standings->front())) : std::nullopt;
    };

    LatestGameInfo info{.TurnNumber = Game.NumberOfTurns};
    if (playerID) {
        Breadcrumb::Set("GetLatestGameInfo.4");
        AddWorkInProgress(*this, *playerID, info);
    }
    if (Game.NumberOfTurns > 0) {
        Breadcrumb::Set("GetLatestGameInfo.5");
        info.LatestTurn = GetTurns({Game.NumberOfTurns - 1}, playerID, admin).front();
        info.PreviousTurnStanding = standingAfter(Game.NumberOfTurns - 1);
    }
    Breadcrumb::Set("GetLatestGameInfo.6");
    info.LatestStanding = standingAfter(Game.NumberOfTurns);
    Breadcrumb::Set("GetLatestGameInfo.End");
    return info;
}

GameZk ServerGame::GetGameDetailsForClient(std::optional<PlayerIDType> requester) const {
    GameZk details = Game;
    if (Settings().MoveOrder == MoveOrderEnum::NoLuckCycle) {
        details.MoveOrderOpt = CyclicMoveOrder;
    }
    if (LatestTurnStanding) {
        details.ResourcesForShims = FogViewer(Game, requester).FogResources(*LatestTurnStanding);
    }
    details.ServerTime = TimeZk::Now();
    return details;
}

std::optional<TerritoryPicks> ServerGame::TryGetTerritoryPicks(std::optional<PlayerIDType> requester,
                                                               PlayerIDType targetPlayerID) const {
    RequireStarted();
    Require(!Settings().AutomaticTerritoryDistribution, ErrorTypes::CannotGetPicksInAutomaticDistribution);
    Require(Game.Players.contains(targetPlayerID), ErrorTypes::NotInGame);

    // During the distribution picks are never public, whatever the fog level.
    const bool arePublic =
        Game.State == GameState::Finished ||
        (Game.State == GameState::Playing && !ZkUtility::ContainsFoggedTerritories(Settings().FogLevel));
    if (!arePublic) {
        Require(Seated(requester).has_value(), ErrorTypes::NotInGame);
        Require(Game.AreTeammates(*requester, targetPlayerID), ErrorTypes::CannotGetOpponentsPicks);
    }
    // Reached only by those allowed to look, so an empty answer means that no picks are stored.
    if (!ActiveTerritoryPicks || !ActiveTerritoryPicks->contains(targetPlayerID)) {
        return std::nullopt;
    }
    return ActiveTerritoryPicks->at(targetPlayerID);
}

TerritoryPicks ServerGame::GetTerritoryPicks(std::optional<PlayerIDType> requester, PlayerIDType targetPlayerID) const {
    const std::optional<TerritoryPicks> picks = TryGetTerritoryPicks(requester, targetPlayerID);
    Require(picks.has_value(), ErrorTypes::PlayerDoesNotHavePicks);
    return *picks;
}

std::optional<Dictionary<ModIDType, std::string>> ServerGame::GetPlayerModData(PlayerIDType playerID) const {
    // No value means that no mod has stored anything; an empty dictionary means that there is mod
    // data, but none for this player.
    if (PlayerModData.empty()) {
        return std::nullopt;
    }
    Dictionary<ModIDType, std::string> data;
    for (const auto& [modID, byPlayer] : PlayerModData) {
        if (const std::string* text = SharedUtility::GetValueOrNull(byPlayer, playerID)) {
            data.emplace(modID, *text);
        }
    }
    return data;
}

}  // namespace quorvel
