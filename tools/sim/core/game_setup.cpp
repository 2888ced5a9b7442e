/*
 * Turns the options into a running local game. The template is looked up and its map loaded or
 * generated; on a generated map the rules first lose what belongs to the old one. Mods are then
 * entered by id, empty seats are filled, and bots replace all people but the first. The steps work
 * on a copy of the rules, so the built-in template stays as it was.
 */
#include "tools/sim/core/game_setup.hpp"

#include "client/platform/resources/resource_package.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/model/map/grid_map.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "tools/sim/core/mod_folders.hpp"

namespace quorvel::sim {
namespace {

constexpr GameIDType kGameID{111};

const GameTemplate& FindTemplate(TemplateIDType templateID) {
    // Built-in templates are asked first, so one of them wins if a level of the path has the same
    // id.
    const LazyLoadGameTemplate* found = BuiltInTemplate::TryGetBuiltInTemplate(templateID);
    if (!found) {
        found = BuiltInTemplate::PathLevel::TryGet(templateID);
    }
    if (!found) {
        throw UserConsumeableException(
            fmt::format("No built-in template or level of the path has the id {}", templateID));
    }
    return found->Template();
}

std::shared_ptr<const MapDetails> LoadMap(MapIDType mapID) {
    return std::make_shared<const MapDetails>(ResourcePackage().ReadMap(mapID));
}

// Fills the seats of a template that invites at most one player; one with two or more keeps its
// own, as does the tutorial. With no invitations and 3 players, the result is one local player and
// two AIs.
void InviteOpponents(GameTemplate& rules, int players) {
    if (rules.InvitedPlayers.size() > 1 || rules.ID == BuiltInTemplate::Tutorial) {
        return;
    }
    // The one invitation of a template with fixed teams is dropped with the teams, and a plain
    // local player takes its place below.
    if (rules.NumberOfFixedTeams > 0) {
        rules.NumberOfFixedTeams = 0;
        rules.InvitedPlayers.clear();
    }
    if (rules.InvitedPlayers.empty()) {
        rules.InvitedPlayers.push_back({PlayerInvite::LocalNonSignedInPlayer});
    }
    rules.InvitedPlayers.resize(players, {PlayerInvite::AIPlayer});
    // Teams as large as the whole game would leave no opponent: teams of 2 are dropped for 2
    // players but kept for 4.
    if (rules.AtStartDivideIntoTeamsOf >= players) {
        rules.AtStartDivideIntoTeamsOf = 0;
    }
    rules.FixSlots();
}

/// The first human's seat stays the human's, and bots take those of all the other people.
void SeatBotsForGuests(std::vector<PlayerInvite>& invites) {
    bool humanIsSeated = false;
    for (PlayerInvite& invite : invites) {
        // An AI seat fails the first test and so does not count as the human. For human, AI, human
        // the exchange yields false, is skipped, then yields true, and only the last seat changes.
        if (invite.InviteString != PlayerInvite::AIPlayer && std::exchange(humanIsSeated, true)) {
            invite.InviteString = PlayerInvite::AIPlayer;
        }
    }
}

}  // namespace

GameTemplate MoveToMap(GameTemplate rules, const MapDetails& map) {
    // Without its old id, a moved tutorial no longer matches the exception in InviteOpponents and
    // has its seats filled like the rest.
    rules.ID = GameTemplate::NonAssignedTemplateID;
    rules.MapID = map.ID;
    rules.OverriddenBonuses.clear();
    rules.SinglePlayerLevelData.reset();
    if (rules.UsesCustomScenario() || rules.DistributionModeID > DistributionMode::FullDistribution) {
        rules.DistributionModeID = DistributionMode::FullDistribution;
        rules.CustomScenario = nullptr;
        rules.FixSlots();
    }
    return rules;
}

ServerGameSP StartGame(GameTemplate rules, std::shared_ptr<const MapDetails> map, int players) {
    InviteOpponents(rules, players);
    SeatBotsForGuests(rules.InvitedPlayers);
    return ServerGameSP::CreateLevel(kGameID, rules, std::move(map));
}

std::shared_ptr<const MapDetails> MapFor(const Options& options, MapIDType mapID) {
    return options.Grid ? std::make_shared<MapDetails>(CreateGridMap({.Territories = *options.Grid})) : LoadMap(mapID);
}

ServerGameSP StartGame(const Options& options) {
    // A template is required here: value() throws without one, and ParseOptions lets it be absent
    // when a game is resumed.
    const GameTemplate& builtIn = FindTemplate(options.Template.value());
    const auto map = MapFor(options, builtIn.MapID);
    GameTemplate rules = options.Grid ? MoveToMap(builtIn, *map) : builtIn;
    for (std::size_t place = 0; place < options.Mods.size(); ++place) {
        // These are the ids that LoadModFolders uses for its cache, so both must get the folders
        // in the same order.
        const ModIDType id = ModIDOfFolder(place);
        rules.Mods[id] = ModGame{.ModID = id};
    }
    return StartGame(std::move(rules), map, options.Players);
}

}  // namespace quorvel::sim
