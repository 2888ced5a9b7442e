#pragma once

#include <memory>
#include <optional>
#include <string>

#include "client/chat/messages/chat_bubble.hpp"
#include "client/ui/dialogs/dialog.hpp"
#include "engine/ui/view.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/foundation/time/time_span.hpp"
#include "shared/protocol/community/chat_room.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"

namespace quorvel {

class MiniProfileVM;

/// One message of a chat room: the sender's name, the text in a bubble of the sender's colour with its web addresses
/// as links, and a button for a link that came with it. A long press copies the text; a click on the name opens the
/// player's card.
class ChatRoomMessageControl final : public engine::View {
public:
    static constexpr int kLongestName = 20;

    ChatRoomMessageControl(StackRef stack, ChatRoomMessage msg, engine::Object& genericContainer, bool isModerator);

    engine::LabelRef Message, PlayerName;
    engine::ButtonRef ViewBtn;
    engine::PanelRef BubbleImage;
    engine::ObjectRef LeftCol;

    const ChatRoomMessage& Shown() const { return _msg; }
    void SetMessageText(const ChatRoomMessage& msg);
    /// The sender was timed out: the text is gone for everyone.
    void MarkDeleted();
    void LongTapped();
    void OnPointerClick();
    /// The "Gift" button of a clan member's Idle request.
    void FillRequestClicked();

private:
    void Build() override;

    StackRef _stack;
    ChatRoomMessage _msg;
    engine::ObjectRef _genericContainer;
    bool _isModerator;
    std::optional<DateTime> _lastLongTapped;
    ChatBubbleCopy _copy;
};

/// The card of a message's sender, with the way to their full profile and, for a moderator, a time-out.
class ChatRoomPlayerPopup final : public Dialog {
public:
    ChatRoomPlayerPopup(StackRef stack, ChatRoomMessageControl& parent, bool isModerator);
    ~ChatRoomPlayerPopup() override;

    engine::ImageRef ProfileImage, FlagImage;
    engine::ObjectRef PlayerNameAndInfo, TimeoutRow;
    engine::LabelRef TimestampLabel, TaglineLabel;
    engine::ButtonRef ViewFullProfileBtn, TimeoutDurationBtn, TimeoutBtn;
    std::unique_ptr<MiniProfileVM> MiniVM;

    /// Kept between cards for the rest of the run.
    static TimeSpan& TimeoutDuration();

private:
    void Build() override;
    void InitTimeout();
    void TimeoutClicked();
    /// Each time the sender's profile arrives.
    void LiveRefresh();

    engine::Handle<ChatRoomMessageControl> _parent;
    ChatRoomMessage _msg;
    bool _isModerator;
};

}  // namespace quorvel
