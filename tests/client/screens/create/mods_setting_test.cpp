/*
 * Takes the mods page of a template from opening to submitting and checks which mods, and which
 * settings of theirs, end up in the template being built. Open plays the server's side of the
 * whole path: the check of the template's mods, two listings and one download for each mod
 * switched on. A mod's interface is Lua code that builds controls in its row and saves into its
 * settings on submit. The tests then compare the page's rows with the settings held by the create
 * screen underneath.
 */
#include "client/screens/create/settings/mods_setting.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/screens/create/game/create_game_scene.hpp"
#include "client/screens/create/settings/customize_settings_scene.hpp"
#include "client/ui/animation/panel_animations.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/toggle.hpp"
#include "shared/foundation/markup/rich_text.hpp"
#include "shared/model/mods/mod.hpp"
#include "shared/model/mods/mod_table.hpp"
#include "shared/model/settings/create_mode.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/requests/community_requests.hpp"
#include "shared/protocol/requests/mod_requests.hpp"
#include "tests/support/client/test_client.hpp"
#include "tests/support/maps/packaged_maps.hpp"

namespace quorvel {
namespace {

// An id ties together the records that a mod has here: the template's entry, its line in the
// listing and the downloaded mod with its code.
const ModIDType kSized(12);
const ModIDType kPlain(20);
const ModIDType kHidden(30);

ModInfo Info(ModIDType id, std::string name, std::vector<std::string> tags) {
    ModInfo info;
    info.ID = id;
    info.Name = std::move(name);
    info.Approved = ModApprovedStatus::ApprovedPublic;
    info.Category = ModCategory::Standard;
    info.GithubLink = "published";
    info.Tags = std::move(tags);
    return info;
}

/// A mod whose page holds one label, and whose save grows the size in its settings by one, or alerts when told to.
Mod SizedMod(bool alerts) {
    Mod mod = Mod::Create(kSized, PlayerIDType(1), "Sized", std::string("published"));
    // The first script builds the interface when the mod's row is switched on, and the second runs
    // on submit. With the Size of 4 that Open stores, one save leaves 5; the alerting script
    // leaves the settings alone.
    mod.SetCodeFiles(
        {{"Client_PresentConfigureUI.lua",
          {.Code = "function Client_PresentConfigureUI(rootParent)\n"
                   "    UI.CreateLabel(rootParent).SetText('Size of the stack')\nend"}},
         {"Client_SaveConfigureUI.lua",
          {.Code = alerts ? "function Client_SaveConfigureUI(alert) alert('Too big') end"
                          : "function Client_SaveConfigureUI(alert) Mod.Settings.Size = Mod.Settings.Size + 1 end"}}});
    return mod;
}

struct ModsPage : testing::Test, test::TestClient {
    // Set by Open. It lies beneath the mods page, and its BuildingSettings is where a submit ends
    // up.
    CreateGame* Screen = nullptr;

    ModsPage() { test::InstallPackagedMaps(); }

