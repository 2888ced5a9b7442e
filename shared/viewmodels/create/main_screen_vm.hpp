#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shared/foundation/core/lifetime.hpp"
#include "shared/model/settings/create_mode.hpp"
#include "shared/model/settings/player_invite.hpp"
#include "shared/protocol/messaging/reply.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"

namespace quorvel {

class CreateVM;
struct CreateGameReturn;
struct MapDetails;
class GameTemplate;

/// The main screen of creating a game: its name, personal message, players and map, and the create button, which
/// runs a chain of checks and prompts that ends in a request to the server or a game on the device.
class MainScreenVM {
public:
    /// Invites by team, in order of first appearance.
    using InviteGroups = std::vector<std::pair<TeamIDType, std::vector<PlayerInvite>>>;

    struct Callbacks {
        std::function<void(bool visible)> SetGameNameVisible;
        /// The header may be absent.
        std::function<void(const std::optional<std::string>& header, const std::string& text)> SetPersonalMessageOpt;
        std::function<void(const std::string&)> SetGameName;
        std::function<void(const InviteGroups&)> SetPlayersOpt;
        std::function<void(const MapDetails&)> RefreshMap;
        std::function<void(GameIDType)> ShowMultiPlayerGameOpt;
        std::function<void(int tournamentID)> ShowCreatedTournamentOpt;
        /// The create's own checks changed the settings: they reverted what the player may not use, or dropped what
        /// a coin or mega game cannot have.
        Action SettingsChangedOpt;
    };

    /// Runs first when a game that needs a name is created, so that the screen can write what was typed.
    Action PersistOpt;

    MainScreenVM() = default;
    MainScreenVM(const MainScreenVM&) = delete;
    MainScreenVM& operator=(const MainScreenVM&) = delete;

    void Init(CreateVM& createVM, Callbacks callbacks);
    CreateVM& Create() const { return *_create; }

    /// Shows the settings being built.
    void Refresh(Action contOpt);
    std::optional<std::string> PersonalMessageHeaderOpt() const;
    static std::string DefaultGameName(CreateMode mode);
    /// The longest name of a game or a tournament, in UTF-16 units: the server refuses a longer one.
    static constexpr int kLongestGameName = 50;
    /// Under an invite code: the most players that the code and these settings on this map admit, or why the teams
    /// are too big for them.
    static std::string CodeMaxPlayersText(const GameTemplate& settings, const MapDetails& map, int codeMaxPlayers);

    void CreateGameClicked();
    void CreateGame2();
    void CreateGame3(bool anythingWasReverted);
    void CreateGame4();
    void CreateGame5(const MapDetails& map);
    /// Shows what is wrong and answers false when the players do not fit.
    bool ValidateInvitedPlayers(int maxPlayers, int maxTeams);

    static InviteGroups GroupByTeam(const std::vector<PlayerInvite>& invites);

private:
    bool CheckEntryFee();
    bool CheckMegaGame();
    /// After the create's own checks changed the settings.
    void SettingsChanged();
    void CreateLevel();
    void StartLocalGame(const std::vector<PlayerInvite>& invites, const class GameStartSettings& settings,
                        const MapDetails& map);
    void EndCreateGame(Reply<std::optional<CreateGameReturn>> reply);
    void EndCreateTournament(Reply<int> reply);

    CreateVM* _create = nullptr;
    Callbacks _callbacks;
    Lifetime _lifetime;
};

}  // namespace quorvel
