/*
 * Shows the settings being built on the main creation screen and turns them into a game, a
 * tournament or a level. CreateGameClicked starts a chain that runs through CreateGame2 to
 * CreateGame5: rules, feature compliance, the fixed-team warning, entry fee and mega game limits,
 * then the map and the request itself. A step that must ask the player or wait ends there and
 * resumes the chain from its callback, so the state between steps lives in CreateVM and is read
 * again by each step. Levels leave the chain at the start and go to the level editor. Callbacks
 * are bound to _lifetime, so that they do not reach this object after it has gone.
 */
#include "shared/viewmodels/create/main_screen_vm.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "shared/authority/local/server_game_sp.hpp"
#include "shared/foundation/app/constants.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/mods/mod.hpp"
#include "shared/model/settings/coins.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/protocol/games/lobby_records.hpp"
#include "shared/protocol/requests/lobby_requests.hpp"
#include "shared/protocol/requests/mod_requests.hpp"
#include "shared/protocol/requests/tournament_requests.hpp"
#include "shared/viewmodels/create/create_vm.hpp"
#include "shared/viewmodels/create/save_template.hpp"
#include "shared/viewmodels/create/tournaments/tournament_steps.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/notices/rules_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/singleplayer/community_levels.hpp"
#include "shared/viewmodels/singleplayer/spe_manager.hpp"

