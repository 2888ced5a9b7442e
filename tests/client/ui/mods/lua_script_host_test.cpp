#include "client/ui/mods/lua_script_host.hpp"

#include <gmock/gmock.h>

#include "client/platform/logging/logging.hpp"
#include "client/ui/mods/mod_ui.hpp"
#include "client/ui/screen_kit.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/controls/slider.hpp"
#include "shared/model/mods/mod_table.hpp"
#include "tests/support/client/test_client.hpp"

namespace quorvel {
namespace {

using namespace engine;
using scriptui::ScriptValue;
using testing::HasSubstr;

constexpr const char* kMenu = R"(
require('helpers')

function Client_PresentMenuUI(rootParent)
    local column = UI.CreateVerticalLayoutGroup(rootParent)
    local row = UI.CreateHorizontalLayoutGroup(column).SetCenter(true)
    UI.CreateLabel(row).SetText('Pick a side').SetColor('#FF7D00')
    UI.CreateEmpty(row).SetFlexibleWidth(1)
    local name = UI.CreateTextInputField(column).SetPlaceholderText('Name').SetCharacterLimit(8)
    local armies = UI.CreateNumberInputField(column).SetSliderMinValue(1).SetSliderMaxValue(10).SetValue(3)
    local fog = UI.CreateCheckBox(column).SetText('Fog').SetOnValueChanged(function(on)
        Heard('fog ' .. tostring(on))
    end)
    local doomed = UI.CreateButton(column).SetText('Leave')
    doomed.SetOnClick(function()
        UI.Destroy(doomed)
        Heard('left, destroyed ' .. tostring(UI.IsDestroyed(doomed)))
    end)
    UI.CreateButton(row).SetText('Attack').SetColor('#FF0000').SetOnClick(function()
        Heard('attack ' .. name.GetText() .. ' with ' .. armies.GetValue() .. ', fog ' .. tostring(fog.GetIsChecked()))
    end)
    UI.CreateButton(column).SetText('Break').SetOnClick(function()
        local missing = nil
        return missing.field
    end)
    UI.CreateButton(column).SetText('Misuse').SetOnClick(function()
        UI.Destroy(rootParent)
    end)
end
)";

constexpr const char* kHelpers = R"(
function Heard(what)
    print(what)
    heard = (heard or '') .. what .. ';'
end
)";

struct LuaScriptHostTest : testing::Test, test::TestClient {
    ModUISource Source{
        .Name = "Sides", .ID = 12, .CodeFiles = {{"Client_PresentMenuUI.lua", kMenu}, {"helpers.lua", kHelpers}}};
    std::shared_ptr<LuaScriptHost> Script = LuaScriptHost::ForMod(Source);
    std::vector<std::string> Errors;
    Object& Root = Ui.Show(Blank("ModRoot"));
    ModUI Mod{Stack(), Script, Source, Root};

    LuaScriptHostTest() {
        ModUIHooksInstalled().ShowModError = [this](StackRef, const std::optional<std::string>& name,
                                                    const std::exception& error, std::optional<GameIDType>,
                                                    std::optional<int> modID) {
            Errors.push_back(fmt::format("{} {}: {}", name.value_or("?"), modID.value_or(0), error.what()));
        };
    }
    ~LuaScriptHostTest() override { ModUIHooksInstalled().ShowModError = nullptr; }

    std::string Heard() {
        const ScriptValue heard = Script->GetGlobal("heard");
        return scriptui::IsNil(heard) ? "" : std::get<std::string>(heard);
    }
};

