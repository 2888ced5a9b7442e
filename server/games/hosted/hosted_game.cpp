#include "server/games/hosted/hosted_game.hpp"

#include "shared/ai/bot_factory.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/mods/mod.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/mods/context/mod_context.hpp"

namespace quorvel::server {
namespace {

/// A change of a seat's state that waits for the next turn, as it is kept.
struct StoredTransition {
    PlayerIDType PlayerID;
    GamePlayerState NewState{};
    bool TurningIntoAI = false;
    bool TakingOverForAI = false;

    void Fields(auto& io) {
        io("PlayerID", PlayerID);
        io("NewState", NewState);
        io("TurningIntoAI", TurningIntoAI);
        io("TakingOverForAI", TakingOverForAI);
    }
};

/// A hosted game as the store keeps it. The profiles of the seats travel apart from the game, so they are kept
/// beside it.
struct StoredGame {
    GameZk Game;
    std::shared_ptr<const GameSettings> Settings;
    std::optional<GameStanding> DistributionStanding;
    std::optional<GameStanding> TurnZeroStanding;
    std::optional<GameStanding> PreviousTurnStanding;
    std::optional<GameStanding> LatestTurnStanding;
    std::optional<Dictionary<PlayerIDType, TerritoryPicks>> ActiveTerritoryPicks;
    std::optional<std::vector<PlayerIDType>> PickOrder;
    std::optional<std::vector<PlayerIDType>> CyclicMoveOrder;
    std::optional<Dictionary<PlayerIDType, OrderList>> ActiveTurnOrders;
    std::optional<std::vector<StoredTransition>> PendingStateTransitions;
    std::optional<OrderList> PendingOrders;
    Dictionary<ModIDType, std::string> PrivateModData;
    Dictionary<ModIDType, Dictionary<PlayerIDType, std::string>> PlayerModData;
    std::string CachedSettingString;
    int CoinPrize = 0;
    int CoinCreationFee = 0;
    std::optional<int> RequiredPlayerCount;
    std::optional<int> MegaGame;
    Dictionary<PlayerIDType, GamePlayerPlayer> Profiles;
    PlayerIDType Creator;
    DateTime Created;
    Bot AIType = Bot::Prod2_0;
    int LastAIID = 0;

