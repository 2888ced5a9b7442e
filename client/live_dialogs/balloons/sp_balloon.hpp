#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "client/live_dialogs/balloons/balloon_placement.hpp"
#include "client/ui/dialogs/dialog.hpp"
#include "shared/foundation/core/lifetime.hpp"
#include "shared/foundation/geometry/shapes.hpp"
#include "shared/foundation/time/clock.hpp"

namespace quorvel {

class BalloonManager;
class BalloonStep;
class LiveVM;

/// Where a balloon points.
struct BalloonPointAtInfo {
    /// The target on the interface's canvas.
    engine::Rect WorldPosition;
    /// The target in the window's pixels, y up. The canvas's world is the window's pixels, so the two agree.
    engine::Rect ScreenPosition;
    /// The target's bounds in the drawing's units, for a target on the map.
    std::optional<RectangleVM> SvgPositionOpt;
    /// In the window's pixels, the dialog that holds the target, which the balloon keeps off.
    std::optional<engine::Rect> HolderOpt;

    /// Where a control stands, its rectangle moved by `xOffset` of its own units; none for a missing control.
    static std::optional<BalloonPointAtInfo> ElementPositionToCanvas(const engine::Object* object, float xOffset);
};

/// What the live screen tells the balloons of its game.
struct BalloonHost {
    /// Where the balloons go: over the map and the panels.
    engine::Object* Container = nullptr;
    /// The target on the screen, or none while it is not there (no attack dialog open, no alert shown).
    std::function<std::optional<BalloonPointAtInfo>(BalloonPointAt)> TargetOnScreen;
    /// The control that a control target stands for, or null while it is not there.
    std::function<engine::Object*(BalloonPointAt)> ControlOf;
    /// Lights the target up, or puts it back.
    std::function<void(BalloonPointAt, bool)> Highlight;
    /// Brings a rectangle of the map into view.
    std::function<void(const RectangleVM&)> FlyTo;
    /// Leaves the game: skipping the tutorial of an Idle arena, and finishing the surrender tutorial.
    std::function<void()> CloseGame;
    /// A level's intro, which holds the game back until the player goes on, has opened (true) or gone (false).
    std::function<void(bool)> IntroShown;
};

/// Each game's screen attaches itself while it is open.
namespace BalloonHosts {

void Attach(const LiveVM& game, BalloonHost host);
/// Also closes the game's balloon.
void Detach(const LiveVM& game);
std::shared_ptr<BalloonHost> Find(const LiveVM* game);

}  // namespace BalloonHosts

/// The client side of the balloons: puts each step's balloon beside its target, and turns its buttons into the
/// manager's calls. Once at start-up.
namespace BalloonManagerImplementation {

void Init();

}  // namespace BalloonManagerImplementation

/// One step's balloon. It points at its target and follows it as the map moves.
class SPBalloon final : public Dialog {
public:
    SPBalloon(StackRef stack, BalloonManager& manager, const BalloonStep& step, std::shared_ptr<BalloonHost> host);

    engine::LabelRef MainLabel;
    engine::ButtonRef ProceedBtn;
    engine::LabelRef ProceedLabel;
    engine::ButtonRef SkipTutorialButton;
    engine::ButtonRef KeepPlayingBtn;
    engine::ButtonRef ProceedToLevel1Btn;
    engine::ObjectRef KeepPlayingAndProceedContainer;
    engine::ObjectRef Footer;
    engine::ObjectRef LeftArrow;
    engine::ObjectRef RightArrow;
    engine::ObjectRef UpArrow;
    engine::ObjectRef DownArrow;
    engine::ObjectRef FlashImage;

    /// Stops the highlight and closes; the continuation runs once it has closed.
    void CloseBalloon(Action cont = {});
    void Flash();
    /// The control that a control target stands for, or null while it is not there.
    engine::Object* GetPointAtObject(BalloonPointAt pointAt) const;
    /// Where it stands now, or none while it has no target on screen.
    std::optional<BalloonPlacement> UpdatePosition();
    BalloonManager& Manager() const { return _manager; }

private:
    void Build() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void InitButtons();
    void Sleep();
    void StepFlash();
    void SkipTutorialClicked();
    void SkipTutorial();
    bool InSurrenderTutorial() const;
    bool IsKelvArena() const;

    BalloonManager& _manager;
    const BalloonStep& _step;
    std::shared_ptr<BalloonHost> _host;
    bool _toldIntroShown = false;
    bool _highlighted = false;
    /// Whether it has found its target once, which lights the target up and brings it into view.
    bool _found = false;
    Stopwatch _sleeping;
    std::optional<Stopwatch> _flashing;
    std::optional<BalloonPointAtInfo> _target;
    Lifetime _lifetime;
};

}  // namespace quorvel
