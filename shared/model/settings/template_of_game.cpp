// The members of the settings that lead back to a template: its name, and a new one made from a game.

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/templates/built_in_template.hpp"

namespace quorvel {
namespace {

constexpr int kLongestTemplateName = 50;

// Looks the name up in an order that matters: without a template ID there is none, a built-in ID
// is resolved through the current built-in templates, and only another ID uses the name stored in
// the settings.
std::optional<std::string> KnownTemplateName(const GameStartSettings& settings) {
    if (!settings.TemplateIDUsed) {
        return std::nullopt;
    }
    if (GameTemplate::IsBuiltIn(*settings.TemplateIDUsed)) {
        const LazyLoadGameTemplate* builtIn = BuiltInTemplate::TryGetBuiltInTemplate(*settings.TemplateIDUsed);
        // A null result means that the built-in template no longer exists. The stored name is not
        // used in its place, which lets TemplateNameForDisplay show "(Deleted)".
        return builtIn ? std::optional<std::string>(builtIn->TemplateName) : std::nullopt;
    }
    return settings.TemplateName == "" ? std::nullopt : settings.TemplateName;
}

// The AI test comes first, so an AI in a seat that was once open stays an AI even when open seats
// are restored.
std::string InviteStringFor(const GamePlayer& player, bool restoreOpenSeats) {
    if (player.IsAI()) {
        return PlayerInvite::AIPlayer;
    }
    return restoreOpenSeats && player.WasOpenSeat ? PlayerInvite::OpenSeat : player.ID().ToString();
}

std::vector<PlayerInvite> InvitesOf(const GameZk& game, bool restoreOpenSeats) {
    std::vector<PlayerInvite> invites;
    for (const GamePlayer& player : Values(game.Players)) {
        // While the game waits for players, everybody listed gets an invite. In later states those
        // who were removed at the lobby are left out.
        if (game.State == GameState::WaitingForPlayers || !ZkUtility::RemovedAtLobby(player.State)) {
            invites.push_back({InviteStringFor(player, restoreOpenSeats), player.Team, player.Slot});
        }
    }
    for (const GameOpenSeat& seat : game.OpenSeats) {
        invites.push_back({PlayerInvite::OpenSeat, seat.Team, seat.Slot});
    }
    // Runs after both loops, so that the teams of players and of open seats are collapsed
    // together.
    ZkUtility::CollapseTeamIDs(invites);
    return invites;
}

/// Beside real teams, the seats without one count as a team too.
int NumberOfTeams(const GameZk& game) {
    HashSet<TeamIDType> teams;
    SharedUtility::AddRange(teams, Values(game.Players) | std::views::transform(&GamePlayer::Team));
    SharedUtility::AddRange(teams, game.OpenSeats | std::views::transform(&GameOpenSeat::Team));
    // Seats that all lack a team give 0. Seats in teams 1 and 2 plus one without a team give 3,
    // and a single real team gives 1.
    return teams.size() == 1 && teams.contains(NoTeam) ? 0 : SharedUtility::Count(teams);
}

}  // namespace

bool GameStartSettings::TemplateHasName() const {
    return KnownTemplateName(*this).has_value();
}

std::string GameStartSettings::TemplateNameForDisplay() const {
    const bool isBuiltIn = TemplateIDUsed && GameTemplate::IsBuiltIn(*TemplateIDUsed);
    // The name can be unknown for a built-in ID only when its template is gone. Every other
    // unknown name, such as that of a game made without a template, shows as "Custom".
    return KnownTemplateName(*this).value_or(isBuiltIn ? "(Deleted)" : "Custom");
}

GameTemplate GameStartSettings::CreateTemplateFromGame(const GameZk* gameOpt, const MapDetails&,
                                                       TemplateCategoryType category, bool restoreOpenSeats) const {
    // Starts from a clone of the default template, so that whatever InitFrom does not set still
    // has a value and the shared built-in template stays unchanged. The assignments after InitFrom
    // replace what it may have brought along.
    GameTemplate created = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Default).Template().Clone();
    created.InitFrom(*this);
    created.ID = TemplateIDUsed.value_or(GameTemplate::NonAssignedTemplateID);
    created.TemplateName = SharedUtility::Ellipse("Settings from " + Name, kLongestTemplateName);
    created.TemplateDescription.clear();
    created.TemplateCategory = category;
    if (gameOpt) {
        created.InvitedPlayers = InvitesOf(*gameOpt, restoreOpenSeats);
    }
    return created;
}

// Lets the GameStartSettings version build the template and its invites, then adds the teams and
// the map data.
GameTemplate GameSettings::CreateTemplateFromGame(const GameZk* gameOpt, const MapDetails& map,
                                                  TemplateCategoryType category, bool restoreOpenSeats) const {
    GameTemplate created = GameStartSettings::CreateTemplateFromGame(gameOpt, map, category, restoreOpenSeats);
    const bool randomTeams = AtStartDivideIntoTeamsOf > 0;
    created.AtStartDivideIntoTeamsOf = AtStartDivideIntoTeamsOf;
    // Teams drawn at random are not fixed ones, so the count is 0 for them, as it is without a
    // game.
    created.NumberOfFixedTeams = gameOpt && !randomTeams ? NumberOfTeams(*gameOpt) : 0;
    if (randomTeams) {
        for (PlayerInvite& invite : created.InvitedPlayers) {
            // With AtStartDivideIntoTeamsOf at 2, say, the teams in the game came from its own
            // draw. They are cleared so that a new game can draw again.
            invite.Team = NoTeam;
        }
    }
    created.MapRevision = map.VisionRevision;
    created.MapCreator = map.FamilyForClient ? map.FamilyForClient->CreatedBy : PlayerIDType();
    // Stays last, so that the cached string is made from the finished template.
    created.UpdateCachedSettingsString(map);
    return created;
}

}  // namespace quorvel
