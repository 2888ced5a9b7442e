#include "client/ui/dialogs/mod_info_dialog.hpp"
#include "client/ui/dialogs/tags_dialog.hpp"
#include "client/ui/mods/mod_ui.hpp"
#include "client/ui/screen_kit.hpp"
#include "tests/support/client/fake_script.hpp"
#include "tests/support/client/test_client.hpp"
#include "tools/gallery/sample.hpp"

// The interface that a mod builds, here from a script written in C++.
namespace quorvel::gallery {
namespace {

using namespace engine;
using namespace scriptui;
using test::Driver;
using test::ScriptCall;
using test::TestClient;

class ModMenuDialog final : public Dialog {
public:
    explicit ModMenuDialog(StackRef stack) : Dialog(stack) {}

    ObjectRef Root;

private:
    void Build() override { DialogWindow("Sabotage", Blank("ModRoot").As(Root).MinHeight(240)); }
};

void BuildMenu(const ScriptValue& ui, const ScriptValue& root) {
    const ScriptValue column = ScriptCall(ui, "CreateVerticalLayoutGroup", {root});
    ScriptCall(ScriptCall(ui, "CreateLabel", {column}), "SetText",
               {"Spend gold to lower an enemy's armies before the turn is resolved."});
    const ScriptValue row = ScriptCall(ui, "CreateHorizontalLayoutGroup", {column});
    ScriptCall(ScriptCall(ui, "CreateLabel", {row}), "SetText", {"Gold to spend:"});
    ScriptCall(ScriptCall(ScriptCall(ui, "CreateNumberInputField", {row}), "SetSliderMaxValue", {50.0}), "SetValue",
               {15.0});
    ScriptCall(ScriptCall(ui, "CreateCheckBox", {column}), "SetText", {"Only target players who attacked me"});
    ScriptCall(ScriptCall(ui, "CreateTextInputField", {column}), "SetPlaceholderText", {"A note to your team"});
    ScriptCall(ScriptCall(ui, "CreateLabel", {column}), "SetColor", {"#FFAF56"});
    const ScriptValue buttons = ScriptCall(ui, "CreateHorizontalLayoutGroup", {column});
    ScriptCall(ScriptCall(ScriptCall(ui, "CreateButton", {buttons}), "SetText", {"Sabotage"}), "SetColor", {"#B03B3B"});
    ScriptCall(ScriptCall(ScriptCall(ui, "CreateButton", {buttons}), "SetText", {"Bribe"}), "SetColor", {"#359029"});
    ScriptCall(ScriptCall(ui, "CreateButton", {buttons}), "SetText", {"Cancel"});
}

const Sample kModMenu("mods/menu", [](Driver& ui) {
    auto& client = ui.Keep<TestClient>(ui);
    auto script = std::make_shared<test::FakeScript>();
    auto& dialog = client.Show<ModMenuDialog>();
    auto& mod = ui.Keep<ModUI>(client.Stack(), script,
                               ModUISource{.Name = "Sabotage", .CodeFiles = {{"Client_PresentMenuUI.lua", ""}}},
                               GenericContainerOf(client.Stack()));
    // Held weakly: the script keeps this function.
    script->Functions["Client_PresentMenuUI"] = [weak = std::weak_ptr(script)](const std::vector<ScriptValue>& args) {
        BuildMenu(weak.lock()->GetGlobal("UI"), args.at(0));
        return ScriptValue();
    };
    mod.Invoke("Client_PresentMenuUI", *dialog.Root);
});

const Sample kModInfo("mods/info", [](Driver& ui) {
    auto& client = ui.Keep<TestClient>(ui);
    client.SignInAs(100, "Ada");
    const ModInfo mod{.ID = ModIDType(12),
                      .Name = "Fog Lifter",
                      .CreatedBy = PlayerIDType(100),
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
    MakeDialog<TagsDialog>(GenericContainerOf(client.Stack()), client.Stack())
        .Init({"Fun", "Strategy", "Cards", "Funny", "Balance", "Fog", "Commanders", "Economy", "Diplomacy"},
              {"Strategy", "Fog"}, {},
              "Please select up to three tags that best describe this mod.  Your selections will influence the tags "
              "that everyone sees.",
              [](std::vector<std::string>) {});
});

}  // namespace
}  // namespace quorvel::gallery
