/*
 * Builds the row of one chat message, with its sender, time and bubble, and the line that
 * separates turns. Build lays out the views, then Fill looks up the sender and goes through
 * ShowMessage and ApplyBlockList, and SetLabelColor comes last. The block list is checked again
 * when the row is enabled, and a player's change of colour runs Fill once more on that player's
 * rows.
 */
#include "client/chat/messages/chat_message.hpp"

#include <algorithm>

#include "client/chat/messages/chat_bubble.hpp"
#include "client/chat/messages/chat_message_text.hpp"
#include "client/chat/panel/chat_dialog.hpp"
#include "client/platform/application/device.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/colors.hpp"
#include "client/ui/utility/input_helpers.hpp"
#include "client/ui/utility/screen_metrics.hpp"
#include "client/ui/utility/text.hpp"
#include "engine/platform/window.hpp"
#include "engine/scene/stage.hpp"
#include "shared/foundation/app/constants.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/protocol/tournaments/tournament.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/states/history_state.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr float kNameColumnWidth = 220;
/// The narrowest screen, in units, that has room for the senders' column.
constexpr float kAmpleChatWidth = 700;

// This is a squared distance, so a colour within 0.00001 of opaque black still counts. Alpha is
// part of it, so a transparent black does not.
bool IsBlack(const Color& color) {
    const float dr = color.R, dg = color.G, db = color.B, da = color.A - 1;
    return dr * dr + dg * dg + db * db + da * da < 1e-10f;
}

}  // namespace

bool ChatMessage::HasAmpleSpace() {
    if (Utility::IsPhone()) {
        return false;
    }
    // A device that turns is counted along its short side, since the chat may be turned that way.
    const Vector2Int size = Stage::Current().Screen().Size;
    const int width = Utility::CanRotate() ? std::min(size.x, size.y) : size.x;
    // Dividing by the canvas scale turns the screen's size into units: 1400 at scale 2 gives 700,
    // which is just enough, while 1380 gives 690, which is not.
    return static_cast<float>(width) / UIScale::CanvasScale() >= kAmpleChatWidth;
}

// Only stores its arguments; the views are made in Build. The links, the tournament and the live
// game may be null and are kept as plain pointers, so they must outlive the row's use of them.
ChatMessage::ChatMessage(StackRef stack, GameMessage msg, const GameLinks* linksOpt, const Tournament* tournOpt,
                         LiveVM* liveOpt, Color labelColor, bool ampleSpace)
    : _stack(stack),
      _msg(std::move(msg)),
      _linksOpt(linksOpt),
      _tournOpt(tournOpt),
      _liveOpt(liveOpt),
      _labelColor(labelColor),
      _ampleSpace(ampleSpace) {}

void ChatMessage::Build() {
    const Node sender = Line(PlayerName).Bold().MaxLines(1);
    const Node time = Caption(Timestamp).MaxLines(1);
    const Node bubble =
        ChatBubble::Panel(
            Column(
                Row(Paragraph(Message).Grow(),
                    Row(Caption(BlacklistMessage, "This player is on your block list.").Grow(),
                        SecondaryButton(ShowBlacklistedMessageBtn, "Show").Small().Named("ShowBlacklistedMessageBtn"))
                        .Gap(Theme::kItemGap)
                        .Grow()
                        .Hidden())
                    .As(MessageHolder)),
            BubbleImage)
            .Grow();
    // With ample space the sender and time stand in a column of fixed width, so the bubbles of all
    // such rows start at the same place. Otherwise they share a line above the bubble. LeftCol is
    // whichever container holds them.
    if (_ampleSpace) {
        Content(Row(Column(sender, time)
                        .Gap(Theme::kTightGap)
                        .Width(kNameColumnWidth)
                        .MinWidth(kNameColumnWidth)
                        .As(LeftCol),
                    bubble)
                    .Gap(Theme::kItemGap)
                    .Align(Alignment::UpperLeft));
    } else {
        Content(Column(Row(sender.Grow(), time).Gap(Theme::kItemGap).As(LeftCol), bubble).Gap(Theme::kTightGap));
    }
    Owner().Add<LongTapDetector>([this] { LongTapped(); });
    ShowBlacklistedMessageBtn->Clicked.Add(*this, [this] {
        _blockedTextRevealed = true;
        ApplyBlockList();
    });
    // This follows the layout, since it writes to the labels and the bubble made there.
    Fill();
    SetLabelColor(_labelColor);
}

// Given links, the tournament is not asked, even when the links lack the sender. A sender who is
// not found gets the deleted player's name and no colour, which leaves the bubble unpainted.
void ChatMessage::Fill() {
    std::string name(Constants::DeletedPlayerName);
    std::optional<GameColor> color;
    if (_linksOpt) {
        const auto& players = _linksOpt->GameDetails().Players;
        if (const auto found = players.find(_msg.FromPlayerID); found != players.end()) {
            name = _linksOpt->PlayerName(_msg.FromPlayerID);
            color = found->second.Color;
        }
    } else if (_tournOpt) {
        if (const auto found = _tournOpt->Players.find(_msg.FromPlayerID); found != _tournOpt->Players.end()) {
            name = found->second.Player.Name;
            color = found->second.Player.ColorOpt;
        }
    }
    // The name is made literal last, so that markup in it is shown as text.
    PlayerName->SetText(RichTextUtility::Literal(Utility::Censor(name)));
    ShowMessage(color);
    ApplyBlockList();
}

