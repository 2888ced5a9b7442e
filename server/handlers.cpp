#include "server/accounts/account_handlers.hpp"
#include "server/accounts/last_seen.hpp"
#include "server/accounts/look_alikes.hpp"
#include "server/community/announcements.hpp"
#include "server/community/community_handlers.hpp"
#include "server/community/community_tab.hpp"
#include "server/community/livestreams.hpp"
#include "server/community/map_feedback.hpp"
#include "server/community/map_of_the_week.hpp"
#include "server/community/tags.hpp"
#include "server/community/web_pages.hpp"
#include "server/game_server.hpp"
#include "server/games/game_handlers.hpp"
#include "server/idle/battles/kelv_battles.hpp"
#include "server/idle/kelv_saves.hpp"
#include "server/ladders/ladder_handlers.hpp"
#include "server/levels/level_handlers.hpp"
#include "server/maps/map_handlers.hpp"
#include "server/maps/map_readers.hpp"
#include "server/mods/mod_handlers.hpp"
#include "server/net/connection_handlers.hpp"
#include "server/net/server_core.hpp"
#include "server/operating/sanctions.hpp"
#include "server/quickmatch/quickmatch_handlers.hpp"
#include "server/templates/template_handlers.hpp"
#include "server/tournaments/tournament_handlers.hpp"

namespace quorvel::server {

// One line for each feature.
void AddHandlers(ServerCore& core) {
    AddConnectionHandlers(core.Handlers);
    AddSignInHandlers(core.Handlers);
    StartRefoldingLookAlikeKeys(core);
    NoteLastSeen(core);
    EndSocketsOfTheSuspended(core);
    AddAccountSettingsHandlers(core.Handlers);
    AddAccountSecurityHandlers(core.Handlers);
    AddPeopleHandlers(core.Handlers);
    AddProfileHandlers(core.Handlers);
    AddNoticeHandlers(core.Handlers);
    AddCoinHandlers(core.Handlers);
    AddGameHandlers(core);
    AddTemplateHandlers(core.Handlers);
    AddLevelHandlers(core.Handlers);
    AddMapHandlers(core);
    GuardMapFiles(core);
    AddModHandlers(core);
    AddTagHandlers(core.Handlers);
    AddCommunityTabHandlers(core.Handlers);
    AddMapFeedbackHandlers(core.Handlers);
    AddMapOfTheWeekHandlers(core.Handlers);
    AddWebPages(core);
    AddAnnouncements(core);
    AddLivestreams(core);
    AddChatRoomHandlers(core);
    AddForumHandlers(core);
    AddMailHandlers(core);
    AddClanHandlers(core);
    AddClanWarHandlers(core);
    AddTournamentHandlers(core);
    AddQuickmatchHandlers(core);
    AddLadderHandlers(core);
    AddIdleSyncHandlers(core);
    AddIdleBattleHandlers(core);
}

}  // namespace quorvel::server
