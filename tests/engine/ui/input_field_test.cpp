/*
 * Plays a user at a text field: keys, typed text, mouse and input method events go in through a
 * simulated window, and the tests read back the field's text, caret and selection, the clipboard
 * and the count of confirmations. Apart from the paste rules, which run on a bare editor, the
 * tests first show and focus the field and then act on it step by step, so the order of the calls
 * matters.
 */
#include <gmock/gmock.h>

#include "engine/services/clipboard.hpp"
#include "engine/ui/ui.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "tests/support/driver/driver.hpp"

namespace quorvel::engine {
namespace {

using testing::ElementsAre;

constexpr Modifiers kControl{.Control = true};
constexpr Modifiers kShift{.Shift = true};

struct TextEditing : testing::Test {
    test::Driver Ui;
    InputFieldRef Field;

    // The node must be built with Field, as in Open(TextField(Field)), since the click that gives
    // it the focus goes through that reference. The default OK button is there to show when Enter
    // gets past the field.
    void Open(Node field) {
        Ui.Show(Column(field.Width(200), PrimaryButton("OK", [this] { ++Confirmed; }).Default()));
        Ui.Click(Field);
    }

    // Replaces whatever the clipboard held before.
    void Paste(std::string_view text) {
        Clipboard::SetText(text);
        Ui.Press(KeyCode::V, kControl);
    }

    // The rectangle reported to the platform for placing its input window, so some field must be
    // taking text when this is called.
    Rect Caret() { return Ui.Offscreen().TextInput().value().Caret; }

