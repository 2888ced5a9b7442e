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

    /// Where along the balloon's edge each pointer sits: x from the left, y 0 at the foot and 1 at the top.
    static engine::Vector2 ArrowAnchor(Arrow arrow);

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
    engine::ObjectRef Body, IconContainer, Additional, Footer, FadeOut;
    engine::ButtonRef CloseBtn;
    engine::ObjectRef LeftDownArrow, MidDownArrow, RightDownArrow, TopRightUpArrow, TopLeftUpArrow;

    Arrow ShownArrow() const { return _arrow; }
    bool AllowClosing() const { return _allowClosing; }

    /// A reward's balloon gives way: it opens only where it covers no window and no other balloon of its container,
    /// beside the middle when it points at nothing, and otherwise waits until there is room; one that points at
    /// nothing moves aside again when a control it keeps clear of grows under it. Set before `Init`.
    bool GivesWay = false;
    /// Controls of the screen that such a balloon, moved aside, keeps clear of, and that one that points points from
    /// beside or from below rather than cover.
    std::vector<engine::ObjectRef> KeepsClearOf;
    /// What one that points leaves in sight where one of its arrows lets it, in the window's pixels: the map's numbers
    /// that the player reads next.
    std::function<std::vector<engine::Rect>()> SparesOpt;
    /// Whether, as it last pointed, it stands clear of `KeepsClearOf`, of the balloons beside it and of what it spares.
    bool StandsClear() const { return _standsClear; }
    /// Whether, as it last pointed, no arrow kept it off `KeepsClearOf`, the balloons beside it or its parent's edge.
    bool OverWhatItKeepsClearOf() const { return _overKept; }
    /// Made, and waiting for room to open.
    bool IsWaiting() const { return _waiting; }
    /// Raised as it opens, which for one that gives way may be a while after `Init`.
    engine::Event<> Opened;

private:
    void Build() override;
    void Update() override;
    /// Out of sight after giving way, it looks again for room and shows itself there.
    void ReturnWhenThereIsRoom();
    /// Whether, open, it lies over one of `KeepsClearOf` or a balloon that does not give way.
    bool OverKeptControl() const;
    /// Lays it out at most this wide.
    void SetWidth(float width);
    /// Where each of `KeepsClearOf` stands, in the window's pixels.
    std::vector<engine::Rect> KeptRects() const;
    engine::Object* ArrowObject(Arrow arrow) const;
    void OpenWhenThereIsRoom();
    /// Where in its container it can open, its pivot in the container's units; none while it must wait.
    std::optional<engine::Vector2> FreePlace() const;
    void StartFading();
    void ShowArrow(Arrow arrow, bool pointInSight);
    /// Whether a tip put on its target reaches it, and whether the balloon then keeps clear of `KeepsClearOf`, of
    /// the other balloons and windows open beside it, and of what it spares.
    enum class Tip { Clear, OverSpared, OverKept, Misses };
    /// Puts the tip of the arrow on the target's edge, as near as the balloon stays inside its parent.
    Tip PlaceTip(const engine::Rect& target, Arrow arrow, float scale);

    struct Placement {
        engine::Rect Target;
        engine::Rect Parent;
        engine::Vector2 Size;
        /// Where what it keeps clear of stood, which a panel sliding open moves.
        std::vector<engine::Rect> Kept;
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
    bool _wide = false;
    bool _standsClear = true;
    bool _overKept = false;
    std::vector<engine::Rect> _spared;
    TweenRunnerZk _fade;
};

}  // namespace quorvel
