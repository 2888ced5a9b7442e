#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/model/settings/player_invite.hpp"
#include "shared/protocol/players/player_flags.hpp"

namespace quorvel {

class GameSettingsBase;
class GameStartSettings;
class Mod;
struct MapDetails;
struct Player;

/// Whose rights a set of rules is checked against, and what it is for.
struct CheckComplianceArgs {
    bool IsMultiPlayer = false;
    /// Values are checked all the same.
    bool SkipPermissionChecks = false;
    const Player* PlayerOpt = nullptr;
    const MapDetails* Map = nullptr;
    bool IsCoinGame = false;
    bool IsAPI = false;
    /// The mods that the settings may name.
    Dictionary<ModIDType, std::shared_ptr<const Mod>> Mods;

    bool HasFlag(PlayerFlags flag) const;
    bool IsMapCreator() const;
};

/// Checks, and may tidy, one setting. It throws for an invalid value, and returns the error of a missing right.
using ComplianceRule = std::function<std::optional<ServerException>(GameSettingsBase&, const CheckComplianceArgs&)>;

/// The checks before a game is created. Each throws a `ServerException` for the first rule that is broken.
namespace ServerGameValidate {

/// What only games that are created through the API, or from a template that may have been changed, need checked.
struct SettingsChecks {
    /// Each must have the rights for the game too.
    std::function<std::vector<Player>()> InvitedPlayersOpt;
    int NumPlayersInvitedToGame = 0;
    /// Whether the settings still equal those of the built-in template that they name.
    std::function<bool(const GameStartSettings&)> EqualsTemplateOpt;
};

/// `creator.PlayerOpt` is who creates the game. A template id that does not hold is cleared.
void ValidateGameOrTournamentSettings(GameStartSettings& settings, CheckComplianceArgs creator,
                                      const SettingsChecks& checks = {});

int MaxPlayersAllowed(bool systemCreated, const Player* creatorOpt);

struct InviteChecks {
    bool SinglePlayer = false;
    const Player* CreatorOpt = nullptr;
    int AtStartDivideIntoTeamsOf = 0;
    bool SystemCreated = false;
    bool IsTutorial = false;
    bool SkipPermissionChecks = false;
    bool IsMegaGame = false;
    /// Throws for a malformed address.
    std::function<void(const std::string&)> ValidateEmailOpt;
};

void ValidateInviteStrings(std::span<const PlayerInvite> invites, const GameSettingsBase& settings,
                           const MapDetails& map, const InviteChecks& checks);

/// A player without a team counts as a team of one.
struct GameSize {
    int NumPlayers = 0;
    int NumTeams = 0;
    int BiggestTeamSize = 1;
};

void ValidateGameOrTournamentGameSize(GameSize size, const GameSettingsBase& settings, const MapDetails& map,
                                      ErrorTypes tooManyPlayers, bool isTutorial = false);

}  // namespace ServerGameValidate
}  // namespace quorvel
