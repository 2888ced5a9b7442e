#pragma once

#include <memory>

#include "client/ui/animation/tween.hpp"
#include "engine/input/input_handler.hpp"
#include "engine/ui/view.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"

namespace quorvel {

class Chat;
class Live;
class LiveChat;
class PlayersSummaryPlayerVM;
class PrivateChatDialogVM;
struct ChatOwner;

/// The top edge of the open chat drawer, which the player drags to make the drawer taller or shorter.
class LiveChatHitDetection final : public engine::InputHandler {
public:
    void Init(LiveChat& parent);

    bool IsResizing() const { return _isResizing; }

    bool OnBeginDrag(const engine::PointerEvent& event) override;
    void OnDrag(const engine::PointerEvent& event) override;
    void OnEndDrag(const engine::PointerEvent& event) override;
    std::optional<engine::CursorShape> CursorAt(engine::Vector2 screenPoint) const override;

private:
    LiveChat* _parent = nullptr;
    bool _isResizing = false;
};

/// The game's chat in a drawer along the bottom of a multi-player game: closed it shows a bar with the unread count,
/// open it slides up over the map, as tall as the player drags it. Single-player games have none.
class LiveChat final : public engine::View {
public:
    static constexpr float kCollapsedHeight = 44;
    static constexpr float kSlideSeconds = 0.25f;
    /// The space that an open drawer leaves above it.
    static constexpr float kTopMargin = 70;
    static constexpr float kMinWidth = 150;
    /// Where the top edge is grabbed from, below the pointer.
    static constexpr float kGrabOffset = 10;

    engine::ButtonRef CollapseButton;
    engine::ObjectRef CollapseButtonContainer;
    engine::IconRef Carrot;
    engine::IconRef ChatIcon;
    engine::ObjectRef Container;
    engine::ObjectRef ChatHighlightNumberContainer;
    engine::LabelRef ChatHighlightNumberLabel;
    engine::ObjectRef ResizeHandle;
    engine::Handle<LiveChatHitDetection> HitDetection;
    engine::Handle<Chat> ChatPanel;

    float MinHeight = 140;
    EaseType Ease = EaseType::EaseOutQuad;

    /// Before `Init`: the panel that the game's lobby showed, which moves here.
    void TakeChat(Chat& otherChat);
    /// Once the map has loaded.
    void Init(StackRef stack, Live& live);

    void CollapseButtonClicked();
    /// The T key: opens a closed drawer and puts the keyboard in its text box.
    void OpenAndSetFocus();
    void Close();
    void RefreshNumber();
    /// The private conversation with the player of a row of the players panel, drawn in its tab of the panel.
    std::unique_ptr<PrivateChatDialogVM> MakePrivateChat(PlayersSummaryPlayerVM& row);
    /// Opens the drawer on the private conversation with the player.
    void OpenPrivateChat(PlayerIDType player);
    bool IsShown() const;
    bool IsOpen() const { return _expanded; }
    bool IsFullyOpen() const { return _expanded && !_tweenRunner.IsRunning(); }
    bool CanResize() const { return IsOpen(); }
    void ScreenSizeChanged();
    /// The orders list on the right has come or gone: the drawer keeps clear of it.
    void RefreshRightColumn(bool expanded, float columnWidth, float tweenDuration, EaseType easeType, bool animate);

    float MaxHeight() const;
    float Height() const;
    void SetSize(float newHeight);
    /// How much of the screen, in the window's pixels from its bottom edge, the drawer covers now.
    float CoveredPixels() const;

private:
    void Build() override;
    void OnDestroy() override;
    void OnParentResized() override;
    /// The players panel counts the unread private messages and decides which are new; the tabs show them.
    void ConnectPlayersPanel(Live& live, ChatOwner& owner);
    void ClampHeight();
    void SetRight(float right, bool fromAnimation);
    void RotateCarrot();
    void SetTop(float y);

    StackRef _stack;
    Live* _root = nullptr;
    bool _expanded = false;
    bool _initialised = false;
    float _height = 320;
    float _top = kCollapsedHeight;
    /// What the right edge keeps clear of, from the parent's right edge.
    float _right = 8;
    TweenRunnerZk _tweenRunner;
    TweenRunnerZk _carrotRotationTween;
    TweenRunnerZk _horizontalTween;
};

}  // namespace quorvel
