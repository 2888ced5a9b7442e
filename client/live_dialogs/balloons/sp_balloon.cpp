/*
 * Shows a game's tutorial steps as balloons. Init gives the BalloonManager callbacks that open,
 * close and flash the current SPBalloon, whose buttons call back into the manager to advance or
 * end the balloons. A game's screen must have attached its BalloonHost before a step is shown,
 * because the balloon reaches the map, the controls and the way out of the game through that host.
 * The attached hosts and the current balloon share one run state. Once open, a balloon asks the
 * host for its target on each update, moves beside it and turns the matching pointer on.
 */
#include "client/live_dialogs/balloons/sp_balloon.hpp"

#include <cmath>

#include "client/shell/notices/surrender_tutorial.hpp"
#include "client/ui/navigation/scene_controller.hpp"
#include "client/ui/navigation/scene_stack.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/screen_metrics.hpp"
#include "engine/layout/fitters.hpp"
#include "engine/layout/linear_layout_group.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/breadcrumb.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/viewmodels/facades/feedback.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/singleplayer/spe_manager.hpp"
#include "shared/viewmodels/tutorial/balloon_manager.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr Color kBalloonFill = Theme::kBalloon;
constexpr Color kBalloonText = Theme::kOnBalloon;
constexpr Color kBalloonEdge = Theme::kBalloonEdge;
constexpr float kBalloonWidth = 320;
constexpr float kArrowSize = 22;
/// How far the tip of a pointer stands out of the balloon.
constexpr float kTipOut = kArrowSize * 0.7071f;

// Hosts is keyed by the game's address, so an entry has to be taken out with Detach before that
// game goes away. The shared pointers let an open balloon go on using its host after the entry is
// gone.
struct State {
    std::unordered_map<const LiveVM*, std::shared_ptr<BalloonHost>> Hosts;
    Handle<SPBalloon> CurrentBalloon;
};

}  // namespace

namespace BalloonHosts {

// Attaching a game a second time replaces its entry. A balloon that is already open keeps the host
// it was made with.
void Attach(const LiveVM& game, BalloonHost host) {
    RunState<State>().Hosts[&game] = std::make_shared<BalloonHost>(std::move(host));
}

void Detach(const LiveVM& game) {
    State& state = RunState<State>();
    // The entry goes first, yet the balloon closed below can still put its highlight back, since
    // it holds its own share of the host.
    state.Hosts.erase(&game);
    // The current balloon may belong to another game, so its manager's root is compared before it
    // is closed.
    if (Handle<SPBalloon>& current = state.CurrentBalloon; current && current->Manager().Root == &game) {
        current->CloseBalloon();
        current = {};
    }
}

// Gives null for a game that is not attached; the caller has to check.
std::shared_ptr<BalloonHost> Find(const LiveVM* game) {
    auto& hosts = RunState<State>().Hosts;
    const auto found = hosts.find(game);
    return found == hosts.end() ? nullptr : found->second;
}

}  // namespace BalloonHosts

namespace BalloonManagerImplementation {

void Init() {
    BalloonManager::Init([] { return true; },
                         [](BalloonManager& manager, const BalloonStep& step) {
                             // A step can be shown only for a manager with a root game whose
                             // screen is attached and has a container. Anything else is a fatal
                             // error here rather than a null used later.
                             Assert::Fatal(manager.Root != nullptr, "mgr.Root is null");
                             const std::shared_ptr<BalloonHost> host = BalloonHosts::Find(manager.Root);
                             Assert::Fatal(host != nullptr && host->Container != nullptr, "live is null");
                             Object* container = host->Container;
                             if (step.PointAt == BalloonPointAt::AlertYesButton) {
                                 // The question's backdrop covers the game, so the balloon stands over the
                                 // question, and goes with it.
                                 SceneStack* stack = TryStackOf(manager.Root->Stack);
                                 Assert::Fatal(stack && stack->Controller().ActiveAlertOpt, "No alert");
                                 container = &stack->Controller().Overlays();
                             }
                             // The handle is kept so that the close and flash callbacks below, and
                             // Detach, can reach the balloon later.
                             RunState<State>().CurrentBalloon =
                                 ShowDialog<SPBalloon>(*container, manager.Root->Stack, manager, step, host);
                         },
                         [](BalloonManager&) {
                             if (Handle<SPBalloon>& current = RunState<State>().CurrentBalloon) {
                                 current->CloseBalloon();
                                 current = {};
                             }
                         },
                         [](BalloonManager&) {
                             if (const Handle<SPBalloon>& current = RunState<State>().CurrentBalloon) {
                                 current->Flash();
                             }
                         });
}

}  // namespace BalloonManagerImplementation

