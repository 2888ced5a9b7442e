/*
 * Shows dialogs, prompts, a wait and a docked panel over one small team screen. OnTeamScreen puts
 * that screen on a client kept by the driver, and each sample then opens one thing on top of it.
 * The rename path runs through both classes here: the screen's button opens the dialog, and saving
 * hands the typed name back through a callback that updates the screen's label.
 */
#include "client/ui/docking/dockable_panel.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/colors.hpp"
#include "tests/support/client/test_client.hpp"
#include "tools/gallery/sample.hpp"

namespace quorvel::gallery {
namespace {

using namespace engine;
using test::Driver;
using test::TestClient;

// Knows nothing of the team: it passes the text to the callback it was given, and the caller
// decides what to do with it. Cancelling does not go through that callback.
class RenameDialog final : public Dialog {
public:
    RenameDialog(StackRef stack, std::function<void(std::string)> renamed)
        : Dialog(stack), _renamed(std::move(renamed)) {}

    InputFieldRef NameBox;
    ButtonRef SaveBtn;

private:
    void Build() override {
        DialogWindow("Rename the team", FormRow("Name", TextField(NameBox).AutoFocus()),
                     Actions(CancelButton(), PrimaryButton(SaveBtn, "Save")));
        // SaveBtn is set while the layout above is built, so the handler can be attached only
        // after it.
        SaveBtn->Clicked.Add([this] {
            Close();
            _renamed(NameBox->Text());
        });
    }

    std::function<void(std::string)> _renamed;
};

class TeamScene final : public Screen {
public:
    explicit TeamScene(StackRef stack) : Screen(stack, "Team") {}

    LabelRef NameLabel;

private:
    void Build() override {
        // The parentheses matter: with braces, std::vector would hold the two iterators instead of
        // the colors between them. A separate copy is needed because the next step removes
        // elements.
        auto colors = std::vector(GameColor::AllColors().begin(), GameColor::AllColors().end());
        std::erase_if(colors,
                      [seen = HashSet<int>()](GameColor c) mutable { return !seen.insert(c.Texture()).second; });
        ScreenPage(HeaderTools(TopRightControlPlaceholder()),
                   List(ListRow(Titled({NameLabel, "The Reds"}, "4 players"),
                                SecondaryButton("Rename", [this] { Rename(); }))),
                   Section("Patterns", Wrap(Each(colors, [](GameColor c) { return PlayerSwatch({}, c).Size(32); }))));
    }

    void Rename() {
        // The typed name passes through RichTextUtility::Literal before it reaches the label,
        // instead of being set as it was entered.
        const auto renamed = [this](const std::string& name) { NameLabel->SetText(RichTextUtility::Literal(name)); };
        ShowDialog<RenameDialog>(GenericContainer(), Stack(), Bind(renamed));
    }
};

// The client belongs to the driver, so the returned reference stays usable after this function
// ends and callers can chain on it.
TestClient& OnTeamScreen(Driver& ui) {
    auto& client = ui.Keep<TestClient>(ui);
    client.Push<TeamScene>();
    return client;
}

// The button is found by its caption, so this text must match the one in TeamScene.
const Sample kDialog("navigation/dialog", [](Driver& ui) { OnTeamScreen(ui).Click("Rename"); });

const Sample kGoTo("navigation/go-to", [](Driver& ui) {
    TestClient& client = OnTeamScreen(ui);
    NameAServer();
    client.Controller().LaunchGoToDialog();
});

const Sample kPrompt("navigation/prompt", [](Driver& ui) {
    // The message contains bold markup, so this sample also covers formatted text in a prompt.
    AlertVM::DoPrompt(OnTeamScreen(ui).Stack(), "You still have <b>5 armies</b> to deploy. Commit your orders anyway?",
                      {"Yes", "No"}, {});
});

const Sample kChoices("navigation/prompt-of-many", [](Driver& ui) {
    // Four choices instead of two, to show how the prompt lays out a longer set of buttons.
    AlertVM::DoPrompt(OnTeamScreen(ui).Stack(), "This level has a game in progress.",
                      {"Resume it", "Start again", "Watch its history", "Cancel"}, {});
});

const Sample kWait("navigation/wait", [](Driver& ui) {
    SceneStack& stack = OnTeamScreen(ui).Stack();
    // The wait has to be started before progress is reported, and both calls must name the same
    // stack.
    WaitDialogVM::Start(stack, "Downloading map...");
    WaitDialogVM::ReportProgress(stack, 0.4f);
});

const Sample kDocked("navigation/docked-panel", [](Driver& ui) {
    // The docking component is attached while the panel is being made and fetched again below with
    // Require, which relies on this step.
    Object& panel = FloatingPanel(Heading("Notes"), Paragraph("Drag me off this side, or drag my edge."))
                        .With<DockablePanel>(DockablePanel::Settings())
                        .AddTo(OnTeamScreen(ui).Controller().PersistantDialogs());
    panel.RectTransform().SetSize({280, 160});
    panel.Require<DockablePanel>().SetDock(SideDockedTo::Bottom);
});

}  // namespace
}  // namespace quorvel::gallery
