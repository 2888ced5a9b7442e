#include "client/platform/openers/community.hpp"

#include "app/wiring/wiring.hpp"
#include "client/platform/account/sign_in_utility.hpp"
#include "client/screens/community/chat/chat_room.hpp"
#include "client/screens/community/forums/discussion_scene.hpp"
#include "client/screens/community/forums/forum_scenes.hpp"
#include "client/screens/community/mail/mail_scenes.hpp"
#include "client/ui/navigation/scene_controller.hpp"

namespace quorvel::Wiring {

void WireCommunity() {
    Open::ChatRoom.Fill([](StackRef stack) { ChatRoom::OpenIfClosed(stack); });
    Open::Forums.Fill([](StackRef stack) { ForumsScene::Open(stack); });
    Open::Discussion.Fill([](StackRef stack, DiscussionIDType discussion, int offset) {
        DiscussionScene::Open(stack, discussion, std::nullopt, offset);
    });
    Open::PrivateMail.Fill([](StackRef stack) { PrivateMailScene::Open(stack); });
    Open::SearchPrivateDiscussions.Fill(
        [](StackRef stack, PlayerIDType player) { SearchPrivateDiscussionsScene::Open(stack, player); });
    Open::SendMail.Fill([](StackRef stack, PlayerIDType player, std::optional<std::string> name) {
        CreateDiscussionScene::InitSendMail(stack, player, name.value_or("(unnamed)"));
    });
    // A window of another player's rooms must not outlive their sign-in.
    SignInUtility::Installed().PlayerChanged.Add([] {
        for (SceneController* controller : SceneControllers::All()) {
            ChatRoom::ForceCloseIfOpen(controller->Stack());
        }
    });
}

}  // namespace quorvel::Wiring