// The manager and the step are held by reference, so both must outlive the balloon. The host is
// shared.
SPBalloon::SPBalloon(StackRef stack, BalloonManager& manager, const BalloonStep& step,
                     std::shared_ptr<BalloonHost> host)
    : Dialog(stack), _manager(manager), _step(step), _host(std::move(host)) {
    // It stands beside the map, which stays in use.
    IsModal = false;
}

void SPBalloon::Build() {
    AnalyticsVM::Track("SPBalloon/" + EnumName(_step.Name));
    // Each pointer is a diamond half hidden under the balloon, so that a triangle shows beside the side it points
    // from.
    auto arrow = [](ObjectRef& member, Vector2 anchor) {
        const Node node =
            Blank("Arrow").Size(kArrowSize).Background(kBalloonFill).Radius(Theme::kSmallRadius).Pinned(anchor);
        // Turned by 45 degrees, the square has its corners on the axes, so half its diagonal,
        // about 15.6 units, stands out past the edge it is pinned to.
        node.Get().Transform().SetLocalAngle(45);
        return node.As(member);
    };
    // Leaves 48 free on a narrow parent: 360 gives a width of 312, while from 368 up the full 320
    // is used.
    const float width = std::min(kBalloonWidth, Owner().Parent()->RectTransform().ScreenRect().Width - 48);
    // The pointers come first, so that the text is drawn over their inner halves.
    Column(
        arrow(UpArrow, {0.5f, 1}), arrow(DownArrow, {0.5f, 0}), arrow(RightArrow, {1, 0.5f}),
        arrow(LeftArrow, {0, 0.5f}), Paragraph(MainLabel, _step.ContentString).Plain().Tint(kBalloonText),
        Row(GhostButton(SkipTutorialButton, "Skip tutorial").Small().Tint(kBalloonText), Spacer(),
            Caption(ProceedLabel).Tint(kBalloonText).Bold(), PrimaryButton(ProceedBtn, "Next").Default())
            .As(Footer),
        Row(SecondaryButton(KeepPlayingBtn, "Keep playing"),
            PrimaryButton(ProceedToLevel1Btn, IsKelvArena() ? "Return" : "Go to Level 1"))
            .Align(Alignment::MiddleRight)
            .As(KeepPlayingAndProceedContainer),
        Blank("FlashImage").Background(kWhite.WithAlpha(0.45f)).Radius(Theme::kDialogRadius).Stretched().As(FlashImage))
        .Padding(Theme::kPanelPadding)
        .Gap(Theme::kItemGap)
        .Background(kBalloonFill)
        .Border(kBalloonEdge, Theme::kRingWidth)
        .Radius(Theme::kDialogRadius)
        .Width(width)
        .AddTo(Owner());
    // The balloon is as large as its text, so that its pointers sit on its edges.
    Owner().Add<VerticalLayoutGroup>(GroupSettings{});
    Owner().Add<ContentSizeFitter>(FitMode::PreferredSize, FitMode::PreferredSize).SetParentMargin(8);
    // The flash layer shows only during a flash, and the pointers stay hidden until UpdatePosition
    // knows which side the target is on.
    FlashImage->SetActive(false);
    UpArrow->SetActive(false);
    DownArrow->SetActive(false);
    LeftArrow->SetActive(false);
    RightArrow->SetActive(false);
    // Has to come last, since it sets the text and visibility of controls that the tree above has
    // just created.
    InitButtons();
}