    /// The create screen of a template that uses the sized mod and one that the filter will hide, then its mods page.
    ModsSetting& Open(bool alerts = false) {
        // Adds the mods to a clone, so the built-in template itself is not given them.
        GameTemplate settings = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Default).Template().Clone();
        ModTable sized;
        sized.Entries[std::string("Size")] = 4;
        settings.Mods[kSized] = ModGame{.ModID = kSized, .SettingsSerialized = SerializeModTable("Sized", sized)};
        // The child element is there to be recognised: it tells settings that were left alone from
        // settings that were written anew as an empty root.
        settings.Mods[kHidden] = ModGame{.ModID = kHidden, .SettingsSerialized = "<Root><kept/></Root>"};
        CreateGame::Open(Stack(), CreateMode::CustomSinglePlayerGame, &settings, false, false);
        Settle();
        // The template is checked against what the player has unlocked as it opens, its mods too.
        Server.Take(Message::GetModsByIDAsync)
            .Answer(std::optional(std::vector{Mod::Create(kSized, PlayerIDType(1), "Sized", "published"),
                                              Mod::Create(kHidden, PlayerIDType(1), "Hidden", "published")}));
        Ui.WaitUntil([this] { return Showing<CreateGame>() != nullptr; });
        Screen = Showing<CreateGame>();
        // The create screen asks for a listing of its own. It is answered with nothing, and the
        // three mods of the page come from the second request, sent after the click below.
        Server.Take(Message::GetModInfosAsync).Answer(std::optional(std::vector<ModInfo>{}));
        Settle();
        Click(Screen->ChangeModsBtn);
        Server.Take(Message::GetModInfosAsync)
            .Answer(std::optional(std::vector{Info(kPlain, "plain", {"Fun"}), Info(kSized, "Sized", {"Fun"}),
                                              Info(kHidden, "Hidden", {"Serious"})}));
        Settle();
        // The rows go by name, and each downloads its own mod.
        Server.Take(Message::GetModsByIDAsync)
            .Answer(std::optional(std::vector{Mod::Create(kHidden, PlayerIDType(1), "Hidden", "published")}));
        // Each download is answered and settled before the next is taken. Going by name, Hidden
        // comes before Sized, and plain, which is switched off, asks for none.
        Settle();
        // This answer carries the Lua files, unlike the bare mod given to the check above, so the
        // row's interface is built from it.
        Server.Take(Message::GetModsByIDAsync).Answer(std::optional(std::vector{SizedMod(alerts)}));
        Ui.WaitUntil([this] { return Showing<CustomizeSettingsScene>() != nullptr; });
        return *Showing<CustomizeSettingsScene>()->Owner().GetInChildren<ModsSetting>();
    }

