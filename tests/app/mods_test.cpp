/*
 * Runs mod features inside a test app: a Lua mod's menu whose button raises an error, the cache of
 * mods held on the device, and the dialog that describes a mod and its author. The interface tests
 * open a dialog on the app's stack, let it settle, then click by label or object name and check
 * what is showing. The cache test opens no dialog: it raises the shared mod-updated event and
 * reads the result from the current local host.
 */
#include <gmock/gmock.h>

#include "client/chat/profile/mini_profile.hpp"
#include "client/screens/mods/mod_cache.hpp"
#include "client/screens/mods/mod_error_dialog.hpp"
#include "client/shell/vm_shared.hpp"
#include "client/ui/dialogs/dialog.hpp"
#include "client/ui/dialogs/mod_info_dialog.hpp"
#include "client/ui/mods/lua_script_host.hpp"
#include "client/ui/mods/mod_ui.hpp"
#include "client/ui/screen_kit.hpp"
#include "shared/authority/local/local_host.hpp"
#include "shared/model/mods/mod.hpp"
#include "shared/protocol/messaging/auth.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/support/app/test_app.hpp"

namespace quorvel {
namespace {

using namespace engine;

/// Where a mod's menu is built.
class ModMenu final : public Dialog {
public:
    explicit ModMenu(StackRef stack) : Dialog(stack) {}

    // Empty until Build runs and As(Root) fills it, so read it only once the dialog has been
    // shown.
    ObjectRef Root;

private:
    void Build() override { DialogWindow("Sides", Blank("ModRoot").As(Root).MinHeight(120)); }
};

struct AModsInterface : testing::Test, test::TestApp {};

TEST_F(AModsInterface, ThatFailsShowsTheModErrorDialogAndTheGameGoesOn) {
    const ModUISource source{.Name = "Sides", .ID = 12, .CodeFiles = {{"Client_PresentMenuUI.lua", R"(
function Client_PresentMenuUI(rootParent)
    UI.CreateButton(rootParent).SetText('Break').SetOnClick(function() error('the bridge is out') end)
end)"}}};
    ModMenu& menu = Show<ModMenu>();
    ModUI mod(Stack(), LuaScriptHost::ForMod(source), source, GenericContainerOf(Stack()));
    mod.Invoke("Client_PresentMenuUI", *menu.Root);
    Settle();

    Click("Break");
    ASSERT_NE(Showing<ModErrorDialog>(), nullptr);
    Click("Show details");
    EXPECT_THAT(Showing<ModErrorDialog>()->DetailsInput->Text(),
                testing::AllOf(testing::StartsWith("Sorry, the mod \"Sides\" has failed."),
                               testing::HasSubstr("Client_PresentMenuUI.lua:3: the bridge is out")));
    Click("Close");
    // The second click shows that the script and its button outlive the first error, and that
    // closing the dialog doesn't keep it from appearing again.
    Click("Break");
    EXPECT_NE(Showing<ModErrorDialog>(), nullptr);
}

// The server never knows the folder that the author reloads the mod from on this device, so the new version keeps it.
TEST_F(AModsInterface, TakesANewVersionThatTheServerTellsOfInPlaceOfTheOneOnTheDevice) {
    Mod onDevice = Mod::Create(ModIDType(44), PlayerIDType(7), "Rivers", {});
    onDevice.LocalDirectory = "/home/ada/mods/rivers";
    ModCache::UpdatedMod(std::make_shared<const Mod>(onDevice));
    VMShared::ModUpdated().Raise(Mod::Create(ModIDType(44), PlayerIDType(7), "Rivers and lakes", {}));
    // Held by reference, so the entry for mod 45 raised further down is visible through it too.
    const auto& cached = LocalHost::Current().ModCache;
    ASSERT_TRUE(cached.contains(ModIDType(44)));
    EXPECT_EQ(cached.at(ModIDType(44))->Name, "Rivers and lakes");
    EXPECT_EQ(cached.at(ModIDType(44))->LocalDirectory, "/home/ada/mods/rivers");

    VMShared::ModUpdated().Raise(Mod::Create(ModIDType(45), PlayerIDType(7), "Lakes", {}));
    EXPECT_EQ(cached.at(ModIDType(45))->LocalDirectory, std::nullopt) << "a mod new to the device has no folder";
}

TEST_F(AModsInterface, NamesItsAuthorWithACardToOpen) {
    const ModInfo mod{.ID = ModIDType(12),
                      .Name = "Fog Lifter",
                      .CreatedBy = PlayerIDType(100),
                      .CreatedByInfo = PlayerInfo2{.Name = "Ada", .Level = 31}};
    ModInfoDialog::Init(Stack(), mod, GenericContainerOf(Stack()));
    Settle();
    EXPECT_TRUE(Ui.Has("Ada"));
    Click("InspectImage");
    ASSERT_NE(Showing<MiniProfile>(), nullptr);
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
}

TEST_F(AModsInterface, NamesItsSignedInAuthorWithTheirMembership) {
    Player me = Player::Create(PlayerIDType(100), std::nullopt, "Ada");
    me.Level = 31;
    me.Reserved = true;
    SignIn::DoSignIn(me, EncodedAuth("ada@example.com", "s3cret"));
    // CreatedByInfo is left unset, unlike in the test above, so the name "Ada" has to come from
    // the signed-in player, whose ID 100 matches CreatedBy.
    const ModInfo mod{.ID = ModIDType(12), .Name = "Fog Lifter", .CreatedBy = PlayerIDType(100)};
    ModInfoDialog::Init(Stack(), mod, GenericContainerOf(Stack()));
    Settle();
    EXPECT_TRUE(Ui.Has("Ada"));
    EXPECT_TRUE(Ui.Has("MemberIcon")) << "the author's own record carries the member mark";
}

}  // namespace
}  // namespace quorvel