TEST_F(LuaScriptHostTest, AScriptBuildsEveryKindAndHearsRealClicks) {
    Mod.Invoke("Client_PresentMenuUI", Root, {},
               [this](const std::exception& error) { Errors.push_back(error.what()); });
    Settle();
    ASSERT_THAT(Errors, testing::IsEmpty());
    EXPECT_EQ(Mod.Script().ElementCount(), 12u);
    EXPECT_TRUE(Ui.Has("Pick a side"));
    EXPECT_EQ(Root.RequireInChildren<Slider>().Value(), 3);

    Ui.Fill(Root.RequireInChildren<InputField>(), "Mira the Bold");
    Ui.Click("Fog");
    Ui.Click("Attack");
    Ui.Click("Leave");
    Settle();
    EXPECT_EQ(Heard(), "fog true;attack Mira the with 3, fog true;left, destroyed true;");
    EXPECT_FALSE(Ui.Has("Leave"));
    EXPECT_THAT(Logging::GetBuffer(), HasSubstr("Sides: attack Mira the with 3"));
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());

    // A script's fault, in Lua or in what it asks of the host, ends in the mod's error and the game goes on.
    Ui.Click("Break");
    Ui.Click("Misuse");
    Settle();
    ASSERT_EQ(Errors.size(), 2u);
    EXPECT_THAT(Errors[0], testing::AllOf(HasSubstr("Sides 12: "), HasSubstr("Client_PresentMenuUI.lua:"),
                                          HasSubstr("nil value")));
    EXPECT_THAT(Errors[1], HasSubstr("You cannot destroy the root object"));
    Ui.Click("Attack");
    EXPECT_THAT(Heard(), testing::EndsWith("attack Mira the with 3, fog true;"));
}

// What a mod hands the screen past its bounds is refused where it is handed over, as that mod's fault and named by
// it, and the screen goes on.
TEST_F(LuaScriptHostTest, WhatAModHandsTheScreenPastItsBoundsIsRefusedNamingTheMod) {
    constexpr const char* kCrowded = R"(
function Client_PresentMenuUI(rootParent)
    local column = UI.CreateVerticalLayoutGroup(rootParent)
    UI.CreateButton(column).SetText('Long').SetOnClick(function()
        UI.CreateLabel(column).SetText(string.rep('w', 5001))
    end)
    UI.CreateButton(column).SetText('Wide').SetOnClick(function()
        UI.CreateLabel(column).SetPreferredWidth(1e9)
    end)
    UI.CreateButton(column).SetText('Many').SetOnClick(function()
        local options = {}
        for i = 1, 1001 do
            options[i] = { text = 'Pick', selected = function() end }
        end
        UI.PromptFromList('Choose', options)
    end)
    UI.CreateButton(column).SetText('Crowd').SetOnClick(function()
        for i = 1, 2000 do
            UI.CreateEmpty(column)
        end
    end)
    UI.CreateLabel(column).SetText(string.rep('w', 5000))
end
)";
    const ModUISource source{.Name = "Crowded", .ID = 13, .CodeFiles = {{"Client_PresentMenuUI.lua", kCrowded}}};
    const std::shared_ptr<LuaScriptHost> script = LuaScriptHost::ForMod(source);
    ModUI mod{Stack(), script, source, Root};
    mod.Invoke("Client_PresentMenuUI", Root, {}, [&](const std::exception& error) { mod.ErrorHandler(error); });
    Settle();
    ASSERT_THAT(Errors, testing::IsEmpty()) << "a label of 5000 characters is taken";
    for (const auto& [button, refusal] : std::vector<std::pair<std::string, std::string>>{
             {"Long", "A text of 5001 characters is longer than the 5000 that a mod may show in one"},
             {"Wide", "PreferredWidth of 1000000000 is not a size from -10000 to 10000"},
             {"Many", "A prompt of 1001 options is more than the 1000 that it may list"},
             {"Crowd", "A mod's window may hold at most 2000 objects"},
         }) {
        Errors.clear();
        Ui.Click(button);
        Settle();
        EXPECT_THAT(Errors,
                    testing::ElementsAre(testing::AllOf(testing::StartsWith("Crowded 13: "), HasSubstr(refusal))))
            << button;
    }
    EXPECT_FALSE(Ui.Has("Choose")) << "no prompt of the refused list is shown";
    EXPECT_TRUE(Ui.Has("Crowd")) << "the mod's window stays";
}