    int Confirmed = 0;
};

TEST_F(TextEditing, RulesFilterWhatIsPasted) {
    struct Case {
        InputRules Rules;
        const char* Pasted;
        const char* Kept;
    };
    // A single line turns a line break or a tab into one space and drops the bell character.
    // Numbers keep a minus only in front and only the first point. With a limit of 4 the die does
    // not fit after "abc", and the d behind it is not taken either, though it alone would fit. A
    // broken byte becomes the replacement character.
    const Case cases[] = {
        {{}, "two\r\nlines\t\x07!", "two lines !"},
        {{.MultiLine = true}, "two\r\nlines", "two\nlines"},
        {{.Content = ContentType::IntegerNumber}, "-1a2-.3", "-123"},
        {{.Content = ContentType::DecimalNumber}, "1.2.3e-4", "1.234"},
        {{.CharacterLimit = 4}, "abc🎲d", "abc"},
        {{.Accepts = std::not_fn(IsLetter)}, "5é0 Ж%", "50 %"},
        {{}, "bad \xff byte", "bad \uFFFD byte"},
    };
    for (const Case& each : cases) {
        TextEditor editor;
        editor.Insert(each.Pasted, each.Rules);
        EXPECT_EQ(editor.Text(), each.Kept);
    }
}

TEST_F(TextEditing, KeysMoveAndDeleteByWholeCharactersAndWords) {
    Open(TextField(Field));
    // The e with its combining accent and the thumb with its skin tone are two code points each
    // but one character to the user. Backspace removes the whole thumb, Left steps over the
    // accented e, and Delete removes both of its parts.
    Ui.Type("one two e\u0301👍🏽");
    Ui.Press(KeyCode::Backspace);
    Ui.Press(KeyCode::LeftArrow);
    Ui.Press(KeyCode::Delete);
    EXPECT_EQ(Field->Text(), "one two ");

    // Leaves "one ". The selection made from Home stops before the space, so cutting takes "one"
    // alone, and pasting it at the end gives " one".
    Ui.Press(KeyCode::Backspace, kControl);
    Ui.Press(KeyCode::Home);
    Ui.Press(KeyCode::RightArrow, {.Shift = true, .Control = true});
    Ui.Press(KeyCode::X, kControl);
    Ui.Press(KeyCode::End);
    Ui.Press(KeyCode::V, kControl);
    EXPECT_EQ(Field->Text(), " one");
}

TEST_F(TextEditing, UndoTakesBackAWordAtATime) {
    Open(TextField(Field));
    Ui.Type("attack now");
    Paste("!!");
    // The paste is a step of its own, then each word. The fourth undo finds nothing left and must
    // not count, or the single redo below would not bring back "attack ".
    for (const char* expected : {"attack now", "attack ", "", ""}) {
        Ui.Press(KeyCode::Z, kControl);
        EXPECT_EQ(Field->Text(), expected);
    }
    Ui.Press(KeyCode::Y, kControl);
    EXPECT_EQ(Field->Text(), "attack ");
}

TEST_F(TextEditing, TheMousePlacesTheCaretAndSelects) {
    Open(TextField(Field));
    Ui.Type("north ");
    // The caret's place after six characters, kept as a point to click on later.
    const Vector2 between = Caret().Center();
    Ui.Type("south");
    const Vector2 end = Caret().Center();

    Ui.ClickAt(between);
    EXPECT_EQ(Field->Caret(), 6u);
    // Dragging backwards still gives a range with its lower end first.
    Ui.Drag(end, between);
    EXPECT_EQ(Field->Selection(), (TextRange{6, 11}));
    // Two clicks on one spot make a double click, which selects "north" without the space after
    // it.
    Ui.ClickAt(between - Vector2(20, 0));
    Ui.ClickAt(between - Vector2(20, 0));
    Ui.Type("far");
    EXPECT_EQ(Field->Text(), "far south");
}

TEST_F(TextEditing, TheCaretStaysInSightInALongText) {
    Open(TextField(Field));
    // Far wider than the field's 200 units, and ending in spaces, which must move the caret as
    // well.
    Paste(std::string(300, 'w') + "    ");
    const Rect box = Field->RectTransform().ScreenRect();
    EXPECT_TRUE(box.Contains(Caret().Center()));
    Ui.Press(KeyCode::Home);
    EXPECT_LT(Caret().X, box.X + 20);
    EXPECT_TRUE(box.Contains(Caret().Center()));
}

TEST_F(TextEditing, APasswordCannotBeCopiedAndIsClickedByCharacter) {
    Open(PasswordField(Field));
    Ui.Type("é🎲");
    const Vector2 afterTwo = Caret().Center();
    Ui.Type("xyz");
    Ui.ClickAt(afterTwo);
    // Positions count UTF-8 bytes: é takes 2 and the die 4. The click lands after two masked
    // characters and must be turned into byte 6.
    EXPECT_EQ(Field->Caret(), 6u);

    // A known text beforehand tells a refused copy from one that wrote something else.
    Clipboard::SetText("before");
    Ui.Press(KeyCode::A, kControl);
    Ui.Press(KeyCode::C, kControl);
    EXPECT_EQ(Clipboard::Text(), "before");
    EXPECT_TRUE(Ui.Offscreen().TextInput()->Password);
}

TEST_F(TextEditing, AnInputMethodChangesTheTextOnlyWhenItCommits) {
    Open(TextField(Field));
    std::vector<std::string> changes;
    Field->ValueChanged.Add([&](const std::string& text) { changes.push_back(text); });
    const float start = Caret().X;

    // Unfinished text moves the caret but raises no change. The Return after it belongs to the
    // input method, so OK is not pressed.
    Ui.Send(RawComposition{"やま", 6});
    EXPECT_GT(Caret().X, start);
    Ui.Press(KeyCode::Return);
    Ui.Send(RawText{"山"});
    Field->SetText("by code");
    EXPECT_THAT(changes, ElementsAre("山", "by code"));
    EXPECT_EQ(Confirmed, 0);
}

TEST_F(TextEditing, EnterConfirmsTheDialogUnlessTheFieldHasAUseForIt) {
    Open(TextField(Field));
    Ui.Press(KeyCode::Return);
    EXPECT_EQ(Confirmed, 1);

    int submitted = 0;
    // Having a listener is what makes a single-line field keep Enter for itself from here on.
    Field->Submitted.Add([&] { ++submitted; });
    Ui.Press(KeyCode::KeypadEnter);
    Field->SetMultiLine(true);
    Ui.Press(KeyCode::Return);
    Field->SubmitsOnEnter = true;
    Ui.Press(KeyCode::Return, kShift);
    Ui.Press(KeyCode::Return);
    // One line break came from Return in the multi-line field and one from Shift+Return after
    // SubmitsOnEnter was set. The keypad's Enter and the last Return submitted.
    EXPECT_EQ(Field->Text(), "\n\n");
    EXPECT_EQ(submitted, 2);
    EXPECT_EQ(Confirmed, 1);
}

TEST_F(TextEditing, ATextAreaKeepsItsColumnAndGrowsOnlySoFar) {
    Open(TextArea(Field, "", 3));
    const float empty = Field->RectTransform().Height();
    Paste("mmmmmm\nm\nmmmmmm");
    // The caret goes from 15 to 14, which is column 5 of the last line. The middle line has one
    // letter, so Up stops at its end, 8, and the next Up returns to column 5.
    Ui.Press(KeyCode::LeftArrow);
    Ui.Press(KeyCode::UpArrow);
    EXPECT_EQ(Field->Caret(), 8u);
    Ui.Press(KeyCode::UpArrow);
    EXPECT_EQ(Field->Caret(), 5u);
    EXPECT_EQ(Field->RectTransform().Height(), empty);

    // Growth stops below three times the empty height, so the area has to scroll to keep the caret
    // in sight.
    Paste(std::string(50, '\n'));
    EXPECT_THAT(Field->RectTransform().Height(), testing::AllOf(testing::Gt(2 * empty), testing::Lt(3 * empty)));
    EXPECT_TRUE(Field->RectTransform().ScreenRect().Contains(Caret().Center()));
}

TEST_F(TextEditing, AReadOnlyFieldCanBeCopiedButNotChanged) {
    Open(TextField(Field));
    Field->SetText("<b>code</b>");
    Field->SetReadOnly(true);
    Ui.Fill(Field, "typed");
    // Cutting from a read-only field only copies, and the tags are copied as plain characters.
    Ui.Press(KeyCode::X, kControl);
    EXPECT_EQ(Field->Text(), "<b>code</b>");
    EXPECT_EQ(Clipboard::Text(), "<b>code</b>");
}

}  // namespace
}  // namespace quorvel::engine
