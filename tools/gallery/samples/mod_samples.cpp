/*
 * Shows what a mod puts on screen: a menu built by a Lua script, the information about a mod, and
 * the choice of tags. For the menu, a dialog supplies an empty object, and the script's function
 * is invoked with that object as the parent for its controls. The other two samples hand fixed
 * data straight to their dialogs, with no server involved in the setup.
 */
#include "client/ui/dialogs/mod_info_dialog.hpp"
#include "client/ui/dialogs/tags_dialog.hpp"
#include "client/ui/mods/lua_script_host.hpp"
#include "client/ui/mods/mod_ui.hpp"
#include "client/ui/screen_kit.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/client/test_client.hpp"
#include "tools/gallery/sample.hpp"

// The interface that a mod builds, from its Lua script.
namespace quorvel::gallery {
namespace {

using namespace engine;
using namespace scriptui;
using test::Driver;
using test::TestApp;
using test::TestClient;

// A bare window that exists to give the script somewhere to build. It adds no controls of its own
// beyond the blank object in Root.
class ModMenuDialog final : public Dialog {
public:
    explicit ModMenuDialog(StackRef stack) : Dialog(stack) {}

    // Filled in by Build, so it may be dereferenced only once the dialog has been built.
    ObjectRef Root;

private:
    void Build() override { DialogWindow("Sabotage", Blank("ModRoot").As(Root).MinHeight(240)); }
};

// The function's name has to match the one passed to Invoke in the sample below. Its parameter
// receives the dialog's Root, and the controls hang from the column and the two rows made under
// it. The setters are chained, as in the number field, which gets a maximum of 50 and then a value
// of 15.
constexpr const char* kMenuScript = R"(
function Client_PresentMenuUI(rootParent)
    local column = UI.CreateVerticalLayoutGroup(rootParent)
    UI.CreateLabel(column).SetText("Spend gold to lower an enemy's armies before the turn is resolved.")
    local row = UI.CreateHorizontalLayoutGroup(column)
    UI.CreateLabel(row).SetText('Gold to spend:')
    UI.CreateNumberInputField(row).SetSliderMaxValue(50).SetValue(15)
    UI.CreateCheckBox(column).SetText('Only target players who attacked me')
    UI.CreateTextInputField(column).SetPlaceholderText('A note to your team')
    UI.CreateLabel(column).SetColor('#FFAF56')
    local buttons = UI.CreateHorizontalLayoutGroup(column)
    UI.CreateButton(buttons).SetText('Sabotage').SetColor('#B03B3B')
    UI.CreateButton(buttons).SetText('Bribe').SetColor('#359029')
    UI.CreateButton(buttons).SetText('Cancel')
end
)";

const Sample kModMenu("mods/menu", [](Driver& ui) {
    auto& client = ui.Keep<TestClient>(ui);
    // The dialog is shown before the script runs, because showing it is what makes Root available
    // to Invoke.
    auto& dialog = client.Show<ModMenuDialog>();
    const ModUISource source{.Name = "Sabotage", .CodeFiles = {{"Client_PresentMenuUI.lua", kMenuScript}}};
    // Kept by the driver, so the mod's interface and its script host are not destroyed when this
    // function returns.
    auto& mod =
        ui.Keep<ModUI>(client.Stack(), LuaScriptHost::ForMod(source), source, GenericContainerOf(client.Stack()));
    mod.Invoke("Client_PresentMenuUI", *dialog.Root);
});

// In the whole game, which names the author as players are named everywhere.
const Sample kModInfo("mods/info", [](Driver& ui) {
    auto& client = ui.Keep<TestApp>(ui);
    // The record carries the author's name and level beside the author's ID, and the link,
    // description and tags are all filled in.
    const ModInfo mod{.ID = ModIDType(12),
                      .Name = "Fog Lifter",
                      .CreatedBy = PlayerIDType(100),
                      .CreatedByInfo = PlayerInfo2{.Name = "Ada", .Level = 31},
                      .Category = ModCategory::Standard,
                      .IsTrusted = true,
                      .GithubLink = "https://example.org/fog-lifter",
                      .DescriptionOpt =
                          "Every territory that you have held once stays visible to you for the rest "
                          "of the game, though its armies are shown as they were when you last saw it.",
                      .Tags = std::vector<std::string>{"Fog", "Strategy", "Balance"}};
    ModInfoDialog::Init(client.Stack(), mod, GenericContainerOf(client.Stack()));
});

const Sample kTags("mods/tags", [](Driver& ui) {
    auto& client = ui.Keep<TestClient>(ui);
    // Two of the nine tags start out chosen, one short of the three that the text allows. Both
    // also appear in the full list. The callback ignores the tags it is given, so a choice made
    // here goes nowhere.
    MakeDialog<TagsDialog>(GenericContainerOf(client.Stack()), client.Stack())
        .Init({"Fun", "Strategy", "Cards", "Funny", "Balance", "Fog", "Commanders", "Economy", "Diplomacy"},
              {"Strategy", "Fog"}, {},
              "Please select up to three tags that best describe this mod.  Your selections will influence the tags "
              "that everyone sees.",
              [](std::vector<std::string>) {});
});

}  // namespace
}  // namespace quorvel::gallery