void SPBalloon::InitButtons() {
    auto show = [](auto& member, bool shown) { member->Owner().SetActive(shown); };
    const BalloonType type = _step.Type;
    // A Next step with a wait starts with its button hidden and a countdown in ProceedLabel; Sleep
    // swaps the two when the time is up.
    const bool sleeping = type == BalloonType::Next && _step.SleepInSeconds.has_value();
    show(ProceedBtn, type == BalloonType::Next
                         ? !sleeping
                         : type == BalloonType::Play || type == BalloonType::FinishSurrenderTutorial);
    ProceedBtn->SetText(type == BalloonType::Play                      ? "Play"
                        : type == BalloonType::FinishSurrenderTutorial ? "Finish"
                                                                       : "Next");
    // ProceedLabel has two uses: the hint of a TriggerOnly step, which has no button to go on
    // with, and the countdown. An empty hint counts as none.
    const bool triggerText = type == BalloonType::TriggerOnly && _step.TriggerTextOpt && !_step.TriggerTextOpt->empty();
    if (triggerText) {
        ProceedLabel->SetText(*_step.TriggerTextOpt);
    }
    show(ProceedLabel, triggerText || sleeping);
    const bool skip = (type == BalloonType::Next && !sleeping) || type == BalloonType::TriggerOnly;
    show(SkipTutorialButton, skip && !InSurrenderTutorial());
    KeepPlayingAndProceedContainer->SetActive(type == BalloonType::SkipToLevel1OrPractice);
    // Read after the calls above have set the three flags. Each control's own flag is asked, so
    // the answer does not hang on whether the footer itself is active. With nothing to show, as
    // for SkipToLevel1OrPractice, the row is hidden.
    Footer->SetActive(ProceedBtn->Owner().IsActiveSelf() || ProceedLabel->Owner().IsActiveSelf() ||
                      SkipTutorialButton->Owner().IsActiveSelf());

    ProceedBtn->Clicked.Add(_lifetime.Bind([this, type] {
        // What is needed after closing is taken into locals first, so that nothing below reads a
        // member of a balloon that has been closed.
        BalloonManager& manager = _manager;
        const std::shared_ptr<BalloonHost> host = _host;
        const StackRef stack = Stack();
        // Closed before the manager is called, so that the old balloon is on its way out when the
        // next step opens its own.
        CloseBalloon();
        if (type == BalloonType::Next) {
            manager.AdvanceToNextStep();
        } else if (type == BalloonType::Play) {
            manager.EndBalloons();
        } else if (type == BalloonType::FinishSurrenderTutorial) {
            // The server is told first, so that the practice is not set again at the next sign-in.
            manager.EndBalloons();
            // The callback holds its own share of the host and does not touch the balloon, which
            // is closed by then.
            SurrenderTutorial::Finish(stack, [host] {
                if (host && host->CloseGame) {
                    host->CloseGame();
                }
            });
        }
    }));
    SkipTutorialButton->Clicked.Add(_lifetime.Bind([this] { SkipTutorialClicked(); }));
    ProceedToLevel1Btn->Clicked.Add(_lifetime.Bind([this] {
        AnalyticsVM::Track("SPBalloon/ProceedToLevel1");
        SkipTutorial();
    }));
    KeepPlayingBtn->Clicked.Add(_lifetime.Bind([this] {
        AnalyticsVM::Track("SPBalloon/KeepPlaying");
        BalloonManager& manager = _manager;
        CloseBalloon();
        manager.EndBalloons();
    }));
    if (sleeping) {
        // The wait is counted from here, when the buttons are set up.
        _sleeping.Restart();
        Sleep();
    }
}

// Refreshes the countdown and sets a timer to call itself again until the wait is over. The
// timer's callback is bound to _lifetime, which CloseBalloon resets. This may only be called for a
// step that has SleepInSeconds, as the value is read without a check.
void SPBalloon::Sleep() {
    const double remaining = *_step.SleepInSeconds - _sleeping.Elapsed().TotalSeconds();
    if (remaining <= 0) {
        ProceedBtn->Owner().SetActive(true);
        ProceedLabel->Owner().SetActive(false);
    }
    // Rounded up, so that the text does not reach zero while there is still time left: a wait of 3
    // seconds with 0.25 gone leaves 2.75 and reads "Wait 3 seconds".
    ProceedLabel->SetText(fmt::format("Wait {} seconds", static_cast<int>(std::ceil(remaining))));
    if (remaining > 0) {
        TimerVM::Delay("SPBalloon_Sleep", 100, _lifetime.Bind([this] { Sleep(); }));
    }
}

bool SPBalloon::InSurrenderTutorial() const {
    return _manager.TemplateID() == BuiltInTemplate::SurrenderTutorial;
}

// A manager without a root game counts as not being in an arena.
bool SPBalloon::IsKelvArena() const {
    return _manager.Root && _manager.Root->IsKelvArena;
}

void SPBalloon::SkipTutorialClicked() {
    // With the proceed button showing, the tutorial is skipped at once. A TriggerOnly balloon has
    // no such button, and there the player is asked first.
    if (ProceedBtn->Owner().IsActiveSelf()) {
        AnalyticsVM::Track("SPBalloon/SkipTutorialClicked");
        SkipTutorial();
        return;
    }
    AlertVM::DoPrompt(
        Stack(), "Are you sure you want to skip the tutorial?", {"Yes", "No"}, _lifetime.Bind([this](int button) {
            AnalyticsVM::Track(std::string("SPBalloon/SkipTutorialConfirm") + (button == 0 ? "Yes" : "No"));
            // The number is the place in the list of answers, so 0 is "Yes". Changing the order of
            // that list changes what this test means.
            if (button == 0) {
                SkipTutorial();
            }
        }));
}

