#include "client/platform/openers/community.hpp"

#include "app/wiring/wiring.hpp"
#include "client/platform/account/sign_in_utility.hpp"
#include "client/screens/community/chat/chat_room.hpp"
#include "client/ui/navigation/scene_controller.hpp"

namespace quorvel::Wiring {

void WireCommunity() {
    Open::ChatRoom.Fill([](StackRef stack) { ChatRoom::OpenIfClosed(stack); });
    // A window of another player's rooms must not outlive their sign-in.
    SignInUtility::Installed().PlayerChanged.Add([] {
        for (SceneController* controller : SceneControllers::All()) {
            ChatRoom::ForceCloseIfOpen(controller->Stack());
        }
    });
}

}  // namespace quorvel::Wiring
