/*
 * Connects the openers for clans, clan wars, chat, forums, mail, the ladder and tournaments to
 * their scenes, and fills the sign-in and push notification hooks that act on those screens. Where
 * an opener and its scene take the same arguments the function is passed straight on; otherwise a
 * lambda adapts them. Chat rooms need more care, since a change of player closes them in every
 * tab.
 */
#include "client/platform/openers/community.hpp"

#include "app/wiring/wiring.hpp"
#include "client/platform/account/sign_in_utility.hpp"
#include "client/platform/notifications/push_notifications.hpp"
#include "client/platform/openers/tournaments.hpp"
#include "client/screens/clans/clan_lists.hpp"
#include "client/screens/clans/clan_scene.hpp"
#include "client/screens/clans/wars/clan_war_rewards.hpp"
#include "client/screens/clans/wars/clan_war_scene.hpp"
#include "client/screens/clans/wars/clan_war_timeslot.hpp"
#include "client/screens/community/chat/chat_room.hpp"
#include "client/screens/community/chat/chat_room_scene.hpp"
#include "client/screens/community/forums/discussion_scene.hpp"
#include "client/screens/community/forums/forum_scenes.hpp"
#include "client/screens/community/mail/mail_scenes.hpp"
#include "client/screens/main_menu/ladder_scene.hpp"
#include "client/screens/tournaments/tournament_scene.hpp"
#include "client/screens/tournaments/tournaments_scene.hpp"
#include "client/ui/navigation/scene_controller.hpp"
#include "client/ui/notifications/banner_notification.hpp"

namespace quorvel::Wiring {

void WireCommunity() {
    Open::Clan.Fill([](StackRef stack, ClanIDType clan) { ClanScene::Open(stack, clan, std::nullopt); });
    Open::Clans.Fill(ClansScene::Open);
    Open::OpenClans.Fill(OpenClansScene::Open);
    // No war is named here, only an optional timeslot; `ClanWarSeason` names the war and leaves
    // the timeslot out.
    Open::ClanWar.Fill(
        [](StackRef stack, std::optional<int> timeslot) { ClanWarScene::Init(std::nullopt, stack, timeslot); });
    Open::ClanWars.Fill(ClanWarsScene::Init);
    Open::ClanWarSeason.Fill([](StackRef stack, int war) { ClanWarScene::Init(war, stack); });
    Open::ClanWarTimeslot.Fill(ClanWarTimeslotScene::Init);
    Open::ClanWarTerritoryNews.Fill(ClanWarNewsDialog::InitTerritoryStatic);
    Open::ClanWarFinalRanks.Fill(ClanWarNewsDialog::InitFinalRanksStatic);
    Open::ChatRoom.Fill([](StackRef stack) { ChatRoom::OpenIfClosed(stack); });
    Open::ChatRoomAsScene.Fill(ChatRoomScene::Open);
    Open::ToggleChatRoom.Fill([](StackRef stack) {
        // `Of` may give null, so a stack without a chat room and one whose room is closed both end
        // in `OpenIfClosed`.
        if (ChatRoom* open = ChatRoom::Of(stack); open && open->IsOpen()) {
            open->Close();
        } else {
            ChatRoom::OpenIfClosed(stack);
        }
    });
    Open::Ladder.Fill(LadderScene::Open);
    Open::Forums.Fill([](StackRef stack) { ForumsScene::Open(stack); });
    Open::Discussion.Fill([](StackRef stack, DiscussionIDType discussion, int offset) {
        DiscussionScene::Open(stack, discussion, std::nullopt, offset);
    });
    Open::PrivateMail.Fill([](StackRef stack) { PrivateMailScene::Open(stack); });
    Open::SearchPrivateDiscussions.Fill(
        [](StackRef stack, PlayerIDType player) { SearchPrivateDiscussionsScene::Open(stack, player); });
    Open::SendMail.Fill([](StackRef stack, PlayerIDType player, std::optional<std::string> name) {
        // Only a missing name becomes `(unnamed)`; an empty string is passed on as it is.
        CreateDiscussionScene::InitSendMail(stack, player, name.value_or("(unnamed)"));
    });
    // A window of another player's rooms must not outlive their sign-in, nor stay open once they sign out.
    const auto closeChatRooms = [] {
        // Goes through every controller, since a room can be open in any tab. The lambda captures
        // nothing, so the copies given to the two hooks below stay valid after this function
        // returns.
        for (SceneController* controller : SceneControllers::All()) {
            ChatRoom::ForceCloseIfOpen(controller->Stack());
        }
    };
    SignInUtility::Installed().PlayerChanged.Add(closeChatRooms);
    // The stack given is ignored: a request from one tab closes the rooms in all of them.
    SignInUtility::Installed().CloseChatRoom.Add([closeChatRooms](StackRef) { closeChatRooms(); });
    Open::Tournaments.Fill(TournamentsScene::Init);
    Open::Tournament.Fill([](StackRef stack, int tournamentID) { TournamentScene::Init(stack, tournamentID); });
    PushNotifications::Installed().RefreshOpenTournament = TournamentScene::RefreshOpen;
    PushNotifications::Installed().RefreshOpenDiscussion = DiscussionScene::RefreshOpen;
    // A push about a real-time tournament counts down to its start in the tab in front.
    PushNotifications::Installed().ShowTournamentBanner.Add([](int, const std::string&, DateTime start) {
        // Only the start time is used; the number and the text that come with it are dropped.
        BannerNotification::StartRealTimeTournamentNotification({}, start);
    });
}

}  // namespace quorvel::Wiring
