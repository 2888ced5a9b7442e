#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "client/live_dialogs/balloons/balloon_placement.hpp"
#include "client/ui/dialogs/dialog.hpp"
#include "shared/foundation/core/lifetime.hpp"
#include "shared/foundation/time/clock.hpp"

namespace quorvel {

class BalloonManager;
class BalloonStep;
class LiveVM;

/// What the live screen tells the balloons of its game.
struct BalloonHost {
    /// Where the balloons go: over the map and the panels.
    engine::Object* Container = nullptr;
    /// The target on the screen, or none while it is not there (no attack dialog open, no alert shown).
    std::function<std::optional<engine::Rect>(BalloonPointAt)> TargetOnScreen;
    /// Lights the target up, or puts it back.
    std::function<void(BalloonPointAt, bool)> Highlight;
    /// Brings a target on the map into view.
    std::function<void(BalloonPointAt)> FlyTo;
    /// Leaves the game: skipping the tutorial of an Idle arena, and finishing the surrender tutorial.
    std::function<void()> CloseGame;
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
    /// Where it stands now, or none while it has no target on screen.
    std::optional<BalloonPlacement> UpdatePosition();
    BalloonManager& Manager() const { return _manager; }

private:
    void Build() override;
    void Start() override;
    void Update() override;
    void InitButtons();
    void Sleep();
    void SkipTutorialClicked();
    void SkipTutorial();
    bool InSurrenderTutorial() const;
    bool IsKelvArena() const;

    BalloonManager& _manager;
    const BalloonStep& _step;
    std::shared_ptr<BalloonHost> _host;
    bool _highlighted = false;
    /// Whether it has found its target once, which lights the target up and brings it into view.
    bool _found = false;
    Stopwatch _sleeping;
    Lifetime _lifetime;
};

}  // namespace quorvel
