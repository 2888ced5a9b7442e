#include <gmock/gmock.h>

#include "client/screens/mods/mod_error_dialog.hpp"
#include "client/ui/dialogs/dialog.hpp"
#include "client/ui/mods/lua_script_host.hpp"
#include "client/ui/mods/mod_ui.hpp"
#include "client/ui/screen_kit.hpp"
#include "tests/support/app/test_app.hpp"

namespace quorvel {
namespace {

using namespace engine;

/// Where a mod's menu is built.
class ModMenu final : public Dialog {
public:
    explicit ModMenu(StackRef stack) : Dialog(stack) {}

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
    Click("Break");
    EXPECT_NE(Showing<ModErrorDialog>(), nullptr);
}

}  // namespace
}  // namespace quorvel
