#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/platform/account/sign_in_persistence.hpp"
#include "client/platform/application/app_state.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/platform/openers/openers.hpp"
#include "client/shell/debug/debug_menu.hpp"
#include "client/shell/dialogs/error_dialogs.hpp"
#include "client/shell/display_options.hpp"
#include "client/shell/links/scene_openers.hpp"
#include "client/shell/stack_tabs.hpp"
#include "client/ui/screen_kit.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"
#include "tests/support/app/test_app.hpp"

namespace quorvel {
namespace {

using namespace engine;
using testing::HasSubstr;
using testing::Not;

constexpr Modifiers kCtrl{.Control = true};
constexpr Modifiers kCtrlShift{.Shift = true, .Control = true};

class NamedScene final : public Screen {
public:
    NamedScene(StackRef stack, std::string name) : Screen(stack, std::move(name)) {}

private:
    void Build() override { ScreenPage(); }
};

struct TheGame : testing::Test, test::TestApp {
    void OpenTabs(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            Press(KeyCode::T, kCtrl);
            Push<NamedScene>(name);
        }
    }

    Object& Tab(int position) {
        return Controller().Owner().GetInParents<View>()->Owner().RequireInChildren<StackTabs>().TabsContainer->Child(
            position);
    }
};

TEST_F(TheGame, StartsInOrderAndStaysQuietWithNoServerAndNothingStored) {
    EXPECT_THAT(Logging::GetBuffer(),
                testing::ContainsRegex("Starting ver=.*VMManager: Done starting.*SignInPersistence returned "
                                       "False.*Done starting. Screen = 1280 / 800.*InitSceneStack"));
    Ui.Settle();
    for (int second = 0; second < 125; ++second) {
        Skip(TimeSpan::FromSeconds(1));
    }
    EXPECT_EQ(AlertText(), std::nullopt);
    EXPECT_EQ(Showing<Dialog>(), nullptr);
    EXPECT_EQ(Ui.Step(30), 0);
}

TEST_F(TheGame, KeepsTabsIndependentAndWalksThemInTheirVisibleOrder) {
    OpenTabs({"Second", "Third"});
    Ui.Drag(Ui.CenterOf(Tab(2)), Ui.CenterOf(Tab(0)));
    Press(KeyCode::Tab, kCtrlShift);
    EXPECT_EQ(SceneName(), "Second");

    Press(KeyCode::Escape);
    EXPECT_NE(SceneName(), "Second");
    Press(KeyCode::Tab, kCtrl);
    EXPECT_EQ(SceneName(), "Third");
}

TEST_F(TheGame, ClosesEveryTabButTheLast) {
    OpenTabs({"Second", "Third", "Fourth"});
    Ui.Click(Tab(0), MouseButton::Middle);
    EXPECT_EQ(SceneName(), "Fourth");
    Click(Tab(0));
    Press(KeyCode::W, kCtrl);
    EXPECT_EQ(SceneName(), "Third");

    DisplayOptions::SetStackTabsEnabled(false);
    EXPECT_EQ(SceneControllers::All().size(), 1u);
    DisplayOptions::SetStackTabsEnabled(true);
    Press(KeyCode::W, kCtrl);
    EXPECT_EQ(SceneName(), "Third");
}

TEST_F(TheGame, RunsTheIdleModeInOneTabAtATime) {
    using IdleMenu = SceneInfoFor<NamedScene>;
    SendrakSceneController::IsKelvMainMenu() = [](const SceneInfo& entry) {
        return dynamic_cast<const IdleMenu*>(&entry) != nullptr;
    };
    Open::Kelv.Fill([](StackRef stack) { StackOf(stack).Push(std::make_shared<IdleMenu>(stack, "Idle")); });
    SendrakSceneController::StartKelv(Stack());
    Settle();
    EXPECT_EQ(SceneName(), "Idle");

    Press(KeyCode::T, kCtrl);
    SendrakSceneController::StartKelv(Stack());
    Settle();
    EXPECT_EQ(AlertText(), "Quorvel Idle may only be started in one tab at a time.");
    EXPECT_NE(SceneName(), "Idle");
}

TEST_F(TheGame, ShowsTheErrorOfAHandlerAndLivesOn) {
    AllowCrashes();
    Press(KeyCode::E, kCtrlShift);
    Click("Cause error");
    Advance(100);
    Click("Show details");
    EXPECT_THAT(Showing<ErrorHandlerDialog>()->DetailsInput->Text(), HasSubstr("Called for by user"));

    Click("Close");
    EXPECT_EQ(Showing<ErrorHandlerDialog>(), nullptr);
    Click("Clean storage");
    EXPECT_EQ(Showing<DebugMenu>()->Text->Text(), "Nothing to clean");
}

TEST_F(TheGame, ListsStoredValuesButNeverTheSignIn) {
    LocalStorageVM::SharedBucket()->SetValue(SignInPersistence::Key, "s3cret");
    LocalStorageVM::SharedBucket()->SetValue("SignInColour", "blue");
    Press(KeyCode::E, kCtrlShift);
    DebugMenu& menu = *Showing<DebugMenu>();
    Fill(menu.DebugBox, "ListStorage_SignIn");
    Click("List storage");

    EXPECT_THAT(menu.Text->Text(), HasSubstr(" - SignInColour full: blue"));
    EXPECT_THAT(menu.Text->Text(), HasSubstr(" - SignInPersistence "));
    EXPECT_THAT(menu.Text->Text(), Not(HasSubstr("s3cret")));
}

TEST_F(TheGame, RemembersTheChoiceOf3dMapsAndOverridesItOnce) {
    LocalStorageVM::PlayerSpecificBucket()->SetValue("Wants3d", true);
    EXPECT_EQ(DisplayOptions::Wants3dMaps(), Wants3dMapsMode::SmallMapsOnly);
    DisplayOptions::SetWants3dMaps(Wants3dMapsMode::On);
    Restart();

    DisplayOptions::Override3dMapsForNextCall(false);
    EXPECT_EQ(DisplayOptions::VisionTypeFor(nullptr), MapVisionType::UCustom);
    EXPECT_EQ(DisplayOptions::VisionTypeFor(nullptr), MapVisionType::ThreeD);
}

TEST(Options, AreReadOrRefused) {
    using Words = std::vector<std::string>;
    const Options options =
        Options::Parse(Words{"--size", "800x600", "--server", "https://a.example", "quorvel://level?id=50"});
    EXPECT_EQ(options.Size, Vector2Int(800, 600));
    EXPECT_EQ(options.Settings.Server, "https://a.example");
    EXPECT_EQ(options.DeepLink, "quorvel://level?id=50");

    for (const Words& bad :
         {Words{"--size"}, Words{"--size", "800"}, Words{"--size", "0x600"}, Words{"--fast"}, Words{"a", "b"}}) {
        EXPECT_THROW(Options::Parse(bad), UsageError) << bad.back();
    }
}

}  // namespace
}  // namespace quorvel