    // Hands out a reference, so a missing row throws and fails the test at once instead of giving
    // the caller a null to follow.
    ModRow& RowOf(ModsSetting& page, ModIDType id) {
        for (ModRow* row : page.Rows()) {
            if (row->Info().ID == id) {
                return *row;
            }
        }
        throw std::logic_error("no row");
    }
};

TEST_F(ModsPage, ShowsTheModsSwitchedOnThatTheTemplateUsesAndWritesWhatTheirInterfaceSaves) {
    ModsSetting& page = Open();
    EXPECT_EQ(page.InstructionsLabel->Text(), ModsSetting::kInstructions);
    // Three rows although the template uses two mods: the page lists what the server offers, and
    // the third row starts switched off.
    ASSERT_EQ(page.Rows().size(), 3u);
    EXPECT_FALSE(RowOf(page, kPlain).Toggle->IsOn());
    ASSERT_TRUE(RowOf(page, kSized).Toggle->IsOn());
    EXPECT_TRUE(RowOf(page, kSized).PresentedUI());
    EXPECT_NE(test::Target("Size of the stack").Find(), nullptr);

    // Submitting runs the mod's save script, which raises Size from the template's 4 to 5.
    Click(Showing<CustomizeSettingsScene>()->SubmitBtn);
    Settle();
    const auto& mods = Screen->BuildingSettings->Mods;
    ASSERT_EQ(mods.size(), 2u);
    // The interface read the template's settings through `Mod.Settings`, and what it left there is stored.
    const ModTable saved = DeserializeModTable(mods.at(kSized).SettingsSerialized);
    ASSERT_EQ(saved.Entries.size(), 1u);
    const ModValue size = saved.Entries.at(std::string("Size"));
    // The number may come back from the serialized text as a double or as an integer, and either
    // is accepted as long as it equals 5.
    EXPECT_EQ(std::holds_alternative<double>(size) ? std::get<double>(size) : std::get<std::int32_t>(size), 5);
    EXPECT_EQ(mods.at(kHidden).SettingsSerialized, "<Root/>") << "a mod without an interface has no settings";
}

// A mod's own settings fold away with a slide as it is switched off, and come back the same way.
TEST_F(ModsPage, AModsSettingsSlideShutAsItIsSwitchedOffAndOpenAsItIsSwitchedOn) {
    ModsSetting& page = Open();
    ModRow& row = RowOf(page, kSized);
    engine::Object& settings = row.SettingsSlide->Owner();
    ASSERT_TRUE(row.SettingsSlide->IsExpanded());
    // The full height, against which the heights during the slide and at the end are measured.
    const float open = settings.RectTransform().LocalRect().Height;
    EXPECT_GT(open, 0);

    // The value is the state that the click leads to. At 60 the panel must be between shut and
    // open, and still active even when closing, since deactivating it at once would cut the slide
    // short. After 500 more it has arrived.
    for (const bool on : {false, true}) {
        Click(row.Toggle);
        Advance(60);
        EXPECT_TRUE(settings.IsActiveSelf()) << on;
        const float sliding = settings.RectTransform().LocalRect().Height;
        EXPECT_GT(sliding, 0) << on;
        EXPECT_LT(sliding, open) << on << ": it slides rather than jumps";
        Advance(500);
        EXPECT_EQ(settings.IsActiveSelf(), on);
        EXPECT_EQ(row.SettingsSlide->IsExpanded(), on);
    }
    EXPECT_FLOAT_EQ(settings.RectTransform().LocalRect().Height, open);
    EXPECT_THAT(Server.Pending(), testing::IsEmpty()) << "a mod whose settings were built is not fetched again";
}

TEST_F(ModsPage, AModTheFilterHidesKeepsItsEntryAndItsSettings) {
    ModsSetting& page = Open();
    Click(page.FilterBtn);
    Server.Take(Message::GetTagsAsync).Answer(std::optional(std::vector<std::string>{"Fun", "Serious"}));
    Settle();
    Click("Fun");
    Settle();
    EXPECT_EQ(page.FilterBtn->Text(), RichTextUtility::Literal("Filter: #Fun"));
    ASSERT_EQ(page.Rows().size(), 2u);
    // The filtered page has new rows, so Sized is downloaded again. Hidden has no row now and asks
    // for nothing.
    Server.Take(Message::GetModsByIDAsync).Answer(std::optional(std::vector{SizedMod(false)}));
    Settle();
    Click(RowOf(page, kSized).Toggle);
    Click(Showing<CustomizeSettingsScene>()->SubmitBtn);
    Settle();
    const auto& mods = Screen->BuildingSettings->Mods;
    EXPECT_FALSE(mods.contains(kSized)) << "switched off on the filtered page";
    ASSERT_TRUE(mods.contains(kHidden));
    // With a row of its own, this mod's settings would have been rewritten as "<Root/>", as the
    // first test shows. Without one, the entry has to pass through the submit as it was.
    EXPECT_EQ(mods.at(kHidden).SettingsSerialized, "<Root><kept/></Root>");
}

TEST_F(ModsPage, AModThatAlertsOrCouldNotBeDownloadedNeverReachesTheTemplate) {
    ModsSetting& page = Open(true);
    Click(RowOf(page, kPlain).Toggle);
    // The request succeeds but the list is empty, so the mod is missing from the answer without
    // any error being raised.
    Server.Take(Message::GetModsByIDAsync).Answer(std::optional(std::vector<Mod>{}));
    Settle();
    EXPECT_FALSE(RowOf(page, kPlain).Toggle->IsOn()) << "a mod that could not be had is switched off";

    // Copied before the submit. Comparing all the mods afterwards shows that one alert holds back
    // the whole page: Hidden, which did not alert, keeps its old settings too.
    const GameTemplate before = Screen->BuildingSettings->Clone();
    Click(Showing<CustomizeSettingsScene>()->SubmitBtn);
    Settle();
    EXPECT_EQ(AlertText(), "Too big");
    ASSERT_NE(Showing<CustomizeSettingsScene>(), nullptr) << "the page stays open";
    EXPECT_EQ(Screen->BuildingSettings->Mods, before.Mods);
}

}  // namespace
}  // namespace quorvel
