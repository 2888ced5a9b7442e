/*
 * Opens screens whose content must first be fetched, checked or put together. Most functions build
 * a callback that captures the stack by value and hand it to a request, mostly wrapped in
 * WaitDialogVM::During. When the reply comes, the callback turns the errors it expects into a
 * popup and passes the value on to an `Open::` function. Built-in and fetched templates meet in
 * OpenTemplate, and a fetched save goes through OpenSavedBody to SPEManager. The functions share
 * no state except the menu test that StartKelv reads from the run state.
 */
#include "client/shell/links/scene_openers.hpp"

#include "client/platform/openers/community.hpp"
#include "client/platform/openers/create.hpp"
#include "client/platform/openers/games.hpp"
#include "client/platform/openers/idle.hpp"
#include "client/ui/navigation/scene_controller.hpp"
#include "shared/authority/local/server_game_sp.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/xml/xml_document.hpp"
#include "shared/model/settings/create_mode.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/requests/level_requests.hpp"
#include "shared/protocol/requests/lobby_requests.hpp"
#include "shared/protocol/requests/template_requests.hpp"
#include "shared/protocol/requests/tournament_requests.hpp"
#include "shared/viewmodels/caches/map_details_cache.hpp"
#include "shared/viewmodels/create/settings_pages/special_settings.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/messaging/message_extras_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/singleplayer/saved_spe.hpp"
#include "shared/viewmodels/singleplayer/spe_manager.hpp"

namespace quorvel::SendrakSceneController {
namespace {

using TemplateReply = Reply<std::optional<GameTemplate>>;
using MapPtr = std::shared_ptr<const MapDetails>;

// Shared by the local lookup and the server's reply in StartTemplate, so that a missing template
// reads the same to the player whichever way it was sought.
constexpr const char* kNoSuchTemplate =
    "The requested template does not exist.  It may have been deleted by the template creator.";

// False for a reply without an error, so callers can test for the errors they expect first and
// reach Require only in the last branch.
bool FailedWith(const Reply<>& reply, ErrorTypes type) {
    return reply.Error && reply.Error->ErrorType == type;
}

// An explicit `singlePlayer` wins over the category. With nothing given, a PlayerOwnedMP template
// makes `!isForMultiPlayer` false and so opens as MultiPlayer; the same template with `true` opens
// as CustomSinglePlayerGame. A category other than the two tested here counts as single-player.
void OpenTemplate(StackRef stack, std::optional<bool> singlePlayer, const GameTemplate& from, bool editTemplate) {
    const bool isForMultiPlayer = from.TemplateCategory == TemplateCategoryType::BuiltInMP ||
                                  from.TemplateCategory == TemplateCategoryType::PlayerOwnedMP;
    const CreateMode mode =
        singlePlayer.value_or(!isForMultiPlayer) ? CreateMode::CustomSinglePlayerGame : CreateMode::MultiPlayer;
    Open::CreateGameFromTemplate(stack, mode, from, false, editTemplate);
}

// Works in two steps, because loading the game needs the map and only the body tells which map
// that is. The ID is read first, and a body that is not valid XML ends here with a popup, before
// any map is asked for.
void OpenSavedBody(StackRef stack, const std::string& body) {
    MapIDType mapID;
    try {
        mapID = SavedSPEGame::MapFromBody(body);
    } catch (const XmlParseError&) {
        AlertVM::DoPopup(stack, "Sorry, this game has been corrupted and cannot be loaded.");
        return;
    }
    // The callback holds its own copy of the body, since the caller's string belongs to a reply
    // that may be gone when the map arrives.
    MapDetailsCacheManager::GetMap2(stack, mapID, [stack, body](MapPtr map) {
        SPEManager::StartGame(
            stack, std::make_shared<ServerGameSP>(SavedSPEGame::LoadGameFromBody(body, std::move(map), nullptr)));
    });
}

}  // namespace

// Returns a reference to the slot in the run state, so assigning to the result installs the test.
// Until then the function is empty, and StartKelv has to allow for that.
std::function<bool(const SceneInfo&)>& IsKelvMainMenu() {
    return RunState<std::function<bool(const SceneInfo&)>>();
}

// Searches the other tabs for the menu before opening it. The tab that asks is left out, so a menu
// already on its own stack does not block the start. While no menu test is installed, nothing can
// be recognised and the screen simply opens.
void StartKelv(StackRef stack) {
    const SceneController* here = &ControllerOf(stack);
    const auto& isMenu = IsKelvMainMenu();
    for (const SceneController* controller : SceneControllers::All()) {
        // `isMenu` is checked before the search because calling an empty std::function throws. All
        // entries of a stack are tested, not just the top one, so a menu covered by another screen
        // still counts.
        if (controller != here && isMenu &&
            std::ranges::any_of(controller->Stack().Entries(), [&](const auto& entry) { return isMenu(*entry); })) {
            AlertVM::DoPopup(stack, "Quorvel Idle may only be started in one tab at a time.");
            return;
        }
    }
    Open::Kelv(stack);
}

// Without a map the create screen opens at once. With one, the screen opens only from the
// callback, after the map's details have been obtained.
void StartCreateGame(StackRef stack, bool singlePlayer, std::optional<MapIDType> mapID) {
    if (!mapID) {
        Open::CreateGame(stack, singlePlayer);
        return;
    }
    const CreateMode mode = singlePlayer ? CreateMode::CustomSinglePlayerGame : CreateMode::MultiPlayer;
    // Works on a clone, because the built-in template is shared and must keep its own map and
    // rules.
    const auto open = [stack, mode](const MapPtr& map) {
        // The default rules, moved onto this map as a change of map on the create screen would move them.
        GameTemplate onMap = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Default).Template().Clone();
        MapBrowserSettingVM::SetTemplateToMap(onMap, *map);
        // The clone still bears the built-in template's ID, name and description. They are
        // replaced so that the result does not pass for that template.
        onMap.ID = GameTemplate::NonAssignedTemplateID;
        onMap.TemplateName = NullableText("Custom Game");
        onMap.TemplateDescription.clear();
        Open::CreateGameFromTemplate(stack, mode, onMap, true, false);
    };
    // Whatever ServerException the lookup reports is shown as a missing map; the exception itself
    // is not examined.
    MapDetailsCacheManager::TryGetMapWaiting(stack, "Getting map...", *mapID, open, [stack](const ServerException&) {
        AlertVM::DoPopup(stack, "The requested map does not exist.");
    });
}

