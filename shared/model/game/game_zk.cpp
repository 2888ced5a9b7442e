/*
 * Answers questions about one game from its own record together with the settings and map linked
 * to it: who is on whose team, how long a turn has run, which cards must be used, which slots and
 * colours are free, and which thumbnail to show. Settings and map must be linked before the
 * methods that read them are called, as the accessors assert this. Each seat points back to its
 * game through Parent, so whatever copies, moves or reads in a game has to set those pointers
 * again. The lobby limits are static and take settings and map directly, so they work without a
 * game.
 */
#include "shared/model/game/game_zk.hpp"

#include <algorithm>
#include <limits>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/time/server_time.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/game/turn_clock.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/map/territory_borders.hpp"
#include "shared/model/mods/script_error.hpp"
#include "shared/model/orders/card_plays.hpp"
#include "shared/model/orders/teammate_orders.hpp"
#include "shared/model/settings/custom_scenario.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/standing/game_standing.hpp"

namespace quorvel {
namespace {

using namespace SharedUtility;

// Serves const and mutable games alike: the element type, and so the constness of the returned
// pointers, follows from players. The pointers lead into the dictionary itself and last only as
// long as its entries stay put.
auto SeatsWhere(auto& players, auto match) {
    std::vector<decltype(&Values(players).front())> seats;
    for (auto& player : Values(players)) {
        if (match(player)) {
            seats.push_back(&player);
        }
    }
    return seats;
}

/// The seats that were not given up in the lobby.
std::vector<const GamePlayer*> TakenSeats(const GameZk& game) {
    return SeatsWhere(game.Players, [](const GamePlayer& player) { return !ZkUtility::RemovedAtLobby(player.State); });
}

int CountCardsUsed(const TeammateOrders& teammate) {
    const auto usesCard = [](const OrderPtr& order) {
        return order->Is<GameOrderPlayCard>() || order->Kind() == OrderKind::Discard;
    };
    // Orders may be absent for a teammate, and then nothing counts as used.
    return teammate.Orders ? CountWhere(*teammate.Orders, usesCard) : 0;
}

// Corrects the local clock by the known offset to the server. With an offset of -1500 ms, a local
// 12:00:10 becomes 12:00:08.5. The offset must be known before any turn time is asked for.
DateTime ServerNow() {
    const std::optional<double> offset = ServerTime::OffsetMS();
    Assert::Fatal(offset, "STVM TurnFor");
    return TimeZk::Now() + TimeSpan::FromMilliseconds(*offset);
}

const CustomScenario& ScenarioOf(const GameSettings& settings) {
    Assert::Fatal(settings.CustomScenario, "CustomScenario is null");
    return *settings.CustomScenario;
}

/// The custom scenario that limits the players, or null when a distribution mode does.
const CustomScenario* LimitingScenario(const GameSettings& settings, const MapDetails& map) {
    Assert::Fatal(settings.MapID == map.ID, "MapID mismatch");
    return settings.DistributionModeID == DistributionMode::CustomScenario ? &ScenarioOf(settings) : nullptr;
}

// A bonus without an override is passed on as 1 here, not as the map's own amount, which is what
// BonusValue falls back to.
DistributionMode LimitingDistribution(const GameSettings& settings, const MapDetails& map) {
    return map.BuildDistribution(settings.DistributionModeID,
                                 [&](BonusIDType id) { return GetOr(settings.OverriddenBonuses, id, 1); });
}

}  // namespace

GameZk::GameZk(const GameZk& other) : GameRecord(other) {
    // The copied seats still have the Parent of the game they came from, so they must be pointed
    // at this one.
    AdoptPlayers();
}

GameZk::GameZk(GameZk&& other) noexcept : GameRecord(std::move(other)) {
    AdoptPlayers();
}

GameZk& GameZk::operator=(const GameZk& other) {
    // The copy is finished before this game is touched, so an exception while copying leaves it
    // unchanged, and assigning a game to itself works.
    return *this = GameZk(other);
}

GameZk& GameZk::operator=(GameZk&& other) noexcept {
    GameRecord::operator=(std::move(other));
    AdoptPlayers();
    return *this;
}

void GameZk::LinkSettings(std::shared_ptr<const GameSettings> settings) {
    _linkedSettings = std::move(settings);
}

void GameZk::LinkMap(std::shared_ptr<const MapDetails> map) {
    // The ids can be compared only if settings are already linked. Without them any map that is
    // not null is accepted.
    Assert::Fatal(map && (!_linkedSettings || _linkedSettings->MapID == map->ID), "Wrong map linked");
    // Must run before the next line, which moves from map and leaves it null.
    _borders = TerritoryBorders::TryCreate(*map);
    _linkedMap = std::move(map);
}

const std::shared_ptr<const GameSettings>& GameZk::SharedSettings() const {
    Assert::Fatal(_linkedSettings, "Settings have not been linked");
    return _linkedSettings;
}

const std::shared_ptr<const MapDetails>& GameZk::SharedMap() const {
    Assert::Fatal(_linkedMap, "Map has not been linked");
    return _linkedMap;
}

bool GameZk::Connects(TerritoryIDType from, TerritoryIDType to) const {
    // The condition tests whether the lookup has an answer, not what the answer is: a stored false
    // still returns false from here. Only an empty result, or a map without a border table, falls
    // through to the territory's own record.
    if (const std::optional<bool> connects = _borders ? _borders->Connects(from, to) : std::nullopt) {
        return *connects;
    }
    return LinkedMap().Territory(from).ConnectsTo(to);
}

GamePlayer& GameZk::AddPlayer(GamePlayer player) {
    // The id is read first because player is moved from in the call below.
    const PlayerIDType id = player.ID();
    player.Parent = this;
    return Add(Players, id, std::move(player));
}

void GameZk::AdoptPlayers() {
    for (GamePlayer& player : Values(Players)) {
        player.Parent = this;
    }
}

std::vector<const GamePlayer*> GameZk::PlayersOfState(GamePlayerState state) const {
    return SeatsWhere(Players, [state](const GamePlayer& player) { return player.State == state; });
}

std::vector<GamePlayer*> GameZk::PlayersOfState(GamePlayerState state) {
    return SeatsWhere(Players, [state](const GamePlayer& player) { return player.State == state; });
}

bool GameZk::AreTeammates(PlayerIDType playerID1, PlayerIDType playerID2) const {
    // This test precedes the equality test so that the neutral player is not even its own
    // teammate. Below it, equal ids count as teammates without a seat being looked up, while two
    // different ids both need one.
    if (playerID1 == TerritoryStanding::NeutralPlayerID || playerID2 == TerritoryStanding::NeutralPlayerID) {
        return false;
    }
    if (playerID1 == playerID2) {
        return true;
    }
    const GamePlayer* first = GetValueOrNull(Players, playerID1);
    const GamePlayer* second = GetValueOrNull(Players, playerID2);
    return first && second && first->IsTeammate(second->Team);
}

std::vector<std::vector<const GamePlayer*>> GameZk::GetTeams() const {
    const auto groups = GroupByTeam(TakenSeats(*this), &GamePlayer::Team);
    // Lone players all share NoTeam, so the id decides their order, whereas real teams already
    // differ by number. Taking front() is fine because a group exists only once it has a member.
    return OrderBy(Values(groups), [](const auto& team) { return std::pair(team.front()->Team, team.front()->ID()); });
}

bool GameZk::IsUnevenTeamGame() const {
    // Groups by the raw team, unlike GetTeams, so all players without a team form a single group
    // and a pure free-for-all is even. Teams of 2, 2 and 3 are uneven. At least one taken seat is
    // required.
    const auto groups = GroupBy(TakenSeats(*this), &GamePlayer::Team);
    Assert::Fatal(!groups.empty(), "No groups");
    const std::size_t firstSize = groups.front().second.size();
    return std::ranges::any_of(Values(groups), [&](const auto& team) { return team.size() != firstSize; });
}

std::string GameZk::TeamString(int atStartDivideIntoTeamsOf, std::span<const TeamIDType> teams, bool shortString) {
    // Random division takes precedence: the teams are not looked at when a size is given.
    if (atStartDivideIntoTeamsOf > 0) {
        return shortString
                   ? fmt::format("Random teams of {}", atStartDivideIntoTeamsOf)
                   : fmt::format("At start, randomly divide into teams of {} players", atStartDivideIntoTeamsOf);
    }
    if (std::ranges::any_of(teams, [](TeamIDType team) { return team != NoTeam; })) {
        return "Manual teams";
    }
    return shortString ? "FFA" : "Free for all (no teams)";
}

int GameZk::NumberOfLogicalTurns() const {
    // With 5 turns played, a game with manual picking gives 6 and one with automatic distribution
    // gives 5.
    return NumberOfTurns + (LinkedSettings().AutomaticTerritoryDistribution ? 0 : 1);
}

TimeSpan GameZk::TurnFor() const {
    return TurnForAt(*this, ServerNow());
}

// Takes the time as a parameter, so that it needs no server offset. In the lobby it counts from
// the game's creation, during picking from the start of distribution, and otherwise from the
// latest TurnSince among all seats.
TimeSpan TurnForAt(const GameZk& game, DateTime now) {
    if (game.State == GameState::WaitingForPlayers) {
        return now - game.LinkedSettings().Created;
    }
    if (game.State == GameState::DistributingTerritories) {
        return now - game.StartedDistribution;
    }
    return now - MaxOrZero(Values(game.Players), &GamePlayer::TurnSince);
}

DateTime CorrectedNow() {
    return ServerNow();
}

TimeSpan GameZk::TurnFor(const GamePlayer& player) const {
    return ServerNow() - player.TurnSince;
}

int GameZk::BonusValue(BonusIDType bonusID) const {
    const BonusDetails* bonus = GetValueOrNull(LinkedMap().Bonuses, bonusID);
    Assert::Fatal(bonus);
    return GetOr(LinkedSettings().OverriddenBonuses, bonusID, bonus->Amount);
}

std::vector<PlayerIDType> GameZk::PlayerIsSpyingOn(PlayerIDType playerID, const GameStanding& standing) const {
    std::vector<PlayerIDType> targets;
    for (const ActiveCard& active : standing.ActiveCards) {
        const auto* spy = active.Card->TryAs<GameOrderPlayCardSpy>();
        // The player's own cards are included, as AreTeammates is true for equal ids. A target
        // that two teammates spy on is listed twice.
        if (spy && AreTeammates(playerID, spy->PlayerID)) {
            targets.push_back(spy->TargetPlayerID);
        }
    }
    return targets;
}

PlayerCards GameZk::CountCards(PlayerIDType playerID, const GameStanding& standing) const {
    PlayerCards pool{playerID};
    // Comes before the seat check, so a viewer without a seat gets an empty pool as long as the
    // standing holds no cards at all.
    if (standing.Cards.empty()) {
        return pool;
    }
    Assert::Fatal(Players.contains(playerID), "Player not in game");
    for (const PlayerIDType seatID : Keys(Players)) {
        const PlayerCards* hand = GetValueOrNull(standing.Cards, seatID);
        if (!hand || !AreTeammates(playerID, seatID)) {
            continue;
        }
        // Pieces of the same card add up across the team: 3 and 2 become 5.
        for (const auto& [cardID, count] : hand->Pieces) {
            AddTo(pool.Pieces, cardID, count);
        }
        for (const CardInstance& card : Values(hand->WholeCards)) {
            pool.AddWholeCard(card);
        }
    }
    // Drops entries whose total is zero, so that every card listed in Pieces has some.
    RemoveWhere(pool.Pieces, [](const auto& entry) { return entry.second == 0; });
    return pool;
}

int GameZk::MustUseCardFromStanding(PlayerIDType playerID, const GameStanding& standing,
                                    int numCardsPlayedByTeammates) const {
    // Only whole cards count towards the limit, not pieces. With 6 held by the team, 1 already
    // played and a limit of 4, one more must be used.
    const int held = Count(CountCards(playerID, standing).WholeCards) - numCardsPlayedByTeammates;
    // The subtraction stops at the ends of the int range instead of wrapping, and a team below its
    // limit gets 0 rather than a negative number.
    return std::max(0, SaturatingSubtract(held, LinkedSettings().MaxCardsHold));
}

int GameZk::MustUseCard(PlayerIDType playerID, const GameStanding& standing,
                        const std::optional<Dictionary<PlayerIDType, TeammateOrders>>& teammatesOrders) const {
    return MustUseCardFromStanding(playerID, standing,
                                   teammatesOrders ? Sum(Values(*teammatesOrders), CountCardsUsed) : 0);
}

int GameZk::MaximumPicks(const GameStanding& standing) const {
    const GameSettings& settings = LinkedSettings();
    if (LinkedMap().IsScenarioDistribution(settings.DistributionModeID)) {
        // A scenario distribution sets no limit through this method, so the largest int stands for
        // "unlimited".
        return std::numeric_limits<int>::max();
    }
    // Four playing players with 3 territories each give 12. A product too large for an int is held
    // at the limit.
    return SaturatingMultiply(Count(PlayingPlayers()), settings.TerritoriesPerPlayer(*this, LinkedMap(), standing));
}

std::vector<SlotType> GameZk::UnfilledSlots() const {
    // Slots of seated players and of open seats both count as filled. An entry without a slot
    // stays in the list but matches no available slot.
    std::vector<std::optional<SlotType>> filled = Select(TakenSeats(*this), &GamePlayer::Slot);
    AddRange(filled, Select(OpenSeats, &GameOpenSeat::Slot));
    return Where(ScenarioOf(LinkedSettings()).SlotsAvailable(), [&](SlotType slot) { return !Contains(filled, slot); });
}

std::optional<SlotType> GameZk::RandomUnfilledSlot() const {
    // Checked first because UnfilledSlots asserts that a scenario exists.
    if (!LinkedSettings().CustomScenario) {
        return std::nullopt;
    }
    return RandomUtility::Random(UnfilledSlots());
}

std::vector<GameColor> GameZk::PotentialColors() const {
    const int seats = Count(TakenSeats(*this)) + Count(OpenSeats);
    // The clamp keeps the base colours on offer in a small game and stops first() from asking for
    // more colours than exist.
    return ToVector(
        GameColor::AllColors().first(std::clamp(seats, GameColor::NumberOfBaseColors, GameColor::TotalNumberOfColors)));
}

std::vector<GameColor> GameZk::ColorsAvailable() const {
    // Looks at every seat, including those given up in the lobby, so their colours remain taken
    // even though PotentialColors does not count those seats.
    const auto taken = Select(Values(Players), &GamePlayer::Color);
    return Where(PotentialColors(), [&](GameColor color) { return !Contains(taken, color); });
}

int GameZk::MaxPlayers(const GameSettings& settings, const MapDetails& map, int biggestTeamSize) {
    if (const CustomScenario* scenario = LimitingScenario(settings, map)) {
        return scenario->MaxPlayers(settings.AutomaticTerritoryDistribution);
    }
    return LimitingDistribution(settings, map).MaxPlayers(biggestTeamSize);
}

int GameZk::MaxTeamSize(const GameSettings& settings, const MapDetails& map) {
    if (LimitingScenario(settings, map)) {
        // A custom scenario puts no bound on team size, so callers must expect the largest int and
        // avoid adding to it.
        return std::numeric_limits<int>::max();
    }
    return LimitingDistribution(settings, map).MaxTeamSize();
}

int GameZk::MaxTeams(const GameSettings& settings, const MapDetails& map) {
    if (const CustomScenario* scenario = LimitingScenario(settings, map)) {
        // Every slot could be a team of its own, so the slot count is the bound.
        return Count(scenario->SlotsAvailable());
    }
    return LimitingDistribution(settings, map).MaxTeams();
}

bool GameZk::GeneratesUniqueThumbnails(GameState state, GameFogLevel fog, MoveOrderEnum moveOrder,
                                       int numLogicalTurns) {
    const bool isDistributing = state == GameState::DistributingTerritories;
    // Tested before the state, so a NoLuckCycle game with no logical turn gets no picture of its
    // own even when it is finished.
    if (moveOrder == MoveOrderEnum::NoLuckCycle && (isDistributing || numLogicalTurns <= 0)) {
        return false;
    }
    if (state == GameState::Playing) {
        return !ZkUtility::ContainsFoggedTerritories(fog);
    }
    // What remains is decided by the state alone: picking and finished games have their own
    // pictures, while a game still waiting for players does not.
    return isDistributing || state == GameState::Finished;
}

std::string GameZk::ThumbnailDirectory(GameIDType gameID) {
    // Integer division puts 10000 consecutive ids under one parent folder: game 1234567 goes to
    // "Data/Thumbs/Games/123/1234567/".
    return fmt::format("{}{}/{}/", ThumbnailPath, gameID.GetValue() / 10000, gameID);
}

Thumbnail GameZk::TurnThumbnail(GameState state, GameFogLevel fogLevel, MapIDType mapID, int turnNumber,
                                GameIDType gameID, int visionRev, MoveOrderEnum moveOrder, bool autoDist) {
    // Adds the picking turn by the same rule as NumberOfLogicalTurns, so turn 0 of a game with
    // manual picking counts as 1.
    if (!GeneratesUniqueThumbnails(state, fogLevel, moveOrder, SaturatingAdd(turnNumber, autoDist ? 0 : 1))) {
        return MapDetails::FogThumbnail(mapID, visionRev);
    }
    // Keeps the finished picture apart from the one made for the same turn during play:
    // "Turn12f.jpg" beside "Turn12.jpg".
    const char* suffix = state == GameState::Finished ? "f" : "";
    return {fmt::format("{}Turn{}{}.jpg", ThumbnailDirectory(gameID), turnNumber, suffix), MyGamesImageWidth,
            MyGamesImageHeight};
}

void GameZk::ThrowModError(const std::string& message) const {
    // Both paths throw, as the [[noreturn]] declaration demands. Settings must be linked, or the
    // assertion in SharedSettings fires instead.
    if (LinkedSettings().HasMods()) {
        throw ScriptError(message);
    }
    throw std::runtime_error(message);
}

// One list serves reading and writing, so both sides keep the same order. The linked settings, map
// and borders are not part of it, and a game that has been read must be linked again.
void GameZk::Fields(BinaryIO& io) {
    io("ID", ID);
    io("LastTurnRevision", LastTurnRevision);
    io("LastTurnTime", LastTurnTime);
    io("MoveOrderOpt", MoveOrderOpt);
    io("NumberOfTurns", NumberOfTurns);
    io("OpenSeatExpirationDate", OpenSeatExpirationDate);
    io("OpenSeats", OpenSeats);
    io("Players", Players);
    io("PublicModDataSerialized", PublicModDataSerialized);
    io("ServerTime", ServerTime);
    io("Started", Started);
    io("StartedDistribution", StartedDistribution);
    io("State", State);
    io("VotedToEndGame", VotedToEndGame);
    if (io.IsReading()) {
        // Seats that were just read do not yet point to this game, so this has to follow the
        // Players field.
        AdoptPlayers();
    }
}

}  // namespace quorvel
