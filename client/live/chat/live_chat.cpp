/*
 * Runs the chat drawer at the foot of the live screen: it opens, closes, resizes and makes room
 * for the right column, and it links private conversations to the players' rows. `_height` is the
 * size of the open drawer and `_top` is where its top edge stands now; sliding changes only
 * `_top`. `Init` follows `Build`, and a panel handed over by `TakeChat` must arrive before `Init`.
 * Private messages go to a player's row, whose view-model draws on the tab in the chat panel.
 */
#include "client/live/chat/live_chat.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "client/chat/panel/chat_panel.hpp"
#include "client/chat/panel/chat_tab.hpp"
#include "client/live/live_screen.hpp"
#include "client/ui/navigation/scene_controller.hpp"
#include "client/ui/navigation/scene_stack.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/keyboard.hpp"
#include "client/ui/utility/placement.hpp"
#include "client/ui/utility/screen_metrics.hpp"
#include "client/ui/widgets/effects.hpp"
#include "engine/layout/layout_element.hpp"
#include "engine/platform/window.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/breadcrumb.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/players/players_summary_vm.hpp"
#include "shared/viewmodels/live/players/private_chat_dialog_vm.hpp"

namespace quorvel {

using namespace engine;

namespace {

/// The height of the grip along the open drawer's top edge.
constexpr float kGripHeight = 8;

/// Players removed in the lobby have no row.
PlayersSummaryPlayerVM* FindRowOpt(const LiveVM& vm, PlayerIDType player) {
    // Gives null when there is no players panel or no matching row. The callbacks below search
    // again on each event and so never hold on to a row.
    PlayersSummaryVM* panel = PlayersSummaryVM::Of(vm);
    if (!panel) {
        return nullptr;
    }
    for (const auto& team : panel->Teams) {
        for (const auto& row : team->Players) {
            if (row->PlayerID == player) {
                return row.get();
            }
        }
    }
    return nullptr;
}

}  // namespace

// The grip.

void LiveChatHitDetection::Init(LiveChat& parent) {
    _parent = &parent;
}

// The answer is also kept, so that `OnDrag` does nothing for a drag that was refused here.
bool LiveChatHitDetection::OnBeginDrag(const PointerEvent&) {
    // Only a drag that began on the grip reaches it. A drawer that is closed is not resized.
    _isResizing = _parent && _parent->CanResize();
    return _isResizing;
}

void LiveChatHitDetection::OnDrag(const PointerEvent& event) {
    if (!_isResizing || !_parent) {
        return;
    }
    const engine::RectTransform& drawer = _parent->Owner().RectTransform();
    // For example, with a height of 300 and the pointer 20 above the top edge, `local.y` is 20 and
    // the new height is 320, less `kGrabOffset`, plus 4 for half the grip.
    const Vector2 local = drawer.ScreenToLocal(event.Position);
    // Local coordinates start at the drawer's pivot, its top edge: the pointer's height above the bottom is the height
    // plus that.
    _parent->SetSize(_parent->Height() + local.y - LiveChat::kGrabOffset + kGripHeight / 2);
}

void LiveChatHitDetection::OnEndDrag(const PointerEvent&) {
    _isResizing = false;
}

// Gives no shape on phones or while the drawer cannot be resized.
std::optional<CursorShape> LiveChatHitDetection::CursorAt(Vector2) const {
    if (Utility::IsPhone() || !_parent || !_parent->CanResize()) {
        return std::nullopt;
    }
    return CursorShape::ResizeVertical;
}

// The drawer.

void LiveChat::Build() {
    // The grip and the header row together are exactly `kCollapsedHeight` tall, which is the part
    // left in view when the drawer is closed.
    Content(FloatingPanel(
                Blank("ResizeHandle").Height(kGripHeight).As(ResizeHandle),
                Row(Glyph(ChatIcon, "forum"), Subheading("Chat"),
                    Badge({ChatHighlightNumberLabel, "0"}, Tone::Danger).As(ChatHighlightNumberContainer).Hidden(),
                    Spacer(), Glyph(Carrot, "expand_less"))
                    .Gap(Theme::kItemGap)
                    .Padding(Theme::kRowPaddingAcross, 0)
                    .Height(kCollapsedHeight - kGripHeight)
                    .Clickable(CollapseButton)
                    .Named("CollapseButton")
                    .As(CollapseButtonContainer),
                Overlay().GrowHeight().Named("ChatContainer").As(Container))
                .Padding(0)
                .Gap(0)
                .Named("LiveChat"));
    // The drawer sets its own offsets, which a layout of the parent would otherwise overwrite.
    Owner().GetOrAdd<LayoutElement>().SetIgnoreLayout(true);
    engine::RectTransform& rect = Owner().RectTransform();
    // Anchored along the parent's bottom edge, so vertical offsets count upwards from there. With
    // the pivot on the top edge, local y is 0 at that edge, which the grip's `OnDrag` relies on.
    rect.SetAnchors({0, 0}, {1, 0});
    rect.SetPivot({0.5f, 1});
    SetRight(Theme::kItemGap, true);
    SetTop(kCollapsedHeight);
}

// Reuses an existing panel with its tabs. `Init` connects whatever `ChatPanel` holds and builds a
// new one only if it holds none, so this has to be called first.
void LiveChat::TakeChat(Chat& otherChat) {
    ChatPanel = otherChat;
    otherChat.Owner().SetParent(Container.Get());
    // The lobby may have built it before the player took their seat, when they could not yet write in it.
    otherChat.VM().Refresh();
    otherChat.RefreshTabsVisibility();
}

void LiveChat::Init(StackRef stack, Live& live) {
    _stack = stack;
    _root = &live;
    _initialised = true;
    GameLinks& links = live.VM()->Links;
    // A game with a single player has no chat. The drawer is switched off before anything is
    // connected, and `IsShown` then turns away the calls that check it.
    if (links.Settings->SinglePlayer) {
        Owner().SetActive(false);
        return;
    }
    CollapseButton->Clicked.Add(*this, [this] { CollapseButtonClicked(); });
    ControllerOf(stack).ScreenSizeChanged.Add(*this, [this] { ScreenSizeChanged(); });
    ChatOwner owner{.Stack = stack,
                    .IsOpen = [this] { return IsOpen(); },
                    .IsFullyOpen = [this] { return IsFullyOpen(); },
                    .LiveOpt = live.VM(),
                    .RefreshButton = &live.VM()->RefreshButton(),
                    .RefreshNumber = [this] { RefreshNumber(); },
                    .DialogContainerOpt = &live.GenericContainer()};
    // Must come before `owner` is moved into the panel, because it adds the private chat callbacks
    // to it.
    ConnectPlayersPanel(live, owner);
    if (ChatPanel) {
        ChatPanel->Init(std::move(owner));
    } else {
        ChatPanel = Chat::BuildInto(*Container, links, std::move(owner));
    }
    ChatPanel->Owner().RectTransform().Stretch();
    RefreshNumber();
    // The drawer starts closed, so its panel is inactive until `CollapseButtonClicked` opens it.
    ChatPanel->Owner().SetActive(false);
    HitDetection = ResizeHandle->Add<LiveChatHitDetection>();
    HitDetection->Init(*this);
}

// Does nothing without a players panel, which leaves the private chat callbacks of `owner` unset.
void LiveChat::ConnectPlayersPanel(Live& live, ChatOwner& owner) {
    LiveVM& vm = *live.VM();
    if (!PlayersSummaryVM::Of(vm)) {
        return;
    }
    // The row takes the message if there is one. Otherwise it goes straight to the player's tab,
    // so that messages of a player without a row are still shown.
    owner.PrivateMessageOpt = [this, &vm](PlayerIDType other, const GameMessage& msg) {
        if (PlayersSummaryPlayerVM* row = FindRowOpt(vm, other)) {
            row->GotNewMessage(msg);
        } else if (ChatPanel) {
            ChatPanel->GetOrCreatePrivateChatTab(other).GotNewMessage(msg);
        }
    };
    owner.PrivateChatSeenOpt = [&vm](PlayerIDType other) {
        PlayersSummaryPlayerVM* row = FindRowOpt(vm, other);
        if (!row) {
            return;
        }
        // The count is read before it is reset, as `Register` is called only if something was
        // unread.
        const int unread = row->FlashingPMNotification.CurrentValue();
        row->FlashingPMNotification.SetValue(0);
        if (unread > 0 && row->PrivateChatDialog) {
            row->PrivateChatDialog->Register();
        }
    };
    // The conversation's view-model on the player's row sends and fetches the history, as it keeps what is shown.
    owner.PrivateChatMadeOpt = [&vm](PrivateChat& chat) {
        const PlayerIDType other = chat.Player();
        // Returning false tells the caller that nothing was sent, either because the player has no
        // row or because the view-model refused the text.
        chat.Contents->SendChat = [&vm, &chat, other](const std::string& text) {
            PlayersSummaryPlayerVM* row = FindRowOpt(vm, other);
            if (!row || !row->EnsurePrivateChat().SendMessage(text)) {
                return false;
            }
            chat.Sending = text;
            return true;
        };
        chat.Contents->RetrieveClicked = [&vm, other] {
            if (PlayersSummaryPlayerVM* row = FindRowOpt(vm, other)) {
                row->EnsurePrivateChat().RetrieveHistoryClicked();
            }
        };
    };
    for (const auto& team : PlayersSummaryVM::Of(vm)->Teams) {
        for (const auto& row : team->Players) {
            const PlayerIDType player = row->PlayerID;
            // The row may outlive this drawer, so the token is tested first and the rest, which
            // uses `this`, is not evaluated once the drawer is gone.
            row->PrivateChatIsUp = [this, player, alive = Owner().Token()] {
                return alive.Alive() && IsOpen() && ChatPanel && ChatPanel->PrivateChatIsOpen(player);
            };
            // The row's unread count drives the number on the tab, so the reset in
            // `PrivateChatSeenOpt` reaches the tab this way as well.
            row->FlashingPMNotification.Subscribe(Bind([this, player](int unread) {
                if (ChatPanel) {
                    ChatPanel->SetPrivateMessageNumber(player, unread);
                }
            }));
        }
    }
}

// Makes the view-model of one conversation and hands its ownership to the caller. Its callbacks
// find the tab when they run, not now, so the tab need not exist yet; without a chat panel those
// that draw on a tab do nothing.
std::unique_ptr<PrivateChatDialogVM> LiveChat::MakePrivateChat(PlayersSummaryPlayerVM& row) {
    const PlayerIDType player = row.PlayerID;
    const auto tab = [this, player]() -> PrivateChat* {
        return ChatPanel ? &ChatPanel->GetOrCreatePrivateChatTab(player) : nullptr;
    };
    // Each draws on the conversation's tab in the chat drawer, made when first needed.
    const auto onTab = [this, tab](auto draw) {
        // Adapts a drawing step that takes only the tab. Callbacks with arguments of their own,
        // such as `AddChat`, look the tab up themselves.
        return Bind([tab, draw] {
            if (PrivateChat* chat = tab()) {
                draw(*chat);
            }
        });
    };
    return std::make_unique<PrivateChatDialogVM>(
        row.Root, player,
        PrivateChatDialogVM::Callbacks{
            .SetOtherPlayerName = Bind([tab](const std::string& name) {
                if (PrivateChat* chat = tab()) {
                    chat->SetOtherPlayerName(name);
                }
            }),
            .SetArchivedNotifications = onTab([](PrivateChat& chat) { chat.Contents->SetCannotChatDueToArchived(); }),
            .ScrollToBottom = onTab([](PrivateChat& chat) { chat.Contents->ScrollToBottom(); }),
            .HideNoMessagesLabel = onTab([](PrivateChat& chat) { chat.Contents->SetNoMessagesLabelVisibility(false); }),
            .AddChat = Bind([tab](const GameMessage& msg, bool atBottom) {
                if (PrivateChat* chat = tab()) {
                    chat->AddMessage(msg, atBottom);
                }
            }),
            .DisableHistoryButton = onTab([](PrivateChat& chat) { chat.Contents->SetRetrieveButtonEnabled(false); }),
            .MessageSent = onTab([](PrivateChat& chat) {
                // Takes the text being sent and leaves `Sending` empty, so that the same text is
                // not used for a second clearing.
                chat.Contents->ClearTextBox(std::exchange(chat.Sending, {}));
                chat.Contents->SetTextBoxFocus(0);
                chat.Contents->ScrollToBottom();
            }),
            .LaunchChatDialog = Bind([this](PlayerIDType other, std::vector<GameMessage> messages) {
                if (ChatPanel) {
                    ChatPanel->LaunchChatDialog(false, std::move(messages), other);
                }
            })});
}

void LiveChat::OpenPrivateChat(PlayerIDType player) {
    if (!IsShown() || !ChatPanel) {
        return;
    }
    // `CollapseButtonClicked` toggles, so calling it on an open drawer would close it.
    if (!_expanded) {
        CollapseButtonClicked();
    }
    ChatPanel->ActivatePrivateChat(player);
    ChatPanel->SetPrivateMessageNumber(player, 0);
}

// Tells whether the drawer is in use at all, not whether it is open.
bool LiveChat::IsShown() const {
    return _initialised && Owner().IsActiveSelf();
}

// Keeps the badge and the icon in step with the pending messages. Going from 0 to 3 shows the
// badge and starts the pulse, from 3 to 5 changes only the number, and back to 0 hides the badge
// and stops the pulse.
void LiveChat::RefreshNumber() {
    if (!ChatPanel) {
        return;
    }
    const int pending = ChatPanel->VM().TotalChatPending();
    ChatHighlightNumberContainer->SetActive(pending > 0);
    if (pending > 0) {
        ChatHighlightNumberLabel->SetText(std::to_string(pending));
    }
    PulsateColor* pulse = ChatIcon->Owner().Get<PulsateColor>();
    if (pending <= 0) {
        if (pulse) {
            pulse->Remove();
        }
        // The pulse may have been stopped between two colours, so the plain one is put back.
        ChatIcon->SetColor(kWhite);
    } else if (!pulse) {
        PulsateColor& added = ChatIcon->Owner().Add<PulsateColor>();
        added.FrequencyInMS = 1000;
        added.OffsetMS = 500;
    }
}

// Switches between open and closed. `_expanded` changes at once while the edge slides after it, so
// the other methods see the state being moved to.
void LiveChat::CollapseButtonClicked() {
    Assert::Fatal(_initialised, "CollapseButtonClicked disposed");
    Breadcrumb::Set("CollapseButtonClicked.start");
    _expanded = !_expanded;
    if (_expanded) {
        // The stored height may no longer fit, as the parent can change size while the drawer is
        // closed.
        ClampHeight();
    }
    _tweenRunner.Stop(false, false);
    // The panel is activated before the slide so that it is visible while the drawer rises; on
    // closing it is hidden only after the slide.
    if (_expanded && ChatPanel) {
        ChatPanel->Owner().SetActive(true);
    }
    Breadcrumb::Set("CollapseButtonClicked.1");
    const float target = _expanded ? _height : kCollapsedHeight;
    // Starts from the present `_top`, so a tap in the middle of a slide turns back from there. A
    // drawer of height 300 caught at 120 closes from 120.
    Tween slide = FloatTweenZk(kSlideSeconds, Ease, _top, target, [this](float y) { SetTop(y); });
    if (!_expanded) {
        slide = std::move(slide).Then([this] {
            // Checked again because the drawer may have been opened since this slide began.
            if (!_expanded && ChatPanel) {
                ChatPanel->Owner().SetActive(false);
            }
        });
    }
    _tweenRunner.StartTween(std::move(slide), this);
    Breadcrumb::Set("CollapseButtonClicked.7");
    RotateCarrot();
    if (_expanded) {
        if (ChatPanel) {
            ChatPanel->Opening();
        }
    } else {
        Utility::ClearFocus();
    }
    Breadcrumb::Set("CollapseButtonClicked.end");
}

void LiveChat::OpenAndSetFocus() {
    if (!IsShown()) {
        return;
    }
    if (!_expanded) {
        CollapseButtonClicked();
    }
    // Even an open drawer may have no active tab, and `ActiveChatTab` is asked for only when there
    // is one.
    if (ChatPanel && ChatPanel->IsAnyChatTabActive()) {
        ChatPanel->ActiveChatTab().SetTextBoxFocus(0);
    }
}

void LiveChat::Close() {
    if (_expanded) {
        CollapseButtonClicked();
    }
}

// Has to run after `_expanded` has been switched, since it turns the arrow towards the new state.
void LiveChat::RotateCarrot() {
    const float from = _expanded ? 0.f : 180.f;
    const float to = _expanded ? 180.f : 0.f;
    Object& carrot = Carrot->Owner();
    _carrotRotationTween.StartTween(FloatTweenZk(kSlideSeconds, Ease, from, to,
                                                 [carrot = Handle<Object>(carrot)](float angle) {
                                                     if (carrot) {
                                                         carrot->RectTransform().SetLocalAngle(angle);
                                                     }
                                                 }),
                                    this);
}

// Falls back to a height of 800 when there is no parent to measure.
float LiveChat::MaxHeight() const {
    const engine::RectTransform* parent = Owner().Parent() ? &Owner().Parent()->RectTransform() : nullptr;
    return (parent ? parent->Height() : 800.f) - kTopMargin;
}

float LiveChat::Height() const {
    return _height;
}

// Calls `SetSize` only when the height is out of range, since that would stop a running slide.
void LiveChat::ClampHeight() {
    if (_height > MaxHeight() || _height < MinHeight) {
        SetSize(_height);
    }
}

void LiveChat::SetSize(float newHeight) {
    // The lower limit wins when the two conflict: if `MinHeight` were 200 and only 150 fitted, the
    // height would be 200.
    _height = std::min(std::max(newHeight, MinHeight), std::max(MaxHeight(), MinHeight));
    if (_expanded) {
        // A running slide is heading for the old height, so it is stopped and the edge goes
        // straight to the new one.
        _tweenRunner.Stop(false, false);
        _top = _height;
    }
    SetTop(_top);
}

// The rectangle keeps its full height and is moved as a whole, so a closed drawer hangs below the
// parent's bottom. With a height of 300 and `y` at 40 it spans from -260 to 40.
void LiveChat::SetTop(float y) {
    _top = y;
    engine::RectTransform& rect = Owner().RectTransform();
    rect.SetOffsets({rect.OffsetMin().x, y - _height}, {rect.OffsetMax().x, y});
}

// Clamps a closed drawer too, unlike `OnParentResized`.
void LiveChat::ScreenSizeChanged() {
    if (_initialised && IsShown()) {
        ClampHeight();
    }
}

void LiveChat::RefreshRightColumn(bool expanded, float columnWidth, float tweenDuration, EaseType easeType,
                                  bool animate) {
    if (!IsShown()) {
        return;
    }
    const float target = expanded ? columnWidth + Theme::kItemGap * 2 : Theme::kItemGap;
    const float current = _right;
    // Treats nearly equal floats as equal, so that a repeated call does not start a new tween.
    // Around 320 the tolerance is 0.00032, and near zero it is 0.00001.
    if (std::abs(current - target) <= std::max(1e-6f * std::max(std::abs(current), std::abs(target)), 1e-5f)) {
        return;
    }
    if (animate) {
        _horizontalTween.StartTween(
            FloatTweenZk(tweenDuration, easeType, current, target, [this](float right) { SetRight(right, true); }),
            this);
    } else {
        // A tween still running would overwrite the position set here.
        _horizontalTween.Stop(false, false);
        SetRight(target, false);
    }
}

void LiveChat::OnParentResized() {
    SetRight(_right, true);
    if (_expanded) {
        ClampHeight();
    }
}

// `_right` keeps the margin asked for even when `kMinWidth` forces a smaller one, so the margin
// returns once the parent is wide enough. With a parent of 1000, a left gap of 10 and a right
// margin of 300, the width is 690 and the right offset -300.
void LiveChat::SetRight(float right, bool fromAnimation) {
    _right = right;
    engine::RectTransform& rect = Owner().RectTransform();
    const float left = Theme::kItemGap;
    const float parentWidth = Owner().Parent() ? Owner().Parent()->RectTransform().Width() : rect.Width();
    const float width = std::max(parentWidth - left - right, kMinWidth);
    if (!fromAnimation) {
        LoggingVM::Log("LiveChat", "SetRight right={} parentSize={} left={} w={} newWidth={}", right, parentWidth, left,
                       parentWidth - left, width);
    }
    rect.SetOffsets({left, rect.OffsetMin().y}, {-(parentWidth - left - width), rect.OffsetMax().y});
}

// Measures in screen pixels how far the drawer rises above its parent's bottom, including the
// header of a closed drawer.
float LiveChat::CoveredPixels() const {
    if (!IsShown()) {
        return 0;
    }
    const Rect rect = Owner().RectTransform().ScreenRect();
    const Object* parent = Owner().Parent();
    const float bottom = parent ? parent->RectTransform().ScreenRect().Y : 0.f;
    return std::max(0.f, rect.YMax() - bottom);
}

// The tweens call back into this object, so they are stopped before it goes.
void LiveChat::OnDestroy() {
    _tweenRunner.Stop(false, false);
    _carrotRotationTween.Stop(false, false);
    _horizontalTween.Stop(false, false);
    View::OnDestroy();
}

}  // namespace quorvel
