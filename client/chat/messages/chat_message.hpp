#pragma once

#include <optional>

#include "client/chat/messages/chat_bubble.hpp"
#include "engine/ui/view.hpp"
#include "shared/model/game/game_color.hpp"
#include "shared/protocol/games/game_message.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"

namespace quorvel {

class GameLinks;
class LiveVM;
struct Tournament;

/// One message of a game's or a tournament's chat: who sent it and when, and its text in a bubble of the sender's
/// colour, with its addresses and the territories and bonuses it mentions as links. A long press copies it; a blocked
/// sender's text waits behind a button.
class ChatMessage final : public engine::View {
public:
    /// A game's row names its sender from the links, a tournament's from the tournament's players; either must
    /// outlive the row. With a live game, mentions select what they name.
    ChatMessage(StackRef stack, GameMessage msg, const GameLinks* linksOpt, const Tournament* tournOpt, LiveVM* liveOpt,
                engine::Color labelColor, bool ampleSpace);

    /// Whether the screen is wide enough, 700 units across, for the senders' names to stand in a column of their own
    /// beside the messages: what `ampleSpace` should say.
    static bool HasAmpleSpace();

    engine::LabelRef Message, BlacklistMessage, PlayerName, Timestamp;
    engine::PanelRef BubbleImage;
    engine::ObjectRef LeftCol, MessageHolder;
    engine::ButtonRef ShowBlacklistedMessageBtn;

    const GameMessage& Shown() const { return _msg; }
    /// The sender has another colour on this device.
    void ChangePlayersColor(PlayerIDType player, engine::Color labelColor);
    void SetLabelColor(engine::Color labelColor);
    void LongTapped();

private:
    void Build() override;
    /// The block list may have changed while another screen was shown.
    void OnEnable() override;
    void Fill();
    void ShowMessage(std::optional<GameColor> playerColorOpt);
    /// Hides the text of a blocked sender, unless the player asked to see it, and shows it again after an unblock.
    void ApplyBlockList();

    StackRef _stack;
    GameMessage _msg;
    const GameLinks* _linksOpt;
    const Tournament* _tournOpt;
    LiveVM* _liveOpt;
    engine::Color _labelColor;
    bool _ampleSpace;
    std::optional<engine::Color> _bubbleColor;
    ChatBubbleCopy _copy;
    bool _blockedTextRevealed = false;
};

/// The line between the messages of two turns. Its button shows that turn in the history.
class ChatTurnSeperator final : public engine::View {
public:
    ChatTurnSeperator(int turnNumber, LiveVM* liveOpt, engine::Color color);

    engine::LabelRef TurnLabel;
    engine::ButtonRef ViewInHistoryBtn;
    engine::ObjectRef Line1, Line2;

    int TurnNumber() const { return _turnNumber; }
    void SetColor(engine::Color color);

private:
    void Build() override;
    void ViewInHistory();

    int _turnNumber;
    LiveVM* _liveOpt;
    engine::Color _color;
};

}  // namespace quorvel