namespace quorvel {
namespace {

using AlertVM::DoPopup;

// Both limits are inclusive: 40 and 400 players pass, 39 and 401 are refused.
constexpr int kMinMegaGamePlayers = 40;
constexpr int kMaxMegaGamePlayers = 400;

/// Asked once in a run: after one "Yes" the warning is not shown again.
struct FixedTeamsWarning {
    bool Seen = false;
};

// An open seat is an ordinary entry of the invite list, told apart by its invite string.
bool HasOpenSeat(const GameTemplate& settings) {
    return std::ranges::any_of(settings.InvitedPlayers, [](const PlayerInvite& invite) {
        return invite.InviteString == PlayerInvite::OpenSeat;
    });
}

// Covers both ways of making teams: dividing the players at the start, and teams set on the
// invites.
bool HasTeams(const GameTemplate& settings) {
    return settings.AtStartDivideIntoTeamsOf >= 1 ||
           std::ranges::any_of(settings.InvitedPlayers,
                               [](const PlayerInvite& invite) { return invite.Team != PlayerInvite::NoTeam; });
}

// A division at the start decides the size alone, and teams on the invites are then ignored.
// Otherwise the largest named team counts: two invites on team 0, one on team 1 and three without
// a team give 2. With no teams, or no invites, the answer is 1, since each player stands alone.
int BiggestTeamSize(const std::vector<PlayerInvite>& invites, int atStartDivideIntoTeamsOf) {
    if (atStartDivideIntoTeamsOf >= 1) {
        return atStartDivideIntoTeamsOf;
    }
    int biggest = 1;
    for (const auto& [team, members] : MainScreenVM::GroupByTeam(invites)) {
        if (team != PlayerInvite::NoTeam) {
            biggest = std::max(biggest, static_cast<int>(members.size()));
        }
    }
    return biggest;
}

/// The game-size rules read a game's settings, which the start settings are the rules of.
GameSettings AsGameSettings(const GameStartSettings& start) {
    GameSettings settings;
    settings.InitFrom(start);
    return settings;
}

}  // namespace

// The team size is tested first, because a player limit means little while the teams themselves do
// not fit. Otherwise the lower of the two limits is shown: a code limit of 20 on a map that holds
// 12 gives "Max players: 12".
std::string MainScreenVM::CodeMaxPlayersText(const GameTemplate& settings, const MapDetails& map, int codeMaxPlayers) {
    const GameSettings rules = AsGameSettings(GameStartSettings::CreateFromTemplate(settings, false));
    const int biggestTeam = BiggestTeamSize(settings.InvitedPlayers, settings.AtStartDivideIntoTeamsOf);
    const int maxTeamSize = GameZk::MaxTeamSize(rules, map);
    if (biggestTeam > maxTeamSize) {
        return fmt::format("Teams cannot have more than {} player{} with these settings", maxTeamSize,
                           maxTeamSize == 1 ? "" : "s");
    }
    return fmt::format("Max players: {}", std::min(codeMaxPlayers, GameZk::MaxPlayers(rules, map, biggestTeam)));
}

// Has to run before the other methods that use the creation; until then Refresh does nothing. A
// custom single-player game has no name to edit, and CreateGame5 gives it a fixed one. In the
// other modes only an empty name is replaced, so a name that came with the template stays.
void MainScreenVM::Init(CreateVM& createVM, Callbacks callbacks) {
    _create = &createVM;
    _callbacks = std::move(callbacks);
    if (createVM.Mode == CreateMode::CustomSinglePlayerGame) {
        _callbacks.SetGameNameVisible(false);
        return;
    }
    _callbacks.SetGameNameVisible(true);
    if (createVM.Settings().Name.empty()) {
        createVM.Settings().Name = DefaultGameName(createVM.Mode);
    }
    _callbacks.SetGameName(createVM.Settings().Name);
}

// The text and the players are updated straight away, the map once GetMap delivers it. contOpt
// runs after the map has been refreshed, so it can rely on the whole screen being current.
void MainScreenVM::Refresh(Action contOpt) {
    if (!_create) {
        return;  // The screen has not bound it yet, and shows everything when it does.
    }
    const GameTemplate& settings = Create().Settings();
    const CreateMode mode = Create().Mode;
    if (mode != CreateMode::CustomSinglePlayerGame && _callbacks.SetPersonalMessageOpt) {
        _callbacks.SetPersonalMessageOpt(PersonalMessageHeaderOpt(), settings.PersonalMessage);
    }
    if (mode != CreateMode::Tournament && _callbacks.SetPlayersOpt) {
        _callbacks.SetPlayersOpt(GroupByTeam(settings.InvitedPlayers));
    }
    if (mode != CreateMode::CustomSinglePlayerGame) {
        _callbacks.SetGameName(settings.Name);
    }
    Create().GetMap(_lifetime.Bind([this, contOpt](const std::shared_ptr<const MapDetails>& map) {
        _callbacks.RefreshMap(*map);
        if (contOpt) {
            contOpt();
        }
    }));
}

// Without a header there is nobody to write to: a multi-player game gets one only while some
// invite could be a new player.
std::optional<std::string> MainScreenVM::PersonalMessageHeaderOpt() const {
    if (Create().Mode == CreateMode::Tournament) {
        return "Tournament Description";
    }
    const auto& invites = Create().Settings().InvitedPlayers;
    if (Create().Mode == CreateMode::MultiPlayer &&
        std::ranges::any_of(invites, [](const PlayerInvite& invite) { return invite.CouldBeNewPlayer(); })) {
        return "You may enter a personal message to associate with this game.";
    }
    return std::nullopt;
}

// The suffix is added before shortening, so the whole name keeps to the limit and a long player
// name may cost part of the suffix. A tournament by Ann becomes "Ann's tournament".
std::string MainScreenVM::DefaultGameName(CreateMode mode) {
    const Player* player = SignIn::CurrentPlayerOpt();
    if (!player) {
        return "Quorvel game";
    }
    const std::string suffix = mode == CreateMode::Tournament ? "'s tournament" : "'s Quorvel game";
    return SharedUtility::Ellipse(player->Name.value_or("") + suffix, kLongestGameName);
}

// Groups stand in the order in which their teams first appear, and invites keep their order within
// a group. Those without a team share one group: teams 1, none, 1 give a group of two for team 1,
// then a group of one.
MainScreenVM::InviteGroups MainScreenVM::GroupByTeam(const std::vector<PlayerInvite>& invites) {
    InviteGroups groups;
    for (const PlayerInvite& invite : invites) {
        auto group = std::ranges::find(groups, invite.Team, &InviteGroups::value_type::first);
        if (group == groups.end()) {
            groups.emplace_back(invite.Team, std::vector<PlayerInvite>());
            // Adding to the vector may move its elements, so the iterator is taken anew.
            group = groups.end() - 1;
        }
        group->second.push_back(invite);
    }
    return groups;
}

// The rules come first where strangers may join: open seats, mega games and tournaments. A
// multi-player game with only direct or code invites goes straight on, as does a custom
// single-player game.
void MainScreenVM::CreateGameClicked() {
    const auto next = _lifetime.Bind([this] { CreateGame2(); });
    switch (Create().Mode) {
        case CreateMode::MultiPlayer:
            if (HasOpenSeat(Create().Settings()) || Create().MegaGamePlayers) {
                return RulesVM::Check(Create().Stack, next);
            }
            return CreateGame2();
        case CreateMode::Tournament: return RulesVM::Check(Create().Stack, next);
        case CreateMode::CustomSinglePlayerGame: return CreateGame2();
        case CreateMode::SinglePlayerLevel: return CreateLevel();
    }
}

// Passes the shared settings and not a copy, so that what is reverted here is what the later steps
// read. The chain simply ends when the player cancels or a value is invalid.
void MainScreenVM::CreateGame2() {
    CreateVM::CheckFeatureCompliance(Create().Stack, Create().BuildingSettings, Create().IsSinglePlayer(), true,
                                     Create().TemplateCustomized,
                                     _lifetime.Bind([this](bool reverted) { CreateGame3(reverted); }));
}

void MainScreenVM::CreateGame3(bool anythingWasReverted) {
    // The screen has to show the reverted values before a further prompt or a failed check leaves
    // the player looking at it.
    if (anythingWasReverted) {
        SettingsChanged();
    }
    const GameTemplate& settings = Create().Settings();
    // Asks only when fixed teams meet open seats, since a game with nobody left to join has
    // nothing to wait for.
    if (Create().Mode == CreateMode::MultiPlayer && settings.NumberOfFixedTeams != 0 && HasOpenSeat(settings) &&
        !RunState<FixedTeamsWarning>().Seen) {
        return AlertVM::DoPrompt(Create().Stack,
                                 "Fixed team games fill very slowly.  You should consider using random teams "
                                 "instead.  Are you sure you want to use fixed teams?",
                                 {"Yes", "Cancel"}, _lifetime.Bind([this](int button) {
                                     // Buttons are numbered from 0 in the order given, so 1 is
                                     // "Cancel". The other prompts of this class read the answer
                                     // the same way.
                                     if (button != 1) {
                                         RunState<FixedTeamsWarning>().Seen = true;
                                         CreateGame4();
                                     }
                                 }));
    }
    CreateGame4();
}

// True lets the chain go on. The refusals return the popup's own result and so depend on it being
// false.
bool MainScreenVM::CheckEntryFee() {
    GameTemplate& settings = Create().Settings();
    const StackRef stack = Create().Stack;
    if (Create().GameInviteCodeOpt) {
        return DoPopup(stack,
                       "Games with an entry fee cannot invite by code.  Please use the \"Invite Directly\" option");
    }
    if (settings.InvitedPlayers.size() != 2) {
        return DoPopup(stack,
                       "Only 1v1 games are possible when an entry fee is specified.  Either remove the entry fee, or "
                       "change the number of players to 2");
    }
    if (HasTeams(settings)) {
        return DoPopup(stack, "Team games are not possible when an entry fee is specified.  Please set it to No Teams");
    }
    // Answers false while the prompt is open, which stops the current pass. "Yes" clears the
    // prerequisites and enters CreateGame4 again; that pass finds the list empty and gets through,
    // so the question does not repeat.
    if (!settings.OpenSeatPrerequisites.empty()) {
        AlertVM::DoPrompt(stack,
                          "Open seat prerequisites cannot be used when an entry fee is specified.  Do you want to "
                          "continue without prerequisites?",
                          {"Yes", "Cancel"}, _lifetime.Bind([this](int button) {
                              if (button != 1) {
                                  Create().Settings().OpenSeatPrerequisites.clear();
                                  SettingsChanged();
                                  CreateGame4();
                              }
                          }));
        return false;
    }
    return true;
}

// Needs MegaGamePlayers to be set, which CreateGame4 tests first. Like CheckEntryFee, it returns
// false both for a refusal and while its prompt is open.
bool MainScreenVM::CheckMegaGame() {
    GameTemplate& settings = Create().Settings();
    const StackRef stack = Create().Stack;
    const int players = *Create().MegaGamePlayers;
    Assert::Fatal(settings.CoinEntryFee == 0, "Mega entry fee");
    if (players < kMinMegaGamePlayers) {
        return DoPopup(stack, "Mega games must be at least 40 players.");
    }
    if (players > kMaxMegaGamePlayers) {
        return DoPopup(stack, fmt::format("Mega games cannot have more than {} players", kMaxMegaGamePlayers));
    }
    if (settings.RealTimeGame) {
        return DoPopup(stack, "Mega games cannot be real-time.  Please switch to multi-day");
    }
    if (settings.DistributionModeID == DistributionMode::CustomScenario) {
        return DoPopup(stack, "Mega games cannot use custom scenarios.  Please switch the distribution mode.");
    }
    // Comes last, so that mods are not given up for a game that another rule would refuse anyway.
    if (!settings.Mods.empty()) {
        AlertVM::DoPrompt(stack, "Mega games cannot use mods.  Remove the mods and continue?", {"Yes", "Cancel"},
                          _lifetime.Bind([this](int button) {
                              if (button != 1) {
                                  Create().Settings().Mods.clear();
                                  SettingsChanged();
                                  CreateGame4();
                              }
                          }));
        return false;
    }
    return true;
}

// Marks the settings as differing from their template, which the start settings are told, and lets
// the screen redraw.
void MainScreenVM::SettingsChanged() {
    Create().TemplateCustomized = true;
    if (_callbacks.SettingsChangedOpt) {
        _callbacks.SettingsChangedOpt();
    }
}

// Also the point of return for the prompts about prerequisites and mods. The checks start over on
// each entry, so a change made by a prompt is tested together with the rest.
void MainScreenVM::CreateGame4() {
    if (Create().Mode == CreateMode::MultiPlayer && Create().Settings().CoinEntryFee > 0 && !CheckEntryFee()) {
        return;
    }
    if (Create().MegaGamePlayers) {
        Assert::Fatal(Create().Mode == CreateMode::MultiPlayer, "Mega not MP");
        if (!CheckMegaGame()) {
            return;
        }
    }
    Create().GetMap(_lifetime.Bind([this](const std::shared_ptr<const MapDetails>& map) { CreateGame5(*map); }));
}

// Works on two objects: building is the live settings, which remain for another attempt, and start
// is a copy made for this request. Adjustments for the request belong on start, so that a refused
// creation does not alter what the player set up.
void MainScreenVM::CreateGame5(const MapDetails& map) {
    CreateVM& create = Create();
    GameTemplate& building = create.Settings();
    const StackRef stack = create.Stack;
    if (create.Mode != CreateMode::CustomSinglePlayerGame) {
        // Runs before the name is tested and before start is copied, so that whatever it writes to
        // the settings is included in both.
        if (PersistOpt) {
            PersistOpt();
        }
        if (building.Name.empty()) {
            DoPopup(stack, "You must enter a name");
            return;
        }
    }
    // The invite code is not part of the template and is added separately.
    GameStartSettings start = GameStartSettings::CreateFromTemplate(building, create.TemplateCustomized);
    start.GameInviteCode = create.GameInviteCodeOpt;
    if (create.Mode == CreateMode::CustomSinglePlayerGame) {
        start.Name = "Single-player game";
        start.PersonalMessage = std::string();
    }
    if (create.Mode == CreateMode::Tournament) {
        // The steps for settings, pace and public or private must be bound here, as they are read
        // without a test. The coin step may be missing, and both coin amounts are then 0.
        const TournamentSettingsScreenVM& shape = *create.TournamentSettingsScreen();
        const TournamentCoinSettingsScreenVM* coins =
            create.TournamentCoinSettingsScreen ? create.TournamentCoinSettingsScreen() : nullptr;
        start.CoinEntryFee = coins ? coins->EntryFee : 0;
        start.ExtraCoins = coins ? coins->ExtraCoins : 0;
        Message::CreateTournamentAsync(
            SignIn::AuthOpt(), {SignIn::CurrentPlayer().ID}, start, shape.TournType, shape.TeamSize, shape.TeamsPerGame,
            shape.NumRoundsOrNumTeams, shape.CanForwardInvites, shape.RoundRobinGamesAtOnce,
            create.TournamentPublicOrPrivate()->IsPublicTournament, std::nullopt,
            create.TournamentPaceScreen()->StartIn,
            WaitDialogVM::During(stack, "Creating tournament...", "EndCreateTournament",
                                 _lifetime.Bind([this](Reply<int> reply) { EndCreateTournament(std::move(reply)); })));
        return;
    }

    // Invited by code, or a mega game's players, are nobody in particular. The list of the settings being built is
    // kept, so that switching back to direct invites loses nothing.
    const bool noDirectInvites = create.GameInviteCodeOpt || create.MegaGamePlayers;
    const std::vector<PlayerInvite> invites = noDirectInvites ? std::vector<PlayerInvite>() : building.InvitedPlayers;

    const GameSettings rules = AsGameSettings(start);
    // Without direct invites the list is empty, so the size is 1 unless the players are divided at
    // the start. This must be known before the player limit, which depends on it.
    const int biggestTeam = BiggestTeamSize(invites, building.AtStartDivideIntoTeamsOf);
    const int maxTeamSize = GameZk::MaxTeamSize(rules, map);
    // Teams of 4 on a map that allows 3 stop here.
    if (maxTeamSize < biggestTeam) {
        DoPopup(stack, fmt::format("These settings only support a team size of {}.  Please reduce maximum team size "
                                   "or use a bigger map",
                                   maxTeamSize));
        return;
    }
    // A game by code has no list to validate yet. A mega game does go through, with its number of
    // players standing in for the list.
    if (!create.GameInviteCodeOpt &&
        !ValidateInvitedPlayers(GameZk::MaxPlayers(rules, map, biggestTeam), GameZk::MaxTeams(rules, map))) {
        return;
    }
    // Games on a map still in testing are not ranked, whatever the template says. Only the copy is
    // changed.
    if (map.StateForClient == MapState::Testing) {
        start.RankedGame = false;
    }
    const auto ended =
        _lifetime.Bind([this](Reply<std::optional<CreateGameReturn>> reply) { EndCreateGame(std::move(reply)); });
    // Must precede the switch, because a mega game has the multi-player mode too and would
    // otherwise be created as an ordinary game.
    if (create.MegaGamePlayers) {
        const int players = *create.MegaGamePlayers;
        Message::CreateMegaGameAsync(SignIn::AuthOpt(), players, GameCoinStructure::CostToCreateMegaGame(players),
                                     building.AtStartDivideIntoTeamsOf, start,
                                     WaitDialogVM::During(stack, "Creating mega game...", "EndCreateGame", ended));
        return;
    }
    switch (create.Mode) {
        case CreateMode::MultiPlayer:
            Message::CreateGameAsync(SignIn::AuthOpt(), invites, building.AtStartDivideIntoTeamsOf, start,
                                     WaitDialogVM::During(stack, "Creating game...", "EndCreateGame", ended));
            return;
        case CreateMode::CustomSinglePlayerGame: return StartLocalGame(invites, start, map);
        // Tournaments have returned above, and levels do not come this way.
        default: throw std::logic_error("Mode");
    }
}

void MainScreenVM::StartLocalGame(const std::vector<PlayerInvite>& invites, const GameStartSettings& settings,
                                  const MapDetails& map) {
    std::vector<ModIDType> mods;
    for (const auto& [id, mod] : settings.Mods) {
        mods.push_back(id);
    }
    const int teamsOf = Create().Settings().AtStartDivideIntoTeamsOf;
    // The caller's map is only a reference, while the game starts in callbacks that may run after
    // the caller has returned. The map is therefore copied once and shared; the invites and
    // settings are captured by value for the same reason.
    auto mapCopy = std::make_shared<const MapDetails>(map);
    const Action start = _lifetime.Bind([this, mods, invites, settings, teamsOf, mapCopy] {
        SPEManager::LoadModsIntoCache(Create().Stack, mods, _lifetime.Bind([this, invites, settings, teamsOf, mapCopy] {
            // The catch sits inside the innermost callback because the game is built there; one
            // around the outer calls would miss an error raised later.
            try {
                auto game = std::make_shared<ServerGameSP>(ServerGameSP::CreateCustomGame(
                    SPEIdentity::NextGameID(), settings, invites, teamsOf, mapCopy, false));
                SPEManager::StartGame(Create().Stack, game);
            } catch (const ServerException& error) {
                Create().HandleCreateGameError(error);
            }
        }));
    });
    // Only one custom game is kept, so the one in progress, which the player may have left for this screen, is offered
    // first rather than replaced without a word.
    SPEManager::CustomGameClicked(Create().Stack, start);
}

// Checks run from the general to the particular, so the player hears of one problem at a time.
// True means that the game may be created.
bool MainScreenVM::ValidateInvitedPlayers(int maxPlayers, int maxTeams) {
    const GameTemplate& settings = Create().Settings();
    const StackRef stack = Create().Stack;
    const auto& mega = Create().MegaGamePlayers;
    const int count = mega ? *mega : static_cast<int>(settings.InvitedPlayers.size());
    if (count < 2) {
        return DoPopup(stack, "You must invite at least two players. Click Change Players and invite some more.");
    }
    // Whatever is not an AI counts as human, open seats included: one player and one open seat are
    // enough for a multi-player game.
    const int humans =
        mega ? *mega : static_cast<int>(std::ranges::count_if(settings.InvitedPlayers, [](const auto& invite) {
            return invite.InviteString != PlayerInvite::AIPlayer;
        }));
    if (humans <= 1 && Create().Mode != CreateMode::CustomSinglePlayerGame) {
        return DoPopup(stack,
                       "In multi-player, you must invite at least two human players. If you wish to play alone, "
                       "please create a single-player game.");
    }
    if (count > maxPlayers) {
        return DoPopup(stack, fmt::format("The current map/distribution setup only supports {} players.  You have "
                                          "invited {} players.  Please change the map/distribution or invite fewer "
                                          "players.",
                                          maxPlayers, count));
    }
    // A mega game has no invites to group, so the team rules are left to the division below.
    if (!mega) {
        const InviteGroups groups = GroupByTeam(settings.InvitedPlayers);
        if (static_cast<int>(groups.size()) > maxTeams) {
            return DoPopup(stack, fmt::format("This map/distribution only supports {} teams.  You have set up {} "
                                              "teams.  Please change the scenario or invite fewer teams.",
                                              maxTeams, groups.size()));
        }
        // A single group is fine when it is the one without teams, where everybody plays alone; a
        // single named team would have no opponent.
        if (groups.size() == 1 && groups.front().first != PlayerInvite::NoTeam) {
            return DoPopup(stack, "You cannot put all players on the same team.");
        }
    }
    const int teamsOf = settings.AtStartDivideIntoTeamsOf;
    // One full team has nobody to play: teams of 3 with 3 players are refused and 6 suggested,
    // while 4 players pass.
    if (teamsOf >= 1 && teamsOf >= count) {
        return DoPopup(stack, fmt::format("You are diving your players into teams of {}, yet you only added {} "
                                          "players. You should add at least {} players or change the team setup.",
                                          teamsOf, count, teamsOf * 2));
    }
    return true;
}

void MainScreenVM::EndCreateGame(Reply<std::optional<CreateGameReturn>> reply) {
    if (reply.Error) {
        return Create().HandleCreateGameError(*reply.Error);
    }
    const CreateGameReturn& created = reply.Require();
    // Only a notice: the game exists by now, so the method carries on to the reset and to showing
    // it.
    if (created.VacationEnded) {
        DoPopup(Create().Stack, std::string(Constants::VacationEndedMessage));
    }
    if (Create().ResetOpt) {
        Create().ResetOpt();
    }
    if (_callbacks.ShowMultiPlayerGameOpt) {
        _callbacks.ShowMultiPlayerGameOpt(created.GameID);
    }
}

// Unlike EndCreateGame, this leaves ResetOpt alone, which belongs to multi-player and mega games.
void MainScreenVM::EndCreateTournament(Reply<int> reply) {
    if (reply.Error) {
        return Create().HandleCreateTournamentError(*reply.Error);
    }
    if (_callbacks.ShowCreatedTournamentOpt) {
        _callbacks.ShowCreatedTournamentOpt(reply.Value);
    }
}

// Fetches the map, then the mods, and opens the level editor only when both are there, since its
// validation needs them.
void MainScreenVM::CreateLevel() {
    Create().GetMap(_lifetime.Bind([this](const std::shared_ptr<const MapDetails>& map) {
        const StackRef stack = Create().Stack;
        // Takes a copy of the settings before the mods are requested, so the editor starts from
        // the level as it was then. The map is held by shared pointer to last as long as the
        // editor's callbacks.
        const auto edit = [stack, map, level = Create().Settings()](const ModsByID& mods) {
            CustomSinglePlayerLevelVM::EditLevelTemplate(
                stack, level,
                {.AdjustPlayersForSaving = SaveTemplateScreenVM::AdjustPlayersForSaving,
                 .ValidateTemplate = [stack, map, mods](const GameTemplate& checked) {
                     return SaveTemplateScreenVM::ValidateTemplate(stack, *map, CreateMode::SinglePlayerLevel, checked,
                                                                   mods);
                 }});
        };
        CreateVM::GetMods(stack, Create().Settings(), edit);
    }));
}

}  // namespace quorvel
