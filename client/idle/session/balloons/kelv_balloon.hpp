#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/ui/dialogs/dialog.hpp"
#include "engine/math/rect.hpp"
#include "engine/scene/event.hpp"
#include "engine/ui/node.hpp"

namespace quorvel {

/// The small speech bubble of the Idle level screen: a title, a message, an optional icon and rows, and at most one
/// arrow whose tip points at a control or a territory. It stands beside the map, which stays in use.
class KelvBalloon final : public Dialog {
public:
    enum class Arrow { None = 0, LeftDown = 1, MidDown = 2, RightDown = 3, TopRightUp = 4, TopLeftUp = 5 };

    explicit KelvBalloon(StackRef stack);

    /// An empty balloon under the parent; `Init` fills and opens it.
    static KelvBalloon& Create(engine::Object& parent, StackRef stack);

    /// `point` is in the window's pixels, y up. Without one the balloon is centred.
    KelvBalloon& Init(bool fadeOut, std::optional<engine::Vector2> point, Arrow arrow,
                      std::function<engine::Node()> iconOpt, const std::string& header, const std::string& message,
                      std::function<void(engine::Object& additional)> additionalOpt, std::function<void()> closeOpt,
                      bool allowClosing);

    /// Moves the balloon so that the shown arrow's tip lands on the point, kept inside its parent; while the point lies
    /// outside the window the arrow is hidden. Where the arrow asked for cannot reach the point from inside the parent
    /// and clear of `KeepsClearOf`, another of its arrows that can is shown instead: one pointing the same way first.
    void PointAt(engine::Vector2 point) { PointAt(engine::Rect{point.x, point.y, 0, 0}); }
    /// The same for what fills the rectangle, in the window's pixels: the middle of its top edge is pointed at from
    /// above, of its bottom edge from below, so that the balloon covers it from neither side.
    void PointAt(const engine::Rect& target);
    /// Closes with the closing animation, then runs the close action.
    void Close() override;

    engine::LabelRef Header, Label;
    engine::ObjectRef IconContainer, Additional, Footer, FadeOut;
    engine::ButtonRef CloseBtn;
    engine::ObjectRef LeftDownArrow, MidDownArrow, RightDownArrow, TopRightUpArrow, TopLeftUpArrow;

    Arrow ShownArrow() const { return _arrow; }
    bool AllowClosing() const { return _allowClosing; }

    /// A reward's balloon gives way: it opens only where it covers no window and no other balloon of its container,
    /// beside the middle when it points at nothing, and otherwise waits until there is room. Set before `Init`.
    bool GivesWay = false;
    /// Controls of the screen that such a balloon, moved aside, keeps clear of, and that one that points points from
    /// beside or from below rather than cover.
    std::vector<engine::ObjectRef> KeepsClearOf;
    /// Made, and waiting for room to open.
    bool IsWaiting() const { return _waiting; }
    /// Raised as it opens, which for one that gives way may be a while after `Init`.
    engine::Event<> Opened;

private:
    void Build() override;
    engine::Object* ArrowObject(Arrow arrow) const;
    void OpenWhenThereIsRoom();
    /// Where in its container it can open, its pivot in the container's units; none while it must wait.
    std::optional<engine::Vector2> FreePlace() const;
    void StartFading();
    void ShowArrow(Arrow arrow, bool pointInSight);
    /// Whether a tip put on its target reaches it, and whether the balloon then keeps clear of `KeepsClearOf` and of
    /// the other balloons and windows open beside it.
    enum class Tip { Clear, OverKept, Misses };
    /// Puts the tip of the arrow on the target's edge, as near as the balloon stays inside its parent.
    Tip PlaceTip(const engine::Rect& target, Arrow arrow, float scale);

    struct Placement {
        engine::Rect Target;
        engine::Rect Parent;
        engine::Vector2 Size;
        bool operator==(const Placement&) const = default;
    };

    std::function<void()> _closeOpt;
    std::optional<engine::Vector2> _point;
    std::optional<Placement> _placed;
    Arrow _arrow = Arrow::None;
    Arrow _askedArrow = Arrow::None;
    bool _allowClosing = true;
    bool _closing = false;
    bool _fadeOut = false;
    bool _waiting = false;
    TweenRunnerZk _fade;
};

}  // namespace quorvel
