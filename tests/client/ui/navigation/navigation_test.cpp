#include <gmock/gmock.h>

#include "client/platform/openers/opener.hpp"
#include "client/ui/navigation/shell_hooks.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/keyboard.hpp"
#include "client/ui/utility/screen_metrics.hpp"
#include "engine/world/camera.hpp"
#include "tests/support/client/test_client.hpp"

namespace quorvel {
namespace {

using namespace engine;
using testing::ElementsAre;
using testing::HasSubstr;

class NamedScene final : public Screen {
public:
    NamedScene(StackRef stack, std::string name) : Screen(stack, std::move(name)) {}

    ButtonRef NextBtn, CountBtn;
    InputFieldRef TextBox, NumberBox;
    int Clicks = 0;
    std::vector<SceneAnimation> Activations;

private:
    void Build() override {
        ScreenPage(SecondaryButton(NextBtn, "Next"), SecondaryButton(CountBtn, "Count"), TextField(TextBox),
                   NumberField(NumberBox));
        NextBtn->Clicked.Add([this] { PushScreen<NamedScene>(Stack(), "Next"); });
        CountBtn->Clicked.Add([this] { ++Clicks; });
    }

    void SceneActivated(SceneAnimation anim) override { Activations.push_back(anim); }
};

/// A game that loads as the test dictates.
class GameInfo final : public SceneInfo {
public:
    enum Loading { AtOnce, Later, Never, Throws };

    explicit GameInfo(int id, Loading loading = AtOnce) : SceneInfo({}), _id(id), _loading(loading) {}

    Action Finish;

    std::string SingletonID() const override { return "Game"; }
    std::optional<GameIDType> GameIDOpt() const override { return _id; }

private:
    void LoadScene(Continuation loaded) override {
        const Action build = [stack = Stack, id = _id, loaded] {
            loaded(MakeScreen<NamedScene>(stack, "Game " + id.ToString()).GetScene());
        };
        Assert::Fatal(_loading != Throws, "Cannot load");
        if (_loading == AtOnce) {
            build();
        } else if (_loading == Later) {
            Finish = WaitDialogVM::During(Stack, "Loading...", "Game", build);
        }
    }

    GameIDType _id;
    Loading _loading;
};

struct NavigationTest : testing::Test, test::TestClient {
    std::shared_ptr<GameInfo> PushGame(int id, GameInfo::Loading loading = GameInfo::AtOnce) {
        const auto game = std::make_shared<GameInfo>(id, loading);
        Stack().Push(game);
        return game;
    }