// Used both by the skip button and by ProceedToLevel1Btn. The arena flag, like the other locals,
// is read before closing; then the balloons are ended, and last the player leaves: an arena
// through the host's CloseGame, another game through SPEManager.
void SPBalloon::SkipTutorial() {
    BalloonManager& manager = _manager;
    const std::shared_ptr<BalloonHost> host = _host;
    const StackRef stack = Stack();
    const bool arena = IsKelvArena();
    CloseBalloon();
    manager.EndBalloons();
    if (arena) {
        if (host && host->CloseGame) {
            host->CloseGame();
        }
    } else {
        SPEManager::SkipTutorial(stack);
    }
}

void SPBalloon::Start() {
    Dialog::Start();
    // UpdatePosition passes the balloon's size to the placement, so the layout is worked out
    // before that size is needed.
    ForceLayoutPass();
    if (!_toldIntroShown && _step.Type == BalloonType::Play && _host && _host->IntroShown) {
        // Remembers that the host was told the intro opened, so that OnDestroy can send the
        // matching false, and only then.
        _toldIntroShown = true;
        _host->IntroShown(true);
    }
}

void SPBalloon::OnDestroy() {
    // The flag is cleared as it is read, so the host hears of the end once. It was set only with a
    // host present, which is why _host is not checked again.
    if (std::exchange(_toldIntroShown, false) && _host->IntroShown) {
        _host->IntroShown(false);
    }
    Dialog::OnDestroy();
}

void SPBalloon::Update() {
    Breadcrumb::Set("SPBalloon.Update");
    // A balloon that points at an alert's button has no purpose once the alert is gone. The
    // IsClosing test keeps later updates from closing it again while it is already on its way out.
    if (_step.PointAt == BalloonPointAt::AlertYesButton && !IsClosing()) {
        const SceneStack* stack = TryStackOf(Stack());
        if (!stack || !stack->Controller().ActiveAlertOpt) {
            CloseBalloon();
            return;
        }
    }
    if (_flashing) {
        StepFlash();
    }
    // An InformationOnly balloon has no target to follow. For the others, nothing below runs until
    // the target is on screen.
    if (_step.PointAt == BalloonPointAt::InformationOnly || !UpdatePosition()) {
        return;
    }
    // Repeated on every update with a target, so that siblings added later do not cover the
    // balloon.
    Owner().SetAsLastSibling();
    if (!_found && _host) {
        // A control that appears later, such as the attack dialog's button, is only pointed at.
        _found = true;
        if (_host->Highlight) {
            _host->Highlight(_step.PointAt, true);
            // Noted so that CloseBalloon puts back only a highlight that was really turned on.
            _highlighted = true;
        }
        // Only a target on the map has a position in the drawing; a control leaves it empty and
        // the map stays where it is.
        if (_host->FlyTo && _target && _target->SvgPositionOpt) {
            _host->FlyTo(*_target->SvgPositionOpt);
        }
    }
}