    void Fields(auto& io) {
        io("Game", Game);
        io("Settings", Settings);
        io("DistributionStanding", DistributionStanding);
        io("TurnZeroStanding", TurnZeroStanding);
        io("PreviousTurnStanding", PreviousTurnStanding);
        io("LatestTurnStanding", LatestTurnStanding);
        io("ActiveTerritoryPicks", ActiveTerritoryPicks);
        io("PickOrder", PickOrder);
        io("CyclicMoveOrder", CyclicMoveOrder);
        io("ActiveTurnOrders", ActiveTurnOrders);
        io("PendingStateTransitions", PendingStateTransitions);
        io("PendingOrders", PendingOrders);
        io("PrivateModData", PrivateModData);
        io("PlayerModData", PlayerModData);
        io("CachedSettingString", CachedSettingString);
        io("CoinPrize", CoinPrize);
        io("CoinCreationFee", CoinCreationFee);
        io("RequiredPlayerCount", RequiredPlayerCount);
        io("MegaGame", MegaGame);
        io("Profiles", Profiles);
        io("Creator", Creator);
        io("Created", Created);
        io("AIType", AIType);
        io("LastAIID", LastAIID);
    }
};

template <class T>
std::optional<T> Copy(const std::shared_ptr<const T>& value) {
    return value ? std::optional<T>(*value) : std::nullopt;
}

template <class T>
std::shared_ptr<const T> Share(std::optional<T>& value) {
    return value ? std::make_shared<const T>(std::move(*value)) : nullptr;
}

DateTime VacationEnd(const GamePlayer& seat) {
    return seat.Player ? seat.Player->OnVacationUntil : DateTime::MinValue;
}

/// The longest that a game's turns run on in one request, when the AIs alone are left to play it.
constexpr int kMostAITurnsAtOnce = 2;

}  // namespace

Bytes HostedGame::Serialize() const {
    StoredGame stored{.Game = Game,
                      .Settings = Game.SharedSettings(),
                      .DistributionStanding = Copy(DistributionStanding),
                      .TurnZeroStanding = Copy(TurnZeroStanding),
                      .PreviousTurnStanding = Copy(PreviousTurnStanding),
                      .ActiveTerritoryPicks = ActiveTerritoryPicks,
                      .PickOrder = PickOrder,
                      .CyclicMoveOrder = CyclicMoveOrder,
                      .ActiveTurnOrders = ActiveTurnOrders,
                      .PendingOrders = PendingOrdersOpt,
                      .PrivateModData = PrivateModDataSerialized,
                      .PlayerModData = PlayerModData,
                      .CachedSettingString = CachedSettingString,
                      .CoinPrize = CoinPrize,
                      .CoinCreationFee = CoinCreationFee,
                      .RequiredPlayerCount = RequiredPlayerCount,
                      .MegaGame = MegaGame,
                      .Creator = Creator,
                      .Created = Created,
                      .AIType = AIType,
                      .LastAIID = LastAIID};
    if (LatestTurnStanding) {
        stored.LatestTurnStanding = *LatestTurnStanding;
    }
    if (PendingStateTransitions) {
        stored.PendingStateTransitions.emplace();
        for (const PendingStateTransition& transition : *PendingStateTransitions) {
            stored.PendingStateTransitions->push_back(
                {transition.PlayerID, transition.NewState, transition.TurningIntoAI, transition.TakingOverForAI});
        }
    }
    for (const auto& [playerID, seat] : Game.Players) {
        if (seat.Player) {
            stored.Profiles.emplace(playerID, *seat.Player);
        }
    }
    return SerializeBinaryHelper(stored);
}

HostedGame HostedGame::Deserialize(ByteSpan bytes, std::shared_ptr<const MapDetails> map,
                                   std::vector<GameTurnPtr> turns) {
    auto stored = DeserializeBinaryHelper<StoredGame>(bytes);
    HostedGame game;
    game.Game = std::move(stored.Game);
    game.Game.LinkSettings(stored.Settings);
    game.Game.LinkMap(std::move(map));
    for (GamePlayer& seat : Values(game.Game.Players)) {
        if (GamePlayerPlayer* profile = SharedUtility::GetValueOrNull(stored.Profiles, seat.ID())) {
            seat.Player = *profile;
        }
    }
    game.DistributionStanding = Share(stored.DistributionStanding);
    game.TurnZeroStanding = Share(stored.TurnZeroStanding);
    game.PreviousTurnStanding = Share(stored.PreviousTurnStanding);
    if (stored.LatestTurnStanding) {
        game.LatestTurnStanding = std::move(*stored.LatestTurnStanding);
    }
    game.Turns = std::move(turns);
    game.StoredTurns = static_cast<int>(game.Turns.size());
    game.ActiveTerritoryPicks = std::move(stored.ActiveTerritoryPicks);
    game.PickOrder = std::move(stored.PickOrder);
    game.CyclicMoveOrder = std::move(stored.CyclicMoveOrder);
    game.ActiveTurnOrders = std::move(stored.ActiveTurnOrders);
    if (stored.PendingStateTransitions) {
        game.PendingStateTransitions.emplace();
        for (const StoredTransition& transition : *stored.PendingStateTransitions) {
            game.PendingStateTransitions->push_back(
                {transition.PlayerID, transition.NewState, transition.TurningIntoAI, transition.TakingOverForAI});
        }
    }
    game.PendingOrdersOpt = std::move(stored.PendingOrders);
    game.PrivateModDataSerialized = std::move(stored.PrivateModData);
    game.PlayerModData = std::move(stored.PlayerModData);
    game.CachedSettingString = std::move(stored.CachedSettingString);
    game.CoinPrize = stored.CoinPrize;
    game.CoinCreationFee = stored.CoinCreationFee;
    game.RequiredPlayerCount = stored.RequiredPlayerCount;
    game.MegaGame = stored.MegaGame;
    game.Creator = stored.Creator;
    game.Created = stored.Created;
    game.AIType = stored.AIType;
    game.LastAIID = stored.LastAIID;
    return game;
}

GamePlayer* HostedGame::FindSeat(PlayerIDType playerID) {
    return SharedUtility::GetValueOrNull(Game.Players, playerID);
}

const GamePlayer* HostedGame::FindSeat(PlayerIDType playerID) const {
    return SharedUtility::GetValueOrNull(Game.Players, playerID);
}

GamePlayer& HostedGame::Seat(PlayerIDType playerID) {
    GamePlayer* seat = FindSeat(playerID);
    Require(seat != nullptr, ErrorTypes::NotInGame);
    return *seat;
}

bool HostedGame::IsRunning() const {
    return Game.State == GameState::DistributingTerritories || Game.State == GameState::Playing;
}

bool HostedGame::WaitsFor(const GamePlayer& seat) const {
    if (seat.IsAIOrHumanTurnedIntoAI()) {
        return false;
    }
    if (Game.State == GameState::WaitingForPlayers) {
        return seat.State == GamePlayerState::Invited;
    }
    return IsRunning() && seat.State == GamePlayerState::Playing && !seat.HasCommittedOrders;
}

void HostedGame::Start() {
    Require(Game.State == GameState::WaitingForPlayers, ErrorTypes::InvalidGameState);
    // Those who never answered are not in the game.
    for (GamePlayer& seat : Values(Game.Players)) {
        if (seat.State == GamePlayerState::Invited) {
            seat.State = GamePlayerState::Declined;
        }
    }
    Game.OpenSeats.clear();
    Require(Game.PlayingPlayers().size() >= 2, ErrorTypes::TooFewPlayers);
    if (Settings().AtStartDivideIntoTeamsOf > 0) {
        DetermineRandomTeams();
    }
    for (GamePlayer* seat : Game.PlayingPlayers()) {
        seat->TurnSince = seat->SpeedRecordBase = TimeZk::Now();
    }
    StartTerritoryDistributionPhase();
    PlayAIs();
}

void HostedGame::PlayAIs() {
    const auto aisToMove = [&] {
        return IsRunning() && std::ranges::any_of(Game.PlayingPlayers(), [](const GamePlayer* seat) {
                   return seat->IsAIOrHumanTurnedIntoAI() && !seat->HasCommittedOrders;
               });
    };
    const int turnsBefore = Game.NumberOfLogicalTurns();
    while (aisToMove() && Game.NumberOfLogicalTurns() - turnsBefore < kMostAITurnsAtOnce) {
        MakeAIOrders(BotFactory::MakerOf(AIType));
    }
}

void HostedGame::ConvertHumanToAI(PlayerIDType playerID) {
    Seat(playerID).HumanTurnedIntoAI = true;
}

void HostedGame::AddTransition(const PendingStateTransition& transition) {
    if (PendingStateTransitions) {
        PendingStateTransitions->push_back(transition);
    }
}

void HostedGame::Boot(PlayerIDType playerID, std::optional<PlayerIDType> bootedBy) {
    GamePlayer& seat = Seat(playerID);
    Require(IsRunning(), ErrorTypes::InvalidGameState);
    Require(seat.State == GamePlayerState::Playing && !seat.IsAIOrHumanTurnedIntoAI(), ErrorTypes::CannotDoubleBoot);
    Require(!seat.HasCommittedOrders, ErrorTypes::CannotBootComitted);
    seat.BootedBy = bootedBy;
    seat.BootedDuration = TimeZk::Now() - seat.TurnSince;
    ++seat.TimesBooted;
    if (Settings().BootedPlayersTurnIntoAIs) {
        AddTransition({playerID, GamePlayerState::Booted, true});
        ConvertHumanToAI(playerID);
        PlayAIs();
        return;
    }
    seat.State = GamePlayerState::Booted;
    AddTransition({playerID, GamePlayerState::Booted});
    OnPlayerRemoved(bootedBy);
    PlayAIs();
}

bool HostedGame::BootThoseOutOfTime() {
    if (!IsRunning() || !Settings().AutoBootEnabled()) {
        return false;
    }
    const DateTime now = TimeZk::Now();
    bool booted = false;
    for (const PlayerIDType playerID : SharedUtility::ToVector(Keys(Game.Players))) {
        const GamePlayer& seat = Game.Players.at(playerID);
        if (IsRunning() && WaitsFor(seat) &&
            now - seat.TurnSince > seat.BootableAt(BootTimer::Auto, [&] { return VacationEnd(seat); })) {
            Boot(playerID, std::nullopt);
            booted = true;
        }
    }
    return booted;
}

std::optional<DateTime> HostedGame::NextWake() const {
    if (!IsRunning()) {
        return std::nullopt;
    }
    std::optional<DateTime> wake;
    const bool humansPlay = std::ranges::any_of(
        Game.PlayingPlayers(), [](const GamePlayer* seat) { return !seat->IsAIOrHumanTurnedIntoAI(); });
    if (!humansPlay) {
        return TimeZk::Now();
    }
    if (Settings().AutoBootEnabled()) {
        for (const GamePlayer* seat : Game.PlayingPlayers()) {
            if (WaitsFor(*seat)) {
                const TimeSpan allowed = seat->BootableAt(BootTimer::Auto, [&] { return VacationEnd(*seat); });
                const DateTime due = allowed == TimeSpan::MaxValue ? DateTime::MaxValue : seat->TurnSince + allowed;
                wake = wake ? std::min(*wake, due) : due;
            }
        }
    }
    return wake == DateTime::MaxValue ? std::nullopt : wake;
}

bool HostedGame::IsVotedToEnd() const {
    const auto humans = SharedUtility::Where(Game.PlayingPlayers(), std::not_fn(&GamePlayer::IsAIOrHumanTurnedIntoAI));
    return !humans.empty() && std::ranges::all_of(humans, [&](const GamePlayer* seat) {
        return Game.VotedToEndGame.contains(seat->ID());
    });
}

void HostedGame::VoteToEnd(PlayerIDType playerID, bool endGame) {
    const GamePlayer& seat = Seat(playerID);
    Require(IsRunning(), ErrorTypes::InvalidGameState);
    Require(seat.State == GamePlayerState::Playing, ErrorTypes::InvalidPlayerState);
    Require(!Settings().TournamentID, ErrorTypes::CannotVoteToEndTournamentOrLadderGame);
    if (endGame) {
        Game.VotedToEndGame[playerID] = TimeZk::Now();
    } else {
        Game.VotedToEndGame.erase(playerID);
    }
    if (endGame && IsVotedToEnd()) {
        EndGame(true, false);
    }
}

void HostedGame::AcceptSurrender(PlayerIDType acceptor, PlayerIDType surrendering, bool accept) {
    Require(acceptor != surrendering, ErrorTypes::ArgumentError);
    const GamePlayer& accepting = Seat(acceptor);
    Require(accepting.State == GamePlayerState::Playing, ErrorTypes::InvalidPlayerState);
    GamePlayer& seat = Seat(surrendering);
    Require(IsRunning(), ErrorTypes::InvalidGameState);
    Require(seat.State == GamePlayerState::Playing && seat.Surrendered, ErrorTypes::InvalidPlayerState);
    if (!accept) {
        seat.PlayersAcceptedMySurrender.erase(acceptor);
        return;
    }
    seat.PlayersAcceptedMySurrender[acceptor] = TimeZk::Now();
    // Surrendering again has the engine look whether everyone has now accepted.
    Surrender(surrendering, true);
    PlayAIs();
}

void HostedGame::UnCommit(PlayerIDType playerID) {
    GamePlayer& seat = Seat(playerID);
    Require(IsRunning(), ErrorTypes::InvalidGameState);
    Require(seat.State == GamePlayerState::Playing && seat.HasCommittedOrders, ErrorTypes::InvalidPlayerState);
    seat.HasCommittedOrders = false;
    seat.HasUnCommitttedThisTurn = true;
    ++seat.OrdersRevision;
}

void HostedGame::TakeOverForAI(PlayerIDType playerID) {
    GamePlayer& seat = Seat(playerID);
    Require(IsRunning(), ErrorTypes::InvalidGameState);
    Require(seat.State == GamePlayerState::Playing && seat.HumanTurnedIntoAI &&
                seat.TimesComeBackFromAI < Settings().TimesCanComeBackFromAI,
            ErrorTypes::InvalidPlayerState);
    seat.HumanTurnedIntoAI = false;
    ++seat.TimesComeBackFromAI;
    AddTransition({playerID, GamePlayerState::Playing, false, true});
}

bool HostedGame::InvokeModHookInternal(ModHook hook, const ModHookArguments& arguments,
                                       std::optional<ModIDType> onlyThisModOpt) {
    if (!Settings().HasMods()) {
        return false;
    }
    Require(Mods.size() == Settings().Mods.size(), ErrorTypes::ModKeyNotFound);
    if (!_modContext.Context) {
        const auto errorOccurred = [failed = ModFailed](const Mod& mod, const std::string& report) {
            std::string shown = fmt::format("Sorry, the mod \"{}\" has failed.  Error: \n{}", mod.Name, report);
            if (failed) {
                failed(mod, shown);
            }
            throw ServerException(ErrorTypes::ModFailed, std::move(shown));
        };
        _modContext.Context = mods::CreateModContext({.Description = fmt::format("Game {}", Game.ID),
                                                      .Mods = Mods,
                                                      .LinePrinted = [](ModIDType, const std::string&) {},
                                                      .ErrorOccurred = errorOccurred});
    }
    return _modContext.Context->InvokeHook(*this, hook, arguments, onlyThisModOpt);
}

}  // namespace quorvel::server