    /// Also checks that no screen was left behind or lost.
    std::vector<std::string> Names() {
        Settle();
        std::vector<std::string> names;
        int built = 0;
        for (const SceneInfoPtr& entry : Stack().Entries()) {
            names.push_back(entry->Loaded() ? entry->SceneOpt()->Name() : "?");
            built += entry->Loaded();
        }
        EXPECT_EQ(Controller().SceneContainer().ChildCount(), built);
        return names;
    }
};

TEST_F(NavigationTest, EveryWayBackUncoversTheScreenBeneath) {
    auto& first = Push<NamedScene>("First");
    const Action waysBack[] = {[&] { Click("Back"); }, [&] { Press(KeyCode::Escape); },
                               [&] { Press(KeyCode::LeftArrow, {.Alt = true}); }};
    for (const Action& goBack : waysBack) {
        Click("Next");
        EXPECT_THAT(Names(), ElementsAre("Home", "First", "Next"));
        EXPECT_FALSE(first.Owner().IsActiveSelf());
        goBack();
        EXPECT_THAT(Names(), ElementsAre("Home", "First"));
        EXPECT_EQ(first.Activations.back(), SceneAnimation::FromLeft);
        EXPECT_EQ(first.RectTransform().ScreenRect(), (Rect{0, 0, 1280, 800}));
    }
    Press(KeyCode::Escape);
    Press(KeyCode::Escape);
    EXPECT_THAT(Names(), ElementsAre("Home"));
    EXPECT_THAT(Tracked, testing::Contains("LoadScene/First"));
}

TEST_F(NavigationTest, RepeatedClicksOpenOneScreen) {
    auto& first = Push<NamedScene>("First");
    int ticks = 0;
    Shell().ButtonTick.Add([&] { ++ticks; });
    first.NextBtn->Activate();
    first.NextBtn->Activate();
    Ui.Step(3);
    first.NextBtn->Activate();
    EXPECT_THAT(Names(), ElementsAre("Home", "First", "Next"));
    EXPECT_EQ(ticks, 1);
}

TEST_F(NavigationTest, ClicksBehindAnAlertOrAVisibleWaitAreDropped) {
    auto& scene = Push<NamedScene>("First");
    const auto counts = [&] {
        scene.CountBtn->Activate();
        return std::exchange(scene.Clicks, 0) == 1;
    };
    AlertVM::DoPopup(Stack(), "Hello");
    EXPECT_FALSE(counts());
    Click("Okay");
    EXPECT_TRUE(counts());
    WaitDialogVM::Start(Stack(), "Seen");
    EXPECT_FALSE(counts());
    WaitDialogVM::Start(Stack(), "Unseen", {.Invisible = true});
    EXPECT_TRUE(counts());
}

TEST_F(NavigationTest, TheBackButtonGoesToWhoeverHasFirstClaim) {
    const ScenePtr scene = Push<NamedScene>("First").GetScene();
    int asked = 0;
    scene->OverrideBackButtonOpt = [&] { return ++asked > 1; };
    AlertVM::DoPopup(Stack(), "Hello");
    WaitDialogVM::Start(Stack(), "Busy");
    Press(KeyCode::Escape);
    EXPECT_EQ(AlertText(), "Hello");
    WaitDialogVM::Stop(Stack(), "Test");
    Press(KeyCode::Escape);
    EXPECT_EQ(AlertText(), std::nullopt);
    Press(KeyCode::Escape);
    EXPECT_EQ(SceneName(), "First");
    Press(KeyCode::Escape);
    EXPECT_EQ(SceneName(), "Home");
}

/// A window that only its own answer closes: no X, no cancel button.
class AnswerOnlyDialog final : public Dialog {
public:
    AnswerOnlyDialog(StackRef stack, bool modal) : Dialog(stack) { IsModal = modal; }

private:
    void Build() override {
        DialogFrame("Answer first", {}, Paragraph("Only the answer closes this window."),
                    Actions(PrimaryButton("Answer", [this] { CloseDialog(); })));
    }
};

class ClosableDialog final : public Dialog {
public:
    explicit ClosableDialog(StackRef stack) : Dialog(stack) {}

private:
    void Build() override { DialogWindow("Closable", Paragraph("The X closes this window.")); }
};

// Escape and Alt+Left are one back key: each closes a window by its X before the screen beneath it, and neither takes
// away the screen beneath a modal window that has no way out but its answer, which would stay over the next screen.
TEST_F(NavigationTest, TheBackKeyClosesTheWindowOnTopOrLeavesTheScreenBeneathAWindowWithNoWayOut) {
    enum class Opened { PersistentWithNoWayOut, PersistentBesideTheScreen, PersistentWithAnX, OnTheScreenWithAnX };
    struct Case {
        Opened Window;
        bool WindowStays;
        const char* ScreenAfter;
    };
    const Case cases[] = {{Opened::PersistentWithNoWayOut, true, "First"},
                          {Opened::PersistentBesideTheScreen, true, "Home"},
                          {Opened::PersistentWithAnX, false, "First"},
                          {Opened::OnTheScreenWithAnX, false, "First"}};
    const std::pair<const char*, Action> keys[] = {{"Escape", [&] { Press(KeyCode::Escape); }},
                                                   {"Alt+Left", [&] { Press(KeyCode::LeftArrow, {.Alt = true}); }}};
    for (const engine::ScreenInfo& size : {test::kDesktopScreen, test::kPhoneScreen}) {
        Ui.Resize(size);
        for (const auto& [keyName, press] : keys) {
            for (const Case& each : cases) {
                const std::string context =
                    fmt::format("{} with window {} at {}", keyName, static_cast<int>(each.Window), size.Size.x);
                Push<NamedScene>("First");
                Dialog* window = nullptr;
                switch (each.Window) {
                    case Opened::PersistentWithNoWayOut:
                    case Opened::PersistentBesideTheScreen:
                        window = &ShowPersistentDialog<AnswerOnlyDialog>(Stack(),
                                                                         each.Window == Opened::PersistentWithNoWayOut);
                        break;
                    case Opened::PersistentWithAnX: window = &ShowPersistentDialog<ClosableDialog>(Stack()); break;
                    case Opened::OnTheScreenWithAnX: window = &Show<ClosableDialog>(); break;
                }
                Settle();
                press();
                EXPECT_EQ(SceneName(), each.ScreenAfter) << context;
                EXPECT_EQ(Showing<Dialog>() != nullptr, each.WindowStays) << context;
                if (Dialog* left = Showing<Dialog>()) {
                    EXPECT_EQ(left, window) << context;
                    left->CloseDialog();
                }
                Stack().PopToRoot();
                EXPECT_THAT(Names(), ElementsAre("Home")) << context;
            }
        }
    }
}

TEST_F(NavigationTest, AStackHoldsOneGame) {
    PushGame(1);
    Settle();
    Push<NamedScene>("Between");
    PushGame(1);
    EXPECT_THAT(Names(), ElementsAre("Home", "Game 1", "Between"));
    EXPECT_THAT(Log, HasSubstr("CanAddScene returned false for GameInfo Loaded=False"));
    PushGame(2);
    EXPECT_THAT(Names(), ElementsAre("Home", "Between", "Game 2"));
    EXPECT_THAT(Log, HasSubstr("CompactStack found 1 singletons to destroy, keeping=GameInfo"));
    PushGame(3);
    EXPECT_THAT(Names(), ElementsAre("Home", "Between", "Game 3"));
}

TEST_F(NavigationTest, AScreenThatFailsToLoadLeavesTheStack) {
    PushGame(1, GameInfo::Never);
    EXPECT_THAT(Names(), ElementsAre("Home"));
    EXPECT_THAT(Log, HasSubstr("Pushed scene failed to load, removing it from the stack and loading next"));
    PushGame(2, GameInfo::Throws);
    EXPECT_ANY_THROW(Settle());
    EXPECT_THAT(Names(), ElementsAre("Home"));
    PushGame(3, GameInfo::Later);
    Advance(100);
    WaitDialogVM::Stop(Stack(), "Gave up");
    Advance(20);
    EXPECT_THAT(Names(), ElementsAre("Home"));
}

TEST_F(NavigationTest, AnAbandonedPopLeavesTheScreenAlive) {
    const auto game = PushGame(1, GameInfo::Later);
    auto& top = Push<NamedScene>("Top");
    const SceneInfoPtr topEntry = Stack().Entries().back();
    top.Close();
    EXPECT_TRUE(topEntry->IsDestroying());
    PushScreen<NamedScene>(Stack(), "Later");
    game->Finish();
    EXPECT_FALSE(topEntry->IsDestroyedOrDestroying());
    EXPECT_THAT(Names(), ElementsAre("Home", "Game 1", "Top", "Later"));
}

TEST_F(NavigationTest, WhateverLeavesTheStackIsDestroyed) {
    auto& a = Push<NamedScene>("A");
    auto& b = Push<NamedScene>("B");
    auto& c = Push<NamedScene>("C");
    a.Close();
    EXPECT_THAT(Names(), ElementsAre("Home", "B", "C"));
    Stack().Swap(b.GetScene(), std::make_shared<GameInfo>(1));
    MakeScreen<NamedScene>(Stack(), "D").SwapIn(c.GetScene());
    EXPECT_THAT(Names(), ElementsAre("Home", "?", "D"));

    Controller().ActiveScene()->PreventPushingAnySceneOnTop = true;
    PushScreen<NamedScene>(Stack(), "Refused");
    EXPECT_THAT(Names(), ElementsAre("Home", "?", "D"));
    Stack().PopMany([](const SceneInfo& entry) { return entry.Loaded() && entry.SceneOpt()->Name() == "D"; });
    EXPECT_THAT(Names(), ElementsAre("Home", "Game 1"));
    Stack().UpdateScene(*Stack().Entries().back(), MakeScreen<NamedScene>(Stack(), "Rebuilt").GetScene());
    EXPECT_THAT(Names(), ElementsAre("Home", "Rebuilt"));
    Push<NamedScene>("E");
    Stack().PopToRoot();
    EXPECT_THAT(Names(), ElementsAre("Home"));
}

TEST_F(NavigationTest, PoppingAScreenThatNeverShowedKeepsTheOneThatDoes) {
    PushScreen<NamedScene>(Stack(), "A");
    PushScreen<NamedScene>(Stack(), "B")->Close();
    EXPECT_THAT(Names(), ElementsAre("Home", "A"));
    Stack().Pop();
    EXPECT_THAT(Names(), ElementsAre("Home"));
}

TEST_F(NavigationTest, AMapSceneBringsItsCameraAndClearsTheBackground) {
    const ObjectRef world = Object::Create("Map");
    const auto scene = std::make_shared<Scene>(Stack(), "Map", nullptr, &*world);
    const Handle<Camera> camera = scene->WorldCameraOpt();
    Stack().PushNonSerialized(scene);
    Settle();
    EXPECT_TRUE(camera->IsActiveAndEnabled());
    EXPECT_FALSE(Controller().IsOverUI());
    Push<NamedScene>("Over");
    EXPECT_FALSE(camera->IsActiveAndEnabled());
    Press(KeyCode::Escape);
    EXPECT_EQ(world->Transform().LocalPosition(), Vector3(0));
    Press(KeyCode::Escape);
    EXPECT_FALSE(world || camera);
    EXPECT_TRUE(Controller().IsOverUI());
}

TEST_F(NavigationTest, TabsAreIndependent) {
    Push<NamedScene>("First");
    SceneController& first = Controller();
    first.SetVisible(false);
    SceneControllers::Create(Ui.Root()).Stack().Start();
    Push<NamedScene>("Second");
    Press(KeyCode::Escape);
    EXPECT_EQ(SceneName(), "Home");
    EXPECT_EQ(first.ActiveScene()->Name(), "First");
    WaitDialogVM::Start(first.Stack(), "Busy");
    EXPECT_EQ(WaitText(), std::nullopt);

    const StackRef closed = first.Stack();
    first.Owner().Destroy();
    for (int frame = 0; frame < 2; ++frame, Ui.Step()) {
        AlertVM::DoPopup(closed, "Too late");
        WaitDialogVM::Stop(closed, "Too late");
    }
    EXPECT_EQ(AlertText(), std::nullopt);
}

// A reply or a timer may come for a tab after it has begun to close, in the same frame or later ones.
TEST_F(NavigationTest, WhatComesForATabThatHasBegunToCloseOpensNothing) {
    SceneController& first = Controller();
    auto& early = MakeScreen<NamedScene>(first.Stack(), "Early");
    const StackRef closing = first.Stack();
    Action reply = WaitDialogVM::During(closing, "Loading...", "Late",
                                        [closing] { EXPECT_EQ(PushScreen<NamedScene>(closing, "Late"), nullptr); });
    SceneControllers::Create(Ui.Root()).Stack().Start();
    first.Owner().Destroy();

    early.Push();
    EXPECT_THAT(Log, HasSubstr("Eating push of NonSerialized-Early since the tab is closing"));
    for (int frame = 0; frame < 2; ++frame, Ui.Step()) {
        EXPECT_EQ(TryStackOf(closing), nullptr);
        reply();
        EXPECT_EQ(PushScreen<NamedScene>(closing, "Later"), nullptr);
        PushOnto(closing, std::make_shared<GameInfo>(1));
        PushOnto(closing, std::make_shared<SceneInfoFor<NamedScene>>(closing, std::string("Entry")));
    }
    EXPECT_THAT(Log, HasSubstr("Dropping what was to open on a tab that has begun to close or has closed"));

    // The tab that is still open opens what comes for it, by any of the same ways.
    NamedScene* open = PushScreen<NamedScene>(Stack(), "Open");
    ASSERT_NE(open, nullptr);
    EXPECT_THAT(Names(), ElementsAre("Home", "Open"));
    EXPECT_EQ(&open->Stack(), &Stack());
    PushOnto(Stack(), std::make_shared<GameInfo>(1));
    PushOnto({}, std::make_shared<SceneInfoFor<NamedScene>>(Stack(), std::string("Entry")));
    EXPECT_THAT(Names(), ElementsAre("Home", "Open", "?", "Entry"));
}

TEST_F(NavigationTest, HotkeysRepeatAndYieldToTypingAndAlerts) {
    auto& scene = Push<NamedScene>("First");
    int fired = 0;
    scene.GetScene()->Hotkeys.push_back({.Key = KeyCode::D, .Callback = [&] { ++fired; }, .Repeating = true});
    Ui.Send(RawKey{.Key = KeyCode::D});
    Advance(550);
    EXPECT_EQ(fired, 1);
    Advance(150);
    EXPECT_EQ(fired, 3);
    Ui.Send(RawKey{.Key = KeyCode::D, .Down = false});

    const auto fires = [&] {
        fired = 0;
        Press(KeyCode::D);
        return fired == 1;
    };
    Click(scene.TextBox);
    EXPECT_FALSE(fires());
    Click(scene.NumberBox);
    EXPECT_FALSE(fires()) << "a number box takes no letters, but its dialog would go with the hotkey";
    Utility::ClearFocus();
    EXPECT_TRUE(fires());
    for (const Modifiers chord : {Modifiers{.Control = true}, Modifiers{.Alt = true}}) {
        fired = 0;
        Press(KeyCode::D, chord);
        EXPECT_EQ(fired, 0) << "Ctrl or Alt with a letter is not the letter's hotkey";
    }
    AlertVM::DoPopup(Stack(), "Hello");
    EXPECT_FALSE(fires());
}

TEST_F(NavigationTest, TheScaleFollowsTheScreenUntilOneIsChosen) {
    const Canvas& canvas = Ui.Root().Require<Canvas>();
    Ui.Resize({.Size = {1080, 1920}, .Dpi = 390});
    EXPECT_FLOAT_EQ(canvas.ScaleFactor(), 2.25);
    EXPECT_EQ(Input().Pointers().DragThreshold, 11);
    Ui.Resize({.Size = {2048, 1536}, .Dpi = 260});
    EXPECT_FLOAT_EQ(canvas.ScaleFactor(), 2);
    UIScale::SetCanvasScale(1.5);
    Ui.Resize(test::kDesktopScreen);
    EXPECT_FLOAT_EQ(canvas.ScaleFactor(), 1.5);
    EXPECT_EQ(Input().Pointers().DragThreshold, 8);
    // Given up, the choice no longer holds: the scale follows the screen again, through later changes too.
    Ui.Resize({.Size = {2048, 1536}, .Dpi = 260});
    UIScale::FollowScreen();
    EXPECT_FLOAT_EQ(canvas.ScaleFactor(), 2);
    Ui.Resize({.Size = {1080, 1920}, .Dpi = 390});
    EXPECT_FLOAT_EQ(canvas.ScaleFactor(), 2.25);
}

TEST_F(NavigationTest, AnOpenerApologisesUntilItIsFilled) {
    static constexpr Opener<std::string> kNamed{"That screen"};
    kNamed(Stack(), "Wanted");
    EXPECT_EQ(AlertText(), "That screen is not available yet.");
    kNamed.Fill(Pushes<NamedScene>);
    kNamed({}, "Wanted");
    EXPECT_THAT(Names(), ElementsAre("Home", "Wanted"));
}

}  // namespace
}  // namespace quorvel