void ChatMessage::OnEnable() {
    // The row may be enabled before Build has made its labels, and Fill applies the block list
    // then. Later calls pick up a block or unblock made while the row was inactive.
    if (Message) {
        ApplyBlockList();
    }
}

void ChatMessage::ApplyBlockList() {
    const bool blocked = ConfigurationVM::Settings().IsPlayerBlacklisted(_msg.FromPlayerID);
    if (!blocked) {
        // A later block hides the text again.
        _blockedTextRevealed = false;
    }
    // Exactly one of the text and the notice is active. A blocked sender's text is hidden until
    // Show sets the flag, and lifting the block clears that flag.
    const bool hidden = blocked && !_blockedTextRevealed;
    Message->Owner().SetActive(!hidden);
    // The label's parent is the inner row, so the Show button appears and goes with the notice.
    BlacklistMessage->Owner().Parent()->SetActive(hidden);
}

void ChatMessage::ShowMessage(std::optional<GameColor> playerColorOpt) {
    // An empty message leaves the text label as it is, but the time and colours are still set.
    if (!_msg.Message.empty()) {
        ChatMessageText::Build(_stack, _msg.Message, _linksOpt ? _linksOpt->Map.get() : nullptr, _liveOpt,
                               playerColorOpt)
            .ShowOn(*Message);
    }
    Timestamp->SetText(RichTextUtility::Literal(ToString(_msg.Date.ToLocalTime())));
    if (playerColorOpt) {
        ChatBubble::Paint(*BubbleImage, *Message, *playerColorOpt);
        _bubbleColor = BubbleImage->GetColor();
        // Paint must come first, since the notice takes the text colour that it chose to read on
        // the bubble.
        TintTextAndIcons(BlacklistMessage->Owner(), Message->GetColor());
    } else {
        _bubbleColor.reset();
    }
}

// For the player named, Fill looks the new colour up again in the links or the tournament. Rows of
// other players keep their bubbles and take only the label colour.
void ChatMessage::ChangePlayersColor(PlayerIDType player, Color labelColor) {
    if (_msg.FromPlayerID == player) {
        // The row is drawn afresh, and a blocked sender's text shown on purpose goes back behind its button.
        _blockedTextRevealed = false;
        Fill();
    }
    SetLabelColor(labelColor);
}

void ChatMessage::SetLabelColor(Color labelColor) {
    _labelColor = labelColor;
    PlayerName->SetColor(labelColor);
    // The time is dark grey beside a black label and light grey beside a label of another colour,
    // at 70 percent opacity in both cases.
    const float grey = IsBlack(labelColor) ? 0.152f : 0.848f;
    Timestamp->SetColor(Color(grey, grey, grey, 1).WithAlpha(0.7f));
}

void ChatMessage::LongTapped() {
    // The copy names what the message mentions, as the bubble does.
    _copy.Copy(*this, BubbleImage, ChatMessageText::Plain(_msg.Message, _linksOpt ? _linksOpt->Map.get() : nullptr));
}

// The line between turns.

ChatTurnSeperator::ChatTurnSeperator(int turnNumber, LiveVM* liveOpt, Color color)
    : _turnNumber(turnNumber), _liveOpt(liveOpt), _color(color) {}

void ChatTurnSeperator::Build() {
    Content(Row(Divider().Grow().As(Line1),
                GhostButton(ViewInHistoryBtn, fmt::format("Turn {}", _turnNumber)).Small().WithIcon("history"),
                Divider().Grow().As(Line2))
                .Gap(Theme::kItemGap)
                .Padding(0, Theme::kTightGap));
    // The label lies inside the button, so it can be looked up only once the content exists.
    TurnLabel = ViewInHistoryBtn->Owner().RequireInChildren<Label>();
    ViewInHistoryBtn->Clicked.Add(*this, [this] { ViewInHistory(); });
    // Without a live game there is no history to open, so the button only shows the turn.
    ViewInHistoryBtn->SetInteractable(_liveOpt != nullptr);
    SetColor(_color);
}

void ChatTurnSeperator::SetColor(Color color) {
    _color = color;
    // The field keeps the full colour, and only the tint is thinned.
    TintTextAndIcons(ViewInHistoryBtn->Owner(), color.WithAlpha(0.75f));
}

void ChatTurnSeperator::ViewInHistory() {
    if (!_liveOpt) {
        return;
    }
    // The window of older chat that holds the line would stand over the turn it leads to.
    if (ChatDialog* window = Owner().GetInParents<ChatDialog>()) {
        window->CloseDialog();
    }
    // History is asked for the number one below the line's: "Turn 5" launches it with 4.
    _liveOpt->History().LaunchHistory(_turnNumber - 1);
}

}  // namespace quorvel
