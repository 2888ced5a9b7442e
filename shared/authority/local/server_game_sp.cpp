/*
 * Adapts the shared game authority to a game played on one device. Picks, orders, surrenders, mod
 * messages and AI turns pass through `RestoreOnFailure`, which puts the game back as it was when
 * the work throws, so that a refusal leaves no half-made change. Mod hooks run in a context that
 * is made on first use and turns a mod's error into a `ServerException`. The tutorial replaces the
 * usual test for the end of a game with a goal of its own, checked after each turn.
 */
#include "shared/authority/local/server_game_sp.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "shared/authority/local/local_host.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/mods/mod.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/games/game_info.hpp"
#include "shared/protocol/players/player.hpp"

namespace quorvel {
namespace {

/// These levels were balanced against the first production bot.
constexpr std::array kLevelsOfFirstBot{BuiltInTemplate::SP1, BuiltInTemplate::SP2, BuiltInTemplate::SP3,
                                       BuiltInTemplate::SP4, BuiltInTemplate::C1,  BuiltInTemplate::C2};

constexpr std::string_view kTutorialGoal = "Africa";

// The line is logged before the throw, so it is there even if a caller swallows the exception.
[[noreturn]] void FailWithModError(const Mod& mod, const std::string& report) {
    LocalHost::ModLogHandler(mod.ID, "ERROR: " + report);
    throw ServerException(ErrorTypes::ModFailed,
                          fmt::format("Sorry, the mod \"{}\" has failed.  Error: \n{}", mod.Name, report));
}

std::unique_ptr<IModContext> CreateModContext(const GameSettings& settings) {
    const LocalHost& host = LocalHost::Current();
    Assert::Fatal(host.CreateModContext, "Nothing has been installed to run mods");
    const auto mods = host.ModsOf(settings);
    return host.CreateModContext({.Description = "SPGame",
                                  .Mods = SharedUtility::ToVector(Values(mods)),
                                  .LinePrinted = LocalHost::ModLogHandler,
                                  .ErrorOccurred = FailWithModError});
}

}  // namespace

template <class Change>
auto ServerGameSP::RestoreOnFailure(Change change, Keep keep) {
    // The latest standing is most of a game's size. A change that leaves it alone keeps that very object, uncopied.
    ClonePtr<GameStanding> untouched;
    if (keep == Keep::AllButStanding) {
        // Taken out so that the copy below has no standing to duplicate, and put back before the
        // change runs.
        untouched = std::exchange(LatestTurnStanding, nullptr);
    }
    std::optional<ServerGameSP> before;
    try {
        before.emplace(*this);
    } catch (...) {
        // Copying can throw too, and the game would then be left without its standing.
        LatestTurnStanding = std::move(untouched);
        throw;
    }
    if (keep == Keep::AllButStanding) {
        LatestTurnStanding = std::move(untouched);
    }
    try {
        return change();
    } catch (...) {
        // The copy was made without a standing, so the present one is moved into it before it
        // replaces the game. `AllButStanding` therefore suits only a change that does not edit the
        // standing: such an edit would survive the failure.
        if (keep == Keep::AllButStanding) {
            before->LatestTurnStanding = std::move(LatestTurnStanding);
        }
        *this = std::move(*before);
        throw;
    }
}

// The player's own flag is ignored, since the question is asked before they commit. With nobody
// else in play the answer is true.
bool ServerGameSP::IsLastToCommit(PlayerIDType playerID) const {
    return std::ranges::none_of(Game.PlayingPlayers(), [&](const GamePlayer* player) {
        return player->ID() != playerID && !player->HasCommittedOrders;
    });
}

bool ServerGameSP::TerritoriesPicked(PlayerIDType playerID, const TerritoryPicks& picks, bool autopilotUsed) {
    return RestoreOnFailure([&] { return ServerGame::TerritoriesPicked(playerID, picks, autopilotUsed); });
}

bool ServerGameSP::SendOrders(PlayerIDType playerID, int turnNumber, const OrderList& orders, bool autopilotUsed) {
    // Only the last commit resolves the turn: the others leave the standing as it was, refused or not.
    return RestoreOnFailure([&] { return ServerGame::SendOrders(playerID, turnNumber, orders, autopilotUsed); },
                            IsLastToCommit(playerID) ? Keep::All : Keep::AllButStanding);
}

bool ServerGameSP::Surrender(PlayerIDType playerID, bool surrender) {
    return RestoreOnFailure([&] { return ServerGame::Surrender(playerID, surrender); });
}

std::string ServerGameSP::GameCustomMessage(PlayerIDType sentBy, ModIDType modID, std::string_view payload) {
    return RestoreOnFailure([&] { return ServerGame::GameCustomMessage(sentBy, modID, payload); });
}

void ServerGameSP::TakeAiTurns() {
    TakeAiTurns(BotFactory::MakerOf(SinglePlayerBot()));
}

void ServerGameSP::TakeAiTurns(const BotMaker& makeBot) {
    Assert::Fatal(Game.State == GameState::DistributingTerritories || Game.State == GameState::Playing,
                  "TakeAiTurns called with invalid game state ({})", EnumName(Game.State));
    // One copy covers all the AIs: if the third bot fails, the commits of the first two are undone
    // as well.
    RestoreOnFailure([&] { MakeAIOrders(makeBot, AIDirectives()); });
}

Bot ServerGameSP::SinglePlayerBot() const {
    // For the listed levels the game's own `AIType` is ignored.
    return SharedUtility::Contains(kLevelsOfFirstBot, Settings().TemplateIDUsed) ? Bot::Prod1_0 : AIType;
}

// The span refers to `AIDirectivesOpt` itself, so it must not outlive a change of that field.
std::span<const std::string> ServerGameSP::AIDirectives() const {
    return AIDirectivesOpt ? *AIDirectivesOpt : std::span<const std::string>();
}

// The end. A local game is over for good once its human is out, and the tutorial only when its goal is reached.

bool ServerGameSP::IsTutorial() const {
    return Settings().TemplateIDUsed == BuiltInTemplate::Tutorial;
}

// Keeps the usual tests from ending the tutorial; `CheckEndTutorial` looks for its goal instead.
GameOverState ServerGameSP::IsGameOver() const {
    return IsTutorial() ? GameOverState::StillGoing : ServerGame::IsGameOver();
}

// An AI that leaves changes nothing here. When a human leaves, the game ends without winners,
// however many AIs remain.
void ServerGameSP::EndIfHuman(const GamePlayer& playerWhoLeft) {
    if (!playerWhoLeft.IsAI()) {
        EndGame(false, true);
    }
}

void ServerGameSP::PostTurnAdvance() {
    if (IsTutorial()) {
        CheckEndTutorial();
    }
}

void ServerGameSP::CheckEndTutorial() {
    const auto bonuses = Values(Map().Bonuses);
    const BonusDetails& goal =
        SharedUtility::First(bonuses, [](const BonusDetails& bonus) { return bonus.Name == kTutorialGoal; });
    const auto isNeutral = [&](TerritoryIDType id) { return LatestTurnStanding->Territories.at(id).IsNeutral(); };
    // A single neutral territory keeps the tutorial going. Who holds the others does not matter:
    // the goal is reached once all are owned, even by different players.
    if (std::ranges::any_of(goal.Territories, isNeutral)) {
        return;
    }
    // Every seat is marked as won, the AIs' included, before `EndGame` is told that there are
    // winners.
    for (GamePlayer& player : Values(Game.Players)) {
        player.State = GamePlayerState::Won;
    }
    EndGame(false, false);
}

void ServerGameSP::ConvertHumanToAI(PlayerIDType) {
    throw InvalidOperationException("A local game never hands a human's seat to the AI");
}

bool ServerGameSP::InvokeModHookInternal(ModHook hook, const ModHookArguments& arguments,
                                         std::optional<ModIDType> onlyThisModOpt) {
    // Returning early means that a game without mods never needs a mod runner to be installed.
    if (!Settings().HasMods()) {
        return false;
    }
    if (!_modContext.Context) {
        _modContext.Context = CreateModContext(Settings());
    }
    return _modContext.Context->InvokeHook(*this, hook, arguments, onlyThisModOpt);
}

GameInfo ServerGameSP::CreateGameInfoSPE() const {
    const auto nameOf = [](const GamePlayer& player) { return player.Player ? player.Player->DisplayName : ""; };
    return GameInfo::CreateWithoutChatInfo(Game, Settings(), CachedSettingString, Map(), TimeSpan::Zero,
                                           Settings().CoinEntryFee, CoinPrize, nameOf);
}

void ServerGameSP::ChangeUnauthToAuthedPlayer() {
    const LocalHost& host = LocalHost::Current();
    const Player* account = host.SignedInPlayer();
    Assert::Fatal(account, "Not signed in");
    const auto seats = Values(Game.Players);
    Assert::Fatal(SharedUtility::CountWhere(seats, std::not_fn(&GamePlayer::IsAI)) <= 1, "More than one human");
    GamePlayer* human = SharedUtility::FirstOrNull(seats, std::not_fn(&GamePlayer::IsAI));
    // A game of AIs alone has no seat for the account to take over.
    if (!human) {
        return;
    }

    if (ClientGamePlayer* client = SharedUtility::GetValueOrNull(ClientPlayers, human->ID()); client && human->Player) {
        // The email and the name follow the account, while the seat keeps the id it was created
        // with.
        client->Email = host.SignedInEmail();
        human->Player->DisplayName = account->DisplayName(account->ID);
    }
    Assert::Fatal(human->Color, "Color null");
    // Without a favourite the human keeps the present colour, and the swap below changes nothing.
    const GameColor favourite = account->DefaultColor.value_or(*human->Color);
    // Whoever wears the favourite takes the human's old colour: with a blue human, a red AI and
    // red as the favourite, the AI turns blue and the human red. This must come before the human's
    // colour is overwritten, or both would end up red.
    if (GamePlayer* wearer = SharedUtility::FirstOrNull(seats, [&](auto& seat) { return seat.Color == favourite; })) {
        wearer->Color = human->Color;
    }
    human->Color = favourite;
}

}  // namespace quorvel
