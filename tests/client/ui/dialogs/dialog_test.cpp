#include <ranges>

#include <gmock/gmock.h>

#include "client/platform/logging/logging.hpp"
#include "client/ui/dialogs/alert.hpp"
#include "client/ui/dialogs/wait_dialog.hpp"
#include "client/ui/navigation/shell_hooks.hpp"
#include "client/ui/screen_kit.hpp"
#include "tests/support/client/test_client.hpp"

namespace quorvel {
namespace {

using namespace engine;
using testing::ElementsAre;
using testing::IsEmpty;

class NoteDialog final : public Dialog {
public:
    NoteDialog(StackRef stack, int& saves, int lines = 1) : Dialog(stack), _saves(saves), _lines(lines) {}

    ButtonRef SaveBtn;

private:
    void Build() override {
        DialogWindow("Note", Each(std::views::iota(0, _lines), [](int) { return Paragraph("A line"); }),
                     Actions(CancelButton(), PrimaryButton(SaveBtn, "Save")));
        SaveBtn->Clicked.Add([this] {
            Close();
            ++_saves;
        });
    }

    int& _saves;
    int _lines;
};

struct DialogTest : testing::Test, test::TestClient {
    int Saves = 0;
};

TEST_F(DialogTest, EscapeClosesOnlyTheDialogAndEnterConfirmsOnce) {
    Show<NoteDialog>(Saves);
    Press(KeyCode::Escape);
    EXPECT_FALSE(Showing<NoteDialog>() || Ui.Has("Backdrop"));
    EXPECT_THAT(Log, testing::Not(testing::HasSubstr("HardwareBackButtonPressed")));

    Show<NoteDialog>(Saves).SaveBtn->Focus();
    Ui.Press(KeyCode::Return);
    Showing<NoteDialog>()->SaveBtn->Activate();
    Settle();
    EXPECT_EQ(Saves, 1);
    EXPECT_FALSE(Showing<NoteDialog>());
}

TEST_F(DialogTest, ATallDialogFitsAPhoneAndLogsEachShrinkingOnce) {
    const std::size_t linesBefore = Logging::GetBufferLines().size();
    const auto shrinking = [&] {
        std::vector<std::string> lines;
        for (const std::string& line : Logging::GetBufferLines() | std::views::drop(linesBefore)) {
            if (const auto at = line.find("Shrinking dialog"); at != std::string::npos) {
                lines.push_back(line.substr(at, line.find(" -> ") - at));
            }
        }
        return lines;
    };
    Show<NoteDialog>(Saves, 80);
    Settle();
    Settle();
    EXPECT_THAT(shrinking(), ElementsAre("Shrinking dialog Y to canvas 3092"));

    Ui.Resize(test::kPhoneScreen);
    Settle();
    Settle();
    EXPECT_THAT(Ui.LayoutProblems(), IsEmpty());
    EXPECT_THAT(shrinking(), ElementsAre("Shrinking dialog Y to canvas 3092", "Shrinking dialog X to canvas 440",
                                         "Shrinking dialog Y to canvas 3092"));
    Press(KeyCode::Return);
    EXPECT_EQ(Saves, 1);
}

TEST_F(DialogTest, AKeptDialogReopensEvenWhileItIsClosing) {
    auto& dialog = Show<NoteDialog>(Saves);
    dialog.DestroyOnClose = false;
    std::string calls;
    dialog.OnClose.Add([&] { calls += "closing "; });
    dialog.CloseDialog([&] { calls += "closed "; });
    dialog.CloseDialog([&] { calls += "again "; });
    dialog.StartDialog();
    Settle();
    EXPECT_EQ(dialog.Transform().LocalScale(), Vector3(1));
    dialog.CloseDialog({}, 0);
    EXPECT_FALSE(Showing<NoteDialog>());
    EXPECT_EQ(calls, "closing closed closing ");
}

TEST_F(DialogTest, AHintThatOpensLaterStillStaysBeneathTheOpenDialogs) {
    auto& hint = Show<NoteDialog>(Saves);
    hint.StaysBeneath = true;
    hint.DestroyOnClose = false;
    hint.IsModal = false;
    hint.CloseDialog({}, 0);
    auto& note = Show<NoteDialog>(Saves);
    hint.StartDialog();
    Settle();
    EXPECT_LT(hint.Owner().SiblingIndex(), note.Owner().SiblingIndex());
    // The hint lies where the dialog does, but the click reaches the dialog.
    Click(note.SaveBtn);
    EXPECT_EQ(Saves, 1);
}

TEST_F(DialogTest, APlacedOrDraggedDialogStaysInSight) {
    auto& dialog = Show<NoteDialog>(Saves);
    dialog.MakeDraggable();
    // Kept the page's margin away from the edge, not flush against it.
    dialog.PlaceAt({1270, 400}, {0, 1});
    EXPECT_EQ(dialog.RectTransform().ScreenRect().Max(), Vector2(1264, 400));
    const Vector2 title = Ui.CenterOf("Note");
    Ui.Drag(title, title + Vector2(-300, 100));
    EXPECT_EQ(dialog.RectTransform().ScreenRect().Max(), Vector2(964, 500));
    Ui.Drag(Ui.CenterOf("Save"), {100, 100});
    EXPECT_EQ(dialog.RectTransform().ScreenRect().Max(), Vector2(964, 500));
}

TEST_F(DialogTest, ANewAlertReplacesTheOldOneUnanswered) {
    std::vector<int> chosen;
    const auto choose = [&](int index) { chosen.push_back(index); };
    AlertVM::DoPrompt(Stack(), "Old", {"A"}, choose);
    AlertVM::DoPrompt({}, "New", {"Stay", "Read more"}, choose, {{1, "https://example.com/more"}});
    EXPECT_EQ(AlertText(), "New");
    Click("Read more");
    EXPECT_THAT(chosen, ElementsAre(1));
    EXPECT_THAT(OpenedUrls, ElementsAre("https://example.com/more"));
    EXPECT_FALSE(Controller().ModalContainer().IsActiveSelf());
}

TEST_F(DialogTest, AnAlertsAnswerMayOpenAnother) {
    AlertVM::DoPrompt(Stack(), "Sure?", {"Yes", "No"}, [&](int) { AlertVM::DoPopup(Stack(), "Done"); });
    Press(KeyCode::Return);
    EXPECT_EQ(AlertText(), "Done");
    Click("Okay");
    EXPECT_FALSE(Controller().ModalContainer().IsActiveSelf());
}

TEST_F(DialogTest, AnAlertRaisedUnderAnOpenMenuClosesItAndTakesThePresses) {
    int picked = 0;
    Show<NoteDialog>(Saves);
    bool closed = false;
    ShowMenu(Showing<NoteDialog>()->SaveBtn->Owner(), {MenuItem("Pick", [&] { ++picked; })}).Closed.Add([&] {
        closed = true;
    });
    Settle();
    ASSERT_TRUE(Ui.Has("Pick"));
    AlertVM::DoPopup(Stack(), "Could not sync");
    Settle();
    EXPECT_TRUE(closed);
    EXPECT_FALSE(Ui.Has("Pick"));
    EXPECT_EQ(AlertText(), "Could not sync");
    Click("Okay");
    EXPECT_FALSE(Controller().ModalContainer().IsActiveSelf());
    EXPECT_EQ(picked, 0);
    EXPECT_TRUE(Showing<NoteDialog>()) << "the dialog under the menu stays";
}

TEST_F(DialogTest, AnAnswerThatCannotBeTakenBackLooksDangerousAndCancelNeverStandsOut) {
    const auto fills = [&] {
        std::vector<Color> seen;
        for (const ButtonRef& button : Controller().ActiveAlertOpt->Buttons) {
            seen.push_back(button->Owner().Require<Panel>().Style().Fill);
        }
        return seen;
    };
    AlertVM::DoPrompt(Stack(), {.Message = "Delete?", .Buttons = {"Yes, delete it", "Cancel"}, .Destructive = 0});
    EXPECT_THAT(fills(), ElementsAre(DangerButton.Fill, SecondaryButton.Fill));
    AlertVM::DoPrompt(Stack(), {.Message = "Resume?", .Buttons = {"Yes", "No, start a new game"}, .Destructive = 1});
    EXPECT_THAT(fills(), ElementsAre(PrimaryButton.Fill, DangerButton.Fill));
    AlertVM::DoPrompt(Stack(), "Sure?", {"No", "Yes", "Later"}, {});
    EXPECT_THAT(fills(), ElementsAre(SecondaryButton.Fill, PrimaryButton.Fill, SecondaryButton.Fill));
    AlertVM::DoPrompt(Stack(), "Speed?", {"15 fps", "30 fps", "60 fps", "Cancel"}, {});
    EXPECT_THAT(fills(), testing::Each(SecondaryButton.Fill));
}

TEST_F(DialogTest, WaitsNestAndShowProgress) {
    WaitDialogVM::Stop(Stack(), "Unbalanced");
    WaitDialogVM::Start(Stack(), "A");
    WaitDialogVM::Start(Stack(), "B");
    WaitDialogVM::Stop(Stack(), "B");
    EXPECT_EQ(WaitText(), "B");
    for (const auto& [fraction, label] : {std::pair(0.f, "0%"), {0.125f, "13%"}, {1.5f, "100%"}}) {
        WaitDialogVM::ReportProgress(Stack(), fraction);
        EXPECT_EQ(Controller().Wait().Progress->Label->Text(), label);
    }
    WaitDialogVM::Stop(Stack(), "A");
    EXPECT_FALSE(WaitDialogVM::IsActive(Stack()));
    Advance(100);
    EXPECT_EQ(Ui.Step(10), 0);
}

TEST_F(DialogTest, GoToFollowsALinkThatLeadsToOnePlace) {
    int opened = 0;
    Shell().ParseUrl = [&](StackRef, const std::string& url, bool) {
        return std::vector<Action>(url.size(), [&] { ++opened; });
    };
    Press(KeyCode::G, {.Control = true});
    Ui.Type("xx");
    Press(KeyCode::Return);
    EXPECT_THAT(*AlertText(), testing::HasSubstr("more than one associated action"));
    Click("Okay");
    Fill("Paste a link", " x ");
    Press(KeyCode::Return);
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(Showing<Dialog>());
}

}  // namespace
}  // namespace quorvel
