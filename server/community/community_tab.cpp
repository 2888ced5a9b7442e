#include "server/community/community_tab.hpp"

#include "server/accounts/login_check.hpp"
#include "server/community/forums/discussions.hpp"
#include "server/community/map_of_the_week.hpp"
#include "server/ladders/ladders.hpp"
#include "server/net/handler_table.hpp"
#include "server/net/server_core.hpp"
#include "server/store/stored_records.hpp"
#include "server/templates/template_store.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/protocol/requests/community_requests.hpp"

namespace quorvel::server {
namespace {

constexpr int kNewLevelsShown = 5;
constexpr int kThreadsShown = 5;
constexpr int kNewMapsShown = 5;
/// The newest versions that are looked at for them: a family's versions in development come between its public ones.
constexpr int kNewMapVersionsRead = 50;

/// The families whose newest versions were published last, each by that version.
std::vector<MapInfo2> NewestPublishedMaps(Transaction& db) {
    std::vector<MapInfo2> maps;
    HashSet<MapFamilyIDType> seen;
    Rows rows =
        db.Query(fmt::format("SELECT m.details, m.version, COALESCE(a.name, '') FROM designed_maps m "
                             "JOIN map_families f ON f.id = m.family LEFT JOIN accounts a ON a.id = f.creator "
                             "ORDER BY m.id DESC LIMIT {}",
                             kNewMapVersionsRead));
    while (rows.executeStep() && maps.size() < static_cast<std::size_t>(kNewMapsShown)) {
        const MapDetails details = FromStored<MapDetails>(db, rows.getColumn(0).getSpan(), rows.getColumn(1));
        if (details.StateForClient != MapState::Public || !details.FamilyForClient ||
            !seen.insert(details.FamilyForClient->ID).second) {
            continue;
        }
        maps.push_back({.CreatedBy = rows.getColumn(2).getString(),
                        .FamID = details.FamilyForClient->ID,
                        .MapID = details.ID,
                        .MapName = details.FamilyForClient->Name,
                        .Revision = details.VisionRevision});
    }
    return maps;
}

/// This server keeps no blog or event of its own, so the tab shows the map of the week, the threads last posted in,
/// the newest published maps and levels and the ladders.
CommunityTabData CommunityTab(Transaction& db, const ServerOptions& options, std::optional<PlayerIDType> viewer) {
    CommunityTabData tab{.MapOfTheWeek = CurrentMapOfTheWeek(db, options)};
    if (viewer) {
        tab.VotedInNextWeek = HasVotedThisWeek(db, *viewer);
    }
    tab.NotableForumPosts = Discussions(db).ForumThreads(viewer, std::nullopt, 0, kThreadsShown)->Discussions;
    const auto levels = Templates(db).Where(
        "category = ? AND level_state = ? ORDER BY published DESC, id DESC LIMIT ?",
        {std::int64_t{static_cast<int>(TemplateCategoryType::SinglePlayerLevel)},
         std::int64_t{static_cast<int>(SinglePlayerLevelState::Public)}, std::int64_t{kNewLevelsShown}});
    for (const auto& level : levels) {
        tab.NewLevels.push_back(InfoOf(*level));
    }
    tab.NewMaps = NewestPublishedMaps(db);
    Ladders ladders(db);
    for (const Ladder& ladder : Ladder::All()) {
        tab.Ladders.push_back(ladders.Section(ladder.ID(), tab.LadderTeamNames));
    }
    tab.Ladders.push_back(ladders.Section(Ladder::RealTimeLadder().ID(), tab.LadderTeamNames));
    return tab;
}

}  // namespace

void AddCommunityTabHandlers(HandlerTable& table) {
    // Signed-out players see the tab too.
    table.OnReadWithOptionalLogin(Message::GetCommunityTabAsync, [](Visitor& who) {
        return std::optional(CommunityTab(who.Db, who.Request.Server.Options, who.ID));
    });
}

}  // namespace quorvel::server
