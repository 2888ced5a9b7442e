#include "client/ui/mods/script_ui.hpp"

#include <cmath>

#include <gmock/gmock.h>

#include "client/ui/dialogs/prompts.hpp"
#include "client/ui/mods/mod_ui.hpp"
#include "client/ui/screen_kit.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/controls/toggle.hpp"
#include "tests/support/client/fake_script.hpp"
#include "tests/support/client/test_client.hpp"

namespace quorvel {
namespace {

using namespace engine;
using namespace scriptui;
using testing::ElementsAre;
using testing::HasSubstr;

using test::FakeScript;
using test::Get;
using test::Lua;
using test::ScriptCall;

struct ScriptUITest : testing::Test, test::TestClient {
    std::shared_ptr<FakeScript> Script = std::make_shared<FakeScript>();
    std::vector<std::string> Errors;
    Object& Root = Ui.Show(Blank("ModRoot"));
    ModUI Mod{Stack(), Script, ModUISource{.Name = "Picker", .ID = 7, .CodeFiles = {{"Client_PresentMenuUI.lua", ""}}},
              Root};

    ScriptUITest() {
        ModUIHooksInstalled().ShowModError = [this](StackRef, const std::optional<std::string>& name,
                                                    const std::exception& error, std::optional<GameIDType>,
                                                    std::optional<int> modID) {
            Errors.push_back(fmt::format("{} {}: {}", name.value_or("?"), modID.value_or(0), error.what()));
        };
    }

    ScriptValue UI() { return Script->GetGlobal("UI"); }

