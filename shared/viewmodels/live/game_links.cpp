/*
 * Loads one open game and holds the record, settings, map and mods that other view models read. A
 * game hosted on this device is answered locally and others by the server, but both replies go
 * through EndGetGameLinks, which stores the settings, obtains the map and then publishes the
 * record. UpdateGameReference links that record to Settings and Map, so both have to be set before
 * it runs. A later refresh puts a new record in place, onto which the cached profiles and the
 * local colour changes are applied again.
 */
#include "shared/viewmodels/live/game_links.hpp"

#include "shared/authority/local/local_host.hpp"
#include "shared/authority/local/server_game_sp.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/breadcrumb.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/games/game_details.hpp"
#include "shared/protocol/games/game_info.hpp"
#include "shared/protocol/requests/game_requests.hpp"
#include "shared/viewmodels/caches/map_details_cache.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"
#include "shared/viewmodels/session/error_handler_vm.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/singleplayer/spe_message.hpp"
#include "shared/viewmodels/toasts/toast_vm.hpp"

namespace quorvel {
namespace {

/// What the server would answer if it hosted the game.
GameLinksReturn LocalLinks(const ServerGameSP& game) {
    GameDetailsAndChat details = Intercept::GameRefresh(game);
    GameLinksReturn links{.GameDetails = std::move(details.GameDetails.value()),
                          .PlayerModDataOpt = std::move(details.PlayerModDataOpt),
                          .PlayerReferences = std::move(details.PlayerReferences),
                          .Settings = Intercept::SPEGameSettings(game)};
    for (const auto& [id, mod] : LocalHost::Current().ModsOf(*links.Settings)) {
        links.Mods.push_back(*mod);
    }
    return links;
}

}  // namespace

std::shared_ptr<GameLinks> GameLinks::Create(GameIDType gameID, std::shared_ptr<ServerGameSP> singlePlayerGameOpt,
                                             DoneDelegate done) {
    Assert::Fatal(!singlePlayerGameOpt || singlePlayerGameOpt->Game.ID == gameID, "SPE game ID out of sync");
    // The callback holds a raw pointer, so a pending timer does not keep the links alive;
    // _lifetime, which belongs to them, drops it when they go.
    auto links = std::make_shared<GameLinks>(gameID, std::move(singlePlayerGameOpt));
    // From a timer, because a request that cannot even be sent is answered before it returns.
    TimerVM::Delay("GameLinks.Create", 0,
                   links->_lifetime.Bind([self = links.get(), done = std::move(done)] { self->Fetch(done); }));
    return links;
}

void GameLinks::Fetch(const DoneDelegate& done) {
    const Stopwatch roundTrip;
    if (SinglePlayerGameOpt) {
        return EndGetGameLinks(done, roundTrip, LocalLinks(*SinglePlayerGameOpt));
    }
    Message::GetGameLinksAsync(SignIn::AuthOpt(), GameID,
                               _lifetime.Bind([this, done, roundTrip](Reply<std::optional<GameLinksReturn>> reply) {
                                   if (reply.Error) {
                                       return Fail(done, *reply.Error);
                                   }
                                   EndGetGameLinks(done, roundTrip, std::move(reply.Require()));
                               }));
}

void GameLinks::EndGetGameLinks(const DoneDelegate& done, const Stopwatch& roundTrip, GameLinksReturn reply) {
    Breadcrumb::Set("Links.EndGetGame");
    Assert::Fatal(reply.Settings, "Settings is null");
    ToastVM::NewToasts(reply.ToastsOpt);
    // Checked before a field is stored, so a game that needs a newer client leaves Settings and
    // Map as they were. A version equal to CurrentVersion passes.
    if (reply.Settings->MinimumVersionRequired > Serializer::CurrentVersion) {
        return Fail(done, ServerException(ErrorTypes::ClientOutOfDate));
    }

    ServerTimeVM::GotServerTime(reply.GameDetails.ServerTime, roundTrip);
    FixGameDetails(reply.GameDetails);
    Settings = reply.Settings;
    Mods = SharedUtility::ToDictionary(reply.Mods, &Mod::ID);
    PlayerModDataOpt = std::move(reply.PlayerModDataOpt);
    HasAnyChat = reply.HasAnyChat;
    // Has to come before endGetMap, whose UpdateGameReference call brings no profiles and relies
    // on the cache.
    UpdatePlayersCache(std::move(reply.PlayerReferences));

    // Holds the record and the chat until the map is there. Map is set first, since
    // UpdateGameReference links the record to it, and done comes last, when GameDetails can be
    // read.
    auto endGetMap = [this, done, game = std::move(reply.GameDetails),
                      chat = std::move(reply.Chat)](std::shared_ptr<const MapDetails> map) {
        Assert::Fatal(map, "map is null");
        Map = std::move(map);
        UpdateGameReference(game);
        done({{}, chat});
    };
    if (SinglePlayerGameOpt) {
        return endGetMap(SinglePlayerGameOpt->Game.SharedMap());
    }
    // When the map cannot be had, the settings and mods stay stored but Map is not set, so
    // IsDonePopulating stays false after a first fetch.
    MapDetailsCacheManager::TryGetMap(
        Settings->MapID, _lifetime.Bind(std::move(endGetMap)),
        _lifetime.Bind([this, done](const ServerException& error) { Fail(done, error); }));
}

void GameLinks::Fail(const DoneDelegate& done, const ServerException& error) {
    _isErrored = true;
    done({{error}});
}

void GameLinks::Dispose() {
    LoggingVM::Log("GameLinks", "Disposing");
    _isDisposed = true;
    _lifetime.Reset();
}

const std::shared_ptr<GameZk>& GameLinks::SharedGameDetails() const {
    // Fails until the first UpdateGameReference; Us, PlayerName and the others that read the
    // record share this precondition.
    Assert::Fatal(_gameDetails, "GameDetails is null");
    return _gameDetails;
}

GamePlayer* GameLinks::Us() const {
    auto& players = GameDetails().Players;
    // The sign-in is not consulted here: the viewer is the first seat that is not an AI, so a
    // signed-out player has a seat too. With AIs alone the result is null.
    if (Settings->SinglePlayer) {
        for (GamePlayer& player : Values(players)) {
            if (!player.IsAI()) {
                return &player;
            }
        }
        return nullptr;
    }
    const auto signedIn = SignIn::PlayerIDOrNull();
    return signedIn ? SharedUtility::GetValueOrNull(players, *signedIn) : nullptr;
}

GamePlayer& GameLinks::RequireUs() const {
    GamePlayer* us = Us();
    Assert::Fatal(us, "us is null");
    return *us;
}

bool GameLinks::IsUs(PlayerIDType playerID) const {
    const GamePlayer* us = Us();
    return us && us->ID() == playerID;
}

std::string GameLinks::PlayerName(PlayerIDType playerID) const {
    return GameDetails().Players.at(playerID).DisplayName(nullptr, true);
}

PlayerNameFn GameLinks::PlayerNames() const {
    // Reads the record at the time of the call, so it follows refreshes, but it holds this and
    // must not outlive the links. The check spares PlayerName an unknown ID, for which at()
    // throws.
    return
        [this](PlayerIDType playerID) { return GameDetails().Players.contains(playerID) ? PlayerName(playerID) : ""; };
}

const GameStanding* GameLinks::LatestStandingOpt() const {
    return Latest && Latest->LatestStanding ? &*Latest->LatestStanding : nullptr;
}

const GameStanding& GameLinks::LatestStanding() const {
    const GameStanding* standing = LatestStandingOpt();
    Assert::Fatal(standing, "LatestStanding is null");
    return *standing;
}

int GameLinks::MustUseCard() const {
    return GameDetails().MustUseCard(RequireUs().ID(), LatestStanding(), Latest->TeammatesOrders);
}

DistributionMode GameLinks::BuildDistribution() const {
    return Map->BuildDistribution(Settings->DistributionModeID,
                                  [this](BonusIDType bonusID) { return GameDetails().BonusValue(bonusID); });
}

void GameLinks::FixGameDetails(GameZk& game) {
    for (GamePlayer& player : Values(game.Players)) {
        if (player.Color && !GameColor::IsValidIndex(player.Color->Index)) {
            player.Color = GameColor::PickRandomBaseColor();
        }
    }
}

void GameLinks::UpdateGameReference(GameZk game, std::optional<std::vector<GamePlayerPlayer>> playerReferences) {
    if (playerReferences) {
        UpdatePlayersCache(std::move(*playerReferences));
    }
    game.LinkSettings(Settings);
    game.LinkMap(Map);
    // The profiles go onto the new record before it is published. One without a seat is logged and
    // skipped, and a seat without a cached profile keeps what it came with.
    for (const GamePlayerPlayer& profile : _playersCache) {
        if (GamePlayer* player = SharedUtility::GetValueOrNull(game.Players, profile.PlayerID)) {
            player->Player = profile;
        } else {
            ErrorHandlerVM::RecordDebugString(
                fmt::format("Player {} in game {} found in cache, but not present in GamePlayer. Ignoring.",
                            profile.PlayerID, GameID));
        }
    }
    // A new object rather than an assignment into the old one, so whoever still shares the old
    // record sees it unchanged. The new one has its own colours, hence the local changes are
    // applied again.
    _gameDetails = std::make_shared<GameZk>(std::move(game));
    ApplyClientColorChanges();
}

void GameLinks::ClientColorChange(PlayerIDType playerID, GameColor color) {
    if (const GamePlayer* player = SharedUtility::GetValueOrNull(GameDetails().Players, playerID)) {
        // try_emplace keeps the first colour. A player changed from red to blue and then to green
        // has red stored by the first call; the second finds the entry and leaves it, so
        // GetTrueColor still gives red, not blue.
        _trueColors.try_emplace(playerID, player->Color);
        _clientColorChanges[playerID] = color;
        ApplyClientColorChanges();
    }
}

void GameLinks::ApplyClientColorChanges() {
    for (const auto& [playerID, color] : _clientColorChanges) {
        if (GamePlayer* player = SharedUtility::GetValueOrNull(GameDetails().Players, playerID)) {
            player->Color = color;
        }
    }
}

std::optional<GameColor> GameLinks::GetTrueColor(PlayerIDType playerID) const {
    // The fallback is looked up even when a true colour is stored, so the player must be in the
    // game either way.
    return SharedUtility::GetOr(_trueColors, playerID, GameDetails().Players.at(playerID).Color);
}

GameInfo GameLinks::CreateGameInfoWithoutChatInfo() const {
    // Settings and Map are dereferenced, so the links must be populated.
    return GameInfo::CreateWithoutChatInfo(
        GameDetails(), *Settings, GameInfoSettings::BuildCachedString(*Settings, Map.get()), *Map, TimeSpan(),
        Settings->CoinEntryFee, Settings->CoinPrize, [](const GamePlayer& player) { return player.DisplayName(); });
}

bool GameLinks::UsesMods(MessageType messageType) const {
    // A mod that the game names but whose files the links did not bring (deleted since, say) may still have hooks
    // that the server runs: the request says so, and the server decides.
    return std::ranges::any_of(Keys(Settings->Mods), [&](ModIDType modID) {
        const auto mod = Mods.find(modID);
        return mod == Mods.end() || mod->second.HooksMessage(messageType, Settings->TournamentID.has_value());
    });
}

}  // namespace quorvel