void ClanWarBtnClicked(StackRef stack) {
    // Only a member of a clan may join a timeslot; one who left has none open.
    const Player* player = SignIn::IsSignedIn() ? SignIn::CurrentPlayerOpt() : nullptr;
    // Someone who is signed out, or has no clan, gets an empty timeslot, and the season screen
    // opens all the same.
    Open::ClanWar(stack, player && player->ClanID ? MessageExtrasVM::Get().EligibleForClanWarTimeslot : std::nullopt);
}

// Built-in IDs are resolved locally and open before this function returns. Other IDs go to the
// server, and the screen opens later from the callback.
void StartTemplate(StackRef stack, std::optional<bool> singlePlayer, TemplateIDType templateID, bool editTemplate) {
    if (GameTemplate::IsBuiltIn(templateID)) {
        if (const auto* builtIn = BuiltInTemplate::TryGetBuiltInTemplate(templateID)) {
            OpenTemplate(stack, singlePlayer, builtIn->Template(), editTemplate);
        } else {
            AlertVM::DoPopup(stack, kNoSuchTemplate);
        }
        return;
    }
    // Captures by copy, since the callback runs after the parameters of this call are gone.
    const auto open = [=](TemplateReply reply) {
        // Two different errors mean the same to the player: a single-player level asked for as a
        // template is reported as not existing.
        if (FailedWith(reply, ErrorTypes::CannotGetSinglePlayerLevelAsTemplate) ||
            FailedWith(reply, ErrorTypes::GameTemplateKeyNotFound)) {
            AlertVM::DoPopup(stack, kNoSuchTemplate);
        } else {
            OpenTemplate(stack, singlePlayer, reply.Require(), editTemplate);
        }
    };
    Message::GetTemplateAsync(templateID, false,
                              WaitDialogVM::During(stack, "Getting template...", "StartTemplate", open));
}

// Ownership can be checked only after the fetch, because the owner is part of the template that
// comes back. Somebody else's level ends in a popup and never reaches the create screen.
void StartEditLevel(StackRef stack, TemplateIDType levelID) {
    const auto open = [stack](TemplateReply reply) {
        const GameTemplate& level = reply.Require();
        if (level.TemplateOwner == SignIn::CurrentPlayer().ID) {
            Open::CreateGameFromTemplate(stack, CreateMode::SinglePlayerLevel, level, false, false);
        } else {
            AlertVM::DoPopup(stack, "Sorry, you cannot edit other player's levels.");
        }
    };
    Message::GetTemplateAsync(levelID, true, WaitDialogVM::During(stack, "Getting level...", "StartEditLevel", open));
}

