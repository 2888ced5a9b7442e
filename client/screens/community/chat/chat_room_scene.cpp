#include "client/screens/community/chat/chat_room_scene.hpp"

#include "client/screens/community/chat/chat_room.hpp"
#include "client/ui/navigation/scene_stack.hpp"
#include "client/ui/screen_kit.hpp"
#include "engine/controls/button.hpp"
#include "engine/scene/object.hpp"

namespace quorvel {

using namespace engine;

void ChatRoomScene::Build() {
    FixedScreenPage(Blank("ChatRoomHolder").GrowHeight().As(Holder));
}

ChatRoom& ChatRoomScene::Room() const {
    return Holder->RequireInChildren<ChatRoom>();
}

void ChatRoomScene::Open(StackRef stack) {
    if (!StackToOpenOn(stack)) {
        return;
    }
    ChatRoomScene& screen = MakeScreen<ChatRoomScene>(stack);
    ChatRoom& room = CreateView<ChatRoom>(screen.Holder.Get(), stack);
    room.Owner().SetName("ChatRoom");
    room.RectTransform().Stretch();
    room.CloseBtn->Owner().SetActive(false);
    room.Init(
        [screen = Handle<ChatRoomScene>(screen), room = Handle<ChatRoom>(room)] {
            if (!screen || !room) {
                return;
            }
            room->SetClanChatNumber(0);
            screen->Push();
        },
        false);
}

}  // namespace quorvel
