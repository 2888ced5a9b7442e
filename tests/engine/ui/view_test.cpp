/*
 * Tests whole dialogs and pages as a user meets them: which dialog Enter and Escape reach, how
 * frames fit the screen, and whether the driver finds broken layouts. Two small views stand in for
 * real screens. The dialog writes how it was closed into the test's log, and the page has a scroll
 * view above an input row.
 */
#include <gmock/gmock.h>

#include "engine/ui/ui.hpp"
#include "tests/support/driver/driver.hpp"

namespace quorvel::engine {
namespace {

using testing::ContainsRegex;
using testing::ElementsAre;
using testing::IsEmpty;

class CodeDialog final : public View {
public:
    // The number of paragraphs sets how tall the dialog wants to be. The log is kept by reference
    // and must outlive the dialog.
    CodeDialog(int paragraphs, std::vector<std::string>& log) : _paragraphs(paragraphs), _log(log) {}

    InputFieldRef CodeBox;

private:
    void Build() override {
        const auto text = [](int) { return Paragraph("Enter the code that you were given by the host of the game."); };
        DialogFrame("Invite code", _close, Each(std::views::iota(0, _paragraphs), text), TextField(CodeBox).AutoFocus(),
                    Actions(SecondaryButton("Help"), PrimaryButton("Join", [this] { Finish("joined "); })));
        // The frame fills in the reference to the close button, so the listener can be added only
        // after it is built.
        _close->Clicked.Add([this] { Finish("closed "); });
    }

    void Finish(const std::string& how) {
        // Takes the dialog away together with what holds it. The text box can still be read on the
        // next line, since destroyed objects are freed only later.
        Owner().Parent()->Destroy();
        _log.push_back(how + CodeBox->Text());
    }

    int _paragraphs;
    std::vector<std::string>& _log;
    ButtonRef _close;
};

class ChatPage final : public View {
public:
    ScrollViewRef Messages;
    InputFieldRef Box;

private:
    void Build() override {
        FixedPage("Chat", {}, Scroll(Paragraph("Hello")).As(Messages), Row(TextField(Box), PrimaryButton("Send")));
    }
};

struct Frames : testing::Test {
    // Declared before the driver, so it is still there while the dialogs that refer to it are
    // destroyed.
    std::vector<std::string> Log;
    test::Driver Ui;
};

TEST_F(Frames, EnterAndEscapeGoToTheTopDialogOnly) {
    Ui.ShowDialog<CodeDialog>(1, Log).CodeBox->SetText("lower");
    Ui.ShowDialog<CodeDialog>(1, Log);
    // No click is needed: the upper dialog's box took the focus when it was shown.
    Ui.Type("upper");
    Ui.Send(RawKey{.Key = KeyCode::Escape});
    EXPECT_FALSE(Input().KeyWentDown(KeyCode::Escape)) << "The screen beneath must not also go back";
    // The key that closed the upper dialog is still down. Its repeat must not close the lower one,
    // which is then left for Return to confirm.
    Ui.Send(RawKey{.Key = KeyCode::Escape, .Repeat = true});
    Ui.Send(RawKey{.Key = KeyCode::Escape, .Down = false});
    Ui.Press(KeyCode::Return);
    EXPECT_THAT(Log, ElementsAre("closed upper", "joined lower"));

    // With no dialog open, Escape is left for the screen to poll.
    Ui.Send(RawKey{.Key = KeyCode::Escape});
    EXPECT_TRUE(Input().KeyWentDown(KeyCode::Escape));
}

TEST_F(Frames, ADialogFitsItsContentUntilTheScreenIsTooSmall) {
    const auto& brief = Ui.ShowDialog<CodeDialog>(1, Log);
    EXPECT_EQ(brief.RectTransform().Width(), Theme::kDialogWidth);
    EXPECT_LT(brief.RectTransform().Height(), 300);

    // Forty paragraphs are taller than the phone, so the dialog must stop at the screen's size.
    const auto& lengthy = Ui.ShowDialog<CodeDialog>(40, Log);
    Ui.Resize(test::kPhoneScreen);
    // As large as the phone's screen allows, less a margin all round.
    EXPECT_EQ(lengthy.RectTransform().Size(), Vector2(390, 844) - Vector2(2 * Theme::kPageMargin));
    EXPECT_THAT(Ui.LayoutProblems(), IsEmpty());
}

TEST_F(Frames, AFixedPageGivesItsScrollViewWhateverHeightIsLeft) {
    const auto& page = Ui.Show<ChatPage>();
    const Rect box = page.Box->RectTransform().ScreenRect();
    // The input row sits one gap above the bottom edge, and the page is centred in a window 1280
    // wide.
    EXPECT_EQ(box.Y, Theme::kGroupGap);
    EXPECT_EQ(box.X, (1280 - Theme::kPageWidth) / 2);

    // Far more than the page can show. The scroll view has to take it in without moving the input
    // row.
    Space(5000).AddTo(page.Messages->Owner());
    Ui.Step();
    EXPECT_EQ(page.Box->RectTransform().ScreenRect(), box);
    EXPECT_THAT(Ui.LayoutProblems(), IsEmpty());
}

TEST_F(Frames, TheDriverReportsFaultyLayouts) {
    // Each builder makes one fault on purpose, paired with a pattern that the driver's report must
    // contain.
    const std::pair<std::function<Node()>, const char*> cases[] = {
        {[] {
             return PrimaryButton("far").Pinned({1, 1}, {30, 0});
         },
         "far.* is off screen"},
        {[] {
             return Overlay(Line("cut").Pinned({0, 0}, {-10, 0})).Size(50).Clipped().Pinned({0.5f, 0.5f});
         },
         "is clipped"},
        {[] { return Overlay(PrimaryButton("one"), PrimaryButton("two")); }, "two.* overlaps .*one"},
        {[] { return Column(Paragraph("a\nb\nc")).Height(20); }, "sticks out"},
        {[] { return Paragraph("a\nb\nc").Height(20); }, "does not fit"},
    };
    for (const auto& [build, expected] : cases) {
        Ui.Show(Column(build()));
        EXPECT_THAT(Ui.LayoutProblems(), testing::Contains(ContainsRegex(expected)));
        // Clears the screen, so that a fault from one case cannot show up in the report for the
        // next.
        Ui.Root().DestroyChildren();
    }
}

}  // namespace
}  // namespace quorvel::engine
