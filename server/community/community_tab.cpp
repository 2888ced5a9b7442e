#include "server/community/community_tab.hpp"

#include "server/accounts/login_check.hpp"
#include "server/community/forums/discussions.hpp"
#include "server/community/map_of_the_week.hpp"
#include "server/ladders/ladders.hpp"
#include "server/net/handler_table.hpp"
#include "server/net/server_core.hpp"
#include "server/templates/template_store.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/protocol/requests/community_requests.hpp"

namespace quorvel::server {
namespace {

constexpr int kNewLevelsShown = 5;
constexpr int kThreadsShown = 5;

/// This server keeps no blog or event of its own, so the tab shows the map of the week, the threads last posted in,
/// the newest published levels and the ladders.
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
