/*
 * Sends pointer, key and window events through a test driver and checks which object receives
 * them, in what order, and which ones must be left alone. Most tests build a small screen whose
 * controls write their names into a shared log, then compare the log with the expected sequence.
 * Others ask the hit test or the polled input state directly.
 */
#include <gmock/gmock.h>

#include "engine/canvas/canvas_passes.hpp"
#include "engine/ui/ui.hpp"
#include "tests/support/driver/driver.hpp"

namespace quorvel::engine {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

struct InputDispatch : testing::Test {
    // Declared before the driver and so destroyed after it, which lets callbacks still write here
    // while the screen is taken down.
    std::vector<std::string> Log;
    test::Driver Ui;

    // The text is copied into the callback but the fixture is captured by pointer, so the callback
    // must not outlive the test.
    std::function<void()> Note(std::string what) {
        return [this, what] { Log.push_back(what); };
    }

    // The caption doubles as the log entry.
    Node Noting(const std::string& text) { return SecondaryButton(text, Note(text)); }

    /// A solid object at a place in its parent, counted from the bottom left.
    static Object& Tile(Object& parent, const Rect& rect) {
        Object& tile = Blank().Background(kWhite).AddTo(parent);
        tile.RectTransform().Pin({0, 0}, rect.Min());
        tile.RectTransform().SetSize(rect.Size());
        return tile;
    }