// Two requests follow each other, as the map's ID is known only from the tournament's settings.
// Both show the same waiting text, so the player sees one continuous wait. The text is static,
// which lets the callback use it without capturing it.
void ViewTournamentCustomScenario(StackRef stack, int tournamentID) {
    static constexpr const char* kWait = "Getting tournament...";
    const auto open = [stack](Reply<std::optional<GetTournamentDetailsReturn>> reply) {
        // Taken by value, because `show` still reads the scenario when the map arrives, after this
        // reply has gone.
        const auto settings = reply.Require().Tournament.value().Settings;
        Assert::Fatal(settings && settings->CustomScenario, "The tournament has no custom scenario");
        const auto show = [stack, settings](MapPtr map) {
            Open::CustomScenarioViewer(stack, std::move(map), *settings->CustomScenario, nullptr);
        };
        MapDetailsCacheManager::TryGetMapWaiting(stack, kWait, settings->MapID, show, MapDetailsCacheManager::Raise);
    };
    Message::GetTournamentDetailsAsync(std::nullopt, tournamentID, std::nullopt,
                                       WaitDialogVM::During(stack, kWait, "ViewTournamentCustomScenario", open));
}

void StartGCTest(StackRef stack) {
    // With a mod, so that what the mod host holds is measured too.
    constexpr ModIDType kMemoryTestMod{189};
    GameTemplate level = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Default).Template().Clone();
    level.TemplateCategory = TemplateCategoryType::SinglePlayerLevel;
    // The template's own seats are dropped first, so the game has exactly four: the local player
    // and the three AIs added by the loop.
    level.InvitedPlayers.clear();
    level.InvitedPlayers.push_back({.InviteString = PlayerInvite::LocalNonSignedInPlayer});
    for (int i = 0; i < 3; ++i) {
        level.InvitedPlayers.push_back({.InviteString = PlayerInvite::AIPlayer});
    }
    level.Mods.insert_or_assign(kMemoryTestMod, ModGame{.ModID = kMemoryTestMod});
    SPEManager::StartLevelWithoutSaveCheck(stack, level);
}

// The save is looked up locally and the result is there at once, so no wait dialog is needed.
// SPEManager is initialised first, ahead of the lookup and the resume.
void StartSavedGame(StackRef stack, std::optional<TemplateIDType> levelID) {
    SPEManager::Init(stack);
    if (const auto save = SavedSPE::TryGetSaveByTemplateID(levelID)) {
        SPEManager::ResumeSavedGame(stack, *save);
    } else {
        AlertVM::DoPopup(stack, "That saved game could not be found.");
    }
}

// Refusal and absence each get their own message. A save that arrives but cannot be read is
// reported by OpenSavedBody instead.
void StartServerSavedGame(StackRef stack, int savedGameID) {
    const auto open = [stack](Reply<std::optional<std::string>> reply) {
        if (FailedWith(reply, ErrorTypes::PermissionDenied)) {
            AlertVM::DoPopup(stack, "You do not have permission to view this saved game.");
        } else if (FailedWith(reply, ErrorTypes::SavedGameKeyNotFound)) {
            AlertVM::DoPopup(stack, "Saved game not found");
        } else {
            OpenSavedBody(stack, reply.Require());
        }
    };
    Message::GetSavedGameAsync(SignIn::AuthOpt(), savedGameID,
                               WaitDialogVM::During(stack, "Getting saved game...", "StartServerSavedGame", open));
}

// The server answers with the ID of a game, which is then opened like another multi-player game.
// No error is given a message of its own here.
void StartAutoGame(StackRef stack, const std::string& autoGameID) {
    const auto open = [stack](Reply<GameIDType> reply) {
        Open::MultiPlayerGame(stack, reply.Require(), "StartAutoGame", false);
    };
    Message::GetOpenAutoGameAsync(SignIn::AuthOpt(), autoGameID,
                                  WaitDialogVM::During(stack, "Checking auto game...", "StartAutoGame", open));
}

}  // namespace quorvel::SendrakSceneController
