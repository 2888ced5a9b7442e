#pragma once

#include "client/ui/navigation/screen.hpp"
#include "engine/ui/refs.hpp"

namespace quorvel {

class ChatRoom;

/// The chat window as a screen of its own, away from the screens that it usually sits beside, for trying it out.
/// It has no close button of its own: the page's back arrow and the back key leave it.
class ChatRoomScene final : public Screen {
public:
    explicit ChatRoomScene(StackRef stack) : Screen(stack, "Chat Room") {}

    /// Shows once the room in front has loaded.
    static void Open(StackRef stack);

    engine::ObjectRef Holder;

    ChatRoom& Room() const;

private:
    void Build() override;
};

}  // namespace quorvel
