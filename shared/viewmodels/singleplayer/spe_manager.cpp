#include "shared/viewmodels/singleplayer/spe_manager.hpp"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "shared/authority/local/local_host.hpp"
#include "shared/authority/local/server_game_sp.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/breadcrumb.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/markup/rich_text.hpp"
#include "shared/model/mods/mod.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/requests/mod_requests.hpp"
#include "shared/singleplayer/levels/level_progression.hpp"
#include "shared/viewmodels/caches/levels_cache.hpp"
#include "shared/viewmodels/caches/map_details_cache.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/singleplayer/level_results.hpp"
#include "shared/viewmodels/singleplayer/level_skipping.hpp"
#include "shared/viewmodels/singleplayer/saved_spe.hpp"
#include "shared/viewmodels/singleplayer/spe_vm.hpp"

namespace quorvel::SPEManager {
namespace {

using AlertVM::DoPopup;
using GotGame = std::function<void(LocalGamePtr)>;
using MapPtr = std::shared_ptr<const MapDetails>;

/// A new player's first games.
constexpr std::array kLevelsWithoutAdverts = {BuiltInTemplate::Tutorial, BuiltInTemplate::First, BuiltInTemplate::Fog,
                                              BuiltInTemplate::SurrenderTutorial};

struct State {
    bool CheckedForMissedRecords = false;
};

std::vector<ModIDType> ModsOf(const GameSettingsBase& settings) {
    return SharedUtility::ToVector(Keys(settings.Mods));
}

bool AskForUpload(StackRef stack, std::string_view problem, const Mod& mod) {
    return DoPopup(stack, fmt::format("This game uses a development mod {}.  Please go to the Mod Development Console "
                                      "and upload the code for mod \"{}\"",
                                      problem, RichTextUtility::Literal(mod.Name)));
}

/// The server may hold no code for a mod in development; its author then has it in the cache already.
bool TryCacheMod(StackRef stack, const Mod& fetched) {
    auto& cache = LocalHost::Current().ModCache;
    auto mod = std::make_shared<const Mod>(fetched);
    if (fetched.IsDevelopmentMod()) {
        if (fetched.CodeFiles().empty()) {
            if (!cache.contains(fetched.ID)) {
                return AskForUpload(stack, "that doesn't exist", fetched);
            }
            mod = cache.at(fetched.ID);
            Assert::Fatal(mod->CreatedBy == fetched.CreatedBy, "Different creators");
        } else if (const auto& subscribe = SPEVM::Installed().SubscribeToDevModUpdatesOpt) {
            subscribe(fetched);
        }
        if (SignIn::PlayerIDOrNull() != mod->CreatedBy) {
            return DoPopup(stack,
                           "This game uses a development mod that isn't yours.  Only the mod creator can use "
                           "development mods.");
        }
        if (mod->CodeFiles().empty()) {
            return AskForUpload(stack, "does not have code loaded", *mod);
        }
    }
    cache[fetched.ID] = mod;
    return true;
}

bool TryCacheMods(StackRef stack, const std::vector<ModIDType>& wanted, const std::vector<Mod>& fetched) {
    if (!std::ranges::all_of(fetched, [&](const Mod& mod) { return TryCacheMod(stack, mod); })) {
        return false;
    }
    for (const ModIDType modID : wanted) {
        if (std::ranges::find(fetched, modID, &Mod::ID) == fetched.end()) {
            return DoPopup(stack, fmt::format("This game references mod {} which does not exist.  Please adjust the "
                                              "mods to continue",
                                              modID));
        }
    }
    return true;
}

void ExplainRefusedLevel(StackRef stack, const ServerException& error) {
    if (error.ErrorType == ErrorTypes::TooFewPlayers) {
        DoPopup(stack,
                "This level does not have enough players defined.  It cannot be played until more players are added.");
    } else if (error.ErrorType == ErrorTypes::CannotHaveOnlyOneTeam) {
        DoPopup(stack, "All players cannot be on the same team");
    } else if (const auto& explain = SPEVM::Installed().HandleCreateGameErrorOpt) {
        explain(stack, error);
    } else {
        throw error;
    }
}

LocalGamePtr TryCreateGame(StackRef stack, const GameTemplate& level, const MapPtr& map) {
    if (level.InvitedPlayers.empty()) {
        DoPopup(stack, "This level has no players defined. It cannot be played until some players are added.");
        return nullptr;
    }
    try {
        return std::make_shared<ServerGameSP>(ServerGameSP::CreateLevel(SPEIdentity::NextGameID(), level, map));
    } catch (const ServerException& error) {
        ExplainRefusedLevel(stack, error);
        return nullptr;
    }
}

/// A player who has sat through an advert is spared the banners.
void OfferAdvert(const LocalGamePtr& game, const GotGame& cont) {
    const auto proceed = [=](bool suppressBannerAds) {
        game->SuppressBannerAds = suppressBannerAds;
        cont(game);
    };
    if (SharedUtility::Contains(kLevelsWithoutAdverts, game->Settings().TemplateIDUsed)) {
        proceed(true);
    } else if (const auto& launchAdvert = SPEVM::Installed().LaunchAdvertOpt) {
        launchAdvert(proceed);
    } else {
        proceed(false);
    }
}

void LaunchWithModsLoaded(StackRef stack, const LocalGamePtr& game) {
    Assert::Fatal(SPEIdentity::IsSinglePlayer(game->Game.ID), "Not single player game ID");
    // The tab may have closed while the game was being fetched.
    if (stack) {
        SPEVM::Installed().LaunchGame(stack, game);
    }
}

void PrepareGame(StackRef stack, const GameTemplate& level, const GotGame& cont) {
    constexpr const char* kMessage = "Preparing game...";
    const auto gotMap = [=](const MapPtr& map) {
        if (const LocalGamePtr game = TryCreateGame(stack, level, map)) {
            OfferAdvert(game, cont);
        }
    };
    // A frame passes first, so that the wait is on screen during the heavy work.
    TimerVM::Delay("SPEManager.CreateLevelWithoutSaveCheck", 1,
                   WaitDialogVM::During(stack, kMessage, "CreateLevelWithoutSaveCheck", [=, mapID = level.MapID] {
                       MapDetailsCacheManager::TryGetMapWaiting(stack, kMessage, mapID, gotMap,
                                                                MapDetailsCacheManager::Raise);
                   }));
}

void IfUnlocked(StackRef stack, TemplateIDType levelID, const Action& cont) {
    if (!GameTemplate::IsBuiltIn(levelID)) {
        return cont();
    }
    PathSPEData(stack, [=](const SPEData& data) {
        if (LevelProgression::IsUnlocked(levelID, data)) {
            cont();
        } else {
            DoPopup(stack, "Sorry, you haven't unlocked this level yet.");
        }
    });
}

void StartLevelInternal(StackRef stack, TemplateIDType levelID) {
    SPESkipVM::CheckForSkipLevel(stack, levelID, [=] {
        GetLevel(stack, levelID, [stack](const GameTemplate& level) { StartLevelWithoutSaveCheck(stack, level); });
    });
}

void OpenSavedGame(StackRef stack, const SavedSPEGame& saved, const MapPtr& map) {
    std::string why;
    if (const LocalGamePtr game = SavedSPE::TryLoadGame(saved, map, &why)) {
        StartGame(stack, game);
        CheckRecordSavedWin(stack, saved, game);
    } else {
        DoPopup(stack, fmt::format("We're sorry, the saved game \"{}\" is damaged and cannot be resumed.{}{}",
                                   RichTextUtility::Literal(saved.Header.Name), why.empty() ? "" : "\n\n",
                                   RichTextUtility::Literal(why)));
    }
}

/// Once a run, so that a save that this version cannot read is never dropped unseen.
void TellOfUnreadableSaves(StackRef stack) {
    const int unreadable = SavedSPE::CountUnreadableSaves();
    if (unreadable == 1) {
        DoPopup(stack,
                "One of your saved games cannot be read: it is damaged, or was saved by another version of the "
                "game. It is kept as it is, and your other games are not affected.");
    } else if (unreadable > 1) {
        DoPopup(stack, fmt::format("{} of your saved games cannot be read: they are damaged, or were saved by another "
                                   "version of the game. They are kept as they are, and your other games are not "
                                   "affected.",
                                   unreadable));
    }
}

}  // namespace

void Init(StackRef stack) {
    if (!std::exchange(RunState<State>().CheckedForMissedRecords, true)) {
        CheckForMissedRecords(stack);
        TellOfUnreadableSaves(stack);
    }
}

void StartLevel(StackRef stack, TemplateIDType levelID) {
    Breadcrumb::Set("SPEManager.StartLevel");
    PromptToResumeLevel(stack, levelID, [=] { StartLevelInternal(stack, levelID); });
}

void SkipTutorial(StackRef stack) {
    StartLevel(stack, BuiltInTemplate::First);
}

void CustomGameClicked(StackRef stack, Action startNewCustomGame) {
    PromptToResumeLevel(stack, std::nullopt, std::move(startNewCustomGame));
}

void PromptToResumeLevel(StackRef stack, std::optional<TemplateIDType> levelID, Action startNewGame) {
    Init(stack);
    const std::optional<SavedSPEGame> saved = SavedSPE::TryGetSaveByTemplateID(levelID);
    if (!saved && SavedSPE::HasDamagedSave(levelID)) {
        // The player is told before a new game takes its place.
        return AlertVM::DoPrompt(stack, "We're sorry, your saved game is damaged and cannot be resumed.",
                                 {"Start a new game"}, [=](int) { startNewGame(); });
    }
    if (!saved || !WantToResume(*saved)) {
        return startNewGame();
    }
    // A new game takes the place of the saved one, which cannot be had back.
    AlertVM::DoPrompt(stack,
                      {.Message = "Do you want to resume your previous game?",
                       .Buttons = {"Yes", "No, start a new game"},
                       .Destructive = 1,
                       .Chosen = [=](int button) { button == 0 ? ResumeSavedGame(stack, *saved) : startNewGame(); }});
}

bool WantToResume(const SavedSPEGame& saved) {
    const auto& hasOrders = SPEVM::Installed().HasOrdersInLocalStorageOpt;
    // A game in which territories are picked stands at turn -1 until they have been.
    const bool atStart = saved.AutoDist && saved.Header.NumberOfTurns == (*saved.AutoDist ? 0 : -1);
    return saved.Header.State != GameState::Finished && (!atStart || (hasOrders && hasOrders(saved.Header.GameID)));
}

void GetLevel(StackRef stack, TemplateIDType levelID, std::function<void(const GameTemplate&)> cont) {
    LevelsCacheManager::TryGetLevel(stack, levelID, [=](const std::optional<GameTemplate>& level) {
        if (level) {
            cont(*level);
        } else {
            DoPopup(stack, "Sorry, this level does not exist.  It may have been deleted.");
        }
    });
}

void StartLevelWithoutSaveCheck(StackRef stack, const GameTemplate& level) {
    // The level's mods are in the cache already: making the game fetched them.
    CreateLevelWithoutSaveCheck(stack, level, [stack](LocalGamePtr game) { LaunchWithModsLoaded(stack, game); });
}

void CreateLevelWithoutSaveCheck(StackRef stack, const GameTemplate& level, GotGame cont) {
    if (level.TemplateCategory != TemplateCategoryType::SinglePlayerLevel) {
        DoPopup(stack, "Sorry, this level could not be found");
        return;
    }
    LoadModsIntoCache(stack, ModsOf(level),
                      [=] { IfUnlocked(stack, level.ID, [=] { PrepareGame(stack, level, cont); }); });
}

void LoadModsIntoCache(StackRef stack, std::vector<ModIDType> modIDs, Action success) {
    if (modIDs.empty()) {
        return success();
    }
    const auto received = [=](Reply<std::optional<std::vector<Mod>>> reply) {
        if (TryCacheMods(stack, modIDs, reply.Require())) {
            success();
        }
    };
    Message::GetModsByIDAsync(SignIn::AuthOpt(), modIDs,
                              WaitDialogVM::During(stack, "Loading mods...", "Loading mods", received));
}

void StartGame(StackRef stack, LocalGamePtr game) {
    LoadModsIntoCache(stack, ModsOf(game->Settings()), [=] { LaunchWithModsLoaded(stack, game); });
}

void ResumeSavedGame(StackRef stack, const SavedSPEGame& saved, Action contOpt) {
    const Action cont = contOpt ? std::move(contOpt) : [] {};
    MapDetailsCacheManager::TryGetMapWaiting(
        stack, "Getting map...", saved.Header.MapID,
        [=](const MapPtr& map) {
            OpenSavedGame(stack, saved, map);
            cont();
        },
        [=](const ServerException&) {
            DoPopup(stack, "We're sorry, the map for this game is no longer available.");
            cont();
        });
}

bool GameFinishedLoading(StackRef stack, const LocalGamePtr& game) {
    Init(stack);
    const bool tookTurns = CheckTakeTurns(stack, game, false);
    if (SavedSPE::CanSaveGame(*game) && !SavedSPE::TryGetSaveFromGame(*game)) {
        SavedSPE::SaveGame(*game);
    }
    return tookTurns;
}

bool CheckTakeTurns(StackRef stack, const LocalGamePtr& game, bool isRefresh) {
    Assert::Fatal(game, "game is null");
    const GameZk& state = game->Game;
    const bool humanIsPlaying = TryGetHumanInGame(*game).has_value();
    if (state.State == GameState::Finished || humanIsPlaying == isRefresh) {
        return false;
    }
    game->TakeAiTurns();
    CheckSave(stack, *game);
    if (game->Settings().TemplateIDUsed && state.NumberOfTurns == LevelResults::RecordAttemptAtTurn &&
        state.State != GameState::Finished && TryGetHumanInGame(*game)) {
        Record(stack, game, RecordSPEType::Attempt);
    }
    return true;
}

std::optional<PlayerIDType> TryGetHumanInGame(const ServerGameSP& game) {
    for (const auto& [id, player] : game.ClientPlayers) {
        if (!player.IsAI && game.Game.Players.at(id).State == GamePlayerState::Playing) {
            return id;
        }
    }
    return std::nullopt;
}

void CheckSave(StackRef stack, const ServerGameSP& game) {
    Init(stack);
    const std::optional<SavedSPEGame> saved = SavedSPE::TryGetSaveFromGame(game);
    LoggingVM::Log("SPEManager", "CheckSave turns={} state={} saved={}", game.Game.NumberOfTurns,
                   EnumName(game.Game.State),
                   saved ? fmt::format("{}t {}", saved->Header.NumberOfTurns, EnumName(saved->Header.State)) : "null");
    if (saved && (saved->Header.NumberOfTurns < game.Game.NumberOfTurns || saved->Header.State != game.Game.State ||
                  saved->RecordedWin != game.RecordedWin)) {
        SavedSPE::SaveGame(game);
    }
}

bool CanPlayGame(const ServerGameSP& game) {
    const std::optional<SavedSPEGame> saved = SavedSPE::TryGetSaveFromGame(game);
    return !saved || game.Game.NumberOfTurns >= saved->Header.NumberOfTurns;
}

}  // namespace quorvel::SPEManager