    // Needs a focused control with a label somewhere inside it.
    static std::string FocusedText() { return Input().Focus().Current()->Owner().RequireInChildren<Label>().Text(); }
};

TEST_F(InputDispatch, HitTestsRespectOrderMasksGroupsAndRotation) {
    // On the screen the frame covers 100 to 200 both ways. The child starts at (150, 150) and is
    // 100 wide, so it spills out to x = 250, where (240, 160) hits it alone.
    Object& frame = Tile(Ui.Root(), {100, 100, 100, 100});
    Object& spilling = Tile(frame, {50, 50, 100, 20});
    EXPECT_THAT(HitTestAll({160, 160}), ElementsAre(&spilling, &frame));
    EXPECT_EQ(HitTest({240, 160}), &spilling);

    // The mask cuts off hits as well as drawing, so the part that spills out can no longer be
    // reached.
    frame.Add<Mask>();
    EXPECT_EQ(HitTest({240, 160}), nullptr);

    // Pinned by its lower left corner, the child turns about (150, 150) and now covers x from 130
    // to 150 and y from 150 to 250.
    spilling.RectTransform().SetLocalAngle(90);
    EXPECT_EQ(HitTest({160, 160}), &frame);
    EXPECT_EQ(HitTest({140, 190}), &spilling);

    spilling.Add<CanvasGroup>().SetBlocksRaycasts(false);
    EXPECT_EQ(HitTest({140, 190}), &frame);

    // A canvas created later lies above the first one. Scaled to nothing, it has no area left to
    // hit.
    Object& above = Tile(Canvas::Create().Owner(), {0, 0, 500, 500});
    EXPECT_EQ(HitTest({140, 190}), &above);
    above.RectTransform().SetLocalScale({0, 0, 1});
    EXPECT_EQ(HitTest({140, 190}), &frame);
}

TEST_F(InputDispatch, ABackdropKeepsPointerAndKeyboardFromWhatIsBeneath) {
    InputFieldRef field;
    Ui.Show(Column(TextField(field), Noting("page").Default()));
    // Taken while the button is still free, because the click by position below must go where the
    // backdrop then lies.
    const Vector2 pageButton = Ui.CenterOf("page");
    // The field has the focus before the backdrop appears, so the typed x shows whether the
    // backdrop takes the keyboard away from it.
    field->Focus();
    Object& modal = Backdrop(Row(Noting("one"), Noting("two")).Pinned({0.5f, 0.5f})).AddTo(Ui.Root());

    Ui.Type("x");
    Ui.Press(KeyCode::Return);
    Ui.ClickAt(pageButton);
    // The driver refuses to click through it, and tells what the screen shows, the dialog's texts among them.
    EXPECT_THAT([this] { Ui.Click("page"); },
                testing::ThrowsMessage<std::exception>(AllOf(HasSubstr("is covered by"), HasSubstr("one | two"))));
    EXPECT_EQ(field->Text(), "");
    EXPECT_THAT(Log, IsEmpty());

    // Tab goes round inside the dialog and never reaches the page, so the third press is back at
    // "one".
    for (const char* expected : {"one", "two", "one"}) {
        Ui.Press(KeyCode::Tab);
        EXPECT_EQ(FocusedText(), expected);
    }

    // With the backdrop gone, Return reaches the page's default button again.
    modal.Destroy();
    Ui.Press(KeyCode::Return);
    EXPECT_THAT(Log, ElementsAre("page"));
}

TEST_F(InputDispatch, AClickNeedsPressAndReleaseOnTheSameEnabledControl) {
    Ui.Show(Column(Noting("a"), Noting("b"), Row(Noting("off").Disabled()).OnClick(Note("row"))));
    // Nothing here may count as a click: a release on another button, the right mouse button, a
    // disabled button, which must not hand its click on to the row around it, and a press during
    // which the window lost its focus.
    Ui.Drag(Ui.CenterOf("a"), Ui.CenterOf("b"));
    Ui.Click("a", MouseButton::Right);
    Ui.Click("off");
    Ui.Pointer(PointerPhase::Down, Ui.CenterOf("a"));
    Ui.Send(WindowEvent::FocusLost);
    Ui.Pointer(PointerPhase::Up, Ui.CenterOf("a"));
    EXPECT_THAT(Log, IsEmpty());

    // Moving 50 units between press and release does not spoil the click, since both are on the
    // same button.
    Ui.Drag(Ui.CenterOf("a"), Ui.CenterOf("a") + Vector2(50, 0));
    EXPECT_THAT(Log, ElementsAre("a"));
}

TEST_F(InputDispatch, HoverDragAndLongPressReachTheirListeners) {
    auto& events = Tile(Ui.Root(), {0, 0, 100, 100}).Add<PointerEvents>();
    Vector2 dragged(0, 0);
    events.Entered.Add(Note("enter"));
    events.Exited.Add(Note("exit"));
    events.LongPressed.Add(Note("long"));
    events.DragEnded.Add(Note("dropped"));
    events.Dragged.Add([&](const PointerEvent& event) { dragged += event.Delta; });
    events.Clicked.Add([&](const PointerEvent& event) { Log.push_back(fmt::format("click {}", event.ClickCount)); });

    Ui.DoubleClick(events);
    // Neither the long press nor the drag that follows ends in a click, so the log holds just the
    // two from the double click.
    Ui.LongPress(events);
    Ui.Drag({10, 10}, {22, 70});
    // The sum of the steps equals the whole way: 22 - 10 = 12 and 70 - 10 = 60.
    EXPECT_EQ(dragged, Vector2(12, 60));
    // The mouse stays where it is and the object moves away.
    events.RectTransform().SetAnchoredPosition({300, 300});
    // The pointer sends nothing, so the exit shows that hovering is worked out anew in a frame
    // without input.
    Ui.Step();
    EXPECT_THAT(Log, ElementsAre("enter", "click 1", "click 2", "long", "dropped", "exit"));
}

TEST_F(InputDispatch, TabSkipsWhatCannotBeUsedAndScrollsToTheFocus) {
    Ui.Show(Scroll(Noting("first"), Noting("off").Disabled(), Noting("hidden").Hidden(), Space(3000), Noting("last")));
    Ui.Press(KeyCode::Tab);
    Ui.Press(KeyCode::Tab);
    EXPECT_EQ(FocusedText(), "last");
    // The button lies 3000 units down, so a part of it can be visible only if the focus scrolled
    // the view.
    EXPECT_FALSE(VisibleScreenRect(Ui.Find("last")).IsEmpty());

    Ui.Press(KeyCode::Tab, {.Shift = true});
    Ui.Press(KeyCode::Space);
    EXPECT_THAT(Log, ElementsAre("first"));
}

TEST_F(InputDispatch, TheClickGateSeesEveryWayOfWorkingAControl) {
    ToggleRef toggle;
    SliderRef slider;
    DropdownRef dropdown;
    InputFieldRef field;
    Ui.Show(Column(Noting("go").Default(), CheckBox(toggle, "box"), SliderBar(slider),
                   DropdownBox(dropdown, {"a", "b"}), TextField(field)));
    field->Submitted.Add(Note("submitted"));
    int asked = 0;
    // The count never falls below zero, so this gate refuses every request while counting it.
    Input().ClickGate = [&](Selectable&) { return ++asked < 0; };

    Ui.Press(KeyCode::Return);
    for (const test::Target& target : std::initializer_list<test::Target>{"go", toggle, slider, dropdown, field}) {
        Ui.Click(target);
    }
    Ui.Press(KeyCode::Return);
    // Return, five clicks and Return again are seven inputs, so one of them passes without a
    // question.
    EXPECT_EQ(asked, 6);
    EXPECT_THAT(Log, IsEmpty());
    EXPECT_FALSE(toggle->IsOn());
    EXPECT_EQ(slider->Value(), 0);
    // "b" is an entry of the dropdown's list, which would be on the screen had the list opened.
    EXPECT_FALSE(Ui.Has("b"));

    // A control that skips the gate acts by a click and by a key, and the gate is not asked.
    Ui.Find("go").GetInParents<Button>()->SkipsClickGate = true;
    Ui.Click("go");
    Ui.Press(KeyCode::Return);
    EXPECT_EQ(asked, 6);
    EXPECT_THAT(Log, ElementsAre("go", "go"));
}

TEST_F(InputDispatch, PollingReportsEdgesForOneFrameAndLetsGoWithTheWindowsFocus) {
    // The key is only handed in here. The pointer call after it runs the frame in which both are
    // seen.
    Ui.Loop().Inject(RawKey{.Key = KeyCode::C});
    Ui.Pointer(PointerPhase::Down, {5, 6}, 0);
    EXPECT_TRUE(Input().KeyWentDown(KeyCode::C));
    EXPECT_TRUE(Input().ButtonWentDown());

    // A repeat keeps the key held but is no new press. The second finger at (90, 90) must not move
    // the mouse position, which follows pointer 0.
    Ui.Loop().Inject(RawKey{.Key = KeyCode::C, .Repeat = true});
    Ui.Loop().Inject(RawPointer{.Phase = PointerPhase::Down, .Position = {90, 90}, .PointerID = 1});
    Ui.Pointer(PointerPhase::Move, {8, 10}, 0);
    EXPECT_FALSE(Input().KeyWentDown(KeyCode::C));
    EXPECT_TRUE(Input().IsKeyHeld(KeyCode::C));
    EXPECT_EQ(Input().MousePosition(), Vector2(8, 10));
    ASSERT_EQ(Input().Touches().size(), 2u);
    // From (5, 6) to (8, 10).
    EXPECT_EQ(Input().Touches()[0].Delta, Vector2(3, 4));

    // Keys and buttons are let go although no release was sent. The touches are gone after one
    // more frame.
    Ui.Send(WindowEvent::FocusLost);
    EXPECT_TRUE(Input().KeyWentUp(KeyCode::C));
    EXPECT_FALSE(Input().IsButtonHeld());
    Ui.Step();
    EXPECT_THAT(Input().Touches(), IsEmpty());
}

TEST_F(InputDispatch, LinksTakeClicksAndTheTextAroundThemDoesNot) {
    LabelRef label;
    Ui.Show(Column(Paragraph(label, "Read <link=\"rules\">the rules</link> or <link=\"faq\">ask</link> first")
                       .With<LinkHandler>())
                .OnClick(Note("card")));
    label->Owner().Require<LinkHandler>().Clicked.Add([&](const std::string& id, std::size_t index) {
        // Replacing the text removes the link that is being clicked, and id is read after that, so
        // it has to stay valid for the whole call.
        label->SetText("gone");
        Log.push_back(fmt::format("{} {}", id, index));
    });
    // Link areas are measured from the text's origin, so that shift is applied first and the
    // label's own transform second.
    const Affine2 toScreen = label->RectTransform().FlatToScreen() * Affine2::Translation(label->TextOrigin());
    const Vector2 link = toScreen.Apply(label->Shown().Links().at(1).Areas.at(0).Center());

    // Hits "Read", in front of the first link, so the click goes on to the column. The click on
    // the link must not add a second "card".
    Ui.ClickAt(toScreen.Apply({5, -10}));
    Ui.Pointer(PointerPhase::Move, link);
    Ui.ClickAt(link);
    EXPECT_THAT(Log, ElementsAre("card", "faq 1"));
}

}  // namespace
}  // namespace quorvel::engine
