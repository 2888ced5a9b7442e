#include "server/games/hosted/hosted_game.hpp"

#include <algorithm>
#include <any>
#include <iterator>
#include <utility>

#include "server/games/hosted/hooks_outside.hpp"
#include "server/store/outside_the_write.hpp"
#include "server/store/store.hpp"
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

/// A hosted game as the store keeps it: the fields of the game itself, in the order in which they are stored, with
/// the settings and the seats' profiles, which the game links and holds in its seats, travelling beside it.
struct StoredGame {
    HostedGame& Stored;
    std::shared_ptr<const GameSettings> Settings;
    Dictionary<PlayerIDType, GamePlayerPlayer> Profiles;

    void Fields(auto& io) {
        io("Game", Stored.Game);
        io("Settings", Settings);
        io("DistributionStanding", Stored.DistributionStanding);
        io("TurnZeroStanding", Stored.TurnZeroStanding);
        io("PreviousTurnStanding", Stored.PreviousTurnStanding);
        io("LatestTurnStanding", Stored.LatestTurnStanding);
        io("ActiveTerritoryPicks", Stored.ActiveTerritoryPicks);
        io("PickOrder", Stored.PickOrder);
        io("CyclicMoveOrder", Stored.CyclicMoveOrder);
        io("ActiveTurnOrders", Stored.ActiveTurnOrders);
        io("PendingStateTransitions", Stored.PendingStateTransitions);
        io("PendingOrders", Stored.PendingOrdersOpt);
        io("PrivateModData", Stored.PrivateModDataSerialized);
        io("PlayerModData", Stored.PlayerModData);
        io("CachedSettingString", Stored.CachedSettingString);
        io("CoinPrize", Stored.CoinPrize);
        io("CoinCreationFee", Stored.CoinCreationFee);
        io("RequiredPlayerCount", Stored.RequiredPlayerCount);
        io("MegaGame", Stored.MegaGame);
        io("Profiles", Profiles);
        io("Creator", Stored.Creator);
        io("Created", Stored.Created);
        io("AIType", Stored.AIType);
        io("LastAIID", Stored.LastAIID);
    }
};

DateTime VacationEnd(const GamePlayer& seat) {
    return seat.Player ? seat.Player->OnVacationUntil : DateTime::MinValue;
}

/// Of a game that banks boot time: how much is banked for each second that a turn takes. The setting is in seconds
/// a minute in a real-time game and in minutes a day in a game of days.
double BankedPerSecond(const GameSettings& settings) {
    const double perPeriod = std::max(0, settings.BankingBootTimes.value_or(0));
    return perPeriod / (settings.RealTimeGame ? 60.0 : 24.0 * 60.0);
}

/// The most that a bank grows to: what a game may give its players at the start.
TimeSpan MostBankedTime(const GameSettings& settings) {
    return TimeSpan::FromMinutes(settings.RealTimeGame ? GameSettings::MaxInitialBankInRealTimeGames
                                                       : GameSettings::MaximumDirectBootTimeForMultiDayGames);
}

/// The longest that a game's turns run on in one request, when the AIs alone are left to play it.
constexpr int kMostAITurnsAtOnce = 2;

}  // namespace

Bytes HostedGame::Serialize(std::uint16_t version) const {
    // Writing changes nothing of the game.
    StoredGame stored{.Stored = const_cast<HostedGame&>(*this), .Settings = Game.SharedSettings()};
    for (const auto& [playerID, seat] : Game.Players) {
        if (seat.Player) {
            stored.Profiles.emplace(playerID, *seat.Player);
        }
    }
    return SerializeBinaryHelper(stored, version);
}

HostedGame HostedGame::Deserialize(ByteSpan bytes, std::uint16_t version, std::shared_ptr<const MapDetails> map,
                                   std::vector<GameTurnPtr> turns) {
    HostedGame game;
    StoredGame stored{.Stored = game};
    BinaryIO::Reader(bytes, version).Bare(stored);
    game.Game.LinkSettings(stored.Settings);
    game.Game.LinkMap(std::move(map));
    for (GamePlayer& seat : Values(game.Game.Players)) {
        if (GamePlayerPlayer* profile = SharedUtility::GetValueOrNull(stored.Profiles, seat.ID())) {
            seat.Player = *profile;
        }
    }
    game.Turns = std::move(turns);
    game.StoredTurns = static_cast<int>(game.Turns.size());
    game.StoredLastTurn = game.Turns.empty() ? nullptr : game.Turns.back();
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
    // The mods' start hooks run outside any writing transaction.
    RunHooksOf(*this, "start", [](HostedGame& game) { game.StartHere(); });
}

