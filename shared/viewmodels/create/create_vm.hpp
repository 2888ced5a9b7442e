#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/lifetime.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/model/settings/create_mode.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/settings/game_template_info.hpp"
#include "shared/protocol/games/lobby_records.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"

namespace quorvel {

class MainScreenVM;
class Mod;
class TournamentCoinSettingsScreenVM;
class TournamentPaceScreenVM;
class TournamentPublicOrPrivateScreenVM;
class TournamentSettingsScreenVM;
struct MapDetails;

using ModsByID = Dictionary<ModIDType, std::shared_ptr<const Mod>>;

/// The root of every creation flow: a multi-player game, a custom single-player game, a single-player level or a
/// tournament. It owns the settings being built, which are always its own copy, and the hooks of the creating screen.
class CreateVM {
public:
    using GotMap = std::function<void(std::shared_ptr<const MapDetails>)>;
    /// Gets whether the check reverted anything.
    using Checked = std::function<void(bool anythingReverted)>;

    /// The settings no longer equal the template that they were loaded from.
    bool TemplateCustomized = false;
    /// Replaces the direct invites of a multi-player game.
    std::optional<std::string> GameInviteCodeOpt;
    CreateMode Mode = CreateMode::MultiPlayer;
    /// Replaced as a whole when a template is loaded, and edited in place by the pages of settings.
    std::shared_ptr<GameTemplate> BuildingSettings = std::make_shared<GameTemplate>();
    /// The main screen's view-model, while one is bound.
    std::function<MainScreenVM*()> Main;
    // The steps of a tournament, while they exist. There is no coin step for a private tournament.
    std::function<TournamentPublicOrPrivateScreenVM*()> TournamentPublicOrPrivate;
    std::function<TournamentSettingsScreenVM*()> TournamentSettingsScreen;
    std::function<TournamentCoinSettingsScreenVM*()> TournamentCoinSettingsScreen;
    std::function<TournamentPaceScreenVM*()> TournamentPaceScreen;
    std::function<void(const GameTemplate* initialTemplateOpt, bool customized)> PreStartOpt;
    Action PostStartOpt;
    /// Runs once a multi-player or mega game was created.
    Action ResetOpt;
    /// Runs whenever a template has been loaded into the settings.
    Action NewTemplateLoadedOpt;
    /// Only a mega game has a number of players of its own.
    std::optional<int> MegaGamePlayers;
    StackRef Stack;
    /// The signed-in player's own templates, once loaded.
    std::optional<std::vector<GameTemplateInfo>> MyTemplates;

    CreateVM() = default;
    CreateVM(const CreateVM&) = delete;
    CreateVM& operator=(const CreateVM&) = delete;

    void Init(StackRef stack, CreateMode mode, const GameTemplate* initialTemplateOpt,
              bool initialTemplateHasBeenCustomized);
    /// Takes a copy of the initial template, fitted to the mode, or the default one without it. An initial template
    /// is then checked against what the player has unlocked, which reverts what the player may not use after saying
    /// so; `checkedOpt` runs once it has, unless a value is invalid.
    void Start(const GameTemplate* initialTemplateOpt, bool initialTemplateHasBeenCustomized, Checked checkedOpt = {});

    bool IsSinglePlayer() const;
    GameTemplate& Settings() { return *BuildingSettings; }
    /// For replies and timers that must not outlive the creation.
    template <class Callback>
    auto Bind(Callback callback) const {
        return _lifetime.Bind(std::move(callback));
    }

    /// Fits the invites to the mode and tells the screen.
    void NewTemplateLoaded();
    /// Puts the signed-in player's id where the template names whoever plays it.
    static void ReplaceLocalPlayer(GameTemplate& settings);
    /// The first invite of each player id stays.
    static void RemoveDupePlayers(std::vector<PlayerInvite>& invitedPlayers);
    /// Drops what the game no longer offers.
    static void RevertObsoleteSettings(GameTemplate& settings);
    static std::vector<OpenSeatPrerequisite> FilterUnused(const std::vector<OpenSeatPrerequisite>& prereqs);

    /// Calls back at once when the map is in memory.
    void GetMap(GotMap done);
    /// `successCont` runs once the template is in place; not when the player cancels.
    void ApplyTemplate(const GameTemplate& templateArg, bool customize, bool retainPlayers, bool retainGameName,
                       bool retainPersonalMessage, bool retainPace, Checked successCont);
    void LoadMyTemplates(bool useWaitDialog, Action continuation);
    void ResetMyTemplates() { MyTemplates.reset(); }
    /// Gives a custom single-player game opponents when it has none. True when it added them.
    bool AddSPEAIsIfNeeded();

    // What the creating screen shows of the server's records.

    /// The names of invited players by their invite string, as far as they are known, for the run. The players page
    /// adds those it shows; the rest are asked of the server.
    static std::map<std::string, std::string>& InviteeNames();
    /// Asks the server for the names of the invited players that are not known yet. `done` runs once they are in, at
    /// once when none is missing or nobody is signed in; while an ask is under way, its answer serves this one too.
    void LoadInviteeNames(Action done);
    /// The names of the settings' mods that have been asked of the server.
    const Dictionary<ModIDType, std::string>& ModNames() const { return _modNames; }
    /// Asks for the names of the settings' mods that are not known yet; `done` runs once they are in, at once when
    /// none is missing.
    void LoadModNames(Action done);
    /// The code that invites to the game being created, once the server has given one.
    const std::optional<GameInviteCode>& InviteCode() const { return _inviteCode; }
    /// Asks the server for an invite code, behind a wait dialog, unless there is one; `done` runs once there is.
    void RequestInviteCode(Action done);

    /// Checks every setting against what the signed-in player may use, and reverts those that the player may not,
    /// after saying which. `contOpt` does not run when the player cancels or a value is invalid.
    static void CheckFeatureCompliance(StackRef stack, std::shared_ptr<GameTemplate> settings, bool isSinglePlayer,
                                       bool promptBeforeReverting, bool templateCustomized, Checked contOpt);
    static void CheckFeatureCompliance2(StackRef stack, std::shared_ptr<GameTemplate> settings, bool isSinglePlayer,
                                        bool promptBeforeReverting, bool templateCustomized, const MapDetails& map,
                                        const ModsByID& mods, Checked contOpt);

    /// The records of the mods that the settings name, behind a wait dialog. At once when there are none.
    static void GetMods(StackRef stack, const GameSettingsBase& settings, std::function<void(const ModsByID&)> cont,
                        std::string_view waitText = "Getting mods...");

    /// Tells the player what to change; an error that the player cannot act on is thrown on.
    static void StaticHandleCreateGameError(StackRef stack, const ServerException& error);
    void HandleCreateGameError(const ServerException& error);
    void HandleCreateTournamentError(const ServerException& error);
    static std::string CannotSpamOpenGamesMessage();

private:
    void ApplyChecked(std::shared_ptr<GameTemplate> clone, bool retainPlayers, bool retainGameName,
                      bool retainPersonalMessage, bool anythingReverted, const Checked& successCont);

    Dictionary<ModIDType, std::string> _modNames;
    std::optional<GameInviteCode> _inviteCode;
    bool _askingInviteeNames = false;
    Lifetime _lifetime;
};

}  // namespace quorvel