    /// Runs the menu hook with a body that builds under the root.
    void Present(std::function<void(const ScriptValue& root)> build) {
        Script->Functions["Client_PresentMenuUI"] = [build](const std::vector<ScriptValue>& args) {
            build(args.at(0));
            return ScriptValue();
        };
        Mod.Invoke("Client_PresentMenuUI", Root, {},
                   [this](const std::exception& error) { Errors.push_back(error.what()); });
        Settle();
    }
};

TEST_F(ScriptUITest, AScriptBuildsEveryKindAndHearsRealClicks) {
    std::vector<std::string> heard;
    ScriptValue checkBox;
    Present([&](const ScriptValue& root) {
        const ScriptValue column = ScriptCall(UI(), "CreateVerticalLayoutGroup", {root});
        const ScriptValue row = ScriptCall(UI(), "CreateHorizontalLayoutGroup", {column});
        ScriptCall(ScriptCall(UI(), "CreateLabel", {row}), "SetText", {"Pick a <b>side</b>"});
        const ScriptValue button = ScriptCall(UI(), "CreateButton", {row});
        ScriptCall(ScriptCall(button, "SetText", {"Attack"}), "SetOnClick", {Lua([&](auto&) {
                       heard.push_back("first");
                       return ScriptValue();
                   })});
        ScriptCall(button, "SetOnClick", {Lua([&](auto&) {
                       heard.push_back("attack");
                       return ScriptValue();
                   })});
        ScriptCall(UI(), "CreateEmpty", {column});
        checkBox = ScriptCall(UI(), "CreateCheckBox", {column});
        ScriptCall(ScriptCall(checkBox, "SetText", {"Fog"}), "SetOnValueChanged",
                   {Lua([&](const std::vector<ScriptValue>& args) {
                       heard.push_back(std::get<bool>(args.at(0)) ? "on" : "off");
                       return ScriptValue();
                   })});
        ScriptCall(ScriptCall(UI(), "CreateTextInputField", {column}), "SetPlaceholderText", {"Name"});
        ScriptCall(UI(), "CreateNumberInputField", {column});
    });
    EXPECT_THAT(Errors, testing::IsEmpty());
    // Text from a mod is shown as it stands.
    EXPECT_TRUE(Ui.Has("Pick a <b>side</b>"));
    Ui.Click("Attack");
    Ui.Click("Fog");
    ScriptCall(checkBox, "SetIsChecked", {false});
    EXPECT_THAT(heard, ElementsAre("attack", "on", "off"));
    EXPECT_EQ(Root.Child(0).RectTransform().Size(), Root.RectTransform().Size());
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
    EXPECT_EQ(Mod.Script().ElementCount(), 9u);
}

TEST_F(ScriptUITest, MembersReadBackWhatWasSetAndSettersChain) {
    Present([&](const ScriptValue& root) {
        const ScriptValue label = ScriptCall(UI(), "CreateLabel", {root});
        const ScriptValue same = ScriptCall(label, "SetPreferredWidth", {0.1});
        EXPECT_EQ(Get(same, "id"), Get(label, "id"));
        EXPECT_EQ(std::get<double>(ScriptCall(label, "GetPreferredWidth")), static_cast<double>(0.1f));
        EXPECT_EQ(std::get<double>(ScriptCall(label, "GetFlexibleWidth")), 0);
        EXPECT_TRUE(IsNil(Get(same, "madeUp")));

        const ScriptValue group = ScriptCall(UI(), "CreateHorizontalLayoutGroup", {root});
        ScriptCall(group, "SetCenter", {true});
        EXPECT_EQ(ScriptCall(group, "GetCenter"), ScriptValue(true));
        ScriptCall(group, "SetCenter", {ScriptValue()});
        EXPECT_EQ(ScriptCall(group, "GetCenter"), ScriptValue(false));

        const ScriptValue field = ScriptCall(UI(), "CreateTextInputField", {root});
        // Integers are cut toward zero and held within their range, as everywhere that mods hand the game numbers.
        for (const auto& [given, kept] : std::vector<std::pair<ScriptValue, double>>{
                 {"12", 12}, {" +7 ", 7}, {-2.9, -2}, {3e9, 2147483647}, {-3e9, -2147483648.0}}) {
            ScriptCall(field, "SetCharacterLimit", {given});
            EXPECT_EQ(ScriptCall(field, "GetCharacterLimit"), ScriptValue(kept)) << KindName(given);
        }

        const ScriptValue number = ScriptCall(UI(), "CreateNumberInputField", {root});
        EXPECT_EQ(ScriptCall(number, "GetValue"), ScriptValue(0.0));
        EXPECT_EQ(ScriptCall(number, "GetWholeNumbers"), ScriptValue(true));
        ScriptCall(number, "SetValue", {7.9});
        EXPECT_EQ(ScriptCall(number, "GetValue"), ScriptValue(7.0));
        ScriptCall(ScriptCall(number, "SetWholeNumbers", {false}), "SetValue", {2.5});
        EXPECT_EQ(ScriptCall(number, "GetValue"), ScriptValue(2.5));

        const ScriptValue button = ScriptCall(UI(), "CreateButton", {root});
        ScriptCall(button, "SetOnClick", {Lua([](auto&) { return ScriptValue(); })});
        EXPECT_TRUE(IsNil(ScriptCall(button, "GetOnClick")));
        ScriptCall(button, "SetColor", {"#ff0000"});
        EXPECT_EQ(ScriptCall(button, "GetColor"), ScriptValue("#FF0000"));
        ScriptCall(button, "SetColor", {"#FF0001"});
        EXPECT_EQ(ScriptCall(button, "GetColor"), ScriptValue("#FFFFFF"));
        ScriptCall(button, "SetTextColor", {"#FF0001"});
        EXPECT_EQ(ScriptCall(button, "GetTextColor"), ScriptValue("#FF0001"));
        ScriptCall(button, "SetInteractable", {false});
        EXPECT_EQ(ScriptCall(button, "GetInteractable"), ScriptValue(false));
    });
    EXPECT_THAT(Errors, testing::IsEmpty());
}

TEST_F(ScriptUITest, WrongArgumentsAreTheScriptsErrors) {
    const std::vector<std::pair<std::function<void(const ScriptValue&)>, std::string>> cases = {
        {[&](const ScriptValue&) { ScriptCall(UI(), "CreateLabel", {ScriptValue()}); },
         "You must pass a root element to the UI.Create functions"},
        {[&](const ScriptValue& root) { ScriptCall(UI(), "Destroy", {root}); }, "You cannot destroy the root object"},
        {[&](const ScriptValue&) {
             auto stranger = std::make_shared<ScriptTable>();
             stranger->Add("id", Guid::NewGuid().ToString());
             ScriptCall(UI(), "Destroy", {TablePtr(stranger)});
         },
         "Could not find element to destroy"},
        {[&](const ScriptValue& root) {
             ScriptCall(ScriptCall(UI(), "CreateLabel", {root}), "SetText", {ScriptValue()});
         },
         "Found nil, expected string"},
        {[&](const ScriptValue& root) {
             ScriptCall(ScriptCall(UI(), "CreateButton", {root}), "SetOnClick", {ScriptValue()});
         },
         "Found nil, expected Function"},
        {[&](const ScriptValue& root) {
             ScriptCall(ScriptCall(UI(), "CreateLabel", {root}), "SetPreferredWidth", {"wide"});
         },
         "Found String, expected Single"},
    };
    for (const auto& [script, message] : cases) {
        Errors.clear();
        Present(script);
        EXPECT_THAT(Errors, ElementsAre(message));
    }
}

// What a mod hands the screen is bounded where it is handed over, so that nothing it gives takes long to lay out.
TEST_F(ScriptUITest, WhatAModHandsTheScreenIsBounded) {
    const std::string longWord(ScriptUI::MostTextLength + 1, 'w');
    const auto options = [](std::size_t count) {
        auto list = std::make_shared<ScriptTable>();
        for (std::size_t index = 1; index <= count; ++index) {
            auto option = std::make_shared<ScriptTable>();
            option->Add("text", "Pick");
            option->Add("selected", Lua([](auto&) { return ScriptValue(); }));
            list->Add(static_cast<double>(index), TablePtr(option));
        }
        return ScriptValue(TablePtr(list));
    };
    const std::vector<std::pair<std::function<void(const ScriptValue&)>, std::string>> cases = {
        {[&](const ScriptValue& root) { ScriptCall(ScriptCall(UI(), "CreateLabel", {root}), "SetText", {longWord}); },
         "A text of 5001 characters is longer than the 5000 that a mod may show in one"},
        {[&](const ScriptValue& root) {
             ScriptCall(ScriptCall(UI(), "CreateTextInputField", {root}), "SetPlaceholderText", {longWord});
         },
         "A placeholder of 5001 characters is longer than the 5000 that a mod may show in one"},
        {[&](const ScriptValue& root) {
             ScriptCall(ScriptCall(UI(), "CreateLabel", {root}), "SetPreferredWidth", {1e9});
         },
         "PreferredWidth of 1000000000 is not a size from -10000 to 10000"},
        {[&](const ScriptValue& root) {
             ScriptCall(ScriptCall(UI(), "CreateButton", {root}), "SetFlexibleHeight", {std::nan("")});
         },
         "FlexibleHeight of NaN is not a size from -10000 to 10000"},
        {[&](const ScriptValue&) { ScriptCall(UI(), "Alert", {longWord}); },
         "An alert of 5001 characters is longer than the 5000 that a mod may show in one"},
        {[&](const ScriptValue&) {
             ScriptCall(UI(), "PromptFromList", {"Choose", options(1001)});
         },
         "A prompt of 1001 options is more than the 1000 that it may list"},
        {[&](const ScriptValue& root) {
             for (std::size_t made = 0; made <= ScriptUI::MostObjects; ++made) {
                 ScriptCall(UI(), "CreateEmpty", {root});
             }
         },
         "A mod's window may hold at most 2000 objects: this Empty is one more"},
    };
    for (const auto& [script, message] : cases) {
        Errors.clear();
        Present(script);
        EXPECT_THAT(Errors, ElementsAre(message));
    }
    // Within the bounds, all is taken.
    Errors.clear();
    Present([&](const ScriptValue& root) {
        ScriptCall(ScriptCall(UI(), "CreateLabel", {root}), "SetText", {longWord.substr(1)});
        ScriptCall(UI(), "PromptFromList", {"Choose", options(ScriptUI::MostListItems)});
    });
    EXPECT_THAT(Errors, testing::IsEmpty());
}

TEST_F(ScriptUITest, EveryRootIsProtectedAndDestroyedObjectsTakeTheirChildren) {
    ScriptValue firstRoot;
    ScriptValue row;
    ScriptValue label;
    Present([&](const ScriptValue& root) {
        firstRoot = root;
        row = ScriptCall(UI(), "CreateHorizontalLayoutGroup", {root});
        label = ScriptCall(UI(), "CreateLabel", {row});
    });
    Present([&](const ScriptValue&) {
        // The first run's objects went when this one started.
        EXPECT_EQ(ScriptCall(UI(), "IsDestroyed", {label}), ScriptValue(true));
        EXPECT_EQ(ScriptCall(UI(), "IsDestroyed", {ScriptValue()}), ScriptValue(true));
        ScriptCall(UI(), "Destroy", {label});
        EXPECT_TRUE(IsNil(ScriptCall(UI(), "CreateLabel", {row})));
        ScriptCall(UI(), "Destroy", {firstRoot});
    });
    EXPECT_THAT(Errors, ElementsAre("You cannot destroy the root object"));
    EXPECT_TRUE(Ui.Has("ModRoot"));
    EXPECT_THAT(Log, HasSubstr("Ignoring CreateObject call since parent is null"));
}

TEST_F(ScriptUITest, AFailingCallbackShowsTheModErrorAndTheGameGoesOn) {
    Present([&](const ScriptValue& root) {
        ScriptCall(ScriptCall(ScriptCall(UI(), "CreateButton", {root}), "SetText", {"Explode"}), "SetOnClick",
                   {Lua([](auto&) -> ScriptValue { throw ScriptRuntimeError("attempt to index a nil value"); })});
    });
    Ui.Click("Explode");
    EXPECT_THAT(Errors, ElementsAre("Picker 7: attempt to index a nil value"));
    EXPECT_TRUE(Ui.Has("Explode"));
}

TEST_F(ScriptUITest, AHookThatTheScriptLacksOnlyEmptiesTheRoot) {
    Present([&](const ScriptValue& root) { ScriptCall(UI(), "CreateLabel", {root}); });
    Script->Functions.clear();
    Mod.Invoke("Client_PresentMenuUI", Root);
    Settle();
    EXPECT_EQ(Root.ChildCount(), 0);
    EXPECT_THAT(Script->Loaded, ElementsAre("Client_PresentMenuUI.lua"));
}

TEST_F(ScriptUITest, APromptRunsTheChosenOption) {
    std::string chosen;
    const auto option = [&](std::string text) {
        auto table = std::make_shared<ScriptTable>();
        table->Add("text", text);
        table->Add("selected", Lua([&chosen, text](auto&) {
                       chosen = text;
                       return ScriptValue();
                   }));
        return ScriptValue(TablePtr(table));
    };
    auto options = std::make_shared<ScriptTable>();
    options->Add(1.0, option("North"));
    options->Add(2.0, option("South"));
    ScriptCall(UI(), "PromptFromList", {"Which way?", TablePtr(options)});
    Settle();
    Click("South");
    EXPECT_EQ(chosen, "South");
    EXPECT_FALSE(Showing<PromptFromList>());
}

TEST_F(ScriptUITest, AnInterceptedClickIsUsedUpUnlessTheScriptHandsItBack) {
    std::vector<ScriptUILiveGame::Intercept> pending;
    const ScriptUILiveGame live{.InterceptNextTerritoryClick = [&](auto intercept) { pending.push_back(intercept); },
                                .InterceptNextBonusLinkClick = [&](auto intercept) { pending.push_back(intercept); }};
    ModUI liveMod(Stack(), Script, ModUISource{.Name = "Live"}, Root, GameIDType(5), live);
    std::vector<ScriptValue> seen;
    const auto answering = [&](ScriptValue answer) {
        return Lua([&seen, answer](const std::vector<ScriptValue>& args) {
            seen.push_back(args.at(0));
            return answer;
        });
    };
    ScriptCall(UI(), "InterceptNextTerritoryClick", {answering(303030.0)});
    ScriptCall(UI(), "InterceptNextBonusLinkClick", {answering(ScriptValue())});
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_FALSE(pending[0]("Territory 12"));
    EXPECT_TRUE(pending[1](ScriptValue()));
    EXPECT_THAT(seen, ElementsAre(ScriptValue("Territory 12"), ScriptValue()));
}

TEST(ScriptUIColors, ColourTextReadsBackExactlyAndIsChecked) {
    for (int value = 0; value < 256; ++value) {
        const std::string text = fmt::format("#{0:02X}{0:02X}{0:02X}", value);
        EXPECT_EQ(ScriptUI::ColorToString(ScriptUI::ParseColor(fmt::format(" {} ", text))), text);
    }
    EXPECT_THAT([] { ScriptUI::ParseColor("00FF00"); },
                testing::ThrowsMessage<std::exception>(HasSubstr("Does not start with")));
    EXPECT_THAT([] { ScriptUI::ParseColor("#FFF"); },
                testing::ThrowsMessage<std::exception>(HasSubstr("Expected 6 characters in color string, only got 3")));
    EXPECT_EQ(ScriptUI::SafeButtonColor(ScriptUI::ParseColor("#ff0000")), ScriptUI::ParseColor("#FF0000"));
    EXPECT_EQ(ScriptUI::SafeButtonColor(ScriptUI::ParseColor("#FF0001")), kWhite);
}

TEST(ScriptUIFiles, AHookIsInTheFileOfItsFirstTwoWords) {
    EXPECT_EQ(ModUISource::FilenameForHook("Client_PresentConfigureUI"), "Client_PresentConfigureUI.lua");
    EXPECT_EQ(ModUISource::FilenameForHook("Server_AdvanceTurn_Order"), "Server_AdvanceTurn.lua");
}

}  // namespace
}  // namespace quorvel