void HostedGame::StartHere() {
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
    // Only a game that banks boot time gives a bank to start with.
    const TimeSpan initialBank =
        Settings().BankingBootTimes ? std::max(Settings().InitialBank, TimeSpan::Zero) : TimeSpan::Zero;
    for (GamePlayer* seat : Game.PlayingPlayers()) {
        seat->TurnSince = seat->SpeedRecordBase = TimeZk::Now();
        seat->TimeBanked = initialBank;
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

bool HostedGame::MarkBooted(PlayerIDType playerID, std::optional<PlayerIDType> bootedBy) {
    GamePlayer& seat = Seat(playerID);
    Require(IsRunning(), ErrorTypes::InvalidGameState);
    Require(seat.State == GamePlayerState::Playing && !seat.IsAIOrHumanTurnedIntoAI(), ErrorTypes::CannotDoubleBoot);
    Require(!seat.HasCommittedOrders, ErrorTypes::CannotBootComitted);
    seat.BootedBy = bootedBy;
    seat.BootedDuration = TimeZk::Now() - seat.TurnSince;
    ++seat.TimesBooted;
    NewlyBooted.emplace_back(playerID, Game.NumberOfLogicalTurns());
    if (Settings().BootedPlayersTurnIntoAIs) {
        AddTransition({playerID, GamePlayerState::Booted, true});
        ConvertHumanToAI(playerID);
        return false;
    }
    seat.State = GamePlayerState::Booted;
    AddTransition({playerID, GamePlayerState::Booted});
    return true;
}

void HostedGame::Boot(PlayerIDType playerID, std::optional<PlayerIDType> bootedBy) {
    if (MarkBooted(playerID, bootedBy)) {
        OnPlayerRemoved(bootedBy);
    }
    PlayAIs();
}

bool HostedGame::BootThoseOutOfTime() {
    if (!IsRunning() || !Settings().AutoBootEnabled()) {
        return false;
    }
    // Every seat whose time is up goes at once: booting them one by one would end a game of two idle players at
    // the first boot and hand the win to the other, who kept it waiting as long.
    const DateTime now = TimeZk::Now();
    std::vector<PlayerIDType> due;
    for (const auto& [playerID, seat] : Game.Players) {
        if (WaitsFor(seat) &&
            now - seat.TurnSince > seat.BootableAt(BootTimer::Auto, [&] { return VacationEnd(seat); })) {
            due.push_back(playerID);
        }
    }
    if (due.empty()) {
        return false;
    }
    bool removed = false;
    for (const PlayerIDType playerID : due) {
        removed = MarkBooted(playerID, std::nullopt) || removed;
    }
    if (removed) {
        OnPlayerRemoved(std::nullopt);
    }
    PlayAIs();
    return true;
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

void HostedGame::UpdateBankedTimes() {
    const GameSettings& settings = Settings();
    if (!settings.BankingBootTimes) {
        return;
    }
    const DateTime now = TimeZk::Now();
    const TimeSpan bootTime = settings.GetBootTime(BootTimer::Direct);
    const double bankedPerSecond = BankedPerSecond(settings);
    const TimeSpan most = MostBankedTime(settings);
    for (GamePlayer* seat : Game.PlayingPlayers()) {
        const TimeSpan turnTook = std::max(now - seat->TurnSince, TimeSpan::Zero);
        // Who committed as a player holds a sample of how long they took; the AI spends nothing. Time on a
        // vacation that the game allows is not kept against the bank either.
        const bool onVacation = settings.AllowVacations && VacationEnd(*seat) > seat->TurnSince;
        if (!seat->IsAIOrHumanTurnedIntoAI() && !onVacation && bootTime != TimeSpan::MaxValue &&
            !seat->SpeedSamplesForBoot.empty()) {
            const TimeSpan took = std::min(TimeSpan::FromSeconds(seat->SpeedSamplesForBoot.back()), turnTook);
            if (took > bootTime) {
                seat->TimeBanked = std::max(seat->TimeBanked - (took - bootTime), TimeSpan::Zero);
            }
        }
        const TimeSpan gained = turnTook * bankedPerSecond;
        seat->TimeBanked = std::min(seat->TimeBanked + gained, std::max(most, seat->TimeBanked));
    }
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
    Require(Settings().OffersVoteToEnd(), ErrorTypes::CannotVoteToEndTournamentOrLadderGame);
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

std::vector<ModFunctionPerf> HostedGame::TakeModPerformance() {
    return _modContext.Take();
}

void HostedGame::AddModPerformance(std::vector<ModFunctionPerf> performance) {
    std::ranges::move(performance, std::back_inserter(_modContext.Untaken));
}

std::vector<ModFunctionPerf> HostedGame::OwnModContext::Take() {
    std::vector<ModFunctionPerf> taken = std::exchange(Untaken, {});
    if (Context) {
        std::ranges::move(Context->TakePerformance(), std::back_inserter(taken));
    }
    return taken;
}

bool HostedGame::InvokeModHookInternal(ModHook hook, const ModHookArguments& arguments,
                                       std::optional<ModIDType> onlyThisModOpt) {
    if (!Settings().HasMods()) {
        return false;
    }
    Require(Mods.size() == Settings().Mods.size(), ErrorTypes::ModKeyNotFound);
    // A hook may run for seconds, which the store's writer, and the rows that a write locked, would wait for: the
    // steps that run hooks run them outside the write (`RunHooks`).
    if (Store::WritingHere()) {
        throw ServerException(ErrorTypes::ServerError, "A mod's hook was to run inside a write");
    }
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

namespace {

/// What the work outside the write made of the game.
struct MadeOfGame {
    std::any Result;
    Bytes Game;
    std::vector<GameTurnPtr> Turns;
    std::vector<std::pair<PlayerIDType, int>> NewlyBooted;
    std::vector<ModFunctionPerf> Performance;
};

/// The step, the mods as the write linked them, and the game as the step finds it: what the work is done from.
std::string KeyOf(std::string_view what, const HostedGame& game, const Bytes& bytes) {
    std::string key = fmt::format("{}/{}", what, game.Turns.size());
    for (const std::shared_ptr<const Mod>& mod : game.Mods) {
        key += fmt::format("/{}@{}", mod->ID.GetValue(), mod->LastModifiedDate.Ticks());
    }
    key += '/';
    key.append(bytes.begin(), bytes.end());
    return key;
}

/// The game as the work left it, with what only the write's own game knows: which turns the store holds already,
/// the mods that it linked, and who was booted since it was loaded.
void TakeMade(HostedGame& game, const MadeOfGame& made) {
    HostedGame after =
        HostedGame::Deserialize(made.Game, Serializer::CurrentVersion, game.Game.SharedMap(), made.Turns);
    after.StoredTurns = game.StoredTurns;
    after.StoredLastTurn = game.StoredLastTurn;
    after.Mods = game.Mods;
    after.ModFailed = game.ModFailed;
    after.NewlyBooted = game.NewlyBooted;
    after.NewlyBooted.insert(after.NewlyBooted.end(), made.NewlyBooted.begin(), made.NewlyBooted.end());
    std::vector<ModFunctionPerf> performance = game.TakeModPerformance();
    performance.insert(performance.end(), made.Performance.begin(), made.Performance.end());
    after.AddModPerformance(std::move(performance));
    game = std::move(after);
}

}  // namespace

std::any RunHooks(HostedGame& game, std::string_view what, std::function<std::any(HostedGame&)> work) {
    if (!game.Settings().HasMods() || !Store::WritingHere()) {
        return work(game);
    }
    OutsideTheWrite* const outside = OutsideTheWrite::Here();
    if (!outside) {
        throw ServerException(ErrorTypes::ServerError, "A game's mods were asked to run inside a write");
    }
    const std::string step = fmt::format("{} {}", what, outside->Count(std::string(what)));
    Bytes bytes = game.Serialize(Serializer::CurrentVersion);
    std::string key = KeyOf(what, game, bytes);
    if (const OutsideTheWrite::Outcome* done = outside->Done(key)) {
        if (done->Failure) {
            // The hooks would fail alike on the same game: the failure is told again, and filed once.
            std::rethrow_exception(done->Failure);
        }
        const auto& made = std::any_cast<const MadeOfGame&>(done->Made);
        TakeMade(game, made);
        return made.Result;
    }
    outside->Ask(step, std::move(key),
                 [bytes = std::move(bytes), map = game.Game.SharedMap(), turns = game.Turns, mods = game.Mods,
                  failed = game.ModFailed, work = std::move(work)]() -> std::any {
                     HostedGame copy = HostedGame::Deserialize(bytes, Serializer::CurrentVersion, map, turns);
                     copy.Mods = mods;
                     copy.ModFailed = failed;
                     MadeOfGame made;
                     made.Result = work(copy);
                     made.Game = copy.Serialize(Serializer::CurrentVersion);
                     made.Turns = copy.Turns;
                     made.NewlyBooted = copy.NewlyBooted;
                     made.Performance = copy.TakeModPerformance();
                     return made;
                 });
    throw WorkAskedOutsideTheWrite();
}

}  // namespace quorvel::server