TEST_F(LuaScriptHostTest, ValuesKeepTheirKindBothWays) {
    Script->LoadScript("function Echo(...) return ... end", "echo.lua");
    auto table = std::make_shared<scriptui::ScriptTable>();
    table->Add(1.0, "one");
    table->Add("nested", scriptui::TablePtr(std::make_shared<scriptui::ScriptTable>()));
    table->Add("twice", scriptui::MakeNative<1>([](const ScriptValue& n) { return 2 * std::get<double>(n); }));
    Script->RegisterGlobalObject("Given", scriptui::TablePtr(table));
    Script->LoadScript("Doubled = Given.twice(21); Kinds = type(Given[1]) .. type(Given.nested) .. type(Echo)",
                       "use.lua");
    EXPECT_EQ(Script->GetGlobal("Doubled"), ScriptValue(42.0));
    EXPECT_EQ(Script->GetGlobal("Kinds"), ScriptValue("stringtablefunction"));

    const ScriptValue echo = Script->GetGlobal("Echo");
    ASSERT_TRUE(std::holds_alternative<scriptui::ScriptFunction>(echo));
    const ScriptValue back = Script->Call(std::get<scriptui::ScriptFunction>(echo), {scriptui::TablePtr(table)}, {});
    ASSERT_TRUE(std::holds_alternative<scriptui::TablePtr>(back));
    const auto& entries = std::get<scriptui::TablePtr>(back)->Entries;
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].first, ScriptValue(1.0));
    EXPECT_EQ(entries[0].second, ScriptValue("one"));

    // A compile error is the script's fault; a time-out is not.
    const auto failure = [](scriptui::IScriptHost& host, const char* code) -> std::optional<bool> {
        try {
            host.LoadScript(code, "failing.lua");
        } catch (const std::exception& error) {
            return host.IsInterpreterError(error);
        }
        return std::nullopt;
    };
    EXPECT_EQ(failure(*Script, "function ("), true);
    LuaScriptHost slow({.InstructionLimit = 10'000});
    EXPECT_EQ(failure(slow, "while true do end"), false);
}

TEST_F(LuaScriptHostTest, TheModGlobalReadsTheStoredDataAndRefusesWrites) {
    const auto stored = [](std::string key, ModValue value) {
        ModTable table;
        table.Entries.insert_or_assign(ModValue(std::move(key)), std::move(value));
        return SerializeModTable("Test", table);
    };
    ModUISource source = Source;
    source.Stored = {.SettingsSerializedOpt = stored("Rounds", 3),
                     .PublicGameDataSerializedOpt = stored("Leader", std::string("Mira"))};
    const auto script = LuaScriptHost::ForMod(source);
    ModUI mod{Stack(), script, source, Root};
    script->LoadScript(R"(
        Mod.Settings.Rounds = Mod.Settings.Rounds + 1
        Rounds = Mod.Settings.Rounds
        Mod.PublicGameData.Leader = 'Oskar'
        Leader = Mod.PublicGameData.Leader
        Players = next(Mod.PlayerGameData) == nil
    )",
                       "read.lua");
    // The settings are one table that keeps what the script changed; the stored data is read afresh.
    EXPECT_EQ(script->GetGlobal("Rounds"), ScriptValue(4.0));
    EXPECT_EQ(script->GetGlobal("Leader"), ScriptValue("Mira"));
    EXPECT_EQ(script->GetGlobal("Players"), ScriptValue(true));
    // A second interface on the same script keeps what the first one's hooks changed.
    ModUI again{Stack(), script, source, Root};
    script->LoadScript("Again = Mod.Settings.Rounds", "again.lua");
    EXPECT_EQ(script->GetGlobal("Again"), ScriptValue(4.0));

    const auto failure = [&](const char* code) {
        try {
            script->LoadScript(code, fmt::format("fail{}.lua", std::hash<std::string_view>()(code)));
        } catch (const std::exception& error) {
            EXPECT_TRUE(script->IsInterpreterError(error));
            return std::string(error.what());
        }
        return std::string("no error");
    };
    EXPECT_THAT(failure("local x = Mod.PrivateGameData"), HasSubstr("PrivateGameData does not exist on Mod"));
    EXPECT_THAT(failure("Mod.Settings = {}"), HasSubstr("The object \"Mod\" is not writable on clients"));

    // Without a game the mod still finds empty tables.
    const auto bare = LuaScriptHost::ForMod(Source);
    ModUI bareMod{Stack(), bare, Source, Root};
    bare->LoadScript("Empty = next(Mod.Settings) == nil and next(Mod.PublicGameData) == nil", "bare.lua");
    EXPECT_EQ(bare->GetGlobal("Empty"), ScriptValue(true));
}

}  // namespace
}  // namespace quorvel