std::optional<BalloonPlacement> SPBalloon::UpdatePosition() {
    // While the dialog animates, its place is left alone and the last target and pointers stay as
    // they were.
    if (IsAnimating()) {
        return std::nullopt;
    }
    const bool free = _step.PointAt == BalloonPointAt::InformationOnly;
    _target = free || !_host || !_host->TargetOnScreen ? std::nullopt : _host->TargetOnScreen(_step.PointAt);
    // Without a target the balloon stays where it is, with no pointer that would show a stale
    // direction.
    if (!_target) {
        UpArrow->SetActive(false);
        DownArrow->SetActive(false);
        LeftArrow->SetActive(false);
        RightArrow->SetActive(false);
        return std::nullopt;
    }
    // The room on each side is weighed in the interface's units, whatever the window's pixels to a unit.
    const Rect screen = Owner().Parent()->RectTransform().ScreenRect();
    // Pixels to one unit: a parent 1920 pixels and 1280 units wide gives 1.5, so a target 300
    // pixels from the parent's left edge lies at 200 units. The lower bound of 1 avoids dividing
    // by zero before the parent has a width.
    const float scale = screen.Width / std::max(1.f, Owner().Parent()->RectTransform().Width());
    const auto inUnits = [&](const Rect& pixels) {
        const Rect moved = pixels.Moved(-screen.Min());
        return Rect(moved.X / scale, moved.Y / scale, moved.Width / scale, moved.Height / scale);
    };
    const std::optional<Rect> holder = _target->HolderOpt ? std::optional(inUnits(*_target->HolderOpt)) : std::nullopt;
    BalloonPlacement placement =
        PlaceBalloon(inUnits(_target->ScreenPosition), RectTransform().Size(), screen.Size() / scale, _step.PointAt,
                     Utility::IsPhone(), screen.Height > screen.Width, holder);
    // Undoes inUnits: scaled back to pixels, then moved by the parent's corner.
    placement.Tip = placement.Tip * scale + screen.Min();
    // The pointer sits on the edge that faces the target, so a balloon below its target shows the
    // upward one.
    UpArrow->SetActive(placement.Side == BalloonSide::Below);
    DownArrow->SetActive(placement.Side == BalloonSide::Above);
    RightArrow->SetActive(placement.Side == BalloonSide::LeftOf);
    LeftArrow->SetActive(placement.Side == BalloonSide::RightOf);
    // Moves the balloon away from the target by the length its pointer stands out, so that the
    // pointer does not cover the target. With y up, below means a negative y. The gap is in units,
    // so it is multiplied by the scale when used: at 1.5 it is about 23 pixels.
    const Vector2 gap = placement.Side == BalloonSide::Below    ? Vector2(0, -kTipOut)
                        : placement.Side == BalloonSide::Above  ? Vector2(0, kTipOut)
                        : placement.Side == BalloonSide::LeftOf ? Vector2(-kTipOut, 0)
                                                                : Vector2(kTipOut, 0);
    PlaceAt(placement.Tip + gap * scale, placement.Pivot);
    return placement;
}

void SPBalloon::CloseBalloon(Action cont) {
    LoggingVM::Log("SPBalloon", "Close");
    // Comes first, so that the button handlers, the countdown and an open skip question are let go
    // before the closing starts.
    _lifetime.Reset();
    if (_highlighted && _host && _host->Highlight) {
        _host->Highlight(_step.PointAt, false);
        // Cleared so that closing a second time does not put the highlight back again.
        _highlighted = false;
    }
    CloseDialog(std::move(cont));
}

void SPBalloon::Flash() {
    // White rises to 0.4 over a tenth of a second and falls back over the next; a new flash starts again.
    _flashing.emplace();
    FlashImage->SetActive(true);
    // Starts fully clear, because the panel is built with an alpha of 0.45 and would otherwise
    // show at that strength until the first step.
    FlashImage->Require<Panel>().SetColor(kWhite.WithAlpha(0));
}

void SPBalloon::StepFlash() {
    constexpr double kFlashSeconds = 0.2;
    const double t = _flashing->Elapsed().TotalSeconds() / kFlashSeconds;
    if (t >= 1) {
        _flashing.reset();
        FlashImage->SetActive(false);
        return;
    }
    // The inner term makes a triangle that peaks halfway: after 0.05 seconds t is 0.25 and the
    // alpha 0.2, after 0.1 seconds it is 0.4, and after 0.15 seconds 0.2 again.
    FlashImage->Require<Panel>().SetColor(kWhite.WithAlpha(static_cast<float>(0.4 * (1 - std::abs(2 * t - 1)))));
}

Object* SPBalloon::GetPointAtObject(BalloonPointAt pointAt) const {
    return _host && _host->ControlOf ? _host->ControlOf(pointAt) : nullptr;
}

std::optional<BalloonPointAtInfo> BalloonPointAtInfo::ElementPositionToCanvas(const Object* object, float xOffset) {
    if (!object) {
        return std::nullopt;
    }
    const RectTransform& rect = object->RectTransform();
    const Rect local = rect.LocalRect();
    // The offset is applied in the object's own units before the change to pixels, so it grows and
    // shrinks with the interface.
    const Rect screen = rect.FlatToScreen().Bounds(local.Moved({xOffset, 0}));
    const Dialog* holder = object->GetInParents<Dialog>();
    std::optional<Rect> holderRect;
    // A dialog that is itself the target is not its own holder; otherwise the balloon would be
    // told to keep off the very thing it points at.
    if (holder && holder != object->Get<Dialog>()) {
        const RectTransform& window = holder->Owner().RectTransform();
        holderRect = window.FlatToScreen().Bounds(window.LocalRect());
    }
    // SvgPositionOpt is left empty, which keeps Update from moving the map for a control.
    return BalloonPointAtInfo{.WorldPosition = screen, .ScreenPosition = screen, .HolderOpt = holderRect};
}

}  // namespace quorvel
