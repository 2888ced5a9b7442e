#include "client/ui/dialogs/pointer_dialogs.hpp"

#include <gmock/gmock.h>

#include "client/platform/application/app_state.hpp"
#include "client/ui/navigation/shell_hooks.hpp"
#include "client/ui/screen_kit.hpp"
#include "shared/model/map/grid_map.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"
#include "tests/support/client/test_client.hpp"

namespace quorvel {
namespace {

using namespace engine;

struct Try3dTest : testing::Test, test::TestClient {
    bool Flat = true;
    int Switched = 0;
    int Reloaded = 0;
    ObjectRef Corner;
    ObjectRef Container;
    MapDetails SmallMap = CreateGridMap({.Territories = 40});

    Try3dTest() {
        Shell().MapsAreFlat = [this] { return Flat; };
        Shell().UseSmall3dMaps = [this] { ++Switched; };
        Ui.Show(Overlay(Blank("Corner").As(Corner).Pinned({1, 1}, {-16, -16})));
        Container = Blank("Dialogs").Stretched().AddTo(GenericContainerOf(Stack()));
    }

    bool Offered() {
        Try3dDialog::CheckShow(Stack(), SmallMap, *Corner, *Container, [this] { ++Reloaded; });
        Advance(Try3dDialog::kDelayMilliseconds + 100);
        Settle();
        return Showing<Try3dDialog>() != nullptr;
    }
};

TEST_F(Try3dTest, OnlyAnExperiencedPlayerOnFlatMapsIsAsked) {
    EXPECT_FALSE(Offered());
    SignInAs(5).Level = 9;
    EXPECT_FALSE(Offered());
    SignIn::CurrentPlayer().Level = 10;
    Flat = false;
    EXPECT_FALSE(Offered());
    Flat = true;
    SmallMap = CreateGridMap({.Territories = 301});
    EXPECT_FALSE(Offered());
    SmallMap = CreateGridMap({.Territories = 40});
    ASSERT_TRUE(Offered());
    const Rect dialog = Showing<Try3dDialog>()->RectTransform().ScreenRect();
    EXPECT_NEAR(dialog.XMax(), Corner->RectTransform().ScreenRect().Center().x, 1);
}

TEST_F(Try3dTest, EitherAnswerIsFinalAndOkaySwitchesAndReloads) {
    SignInAs(5).Level = 20;
    ASSERT_TRUE(Offered());
    Click("Try 3D");
    EXPECT_EQ(Switched, 1);
    EXPECT_EQ(Reloaded, 1);
    EXPECT_FALSE(Offered());

    LocalStorageVM::PlayerSpecificBucket()->DeleteValue(Try3dDialog::kStorageKey);
    ASSERT_TRUE(Offered());
    Click("No thanks");
    EXPECT_EQ(Switched, 1);
    EXPECT_FALSE(Offered());
}

TEST_F(Try3dTest, AScreenLeftDuringTheDelayGetsNoDialog) {
    SignInAs(5).Level = 20;
    Try3dDialog::CheckShow(Stack(), SmallMap, *Corner, *Container, [] {});
    Container->Destroy();
    Advance(Try3dDialog::kDelayMilliseconds + 100);
    EXPECT_FALSE(Showing<Try3dDialog>());
}

TEST_F(Try3dTest, TheClassicDialogIsForTheIdleModeAndFollowsTheSignIn) {
    EXPECT_THROW(QuorvelClassicDialog::Show(Stack(), *Container, "To join a tournament"), std::exception);
    App().Profile.IsKelv = true;
    QuorvelClassicDialog::Show(Stack(), *Container, "To join a tournament");
    auto& second = QuorvelClassicDialog::Show(Stack(), *Container, "To join a game");
    Settle();
    EXPECT_EQ(Controller().Owner().GetAllInChildren<QuorvelClassicDialog>().size(), 1u);
    EXPECT_TRUE(second.NotSignedInFullContainer->IsActiveSelf());
    SignInAs(5);
    App().SignInChanged.Raise(false);
    EXPECT_TRUE(second.SignedInFullContainer->IsActiveSelf());
    EXPECT_FALSE(second.NotSignedInFullContainer->IsActiveSelf());
    App().Profile.IsKelv = false;
}

}  // namespace
}  // namespace quorvel
