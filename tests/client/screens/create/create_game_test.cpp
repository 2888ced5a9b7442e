#include <cstdlib>
#include <filesystem>
#include <functional>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/chat/profile/mini_profile.hpp"
#include "client/platform/services/clean_memory.hpp"
#include "client/screens/create/game/create_game_rows.hpp"
#include "client/screens/create/game/create_game_scene.hpp"
#include "client/screens/create/maps/map_browser_scene.hpp"
#include "client/screens/create/players/manage_players_scene.hpp"
#include "client/screens/create/players/slot_picker_dialog.hpp"
#include "client/screens/create/settings/card_settings_control.hpp"
#include "client/screens/create/settings/custom_scenario_setting.hpp"
#include "client/screens/create/settings/customize_settings_scene.hpp"
#include "client/screens/create/settings/distribution_setting.hpp"
#include "client/screens/create/settings/setting_controls.hpp"
#include "client/screens/create/slots/level_data_dialog.hpp"
#include "client/screens/create/teams/configure_teams_dialog.hpp"
#include "client/screens/create/templates/load_template_scene.hpp"
#include "client/screens/create/templates/save_template_scene.hpp"
#include "client/screens/scenarios/add_special_unit_dialog.hpp"
#include "client/screens/scenarios/custom_scenario_editor.hpp"
#include "client/ui/animation/panel_animations.hpp"
#include "client/ui/notifications/tooltip.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/controls/scroll_view.hpp"
#include "engine/controls/tab_strip.hpp"
#include "engine/controls/toggle.hpp"
#include "engine/math/matrix.hpp"
#include "engine/services/clipboard.hpp"
#include "engine/ui/theme.hpp"
#include "shared/authority/local/server_game_sp.hpp"
#include "shared/authority/setup/settings_table/create_setting_info.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/markup/rich_text.hpp"
#include "shared/foundation/messages/lobby_message_types.hpp"
#include "shared/foundation/messages/map_message_types.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/web/links.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/map/distribution_mode.hpp"
#include "shared/model/mods/mod.hpp"
#include "shared/model/settings/coins.hpp"
#include "shared/model/settings/create_mode.hpp"
#include "shared/model/settings/custom_scenario.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/settings/game_template_info.hpp"
#include "shared/model/settings/pure_skill.hpp"
#include "shared/model/settings/settings_equality.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/protocol/requests/friend_requests.hpp"
#include "shared/protocol/requests/lobby_requests.hpp"
#include "shared/protocol/requests/map_requests.hpp"
#include "shared/protocol/requests/mod_requests.hpp"
#include "shared/protocol/requests/template_requests.hpp"
#include "shared/viewmodels/caches/map_details_cache.hpp"
#include "shared/viewmodels/create/create_vm.hpp"
#include "shared/viewmodels/create/settings_pages/customize_settings_screen_vm.hpp"
#include "shared/viewmodels/create/settings_pages/setting_vm.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"
#include "shared/viewmodels/singleplayer/spe_vm.hpp"
#include "tests/support/client/test_client.hpp"
#include "tests/support/maps/packaged_maps.hpp"

namespace quorvel {
namespace {

TEST(CreateGameRows, LuckIsRoundedToTheNearestPercent) {
    for (const auto& [luck, percent] : {std::pair{0.29, 29}, {0.57, 57}, {0.58, 58}, {0.0, 0}, {1.0, 100}}) {
        EXPECT_EQ(CreateGameRows::LuckPercent(luck), percent) << luck;
    }
}

TEST(CreateGameRows, TheArmyRowNamesOnlyWhatIsTurnedOn) {
    GameTemplate settings;
    settings.LuckModifier = 0.16;
    settings.BonusArmyPer = 1;
    settings.OverriddenBonuses = {{BonusIDType(1), 3}, {BonusIDType(2), 0}};
    settings.CommerceArmyCostMultiplier = 4;
    EXPECT_EQ(CreateGameRows::Army(settings),
              "Base income: 5\nFog: Normal Fog\nMove order: Cycle\nCommerce game.  Army multiplier = 4\n"
              "Luck modifier: 16%\nRounding mode: Straight round\nBonus army for every 1 territory\n"
              "2 bonuses overridden");
    EXPECT_EQ(CreateGameRows::Cards(settings), "None");
    EXPECT_EQ(CreateGameRows::Prerequisites(settings), "None");
}

TEST(CreateGameRows, TheBootRowSaysWhatABankedBootGainsEachTurn) {
    GameTemplate settings;
    settings.DirectBootTime = TimeSpan::FromMinutes(3);
    settings.AutoBootTime = TimeSpan::FromMinutes(3);
    settings.InstantSurrender = true;
    settings.RealTimeGame = true;
    settings.BankingBootTimes = 30;
    settings.InitialBank = TimeSpan::FromMinutes(2);
    EXPECT_EQ(CreateGameRows::BootAndSurrender(settings),
              "Direct boot: 3 minutes (auto)\nInitial Bank: 2 minutes\n"
              "Receives 30 seconds per minute (added on turn advance)");
    // Banking that is set but gains nothing says nothing of a gain.
    settings.BankingBootTimes = 0;
    EXPECT_EQ(CreateGameRows::BootAndSurrender(settings), "Direct boot: 3 minutes (auto)\nInitial Bank: 2 minutes");
}

struct CustomGame : testing::Test, test::TestClient {
    std::vector<LocalGamePtr> Launched;

    CustomGame() {
        test::InstallPackagedMaps();
        SPEVM::Init({.LaunchGame = [this](StackRef, LocalGamePtr game) { Launched.push_back(std::move(game)); }});
    }

    CreateGame& OpenCustomGame(const GameTemplate* from = nullptr) {
        CreateGame::Open(Stack(), CreateMode::CustomSinglePlayerGame, from, false, false);
        if (from) {
            AnswerModsOfTheCheck(*from);
        }
        Ui.WaitUntil([this] { return Showing<CreateGame>() != nullptr; });
        Settle();
        return *Showing<CreateGame>();
    }

    /// A template that the screen opens with is checked against what the player has unlocked, mods included.
    void AnswerModsOfTheCheck(const GameTemplate& from) {
        Settle();
        if (from.Mods.empty()) {
            return;
        }
        std::vector<Mod> mods;
        for (const auto& [id, mod] : from.Mods) {
            mods.push_back(Mod::Create(id, PlayerIDType(1), "Mod", "published"));
        }
        Server.Take(Message::GetModsByIDAsync).Answer(std::optional(std::move(mods)));
        Settle();
    }

    static const GameTemplate& Default() {
        return BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Default).Template();
    }

    /// Opens the editor of the distribution page's custom scenario, once the page has been switched to one.
    CustomScenarioEditor& OpenScenarioEditor(CustomScenarioSetting& control) {
        Click(control.LaunchCustomScenarioBtn);
        Ui.WaitUntil([this] { return Showing<CustomScenarioEditor>() != nullptr; });
        Settle();
        return *Showing<CustomScenarioEditor>();
    }

    /// Gives the first four territories of the editor's map to slots A to D, by their keys, with `firstArmies`, one
    /// more, and so on; `andThen` finishes each territory. Returns the territories in slot order.
    std::vector<TerritoryIDType> DrawFourSlots(CustomScenarioEditor& editor, int firstArmies,
                                               const std::function<void(std::size_t)>& andThen = {}) {
        std::vector<TerritoryIDType> drawn;
        for (TerritoryIDType id : Keys(editor.Scenario.Territories)) {
            if (drawn.size() < 4) {
                drawn.push_back(id);
            }
        }
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            editor.SelectTerritory(drawn[i]);
            Press(static_cast<engine::KeyCode>(static_cast<int>(engine::KeyCode::A) + static_cast<int>(i)));
            Fill(editor.ArmiesBox, std::to_string(firstArmies + static_cast<int>(i)));
            if (andThen) {
                andThen(i);
            }
        }
        return drawn;
    }
};

TEST_F(CustomGame, StartsWithYouAgainstThreeAIs) {
    CreateGame& screen = OpenCustomGame();
    EXPECT_EQ(SceneName(), "Custom Game");
    EXPECT_EQ(screen.PlayersHeaderText->Text(), "4 Players");
    EXPECT_FALSE(screen.TopSectionContainer->IsActiveSelf());
    EXPECT_FALSE(screen.BootSurrenderContainer->IsActiveSelf());
}

// The template that the screen opens with is taken as a loaded one is: its seats are fitted to the mode, and what the
// player has not unlocked is reverted at once, after saying which.
TEST_F(CustomGame, ATemplateOpenedIsFittedToTheModeAndWhatIsNotUnlockedIsRevertedAtOnce) {
    SignInAs(7);
    GameTemplate own = Default().Clone();
    own.ID = TemplateIDType(GameTemplate::MaxBuiltInTemplateID + 5);
    own.FogLevel = GameFogLevel::ExtremeFog;
    for (const char* invite :
         {PlayerInvite::LocalNonSignedInPlayer, "4242", "ada@example.com", PlayerInvite::AIPlayer, "7", "4242"}) {
        own.InvitedPlayers.push_back({.InviteString = invite});
    }
    struct Case {
        CreateMode Mode;
        std::vector<std::string> Seats;
    };
    for (const auto& [mode, seats] :
         {Case{CreateMode::CustomSinglePlayerGame, {PlayerInvite::LocalNonSignedInPlayer, PlayerInvite::AIPlayer}},
          Case{CreateMode::MultiPlayer, {"7", "4242", "ada@example.com", PlayerInvite::AIPlayer}}}) {
        SCOPED_TRACE(EnumName(mode));
        CreateGame::Open(Stack(), mode, &own, false, false);
        Settle();
        if (mode == CreateMode::MultiPlayer) {
            PlayerSearchReturn named;
            named.Results.push_back({.Name = "Ada", .PlayerID = PlayerIDType(7)});
            named.Results.push_back({.Name = "Bram", .PlayerID = PlayerIDType(4242)});
            Server.Take(Message::PlayerSearchByIDAsync).Answer(std::optional(named));
        }
        Ui.WaitUntil([this] { return Showing<CreateGame>() != nullptr; });
        Settle();
        CreateGame& screen = *Showing<CreateGame>();
        EXPECT_THAT(
            AlertText(),
            testing::Optional(testing::StartsWith("This template uses some settings you haven't unlocked yet.")));
        Press(engine::KeyCode::Escape);
        EXPECT_EQ(screen.BuildingSettings->FogLevel, GameFogLevel::Foggy);
        EXPECT_TRUE(screen.TemplateCustomized()) << "the settings are no longer the template's";
        EXPECT_EQ(screen.TemplatesHeader->Text(), "Template: " + RichTextUtility::Literal(own.TemplateName) + "*");
        std::vector<std::string> shown;
        for (const PlayerInvite& invite : screen.BuildingSettings->InvitedPlayers) {
            shown.push_back(invite.InviteString);
        }
        EXPECT_EQ(shown, seats);
        screen.Close();
        Settle();
    }
}

TEST_F(CustomGame, OpeningAndConfirmingTheTeamsUntouchedChangesNothing) {
    CreateGame& screen = OpenCustomGame();
    const GameTemplate before = screen.BuildingSettings->Clone();
    Click(screen.TeamsBtn);
    Click(Showing<ConfigureTeamsDialog>()->OkayBtn);
    EXPECT_EQ(GameTemplateSettingsEquality::FirstDifference(before, *screen.BuildingSettings), std::nullopt);
}

TEST_F(CustomGame, AnotherMapTakesItsOwnDistributionWhileTheSameMapChangesNothing) {
    CreateGame& screen = OpenCustomGame();
    screen.BuildingSettings->OverriddenBonuses = {{BonusIDType(1), 9}};
    const MapIDType caldera(36812);
    const auto choose = [&](MapIDType mapID) {
        Click(screen.ChangeMapBtn);
        if (std::ranges::count(Server.Pending(), MessageTypes::GetMaps) > 0) {
            std::vector<MapInfo> listed(2);
            listed[0].MapID = screen.BuildingSettings->MapID;
            listed[1].MapID = caldera;
            Server.Take(Message::GetMapsAsync).Answer(std::optional(listed));
        }
        Settle();
        Showing<MapBrowserScene>()->MapSelected(mapID);
        Settle();
    };
    choose(screen.BuildingSettings->MapID);
    EXPECT_FALSE(screen.TemplateCustomized());
    EXPECT_EQ(screen.BuildingSettings->OverriddenBonuses.size(), 1u);

    choose(caldera);
    Ui.WaitUntil([&] { return screen.BuildingSettings->MapID == caldera; });
    EXPECT_TRUE(screen.TemplateCustomized());
    EXPECT_TRUE(screen.BuildingSettings->OverriddenBonuses.empty());
    EXPECT_EQ(screen.BuildingSettings->DistributionModeID, test::PackagedMap(caldera)->DefaultDistributionMode);
    EXPECT_EQ(screen.MapNameLabel->Text(), RichTextUtility::Literal("Caldera"));
}

TEST_F(CustomGame, EverySettingOfEveryPageHasAControlAndOneThatNoPageShowsStopsThePage) {
    CreateGame& screen = OpenCustomGame();
    Click(screen.ChangeArmyBtn);
    CustomizeSettingsScene& page = *Showing<CustomizeSettingsScene>();
    std::vector<std::unique_ptr<CreateVM>> creates;
    std::vector<std::unique_ptr<CustomizeSettingsScreenVM>> pages;
    for (const CreateMode mode : {CreateMode::MultiPlayer, CreateMode::CustomSinglePlayerGame,
                                  CreateMode::SinglePlayerLevel, CreateMode::Tournament}) {
        CreateVM& create = *creates.emplace_back(std::make_unique<CreateVM>());
        create.Mode = mode;
        create.Stack = Stack();
        create.BuildingSettings = screen.BuildingSettings;
        for (const CreateSettingInfoCategory category :
             {CreateSettingInfoCategory::InitialDistribution, CreateSettingInfoCategory::Army,
              CreateSettingInfoCategory::Card, CreateSettingInfoCategory::OpenSeats,
              CreateSettingInfoCategory::BootSurrender, CreateSettingInfoCategory::Mods}) {
            for (SettingVM* setting :
                 pages.emplace_back(std::make_unique<CustomizeSettingsScreenVM>(create))->CreatePage(category)) {
                EXPECT_NO_THROW(page.CreateSettingControl(*setting))
                    << EnumName(mode) << " " << setting->CreateInfo->ID;
            }
        }
    }
    const std::vector<SettingVM*> pureSkill =
        pages.emplace_back(std::make_unique<CustomizeSettingsScreenVM>(screen.Create()))
            ->CreatePage(CreateSettingInfoCategory::PureSkill);
    ASSERT_FALSE(pureSkill.empty());
    try {
        page.CreateSettingControl(*pureSkill.front());
        ADD_FAILURE() << "the pure-skill row has no control on a page";
    } catch (const std::logic_error& error) {
        EXPECT_THAT(error.what(), testing::StartsWith("Unexpected type: "));
    }
    // The controls made here hold the view-models above, which go before the page would.
    page.Close();
    Settle();
}

TEST_F(CustomGame, TheModsRowNamesEachModOnceTheServerHasNamedIt) {
    GameTemplate withMod = Default().Clone();
    withMod.Mods[ModIDType(12)] = ModGame{.ModID = ModIDType(12)};
    CreateGame& screen = OpenCustomGame(&withMod);
    EXPECT_EQ(screen.ModsLabel->Text(), "") << "written once the names are in";
    ModInfo info;
    info.ID = ModIDType(12);
    info.Name = "Stack Limit <b>";
    Server.Take(Message::GetModInfosAsync).Answer(std::optional(std::vector{info}));
    Settle();
    EXPECT_EQ(screen.ModsLabel->Text(), RichTextUtility::Literal("Mod: Stack Limit <b>"));
    screen.RefreshAll();
    EXPECT_TRUE(Server.Pending().empty()) << "names are asked for once";
}

TEST_F(CustomGame, EachRowShowsTheIconsOfItsOwnUnusualSettings) {
    GameTemplate chosen = Default().Clone();
    chosen.FogLevel = GameFogLevel::NoFog;
    chosen.Commanders = true;
    chosen.Mods.clear();
    CreateGame& screen = OpenCustomGame(&chosen);
    const auto names = [](const engine::ObjectRef& row) {
        std::vector<std::string> all;
        for (const engine::Object* child : row->Children()) {
            all.push_back(child->Name());
        }
        return all;
    };
    EXPECT_EQ(names(screen.ArmyIcons).size(), 2u) << "commanders and fog";
    EXPECT_EQ(names(screen.CardIcons).size(), 1u);
    EXPECT_FALSE(screen.ModIcons->IsActiveSelf());
    EXPECT_FALSE(screen.PlayerIcons->IsActiveSelf()) << "nobody on a team";
}

TEST_F(CustomGame, AGameStartsWithExactlyTheSettingsChosen) {
    GameTemplate chosen = Default().Clone();
    chosen.FogLevel = GameFogLevel::NoFog;
    chosen.LuckModifier = 0.29;
    chosen.Cards.clear();
    chosen.SetCard(CardGameReinforcement(4, 1, 1, 0, ReinforcementCardMode::Fixed, 0, 7));
    CreateGame& screen = OpenCustomGame(&chosen);

    Click(screen.TeamsBtn);
    auto& teams = *Showing<ConfigureTeamsDialog>();
    Click(teams.FixedTeamsToggle);
    Fill(teams.FixedBox, "2");
    Click(teams.OkayBtn);
    EXPECT_EQ(screen.TeamsBtn->Text(), "2 fixed teams");
    Click(screen.CreateGameBtn);
    Ui.WaitUntil([this] { return !Launched.empty(); });

    const GameSettings& started = Launched.front()->Settings();
    EXPECT_EQ(started.FogLevel, GameFogLevel::NoFog);
    EXPECT_EQ(started.LuckModifier, 0.29);
    ASSERT_EQ(started.Cards.size(), 1u);
    EXPECT_EQ(started.Cards.begin()->second->Description(), chosen.Cards.begin()->second->Description());
    std::map<int, int> perTeam;
    for (const auto& [id, player] : Launched.front()->Game.Players) {
        ++perTeam[player.Team.GetValue()];
    }
    EXPECT_EQ(perTeam, (std::map<int, int>{{0, 2}, {1, 2}}));
}

TEST_F(CustomGame, TheDistributionPageShowsWhereTheChosenModeHandsOutTerritories) {
    for (const auto& size : {test::kDesktopScreen, test::kPhoneScreen}) {
        Ui.Resize(size);
        CreateGame& screen = OpenCustomGame();
        Click(screen.ChangeInitialDistributionBtn);
        Settle();
        auto& page = *Showing<CustomizeSettingsScene>();
        DistributionSetting& modes = *page.Owner().GetAllInChildren<DistributionSetting>().front();
        const auto pictured = [&] {
            return modes.DistributionImage->Owner().IsActiveInHierarchy() &&
                   static_cast<bool>(modes.DistributionImage->Sprite());
        };
        Ui.WaitUntil(pictured);
        EXPECT_EQ(modes.PicturedMode(), modes.GetState()) << size.Size.x;
        // The picture follows the choice, and the choice is what the page submits.
        const auto warlords =
            std::ranges::find_if(modes.Buttons, [&](const engine::ToggleRef& button) { return !button->IsOn(); });
        ASSERT_NE(warlords, modes.Buttons.end());
        Click(*warlords);
        Ui.WaitUntil(pictured);
        EXPECT_EQ(modes.PicturedMode(), modes.GetState());
        const DistributionIDType chosen = modes.GetState();
        EXPECT_NE(chosen, screen.BuildingSettings->DistributionModeID);
        Click(page.SubmitBtn);
        EXPECT_EQ(screen.BuildingSettings->DistributionModeID, chosen);
        screen.Close();
        Settle();
    }
}

TEST_F(CustomGame, EachControlOfTheDistributionPageLeadsToItsOwnHelpPage) {
    ZkUtility::SetWikiRoot("https://wiki.play.example/");
    SignInAs(7).Flags.Enable(PlayerFlags::CanUseWastelands);
    for (const auto& size : {test::kDesktopScreen, test::kPhoneScreen}) {
        Ui.Resize(size);
        CreateGame& screen = OpenCustomGame();
        Click(screen.ChangeInitialDistributionBtn);
        Settle();
        auto& page = *Showing<CustomizeSettingsScene>();
        auto& modes = *page.Owner().GetAllInChildren<DistributionSetting>().front();
        auto& wastelands = *page.Owner().GetAllInChildren<WastelandSetting>().front();
        auto& scenario = *page.Owner().GetAllInChildren<CustomScenarioSetting>().front();
        OpenedUrls.clear();
        for (const engine::ButtonRef& help :
             {modes.WikiBtn, wastelands.WikiBtn, scenario.NormalWikiBtn, scenario.WikiBtn}) {
            ASSERT_TRUE(help->Owner().IsActiveInHierarchy()) << size.Size.x;
            Click(help);
        }
        EXPECT_THAT(OpenedUrls, testing::ElementsAre("https://wiki.play.example/Initial_Territory_Distribution",
                                                     "https://wiki.play.example/Wastelands",
                                                     "https://wiki.play.example/Normal_Distribution",
                                                     "https://wiki.play.example/Custom_Scenario"))
            << size.Size.x;
        EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty()) << size.Size.x;
        screen.Close();
        Settle();
    }
}

TEST_F(CustomGame, TheFogPageOffersTheLevelsThePlayerMayUseEachWithItsPicture) {
    const auto namesOf = [](const FogSetting& fog) {
        std::vector<std::string> names;
        for (const engine::ToggleRef& button : fog.Buttons) {
            names.push_back(button->Owner().Name());
        }
        return names;
    };
    {
        CreateGame& screen = OpenCustomGame();
        Click(screen.ChangeArmyBtn);
        FogSetting& fog = *Showing<CustomizeSettingsScene>()->Owner().GetAllInChildren<FogSetting>().front();
        EXPECT_THAT(namesOf(fog), testing::ElementsAre("FogMode_NoFog", "FogMode_LightFog", "FogMode_Foggy"));
        EXPECT_FALSE(fog.Note->Owner().IsActiveSelf());
        screen.Close();
        Settle();
    }
    SignInAs(7).Flags.Enable(PlayerFlags::CanUseHighFog);
    for (const auto& size : {test::kDesktopScreen, test::kPhoneScreen}) {
        Ui.Resize(size);
        CreateGame& screen = OpenCustomGame();
        Click(screen.ChangeArmyBtn);
        auto& page = *Showing<CustomizeSettingsScene>();
        FogSetting& fog = *page.Owner().GetAllInChildren<FogSetting>().front();
        EXPECT_THAT(namesOf(fog),
                    testing::ElementsAre("FogMode_NoFog", "FogMode_LightFog", "FogMode_Foggy", "FogMode_ModerateFog",
                                         "FogMode_VeryFoggy", "FogMode_ExtremeFog"));
        EXPECT_EQ(fog.Note->Text(),
                  "For Dense Fog, Heavy Fog, and Complete Fog, it's recommended to include the spy card, "
                  "reconnaissance card, or surveillance card");
        const auto pictured = [&] { return static_cast<bool>(fog.Image->Sprite()); };
        Ui.WaitUntil(pictured);
        EXPECT_EQ(fog.PicturedLevel(), screen.BuildingSettings->FogLevel);
        // Each level's own picture follows the choice, and the choice is what the page submits.
        for (const GameFogLevel level : {GameFogLevel::ExtremeFog, GameFogLevel::NoFog, GameFogLevel::VeryFoggy}) {
            const engine::Sprite before = fog.Image->Sprite();
            const auto button = std::ranges::find_if(fog.Buttons, [&](const engine::ToggleRef& each) {
                return each->Owner().Name() == "FogMode_" + EnumName(level);
            });
            ASSERT_NE(button, fog.Buttons.end());
            Click(*button);
            Ui.WaitUntil([&] { return fog.Image->Sprite().Source != before.Source; });
            EXPECT_EQ(fog.PicturedLevel(), level) << size.Size.x;
            EXPECT_EQ(fog.GetState(), level);
        }
        EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty()) << size.Size.x;
        Click(page.SubmitBtn);
        EXPECT_EQ(screen.BuildingSettings->FogLevel, GameFogLevel::VeryFoggy);
        screen.Close();
        Settle();
    }
}

TEST_F(CustomGame, AnArmyCapTypedOnTheArmyPageIsTheOneTheGameKeeps) {
    for (const auto& size : {test::kDesktopScreen, test::kPhoneScreen}) {
        Ui.Resize(size);
        CreateGame& screen = OpenCustomGame();
        Click(screen.ChangeArmyBtn);
        auto* page = Showing<CustomizeSettingsScene>();
        ASSERT_TRUE(page);
        auto& cap = *page->Owner().GetAllInChildren<FloatingCheckBoxAndSliderSetting>().front();
        Click(cap.Check);
        Ui.Fill(cap.Box, "2.1");
        EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty()) << size.Size.x;
        Click(page->SubmitBtn);
        ASSERT_EQ(Showing<CustomizeSettingsScene>(), nullptr) << AlertText().value_or("");
        // Ten armies of income cap at 21, as the player asked, not at 20.
        EXPECT_EQ(screen.BuildingSettings->ArmyCap, 2.1) << size.Size.x;

        Click(screen.ChangeArmyBtn);
        page = Showing<CustomizeSettingsScene>();
        ASSERT_TRUE(page);
        EXPECT_EQ(page->Owner().GetAllInChildren<FloatingCheckBoxAndSliderSetting>().front()->Box->Text(), "2.1");
        Click(page->SubmitBtn);
        EXPECT_EQ(screen.BuildingSettings->ArmyCap, 2.1) << "a cap left as it was is kept";
        screen.Close();
        Settle();
    }
}

TEST_F(CustomGame, AScenarioDrawnInTheEditorIsTheOneTheGameStartsFrom) {
    CreateGame& screen = OpenCustomGame();
    Click(screen.ChangeInitialDistributionBtn);
    auto& page = *Showing<CustomizeSettingsScene>();
    auto& control = *page.Owner().GetAllInChildren<CustomScenarioSetting>().front();
    Click(control.CustomScenarioToggle);
    for (auto* mode : page.Owner().GetAllInChildren<DistributionSetting>()) {
        EXPECT_FALSE(mode->Owner().IsActiveInHierarchy()) << "a scenario leaves no distribution mode to choose";
    }
    CustomScenarioEditor& editor = OpenScenarioEditor(control);

    // Four territories, one for each player, each with its armies and a commander.
    const std::vector<TerritoryIDType> drawn = DrawFourSlots(editor, 10, [&](std::size_t) {
        Click(editor.AddSpecialUnitBtn);
        Click(Showing<AddSpecialUnitDialog>()->AddSpecialUnitBtns[0]);
    });
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        ASSERT_EQ(editor.Scenario.Territories.at(drawn[i]).Slot, SlotType(static_cast<int>(i)))
            << "selecting the box's text with Ctrl+A is no slot's key";
    }
    Click(editor.SaveBtn);
    ASSERT_EQ(Showing<CustomScenarioEditor>(), nullptr) << AlertText().value_or("");
    EXPECT_EQ(control.ScenarioSummaryLabel->Text(), "A scenario of 4 slots: A, B, C, D");
    Click(page.SubmitBtn);
    ASSERT_EQ(Showing<CustomizeSettingsScene>(), nullptr) << AlertText().value_or("");

    Click(screen.CreateGameBtn);
    Ui.WaitUntil([this] { return !Launched.empty(); });
    const ServerGameSP& game = *Launched.front();
    ASSERT_NE(game.Settings().CustomScenario.get(), nullptr);
    EXPECT_EQ(game.Settings().DistributionModeID, DistributionMode::CustomScenario);
    const GameStanding& standing = *game.LatestTurnStanding;
    HashSet<PlayerIDType> owners;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        const TerritoryStanding& territory = standing.Territories.at(drawn[i]);
        EXPECT_FALSE(territory.IsNeutral());
        EXPECT_EQ(territory.NumArmies.NumArmies(), 10 + static_cast<int>(i));
        // The commanders stand on the map only in a game with commanders, which a new player has not unlocked.
        EXPECT_EQ(game.Settings().CustomScenario->Territories.at(drawn[i]).Units().size(), 1u);
        owners.insert(territory.OwnerPlayerID);
    }
    EXPECT_EQ(owners.size(), 4u) << "each slot is a player of its own";
}

// Saving checks the settings against the player's rights first, and the rows show what was reverted on the way.
TEST_F(CustomGame, SettingsRevertedAsATemplateIsSavedLeaveItsRows) {
    SignInAs(7);
    CreateGame& screen = OpenCustomGame();
    screen.BuildingSettings->LocalDeployments = true;
    screen.RefreshAll();
    screen.SetDirty(true);
    ASSERT_THAT(screen.ArmyLabel->Text(), testing::HasSubstr("Local Deployments"));

    Click(screen.SaveTemplateBtn);
    Fill(Showing<SaveTemplateScene>()->TemplateNameBox, "Mine");
    Click(Showing<SaveTemplateScene>()->SaveBtn);
    Settle();
    ASSERT_TRUE(AlertText().value_or("").starts_with("This template uses some settings you haven't unlocked yet."));
    Click("Okay");
    Settle();
    const auto create = Server.Take(Message::CreateTemplateAsync);
    EXPECT_FALSE(std::get<1>(create.Arguments).LocalDeployments);
    create.Answer(TemplateIDType(56));
    Settle();
    ASSERT_EQ(Showing<SaveTemplateScene>(), nullptr);
    EXPECT_THAT(screen.ArmyLabel->Text(), testing::Not(testing::HasSubstr("Local Deployments")));
}

TEST_F(CustomGame, ATemplateIsSavedRenamedAndDeletedFromTheCreateScreen) {
    SignInAs(7);
    CreateGame& screen = OpenCustomGame();
    EXPECT_FALSE(screen.SaveTemplateBtn->IsInteractable()) << "nothing to save while the settings are as loaded";
    EXPECT_FALSE(screen.RenameTemplateBtn->Owner().IsActiveSelf()) << "the built-in template is nobody's";
    screen.BuildingSettings->FogLevel = GameFogLevel::NoFog;
    screen.SetDirty(true);

    Click(screen.SaveTemplateBtn);
    auto* save = Showing<SaveTemplateScene>();
    ASSERT_NE(save, nullptr);
    Click(save->SaveBtn);
    EXPECT_EQ(AlertText(), "Please enter a template name");
    Press(engine::KeyCode::Escape);
    Fill(save->TemplateNameBox, "  Open skies ");
    Click(save->SaveBtn);
    const auto create = Server.Take(Message::CreateTemplateAsync);
    EXPECT_EQ(std::get<1>(create.Arguments).TemplateName, "Open skies");
    EXPECT_EQ(std::get<1>(create.Arguments).FogLevel, GameFogLevel::NoFog);
    create.Answer(TemplateIDType(55));
    Settle();
    EXPECT_EQ(Showing<SaveTemplateScene>(), nullptr);
    EXPECT_EQ(screen.BuildingSettings->ID, TemplateIDType(55));
    EXPECT_FALSE(screen.TemplateCustomized());
    EXPECT_TRUE(screen.RenameTemplateBtn->Owner().IsActiveSelf());
    EXPECT_NE(screen.TemplateUrl->Text().find("SinglePlayer?TemplateID=55"), std::string::npos);
    Click(screen.TemplateUrl);
    EXPECT_EQ(engine::Clipboard::Text(), screen.TemplateUrl->Text()) << "selecting the address copies it";

    Click(screen.RenameTemplateBtn);
    save = Showing<SaveTemplateScene>();
    EXPECT_EQ(save->TemplateNameBox->Text(), "Open skies");
    Fill(save->TemplateNameBox, "Clear skies");
    Fill(save->TemplateDescriptionBox, "  Wide views ");
    Click(save->SaveBtn);
    Server.Take(Message::GetTemplateAsync).Answer(std::optional(screen.BuildingSettings->Clone()));
    Settle();
    const auto update = Server.Take(Message::UpdateTemplateAsync);
    EXPECT_EQ(std::get<1>(update.Arguments).TemplateName, "Clear skies");
    EXPECT_EQ(std::get<1>(update.Arguments).TemplateDescription, "  Wide views ") << "a description is kept as typed";
    update.Answer();
    Settle();
    EXPECT_EQ(screen.BuildingSettings->TemplateName, "Clear skies");
    EXPECT_EQ(screen.BuildingSettings->TemplateDescription, "  Wide views ") << "as the server keeps it";
    EXPECT_EQ(screen.TemplatesHeader->Text(), "Template: " + RichTextUtility::Literal("Clear skies"));

    Click(screen.DeleteTemplateBtn);
    Click("Yes, delete the template");
    Server.Take(Message::DeleteTemplateAsync).Answer();
    Settle();
    EXPECT_EQ(screen.BuildingSettings->ID, GameTemplate::NonAssignedTemplateID);
    EXPECT_TRUE(screen.TemplateCustomized());
    EXPECT_FALSE(screen.DeleteTemplateBtn->Owner().IsActiveSelf());
}

TEST_F(CustomGame, TeamsThatCannotMakeAGameAreRefusedAndNothingStarts) {
    struct Case {
        std::string Name;
        std::function<void(GameTemplate&)> Change;
        std::string Refusal;
    };
    for (const Case& each : {
             Case{"one team",
                  [](GameTemplate& settings) {
                      for (PlayerInvite& invite : settings.InvitedPlayers) {
                          invite.Team = TeamIDType(0);
                      }
                  },
                  "You cannot put all players on the same team."},
             Case{"random teams of everyone", [](GameTemplate& settings) { settings.AtStartDivideIntoTeamsOf = 4; },
                  "You are diving your players into teams of 4, yet you only added 4 players. You should add at "
                  "least 8 players or change the team setup."},
         }) {
        SCOPED_TRACE(each.Name);
        CreateGame& screen = OpenCustomGame();
        each.Change(*screen.BuildingSettings);
        Click(screen.CreateGameBtn);
        Settle();
        EXPECT_EQ(AlertText(), each.Refusal);
        Press(engine::KeyCode::Escape);
        EXPECT_TRUE(Launched.empty());
        screen.Close();
        Settle();
    }
}

}  // namespace
}  // namespace quorvel

namespace quorvel {
namespace {

struct LoadTemplates : CustomGame {
    LoadTemplates() { SignInAs(7); }

    LoadTemplateScene& OpenLoadScreen(CreateGame& screen, std::vector<GameTemplateInfo> mine = {}) {
        Click(screen.LoadTemplateBtn);
        Server.Take(Message::GetTemplatesAsync).Answer(std::optional(std::move(mine)));
        Settle();
        return *Showing<LoadTemplateScene>();
    }
};

TEST_F(LoadTemplates, WithoutTemplatesOfYourOwnTheBuiltInOnesAreShownAndTheFilterIgnoresCaseAndBlanks) {
    CreateGame& screen = OpenCustomGame();
    LoadTemplateScene& load = OpenLoadScreen(screen);
    EXPECT_TRUE(load.NoOwnTemplatesNotice->IsActiveSelf());
    EXPECT_TRUE(Ui.Has("LoadTemplateTemplate"));
    EXPECT_EQ(load.Category(), ChooseTemplateCategory::SPEBuiltIn);
    EXPECT_EQ(load.TempateCategoryBtn->Text(), "Built-in single-player templates");

    Fill(load.FilterBox, "  nO SuCh TeMpLaTe ");
    EXPECT_FALSE(Ui.HasTextContaining("You don't have any templates."))
        << "a filter that matches nothing is a blank page";
    EXPECT_FALSE(Ui.Has("LoadTemplateTemplate"));

    Fill(load.FilterBox, "");
    EXPECT_TRUE(Ui.Has("LoadTemplateTemplate"));
}

TEST_F(LoadTemplates, ARowShowsTheIconsOfItsTemplatesSettings) {
    const GameTemplate& base = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Default).Template();
    GameTemplateInfo mine;
    mine.ID = TemplateIDType(GameTemplate::MaxBuiltInTemplateID + 3);
    mine.Name = "Mine";
    mine.MapID = base.MapID;
    mine.Category = TemplateCategoryType::PlayerOwnedSPE;
    mine.SettingsOpt = GameInfoSettings::Create(base, nullptr);
    OpenLoadScreen(OpenCustomGame(), {mine});
    const std::function<bool(const engine::Object&)> hasIcon = [&](const engine::Object& object) {
        return object.Name().starts_with("Icon_") ||
               std::ranges::any_of(object.Children(), [&](const engine::Object* child) { return hasIcon(*child); });
    };
    // Every template says at least how its territories are distributed.
    EXPECT_TRUE(hasIcon(Ui.Find("LoadTemplateTemplate")));
}

TEST_F(LoadTemplates, YourTemplatesAreAskedForOnceAndACustomGameGoesOnWithoutThemOffline) {
    CreateGame& screen = OpenCustomGame();
    Click(screen.LoadTemplateBtn);
    Server.Take(Message::GetTemplatesAsync).Fail(ErrorTypes::CouldNotConnect);
    Settle();
    ASSERT_NE(Showing<LoadTemplateScene>(), nullptr);
    EXPECT_EQ(AlertText(), std::nullopt);

    Press(engine::KeyCode::Escape);
    Click(screen.LoadTemplateBtn);
    EXPECT_THAT(Server.Pending(), testing::IsEmpty());
    EXPECT_NE(Showing<LoadTemplateScene>(), nullptr);
}

TEST_F(LoadTemplates, OnlyAnEmptyCategorySaysThereAreNoTemplates) {
    LoadTemplateScene& load = OpenLoadScreen(OpenCustomGame());
    Click(load.TempateCategoryBtn);
    Click("My saved single-player templates");
    EXPECT_TRUE(Ui.HasTextContaining("You don't have any templates."));
    EXPECT_FALSE(load.NoOwnTemplatesNotice->IsActiveSelf());
}

TEST_F(LoadTemplates, ChoosingCancelInTheCategoryPromptChangesNothing) {
    LoadTemplateScene& load = OpenLoadScreen(OpenCustomGame());
    const ChooseTemplateCategory before = load.Category();
    Click(load.TempateCategoryBtn);
    Click("Cancel");
    EXPECT_EQ(load.Category(), before);
}

TEST_F(LoadTemplates, ALoadedTemplateReplacesTheSettingsOnlyOnceTheCustomizedOnesAreGivenUp) {
    CreateGame& screen = OpenCustomGame();
    screen.SetDirty(true);
    LoadTemplateScene& load = OpenLoadScreen(screen);
    const LazyLoadGameTemplate* other = nullptr;
    for (const LazyLoadGameTemplate& each : BuiltInTemplate::All()) {
        if (each.Template().TemplateCategory == TemplateCategoryType::BuiltInSPE &&
            each.Template().FogLevel != screen.BuildingSettings->FogLevel) {
            other = &each;
            break;
        }
    }
    ASSERT_NE(other, nullptr);
    GameTemplateInfo info;
    info.ID = other->ID;
    load.LoadClicked(info);
    Settle();
    EXPECT_EQ(AlertText(),
              "Loading a template will overwrite your current settings.  Are you sure you want to load this template?");
    Click("No");
    EXPECT_NE(screen.BuildingSettings->FogLevel, other->Template().FogLevel);

    load.LoadClicked(info);
    Settle();
    Click("Yes");
    Ui.WaitUntil([&] { return Showing<LoadTemplateScene>() == nullptr; });
    EXPECT_EQ(screen.BuildingSettings->FogLevel, other->Template().FogLevel);
    EXPECT_EQ(screen.BuildingSettings->ID, other->ID);
    EXPECT_FALSE(screen.TemplateCustomized());
    EXPECT_EQ(screen.TemplatesHeader->Text(), "Template: " + RichTextUtility::Literal(other->Template().TemplateName));
}

TEST_F(LoadTemplates, ABuiltInTemplateThatIsGoneIsRefusedWithoutAskingTheServer) {
    LoadTemplateScene& load = OpenLoadScreen(OpenCustomGame());
    GameTemplateInfo gone;
    gone.ID = TemplateIDType(GameTemplate::MaxBuiltInTemplateID - 1);
    load.LoadClicked(gone);
    Settle();
    EXPECT_EQ(AlertText(), "Sorry, that template has been deleted.");
    EXPECT_TRUE(Server.Pending().empty());
}

struct LoadTemplatesAtEachSize : LoadTemplates, testing::WithParamInterface<engine::ScreenInfo> {
    LoadTemplatesAtEachSize() { Ui.Resize(GetParam()); }
};

TEST_P(LoadTemplatesAtEachSize, FiftyTemplatesToAPageUnderTheListsFooterAndOnePageHasNone) {
    const GameTemplate& base = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Default).Template();
    std::vector<GameTemplateInfo> mine;
    for (int i = 1; i <= 60; ++i) {
        GameTemplateInfo info;
        info.ID = TemplateIDType(GameTemplate::MaxBuiltInTemplateID + i);
        info.Name = fmt::format("Mine {:02}", i);
        info.MapID = base.MapID;
        info.Category = TemplateCategoryType::PlayerOwnedSPE;
        mine.push_back(std::move(info));
    }
    LoadTemplateScene& load = OpenLoadScreen(OpenCustomGame(), mine);
    ASSERT_FALSE(load.NoOwnTemplatesNotice->IsActiveSelf());
    const auto rows = [&] { return Ui.Find("LoadTemplateTemplate").Parent()->ChildCount(); };
    EXPECT_TRUE(Ui.HasTextContaining("Templates 1 - 50 of 60"));
    EXPECT_EQ(rows(), 50);
    Click("2");
    EXPECT_TRUE(Ui.HasTextContaining("Templates 51 - 60 of 60"));
    EXPECT_EQ(rows(), 10);
    EXPECT_TRUE(Ui.HasTextContaining("Mine 60"));

    Fill(load.FilterBox, "mine 0");
    EXPECT_EQ(rows(), 9);
    EXPECT_FALSE(Ui.HasTextContaining("Templates 1 - 9")) << "one page needs no footer";
    EXPECT_TRUE(Ui.LayoutProblems().empty()) << testing::PrintToString(Ui.LayoutProblems());
}

INSTANTIATE_TEST_SUITE_P(Sizes, LoadTemplatesAtEachSize, testing::Values(test::kDesktopScreen, test::kPhoneScreen),
                         test::ScreenSizeName());

}  // namespace
}  // namespace quorvel

namespace quorvel {
namespace {

struct Coins : CustomGame {
    CreateGame& OpenMultiPlayer(int coins) {
        SignInAs(7).CachedAvailableCoins = coins;
        CreateGame::Open(Stack(), CreateMode::MultiPlayer, nullptr, false, false);
        Ui.WaitUntil([this] { return Showing<CreateGame>() != nullptr; });
        Settle();
        return *Showing<CreateGame>();
    }
};

TEST_F(Coins, AMultiPlayerGameInvitesByACodeOnceAskedAndOffersAMegaGameOnlyToThoseWhoCanPay) {
    CreateGame& poor = OpenMultiPlayer(299);
    EXPECT_TRUE(poor.InviteModeSwitchContainer->IsActiveSelf());
    EXPECT_FALSE(poor.PlayersModeMegaGame->Owner().IsActiveSelf());
    poor.Close();
    Settle();

    CreateGame& screen = OpenMultiPlayer(300);
    EXPECT_TRUE(screen.PlayersModeMegaGame->Owner().IsActiveSelf());
    Click(screen.PlayersModeCode);
    EXPECT_EQ(WaitText(), "Creating code...");
    Server.Take(Message::CreateGameInviteCodeAsync)
        .Answer(std::optional(GameInviteCode{.Code = "QX7-91", .MaxPlayers = 3}));
    Settle();
    EXPECT_EQ(screen.PlayersHeaderText->Text(), "Invite by Code");
    EXPECT_EQ(screen.PlayersCodeBox->Text(), RichTextUtility::Literal("QX7-91"));
    EXPECT_EQ(screen.PlayersCodeMaxPlayersLabel->Text(), "Max players: 3");
    EXPECT_FALSE(screen.PlayersModeInviteContainer->IsActiveSelf());
    EXPECT_EQ(screen.Create().GameInviteCodeOpt, "QX7-91");

    Click(screen.PlayersModeInvite);
    EXPECT_EQ(screen.Create().GameInviteCodeOpt, std::nullopt);
    EXPECT_TRUE(screen.PlayersModeInviteContainer->IsActiveSelf());
    Click(screen.PlayersModeCode);
    EXPECT_TRUE(Server.Pending().empty()) << "the screen keeps its code";
    EXPECT_EQ(screen.Create().GameInviteCodeOpt, "QX7-91");

    Click(screen.PlayersModeMegaGame);
    EXPECT_TRUE(screen.PlayersModeMegaContainer->IsActiveSelf());
    EXPECT_EQ(screen.MegaGamePlayersBox->Text(), "40");
}

TEST_F(Coins, OnlyAPlayerWithMoreThanTwoCoinsSetsThem) {
    EXPECT_FALSE(OpenMultiPlayer(2).CoinsSection->IsActiveSelf());
    Showing<CreateGame>()->Close();
    Settle();
    EXPECT_TRUE(OpenMultiPlayer(3).CoinsSection->IsActiveSelf());
}

TEST_F(Coins, EachBadBoxIsRefusedWithItsOwnMessageAndStopsTheCreate) {
    struct Case {
        bool Free;
        std::string Fee, Extra;
        std::optional<std::string> Refusal;
    };
    CreateGame& screen = OpenMultiPlayer(500);
    for (const Case& each : {
             Case{false, "1", "0", "Entry fee cannot be less than 2"},
             Case{false, "lots", "0", "Please ensure your entry fee is a valid number"},
             Case{false, "20001", "0", "Entry fee cannot be greater than 20000"},
             Case{true, "lots", "-5", "Extra coins must be between 0 and 50000"},
             Case{true, "lots", "1", "Extra coins cannot be 1 without an entry fee"},
             Case{false, "40", "1", std::nullopt},
         }) {
        SCOPED_TRACE(each.Fee + " / " + each.Extra);
        screen.FreeToggle->SetIsOn(each.Free);
        screen.EntryFeeBox->SetText(each.Fee);
        screen.ExtraCoinsBox->SetText(each.Extra);
        EXPECT_EQ(screen.CommitCoins(), !each.Refusal);
        Settle();
        EXPECT_EQ(AlertText(), each.Refusal);
        if (each.Refusal) {
            Press(engine::KeyCode::Escape);
        }
    }
    EXPECT_EQ(screen.BuildingSettings->CoinEntryFee, 40);
    EXPECT_EQ(screen.BuildingSettings->ExtraCoins, 1);
}

TEST_F(Coins, AMegaGameNeedsThreeHundredCoinsIsNeverFreeToEnterAndShowsWhatItCosts) {
    EXPECT_FALSE(OpenMultiPlayer(299).PlayersModeMegaGame->Owner().IsActiveSelf());
    Showing<CreateGame>()->Close();
    Settle();
    CreateGame& screen = OpenMultiPlayer(300);
    ASSERT_TRUE(screen.PlayersModeMegaGame->Owner().IsActiveSelf());
    Click(screen.FreeToggle);
    ASSERT_FALSE(screen.FreeToggle->IsOn());
    Click(screen.PlayersModeMegaGame);
    EXPECT_FALSE(screen.FreeToggleContainer->IsActiveSelf());
    EXPECT_TRUE(screen.FreeToggle->IsOn());
    const int cost = GameCoinStructure::CostToCreateMegaGame(40);
    EXPECT_EQ(screen.CoinStatusLabel->Text(), fmt::format("Creation cost: {} coins\nEntry fee: Free!\nPrize: 0 coins",
                                                          SharedUtility::ToCommaString(cost)));
    Click(screen.PlayersModeInvite);
    EXPECT_TRUE(screen.FreeToggleContainer->IsActiveSelf());
    EXPECT_EQ(screen.CoinStatusLabel->Text(), "");
}

TEST_F(Coins, ALoadedTemplateBringsItsFeeNameAndMessageAndLeavesAMegaGameForDirectInvites) {
    CreateGame& screen = OpenMultiPlayer(500);
    Fill(screen.GameNameBox, "Before");
    Click(screen.PlayersModeMegaGame);
    ASSERT_TRUE(screen.PlayersModeMegaContainer->IsActiveSelf());

    GameTemplate saved = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Default).Template().Clone();
    saved.ID = TemplateIDType(GameTemplate::MaxBuiltInTemplateID + 12);
    saved.TemplateName = "Weekend cup";
    saved.Name = "Weekend cup game";
    saved.PersonalMessage = "Bring a friend";
    saved.CoinEntryFee = 20;
    saved.ExtraCoins = 5;
    Click(screen.LoadTemplateBtn);
    Server.Take(Message::GetTemplatesAsync).Answer(std::optional(std::vector<GameTemplateInfo>{}));
    Settle();
    LoadTemplateScene& load = *Showing<LoadTemplateScene>();
    GameTemplateInfo info;
    info.ID = saved.ID;
    load.LoadClicked(info);
    Server.Take(Message::GetTemplateAsync).Answer(std::optional(saved.Clone()));
    Settle();
    Click("Yes");
    Ui.WaitUntil([&] { return Showing<LoadTemplateScene>() == nullptr; });

    EXPECT_TRUE(screen.PlayersModeInvite->IsOn());
    EXPECT_TRUE(screen.PlayersModeInviteContainer->IsActiveSelf());
    EXPECT_FALSE(screen.FreeToggle->IsOn());
    EXPECT_EQ(screen.EntryFeeBox->Text(), "20");
    EXPECT_EQ(screen.ExtraCoinsBox->Text(), "5");
    EXPECT_EQ(screen.GameNameBox->Text(), "Weekend cup game");
    EXPECT_EQ(screen.PersonalMessageBox->Text(), "Bring a friend");
    EXPECT_FALSE(screen.TemplateCustomized());
    EXPECT_EQ(screen.TemplatesHeader->Text(), "Template: " + RichTextUtility::Literal("Weekend cup"));
}

struct CoinsAtEachSize : Coins, testing::WithParamInterface<engine::ScreenInfo> {
    CoinsAtEachSize() { Ui.Resize(GetParam()); }
    void Look(const std::string& name) {
        Settle();
        EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty()) << name;
        if (const char* folder = std::getenv("QUORVEL_SCREENSHOTS")) {
            Ui.SaveScreenshot(std::filesystem::path(folder) / fmt::format("create-game-coins-{}-{}x{}.png", name,
                                                                          GetParam().Size.x, GetParam().Size.y));
        }
    }
};

// A free game without extra coins has no terms to show: the coins' card ends with its last control, as a card does.
TEST_P(CoinsAtEachSize, TheCoinCardEndsWithWhatItShows) {
    CreateGame& screen = OpenMultiPlayer(500);
    const auto rectOf = [](const engine::Object& object) { return object.RectTransform().ScreenRect(); };
    const engine::Object* card = &screen.ExtraCoinsBox->Owner();
    while (card->Name() != "Card") {
        card = card->Parent();
    }
    // The window's pixels count up from its foot.
    const auto below = [&](const engine::Object& last) { return rectOf(last).Y - rectOf(*card).Y; };
    Look("free");
    EXPECT_LE(below(screen.ExtraCoinsBox->Owner()), engine::Theme::kGroupGap + 1)
        << "an empty band under the extra coins";
    Click(screen.FreeToggle);
    Look("fee");
    EXPECT_LE(below(screen.CoinStatusLabel->Owner()), engine::Theme::kGroupGap + 1);
    EXPECT_THAT(screen.CoinStatusLabel->PlainText(), testing::HasSubstr("Entry fee: 50 coins"));
    Click(screen.PlayersModeMegaGame);
    Look("mega");
    EXPECT_LE(below(screen.CoinStatusLabel->Owner()), engine::Theme::kGroupGap + 1);
}

INSTANTIATE_TEST_SUITE_P(Sizes, CoinsAtEachSize, testing::Values(test::kDesktopScreen, test::kPhoneScreen),
                         test::ScreenSizeName());

TEST_F(Coins, TheFirstUncheckOfFreeOffersAFeeAndTheSecondKeepsWhatWasTyped) {
    CreateGame& screen = OpenMultiPlayer(30);
    Click(screen.FreeToggle);
    EXPECT_EQ(screen.EntryFeeBox->Text(), "30");
    EXPECT_TRUE(screen.CoinStatusLabel->Text().find("Note: Only 1v1s are possible") != std::string::npos);
    screen.EntryFeeBox->SetText("12");
    Click(screen.FreeToggle);
    Click(screen.FreeToggle);
    EXPECT_EQ(screen.EntryFeeBox->Text(), "12");
    EXPECT_EQ(screen.BuildingSettings->CoinEntryFee, 12);
    EXPECT_TRUE(screen.TemplateCustomized());
}

}  // namespace
}  // namespace quorvel

namespace quorvel {
namespace {

struct SettingsPages : CustomGame {
    /// Opens the page, and submits it as it opened.
    void SubmitUntouched(const engine::ButtonRef& change) {
        Click(change);
        auto* page = Showing<CustomizeSettingsScene>();
        ASSERT_NE(page, nullptr);
        Click(page->SubmitBtn);
        Settle();
        ASSERT_EQ(AlertText(), std::nullopt);
        ASSERT_EQ(Showing<CustomizeSettingsScene>(), nullptr);
    }
};

TEST_F(SettingsPages, SubmittingEveryPageUntouchedChangesNoBuiltInTemplate) {
    for (const LazyLoadGameTemplate& builtIn : BuiltInTemplate::All()) {
        const GameTemplate& original = builtIn.Template();
        if (original.TemplateCategory != TemplateCategoryType::BuiltInSPE &&
            original.TemplateCategory != TemplateCategoryType::BuiltInMP) {
            continue;
        }
        SCOPED_TRACE(original.TemplateName);
        CreateGame& screen = OpenCustomGame(&original);
        const GameTemplate before = screen.BuildingSettings->Clone();
        for (const engine::ButtonRef* change :
             {&screen.ChangeInitialDistributionBtn, &screen.ChangeArmyBtn, &screen.ChangeCardsBtn}) {
            SubmitUntouched(*change);
        }
        EXPECT_EQ(GameTemplateSettingsEquality::FirstDifference(before, *screen.BuildingSettings), std::nullopt);
        screen.Close();
        Settle();
    }
}

TEST_F(SettingsPages, SubmittingTheBootAndSeatPagesUntouchedChangesNoMultiPlayerTemplate) {
    SignInAs(7).Flags.Enable(PlayerFlags::CanUseOpenSeatPrerequisites);
    int tried = 0;
    for (const LazyLoadGameTemplate& builtIn : BuiltInTemplate::All()) {
        const GameTemplate& original = builtIn.Template();
        if (original.TemplateCategory != TemplateCategoryType::BuiltInMP) {
            continue;
        }
        ++tried;
        SCOPED_TRACE(original.TemplateName);
        CreateGame::Open(Stack(), CreateMode::MultiPlayer, &original, false, false);
        Ui.WaitUntil([this] { return Showing<CreateGame>() != nullptr; });
        Settle();
        CreateGame& screen = *Showing<CreateGame>();
        const GameTemplate before = screen.BuildingSettings->Clone();
        for (const engine::ButtonRef* change : {&screen.ChangeBootSurrenderBtn, &screen.ChangePrereqsBtn}) {
            SubmitUntouched(*change);
        }
        EXPECT_EQ(GameTemplateSettingsEquality::FirstDifference(before, *screen.BuildingSettings), std::nullopt);
        screen.Close();
        Settle();
    }
    EXPECT_GT(tried, 0);
}

/// Every page of the screen, the mods' last, opened and submitted as they opened, by a player with every unlock.
struct EveryPage : SettingsPages {
    EveryPage() {
        Player& player = SignInAs(7);
        for (int flag = 0; flag < 128; ++flag) {
            if (EnumName<128>(static_cast<PlayerFlags>(flag)).starts_with("CanUse")) {
                player.Flags.Enable(static_cast<PlayerFlags>(flag));
            }
        }
    }

    void SubmitEveryPage(CreateMode mode, const GameTemplate& original) {
        SCOPED_TRACE(original.TemplateName);
        CreateGame::Open(Stack(), mode, &original, false, false);
        Ui.WaitUntil([this] { return Showing<CreateGame>() != nullptr; });
        Settle();
        CreateGame& screen = *Showing<CreateGame>();
        const GameTemplate before = screen.BuildingSettings->Clone();
        std::vector<const engine::ButtonRef*> pages = {&screen.ChangeInitialDistributionBtn, &screen.ChangeArmyBtn,
                                                       &screen.ChangeCardsBtn};
        if (mode == CreateMode::MultiPlayer) {
            pages.insert(pages.end(), {&screen.ChangeBootSurrenderBtn, &screen.ChangePrereqsBtn});
        }
        for (const engine::ButtonRef* change : pages) {
            ASSERT_TRUE((*change)->Owner().IsActiveInHierarchy());
            SubmitUntouched(*change);
        }
        ASSERT_TRUE(screen.ChangeModsBtn->Owner().IsActiveInHierarchy());
        Click(screen.ChangeModsBtn);
        Server.Take(Message::GetModInfosAsync).Answer(std::optional(std::vector<ModInfo>{}));
        Settle();
        auto* mods = Showing<CustomizeSettingsScene>();
        ASSERT_NE(mods, nullptr);
        Click(mods->SubmitBtn);
        Settle();
        ASSERT_EQ(AlertText(), std::nullopt);
        EXPECT_EQ(GameTemplateSettingsEquality::FirstDifference(before, *screen.BuildingSettings), std::nullopt);
        EXPECT_EQ(screen.BuildingSettings->Mods.size(), before.Mods.size());
        screen.Close();
        Settle();
    }
};

// The templates that the load screen offers; a level only ever starts from its station.
TEST_F(EveryPage, SubmittedUntouchedChangesNoBuiltInTemplateInAMultiPlayerGame) {
    int tried = 0;
    for (const LazyLoadGameTemplate& builtIn : BuiltInTemplate::All()) {
        const GameTemplate& original = builtIn.Template();
        if (original.TemplateCategory == TemplateCategoryType::BuiltInSPE ||
            original.TemplateCategory == TemplateCategoryType::BuiltInMP) {
            ++tried;
            SubmitEveryPage(CreateMode::MultiPlayer, original);
        }
    }
    EXPECT_GT(tried, 0);
}

TEST_F(EveryPage, SubmittedUntouchedChangesNoBuiltInTemplateInACustomGame) {
    for (const LazyLoadGameTemplate& builtIn : BuiltInTemplate::All()) {
        const GameTemplate& original = builtIn.Template();
        if (original.TemplateCategory == TemplateCategoryType::BuiltInSPE ||
            original.TemplateCategory == TemplateCategoryType::BuiltInMP) {
            SubmitEveryPage(CreateMode::CustomSinglePlayerGame, original);
        }
    }
}

// A map view on another screen or tab lets go of the maps that no view shows, this screen's among them: each page,
// its submit and the rows that read the map from the cache fetch it again rather than fall over.
struct EveryPageAtEachSize : EveryPage, testing::WithParamInterface<engine::ScreenInfo> {
    EveryPageAtEachSize() { Ui.Resize(GetParam()); }
};

TEST_P(EveryPageAtEachSize, AMapThatLeftTheCacheIsFetchedAgainForEachPageItsSubmitAndTheRowsThatNeedIt) {
    // A scenario, which the distribution page's submit checks against the map.
    GameTemplate withScenario = Default().Clone();
    CustomScenario scenario;
    const std::shared_ptr<const MapDetails> details = test::PackagedMap(withScenario.MapID);
    for (const TerritoryIDType territory : Keys(details->Territories)) {
        if (scenario.Territories.size() < 4) {
            scenario.Populate(territory.GetValue(), static_cast<int>(scenario.Territories.size()), 5);
        }
    }
    scenario.FillMissing(*details, 2);
    withScenario.DistributionModeID = DistributionMode::CustomScenario;
    withScenario.CustomScenario = std::move(scenario);
    CreateGame& screen = OpenCustomGame(&withScenario);
    const MapIDType map = screen.BuildingSettings->MapID;
    const auto letGo = [map] {
        CleanMemory::CleanMaps();
        ASSERT_THAT(MapDetailsCacheManager::MapsInMemory(), testing::Not(testing::Contains(map)));
    };
    const auto openPage = [this](const engine::ButtonRef& change) {
        Click(change);
        Ui.WaitUntil([this] { return Showing<CustomizeSettingsScene>() != nullptr; });
        Settle();
        return Showing<CustomizeSettingsScene>();
    };
    for (const engine::ButtonRef* change :
         {&screen.ChangeInitialDistributionBtn, &screen.ChangeArmyBtn, &screen.ChangeCardsBtn}) {
        letGo();
        CustomizeSettingsScene* page = openPage(*change);
        ASSERT_NE(page, nullptr);
        SCOPED_TRACE(SceneName());
        letGo();
        Click(page->SubmitBtn);
        Settle();
        ASSERT_EQ(AlertText(), std::nullopt);
        ASSERT_EQ(Showing<CustomizeSettingsScene>(), nullptr);
    }
    EXPECT_EQ(screen.BuildingSettings->DistributionModeID, DistributionMode::CustomScenario);

    CustomizeSettingsScene* page = openPage(screen.ChangeArmyBtn);
    ASSERT_NE(page, nullptr);
    letGo();
    Click(page->CancelBtn);
    Settle();
    EXPECT_THAT(MapDetailsCacheManager::MapsInMemory(), testing::Contains(map))
        << "the screen that comes back fetches its map before a click needs it";

    letGo();
    ASSERT_TRUE(screen.MakePureSkillBtn->Owner().IsActiveInHierarchy());
    Click(screen.MakePureSkillBtn);
    Click("Make it pure skill");
    Settle();
    EXPECT_THAT(screen.PureSkillLabel->Text(), testing::StartsWith("Yes"));

    letGo();
    Click(screen.ChangePlayersBtn);
    Ui.WaitUntil([this] { return Showing<ManagePlayersScene>() != nullptr; });
    Settle();
    EXPECT_TRUE(Ui.LayoutProblems().empty()) << testing::PrintToString(Ui.LayoutProblems());
}

INSTANTIATE_TEST_SUITE_P(Sizes, EveryPageAtEachSize, testing::Values(test::kDesktopScreen, test::kPhoneScreen),
                         [](const auto& info) { return info.index == 0 ? "Desktop" : "Phone"; });

struct SettingsPagesAtEachSize : SettingsPages, testing::WithParamInterface<engine::ScreenInfo> {
    SettingsPagesAtEachSize() { Ui.Resize(GetParam()); }
};

// The lock of a setting that does not apply, such as the wastelands under a custom scenario, goes out of sight with
// the setting, and comes back with it.
TEST_P(SettingsPagesAtEachSize, ALockedSettingsLockIsShownOnlyWhileTheSettingApplies) {
    CreateGame& screen = OpenCustomGame();
    Click(screen.ChangeInitialDistributionBtn);
    auto& page = *Showing<CustomizeSettingsScene>();
    ASSERT_TRUE(page.HiddenRow->IsActiveSelf());
    Click(page.ShowHiddenBtn);
    ASSERT_TRUE(Ui.Has("Locked: Wastelands"));
    const auto scenario = [&](CustomizeSettingsScene& on) -> CustomScenarioSetting& {
        return on.Owner().RequireInChildren<CustomScenarioSetting>();
    };

    Click(scenario(page).CustomScenarioToggle);
    EXPECT_FALSE(Ui.Has("Locked: Wastelands"));
    Click(scenario(page).NormalDistributionToggle);
    EXPECT_TRUE(Ui.Has("Locked: Wastelands"));

    // Shown while a scenario is on, the lock of a setting that does not apply stays out of sight from the start.
    Click(scenario(page).CustomScenarioToggle);
    Click(page.CancelBtn);
    Click(screen.ChangeInitialDistributionBtn);
    auto& again = *Showing<CustomizeSettingsScene>();
    Click(scenario(again).CustomScenarioToggle);
    Click(again.ShowHiddenBtn);
    EXPECT_FALSE(Ui.Has("Locked: Wastelands"));
    Click(scenario(again).NormalDistributionToggle);
    EXPECT_TRUE(Ui.Has("Locked: Wastelands"));
    EXPECT_TRUE(Ui.LayoutProblems().empty()) << testing::PrintToString(Ui.LayoutProblems());
}

INSTANTIATE_TEST_SUITE_P(Sizes, SettingsPagesAtEachSize, testing::Values(test::kDesktopScreen, test::kPhoneScreen),
                         test::ScreenSizeName());

TEST_F(SettingsPages, SettingsNotUnlockedWaitBehindARowAndThenShowLockedAndDimmed) {
    CreateGame& screen = OpenCustomGame();
    Click(screen.ChangeArmyBtn);
    auto& page = *Showing<CustomizeSettingsScene>();
    ASSERT_TRUE(page.HiddenRow->IsActiveSelf());
    EXPECT_THAT(page.HiddenText->Text(),
                testing::EndsWith(" settings are hidden since you haven't unlocked them yet."));
    EXPECT_EQ(page.ShowHiddenBtn->Text(), "Show them");
    Click(page.ShowHiddenBtn);
    EXPECT_FALSE(page.HiddenRow->IsActiveSelf());
    int locked = 0;
    for (const SettingVM* setting : page.Settings()) {
        if (setting->Visibility == SettingVMVisibility::Locked) {
            ++locked;
            EXPECT_TRUE(Ui.Has("Locked: " + setting->CreateInfo->Name)) << setting->CreateInfo->Name;
        }
    }
    EXPECT_GT(locked, 0);
    const GameTemplate before = screen.BuildingSettings->Clone();
    Click(page.SubmitBtn);
    EXPECT_EQ(GameTemplateSettingsEquality::FirstDifference(before, *screen.BuildingSettings), std::nullopt)
        << "settings shown locked are not written";
}

/// The cards that a player who has unlocked none may change.
CardSettings& OnlyCardShown(const CustomizeSettingsScene& page) {
    for (CardSettings* card : page.Owner().GetAllInChildren<CardSettings>()) {
        if (card->Owner().IsActiveInHierarchy()) {
            return *card;
        }
    }
    throw std::runtime_error("No card is shown");
}

// A page that refuses a value has already written the values before it, which stay when the page is cancelled: the
// create screen shows them and counts them as a change.
TEST_F(SettingsPages, ValuesWrittenBeforeARefusalShowOnTheCreateScreenOnceThePageIsCancelled) {
    CreateGame& screen = OpenCustomGame();
    ASSERT_FALSE(screen.TemplateCustomized());
    Click(screen.ChangeArmyBtn);
    auto& page = *Showing<CustomizeSettingsScene>();
    std::vector<SliderSetting*> sliders = page.Owner().GetAllInChildren<SliderSetting>();
    std::erase_if(sliders, [](const SliderSetting* each) { return !each->Owner().IsActiveInHierarchy(); });
    ASSERT_GE(sliders.size(), 2u);
    ASSERT_THAT(sliders.front()->Owner().RequireInChildren<engine::Label>().Text(), testing::HasSubstr("Base number"));
    Fill(sliders.front()->Box, "7");
    Fill(sliders.back()->Box, "-4000");
    Click(page.SubmitBtn);
    ASSERT_NE(AlertText(), std::nullopt);
    Press(engine::KeyCode::Escape);
    Click(page.CancelBtn);
    Settle();
    ASSERT_EQ(Showing<CustomizeSettingsScene>(), nullptr);
    EXPECT_EQ(screen.BuildingSettings->MinimumArmyBonus, 7);
    EXPECT_THAT(screen.ArmyLabel->Text(), testing::HasSubstr("Base income: 7"));
    EXPECT_TRUE(screen.TemplateCustomized());

    // A page cancelled untouched changes nothing.
    Click(screen.ChangeArmyBtn);
    screen.SetDirty(false);
    Click(Showing<CustomizeSettingsScene>()->CancelBtn);
    Settle();
    EXPECT_FALSE(screen.TemplateCustomized());
}

TEST_F(SettingsPages, ABadValueIsRefusedWithItsMessageAndKeepsWhatWasTyped) {
    CreateGame& screen = OpenCustomGame();
    const GameTemplate before = screen.BuildingSettings->Clone();
    for (const engine::ButtonRef* change : {&screen.ChangeArmyBtn, &screen.ChangeInitialDistributionBtn}) {
        Click(*change);
        auto& page = *Showing<CustomizeSettingsScene>();
        SCOPED_TRACE(SceneName());
        std::vector<SliderSetting*> sliders = page.Owner().GetAllInChildren<SliderSetting>();
        std::erase_if(sliders, [](const SliderSetting* each) { return !each->Owner().IsActiveInHierarchy(); });
        ASSERT_FALSE(sliders.empty());
        // A good value typed elsewhere on the page is kept as well.
        if (sliders.size() > 1) {
            Fill(sliders.back()->Box, "3");
        }
        Fill(sliders.front()->Box, "-4000");
        Click(page.SubmitBtn);
        EXPECT_NE(AlertText(), std::nullopt);
        Press(engine::KeyCode::Escape);
        ASSERT_EQ(Showing<CustomizeSettingsScene>(), &page) << "the page stays open";
        EXPECT_EQ(sliders.front()->Box->Text(), "-4000");
        if (sliders.size() > 1) {
            EXPECT_EQ(sliders.back()->Box->Text(), "3");
        }
        Click(page.CancelBtn);
    }

    Click(screen.ChangeCardsBtn);
    auto& cards = *Showing<CustomizeSettingsScene>();
    CardSettings& card = OnlyCardShown(cards);
    Click(card.CustomizeBtn);
    card.ReinforcementFixed.Box->SetText("12");
    card.NumPieces.Box->SetText("lots");
    Click(cards.SubmitBtn);
    EXPECT_EQ(AlertText(), "Number of pieces must be an integer");
    Press(engine::KeyCode::Escape);
    ASSERT_EQ(Showing<CustomizeSettingsScene>(), &cards);
    EXPECT_EQ(card.NumPieces.Box->Text(), "lots");
    EXPECT_EQ(card.ReinforcementFixed.Box->Text(), "12");
    Click(cards.CancelBtn);
    EXPECT_EQ(GameTemplateSettingsEquality::FirstDifference(before, *screen.BuildingSettings), std::nullopt);
}

TEST_F(SettingsPages, ALuckBetweenWholePercentagesSurvivesAnUntouchedArmyPage) {
    GameTemplate lucky = Default().Clone();
    lucky.LuckModifier = 0.755;
    CreateGame& screen = OpenCustomGame(&lucky);
    SubmitUntouched(screen.ChangeArmyBtn);
    EXPECT_EQ(screen.BuildingSettings->LuckModifier, 0.755);
    EXPECT_NE(screen.ArmyLabel->Text().find("Luck modifier: 76%"), std::string::npos);
}

// A card's numbers wait folded away: its button slides them open and shut, and taking the card out folds them too.
TEST_F(SettingsPages, ACardsCustomizePanelSlidesOpenAndShut) {
    CreateGame& screen = OpenCustomGame();
    Click(screen.ChangeCardsBtn);
    CardSettings& card = OnlyCardShown(*Showing<CustomizeSettingsScene>());
    engine::Object& panel = card.CustomizeSlideAnimation->Owner();
    ASSERT_TRUE(card.Check->IsOn());
    EXPECT_FALSE(panel.IsActiveSelf()) << "it starts shut";

    Click(card.CustomizeBtn);
    Advance(60);
    const float sliding = panel.RectTransform().LocalRect().Height;
    Advance(500);
    const float open = panel.RectTransform().LocalRect().Height;
    EXPECT_TRUE(panel.IsActiveInHierarchy());
    EXPECT_GT(sliding, 0);
    EXPECT_LT(sliding, open) << "it slides rather than jumps";

    Click(card.Check);
    Advance(60);
    EXPECT_TRUE(panel.IsActiveSelf()) << "on its way shut";
    EXPECT_LT(panel.RectTransform().LocalRect().Height, open);
    Advance(500);
    EXPECT_FALSE(panel.IsActiveSelf());
    EXPECT_FALSE(card.CustomizeBtn->IsInteractable());
}

TEST_F(SettingsPages, ACardsNumbersChangedOnThePageAreThoseOfTheGameThatStarts) {
    CreateGame& screen = OpenCustomGame();
    Click(screen.ChangeCardsBtn);
    auto& page = *Showing<CustomizeSettingsScene>();
    CardSettings& card = OnlyCardShown(page);
    ASSERT_TRUE(card.Check->IsOn());
    Click(card.CustomizeBtn);
    card.NumPieces.Box->SetText("7");
    card.ReinforcementFixed.Box->SetText("12");
    Click(page.SubmitBtn);
    Settle();
    ASSERT_EQ(Showing<CustomizeSettingsScene>(), nullptr) << AlertText().value_or("");
    EXPECT_EQ(screen.BuildingSettings->GetCard<CardGameReinforcement>().NumPieces, 7);

    Click(screen.CreateGameBtn);
    Ui.WaitUntil([this] { return !Launched.empty(); });
    const auto& started = Launched.front()->Settings().GetCard<CardGameReinforcement>();
    EXPECT_EQ(started.NumPieces, 7);
    EXPECT_EQ(started.FixedArmies, 12);
}

/// The create screen at the size of a desktop and of a phone.
struct CardsAtEachSize : CustomGame, testing::WithParamInterface<engine::ScreenInfo> {
    CardsAtEachSize() { Ui.Resize(GetParam()); }
};

TEST_P(CardsAtEachSize, ACardShowsItsPictureAndItsChevronTurnsAsItsNumbersOpenAndClose) {
    CreateGame& screen = OpenCustomGame();
    Click(screen.ChangeCardsBtn);
    CardSettings& card = OnlyCardShown(*Showing<CustomizeSettingsScene>());
    EXPECT_TRUE(card.CardImage->Owner().IsActiveInHierarchy());
    // Folded away, the chevron points down; once the numbers show, it has turned to point up, and back.
    const auto chevron = [&] {
        const float z = engine::EulerAngles(card.CustomizeBtnImage->Owner().Transform().LocalRotation()).z;
        return std::min(z, 360 - z);
    };
    EXPECT_NEAR(chevron(), 180, 0.5);
    Click(card.CustomizeBtn);
    Ui.Advance(TimeSpan::FromMilliseconds(100));
    EXPECT_GT(chevron(), 1) << "turning";
    EXPECT_LT(chevron(), 179) << "turning";
    Ui.Advance(TimeSpan::FromMilliseconds(400));
    EXPECT_LT(chevron(), 0.5);
    EXPECT_TRUE(card.NumPieces.Box->Owner().IsActiveInHierarchy());
    Click(card.CustomizeBtn);
    Ui.Advance(TimeSpan::FromMilliseconds(500));
    EXPECT_NEAR(chevron(), 180, 0.5);
    EXPECT_TRUE(Ui.LayoutProblems().empty()) << testing::PrintToString(Ui.LayoutProblems());
}

INSTANTIATE_TEST_SUITE_P(Sizes, CardsAtEachSize, testing::Values(test::kDesktopScreen, test::kPhoneScreen),
                         [](const auto& info) { return info.index == 0 ? "Desktop" : "Phone"; });

struct EditTemplateAtEachSize : CustomGame, testing::WithParamInterface<engine::ScreenInfo> {
    EditTemplateAtEachSize() { Ui.Resize(GetParam()); }
};

// A template opened to be edited starts nothing, in any mode: the page has no bar of actions at its foot.
TEST_P(EditTemplateAtEachSize, ATemplateOpenedToBeEditedOffersNothingToStart) {
    SignInAs(7);
    for (const CreateMode mode : {CreateMode::MultiPlayer, CreateMode::SinglePlayerLevel}) {
        GameTemplate settings = Default().Clone();
        settings.ID = TemplateIDType(GameTemplate::MaxBuiltInTemplateID + 9);
        settings.TemplateName = NullableText("Mine");
        settings.TemplateOwner = PlayerIDType(7);
        if (mode == CreateMode::SinglePlayerLevel) {
            settings.SinglePlayerLevelData.emplace();
        }
        CreateGame::Open(Stack(), mode, &settings, false, true);
        Ui.WaitUntil([this] { return Showing<CreateGame>() != nullptr; });
        Settle();
        CreateGame& screen = *Showing<CreateGame>();
        EXPECT_EQ(screen.HeaderLabel->Text(), "Edit Template");
        EXPECT_FALSE(Ui.Has("Start Game") || Ui.Has("Save and Play")) << EnumName(mode);
        const engine::Rect page = screen.Owner().RectTransform().ScreenRect();
        const engine::Rect body =
            screen.Owner().RequireInChildren<engine::ScrollView>().Owner().RectTransform().ScreenRect();
        EXPECT_NEAR(body.YMin(), page.YMin(), 0.5) << "the page scrolls down to its foot in " << EnumName(mode);
        screen.Close();
        Settle();
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, EditTemplateAtEachSize, testing::Values(test::kDesktopScreen, test::kPhoneScreen),
                         test::ScreenSizeName());

struct PureSkillAtEachSize : CustomGame, testing::WithParamInterface<engine::ScreenInfo> {
    PureSkillAtEachSize() { Ui.Resize(GetParam()); }
};

TEST_P(PureSkillAtEachSize, TheChangesThatMakeTheGamePureSkillAreListedAndMadeOnlyOnceAgreed) {
    GameTemplate chosen = Default().Clone();
    chosen.LuckModifier = 0.2;
    chosen.MoveOrder = MoveOrderEnum::Cycle;
    chosen.Mods.clear();
    CreateGame& screen = OpenCustomGame(&chosen);
    EXPECT_THAT(screen.PureSkillLabel->Text(), testing::StartsWith("No"));
    ASSERT_TRUE(screen.MakePureSkillBtn->Owner().IsActiveInHierarchy());

    Click(screen.MakePureSkillBtn);
    EXPECT_THAT(AlertText().value_or(""), testing::HasSubstr("Luck modifier will be set to 0"));
    EXPECT_THAT(AlertText().value_or(""), testing::HasSubstr("Move order will be set to No Luck Cyclic"));
    EXPECT_TRUE(Ui.LayoutProblems().empty()) << testing::PrintToString(Ui.LayoutProblems());
    Click("Cancel");
    EXPECT_EQ(screen.BuildingSettings->LuckModifier, 0.2) << "nothing changes until the player agrees";
    EXPECT_FALSE(screen.TemplateCustomized());

    Click(screen.MakePureSkillBtn);
    Click("Make it pure skill");
    const GameTemplate& made = *screen.BuildingSettings;
    EXPECT_EQ(made.LuckModifier, 0);
    EXPECT_EQ(made.MoveOrder, MoveOrderEnum::NoLuckCycle);
    EXPECT_FALSE(made.AutomaticTerritoryDistribution);
    EXPECT_TRUE(IsPureSkill(made, *MapDetailsCacheManager::GetSynchronous(made.MapID)));
    EXPECT_EQ(AlertText(), std::nullopt);
    EXPECT_THAT(screen.PureSkillLabel->Text(), testing::StartsWith("Yes"));
    EXPECT_FALSE(screen.MakePureSkillBtn->Owner().IsActiveInHierarchy());
    EXPECT_TRUE(screen.TemplateCustomized());
    EXPECT_TRUE(Ui.LayoutProblems().empty()) << testing::PrintToString(Ui.LayoutProblems());
}

INSTANTIATE_TEST_SUITE_P(Sizes, PureSkillAtEachSize, testing::Values(test::kDesktopScreen, test::kPhoneScreen),
                         [](const auto& info) { return info.index == 0 ? "Desktop" : "Phone"; });

TEST_F(CustomGame, WhatNoRuleMendsIsToldOnceTheRulesAreMadePureSkill) {
    GameTemplate withMod = Default().Clone();
    withMod.Mods[ModIDType(12)] = ModGame{.ModID = ModIDType(12)};
    CreateGame& screen = OpenCustomGame(&withMod);
    Click(screen.MakePureSkillBtn);
    Click("Make it pure skill");
    EXPECT_EQ(AlertText(), "A game with mods cannot be pure skill.  Remove the mods to make it one.");
    Press(engine::KeyCode::Escape);
    EXPECT_EQ(screen.PureSkillLabel->Text(), "A game with mods cannot be pure skill.  Remove the mods to make it one.");
    EXPECT_FALSE(screen.MakePureSkillBtn->Owner().IsActiveInHierarchy()) << "no change of the rules is left to offer";
}

TEST_F(SettingsPages, AnEmptiedPiecesBoxBlocksThePageEvenForACardThatIsOff) {
    CreateGame& screen = OpenCustomGame();
    Click(screen.ChangeCardsBtn);
    auto& page = *Showing<CustomizeSettingsScene>();
    CardSettings& card = OnlyCardShown(page);
    Click(card.Check);
    EXPECT_FALSE(card.CustomizeBtn->IsInteractable());
    card.NumPieces.Box->SetText("");
    Click(page.SubmitBtn);
    EXPECT_EQ(AlertText(), "Number of pieces must be an integer");
}

TEST_F(SettingsPages, AChangeOnAPageReachesTheGameThatStarts) {
    CreateGame& screen = OpenCustomGame();
    Click(screen.ChangeArmyBtn);
    auto& page = *Showing<CustomizeSettingsScene>();
    const auto fog = page.Owner().GetAllInChildren<FogSetting>();
    ASSERT_FALSE(fog.empty());
    Click(fog.front()->Buttons[0]);
    Click(page.SubmitBtn);
    Settle();
    EXPECT_EQ(screen.BuildingSettings->FogLevel, GameFogLevel::NoFog);
    EXPECT_NE(screen.ArmyLabel->Text().find("No Fog"), std::string::npos);

    Click(screen.CreateGameBtn);
    Ui.WaitUntil([this] { return !Launched.empty(); });
    EXPECT_EQ(Launched.front()->Settings().FogLevel, GameFogLevel::NoFog);
}

TEST_F(SettingsPages, TheFogCardsTeamsAndScenarioChosenOnTheScreenAreThoseOfTheGameThatStarts) {
    CreateGame& screen = OpenCustomGame();

    Click(screen.ChangeArmyBtn);
    auto& army = *Showing<CustomizeSettingsScene>();
    Click(army.Owner().GetAllInChildren<FogSetting>().front()->Buttons[0]);
    Click(army.SubmitBtn);
    ASSERT_EQ(Showing<CustomizeSettingsScene>(), nullptr) << AlertText().value_or("");

    Click(screen.ChangeCardsBtn);
    auto& cards = *Showing<CustomizeSettingsScene>();
    CardSettings& card = OnlyCardShown(cards);
    Click(card.CustomizeBtn);
    card.NumPieces.Box->SetText("6");
    card.ReinforcementFixed.Box->SetText("9");
    Click(cards.SubmitBtn);
    ASSERT_EQ(Showing<CustomizeSettingsScene>(), nullptr) << AlertText().value_or("");

    Click(screen.ChangeInitialDistributionBtn);
    auto& distribution = *Showing<CustomizeSettingsScene>();
    auto& control = *distribution.Owner().GetAllInChildren<CustomScenarioSetting>().front();
    Click(control.CustomScenarioToggle);
    CustomScenarioEditor& editor = OpenScenarioEditor(control);
    const std::vector<TerritoryIDType> drawn = DrawFourSlots(editor, 20);
    Click(editor.SaveBtn);
    ASSERT_EQ(Showing<CustomScenarioEditor>(), nullptr) << AlertText().value_or("");
    Click(distribution.SubmitBtn);
    ASSERT_EQ(Showing<CustomizeSettingsScene>(), nullptr) << AlertText().value_or("");

    Click(screen.TeamsBtn);
    auto& teams = *Showing<ConfigureTeamsDialog>();
    Click(teams.FixedTeamsToggle);
    Fill(teams.FixedBox, "2");
    Click(teams.OkayBtn);
    const GameTemplate chosen = screen.BuildingSettings->Clone();

    Click(screen.CreateGameBtn);
    Ui.WaitUntil([this] { return !Launched.empty(); });
    const ServerGameSP& game = *Launched.front();
    const GameSettings& started = game.Settings();
    EXPECT_EQ(started.FogLevel, GameFogLevel::NoFog);
    const auto& reinforcement = started.GetCard<CardGameReinforcement>();
    EXPECT_EQ(reinforcement.NumPieces, 6);
    EXPECT_EQ(reinforcement.FixedArmies, 9);
    ASSERT_NE(started.CustomScenario.get(), nullptr);
    EXPECT_EQ(started.DistributionModeID, DistributionMode::CustomScenario);
    // Nothing else moved on the way from the screen to the game.
    GameTemplate asStarted = chosen.Clone();
    asStarted.InitFrom(started);
    // But its name and boot times, which a game on the device is given as it starts.
    EXPECT_TRUE(TemplatesAreIdentical(chosen, asStarted, {.NameAndPersonalMessage = true, .BootTimeSettings = true}));

    std::map<int, int> perTeam;
    for (const auto& [id, player] : game.Game.Players) {
        ++perTeam[player.Team.GetValue()];
    }
    EXPECT_EQ(perTeam, (std::map<int, int>{{0, 2}, {1, 2}}));
    HashSet<PlayerIDType> owners;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        const TerritoryStanding& territory = game.LatestTurnStanding->Territories.at(drawn[i]);
        EXPECT_EQ(territory.NumArmies.NumArmies(), 20 + static_cast<int>(i));
        owners.insert(territory.OwnerPlayerID);
    }
    EXPECT_EQ(owners.size(), 4u);
}

}  // namespace
}  // namespace quorvel

namespace quorvel {
namespace {

struct Players : CustomGame {
    ManagePlayersScene& OpenPlayers(CreateGame& screen) {
        Click(screen.ChangePlayersBtn);
        Ui.WaitUntil([this] { return Showing<ManagePlayersScene>() != nullptr; });
        Settle();
        return *Showing<ManagePlayersScene>();
    }

    /// A level on a scenario of two slots, you in slot B and an AI in slot A, open on the create screen.
    CreateGame& OpenTwoSlotLevel(GameTemplate& level) {
        level = Default().Clone();
        level.SinglePlayerLevelData.emplace();
        level.AutomaticTerritoryDistribution = true;
        level.DistributionModeID = DistributionMode::CustomScenario;
        CustomScenario scenario;
        scenario.Populate(1, 0, 5);
        scenario.Populate(2, 1, 5);
        level.CustomScenario = std::move(scenario);
        level.InvitedPlayers = {{.InviteString = PlayerInvite::LocalNonSignedInPlayer, .Slot = SlotType(1)},
                                {.InviteString = PlayerInvite::AIPlayer, .Slot = SlotType(0)}};
        EXPECT_TRUE(level.UsesSlots());
        CreateGame::Open(Stack(), CreateMode::SinglePlayerLevel, &level, false, false);
        Ui.WaitUntil([this] { return Showing<CreateGame>() != nullptr; });
        Settle();
        return *Showing<CreateGame>();
    }

    static std::vector<std::string> SlotButtons(const SlotPickerDialog& picker) {
        std::vector<std::string> names;
        for (const engine::Object* child : picker.MainContainer->Children()) {
            if (!child->IsDestroyed() && child->Name().starts_with("Slot_")) {
                names.push_back(child->Name());
            }
        }
        return names;
    }

    static int AIs(const std::vector<PlayerInvite>& invites) {
        return static_cast<int>(std::ranges::count(invites, PlayerInvite::AIPlayer, &PlayerInvite::InviteString));
    }
};

TEST_F(Players, ABubbleDraggedOutOfTheTeamLeavesTheGameAndDraggedBackJoinsIt) {
    GameTemplate teams = Default().Clone();
    teams.NumberOfFixedTeams = 2;
    teams.InvitedPlayers = {{.InviteString = PlayerInvite::LocalNonSignedInPlayer, .Team = TeamIDType(0)},
                            {.InviteString = PlayerInvite::AIPlayer, .Team = TeamIDType(0)},
                            {.InviteString = PlayerInvite::AIPlayer, .Team = TeamIDType(1)}};
    CreateGame& screen = OpenCustomGame(&teams);
    ManagePlayersScene& scene = OpenPlayers(screen);
    const auto middleOf = [](const engine::ObjectRef& object) { return object->RectTransform().ScreenRect().Center(); };
    const auto bubblesIn = [](const engine::ObjectRef& container) {
        std::vector<engine::Object*> bubbles;
        std::vector<engine::Object*> open{container.Get()};
        while (!open.empty()) {
            engine::Object* each = open.back();
            open.pop_back();
            if (each->Name() == "PlayerBubble") {
                bubbles.insert(bubbles.begin(), each);
                continue;
            }
            for (engine::Object* child : each->Children()) {
                open.push_back(child);
            }
        }
        return bubbles;
    };
    const auto dragged = [&](engine::Object& bubble, engine::Vector2 to) {
        Ui.Drag(bubble.RectTransform().ScreenRect().Center(), to);
        Settle();
    };

    ASSERT_EQ(bubblesIn(scene.TeamsContainer).size(), 3u);
    dragged(*bubblesIn(scene.TeamsContainer).back(), middleOf(scene.SinglePlayerTabContents));
    EXPECT_EQ(scene.TeamContainers()[1].Bubbles.size(), 0u) << "dropped on the tab, the AI left the game";
    EXPECT_EQ(scene.PlayersInGameHeader->Text(), "2 Players in Game");

    const std::vector<engine::Object*> waiting = bubblesIn(scene.SinglePlayerTabContents);
    ASSERT_FALSE(waiting.empty());
    engine::Object* secondTeam = scene.TeamsContainer->Children().back();
    dragged(*waiting.front(), secondTeam->RectTransform().ScreenRect().Center());
    ASSERT_EQ(scene.TeamContainers()[1].Bubbles.size(), 1u) << "dropped on the second team, it joined it";

    dragged(*bubblesIn(scene.TeamsContainer).front(),
            scene.TeamsContainer->Children().back()->RectTransform().ScreenRect().Center());
    EXPECT_EQ(scene.TeamContainers()[0].Bubbles.size(), 1u);
    EXPECT_EQ(scene.TeamContainers()[1].Bubbles.size(), 2u) << "from one team to the other";
}

TEST_F(Players, TheSceneShowsTheInvitesAndCancelKeepsThem) {
    CreateGame& screen = OpenCustomGame();
    const std::vector<PlayerInvite> before = screen.BuildingSettings->InvitedPlayers;
    ManagePlayersScene& scene = OpenPlayers(screen);
    EXPECT_EQ(scene.GetFinalList(), before);
    EXPECT_EQ(scene.PlayersInGameHeader->Text(), "4 Players in Game");
    EXPECT_FALSE(scene.MultiPlayerTabs->IsActiveSelf()) << "a game on the device has one tab";
    scene.MoveOutOfGame(scene.TeamContainers().front().Bubbles.back());
    Click(scene.CancelBtn);
    Settle();
    EXPECT_EQ(screen.BuildingSettings->InvitedPlayers, before);
}

// Teams chosen on the players' scene are written at once, so they stay when the scene is cancelled: the create
// screen then shows them, and counts them as a change of the template.
TEST_F(Players, TeamsChosenOnACancelledSceneAreShownAndMarkedOnTheCreateScreen) {
    CreateGame& screen = OpenCustomGame();
    const std::vector<PlayerInvite> before = screen.BuildingSettings->InvitedPlayers;
    ASSERT_FALSE(screen.TemplateCustomized());
    ManagePlayersScene& scene = OpenPlayers(screen);
    Click(scene.ChangeTeamsBtn);
    auto& teams = *Showing<ConfigureTeamsDialog>();
    Click(teams.FixedTeamsToggle);
    Fill(teams.FixedBox, "2");
    Click(teams.OkayBtn);
    Click(scene.CancelBtn);
    Settle();
    ASSERT_EQ(Showing<ManagePlayersScene>(), nullptr);
    EXPECT_EQ(screen.BuildingSettings->NumberOfFixedTeams, 2);
    EXPECT_EQ(screen.BuildingSettings->InvitedPlayers, before);
    EXPECT_EQ(screen.TeamsBtn->Text(), "2 fixed teams");
    EXPECT_TRUE(screen.TemplateCustomized());
}

TEST_F(Players, TeamsAndAISeatsChosenOnTheSceneAreThoseOfTheStartedGame) {
    CreateGame& screen = OpenCustomGame();
    ManagePlayersScene& scene = OpenPlayers(screen);
    // One AI fewer, then three fixed teams: the five seats left are dealt A, B, C, A, B.
    scene.MoveOutOfGame(scene.TeamContainers().front().Bubbles.back());
    for (int i = 0; i < 2; ++i) {
        const auto waiting = scene.OutOfGameBubbles();
        const auto ai =
            std::ranges::find(waiting, PlayerBubbleSource::AI, [](const BubblePtr& b) { return b->VM.Source; });
        ASSERT_NE(ai, waiting.end());
        ASSERT_TRUE(scene.MoveIntoGame(*ai));
    }
    EXPECT_EQ(scene.PlayersInGameHeader->Text(), "5 Players in Game");
    Click(scene.ChangeTeamsBtn);
    auto& teams = *Showing<ConfigureTeamsDialog>();
    Click(teams.FixedTeamsToggle);
    Fill(teams.FixedBox, "3");
    Click(teams.OkayBtn);
    ASSERT_EQ(scene.TeamContainers().size(), 3u);
    EXPECT_EQ(scene.NumberOfTeamsLabel->Text(), "3 teams");
    Click(scene.OkayBtn);
    Settle();
    ASSERT_EQ(Showing<ManagePlayersScene>(), nullptr);

    const std::vector<PlayerInvite>& invites = screen.BuildingSettings->InvitedPlayers;
    ASSERT_EQ(invites.size(), 5u);
    EXPECT_EQ(AIs(invites), 4);
    EXPECT_TRUE(screen.TemplateCustomized());
    EXPECT_EQ(screen.PlayersHeaderText->Text(), "5 Players");

    Click(screen.CreateGameBtn);
    Ui.WaitUntil([this] { return !Launched.empty(); });
    std::map<int, int> perTeam;
    int ais = 0;
    for (const auto& [id, player] : Launched.front()->Game.Players) {
        ++perTeam[player.Team.GetValue()];
        ais += player.IsAI() ? 1 : 0;
    }
    EXPECT_EQ(perTeam, (std::map<int, int>{{0, 2}, {1, 2}, {2, 1}}));
    EXPECT_EQ(ais, 4);
}

TEST_F(Players, TheLimitOfPlayersIsRefusedWithItsNumber) {
    CreateGame& screen = OpenCustomGame();
    ManagePlayersScene& scene = OpenPlayers(screen);
    const int limit = scene.VM.MaxPlayersCanInvite();
    while (static_cast<int>(scene.GetFinalList().size()) < limit) {
        ASSERT_TRUE(scene.MoveIntoGame(scene.OutOfGameBubbles().back()));
    }
    EXPECT_FALSE(scene.MoveIntoGame(scene.OutOfGameBubbles().back()));
    Settle();
    EXPECT_EQ(AlertText(), fmt::format("You may only invite up to {} players to a game.", limit));
    EXPECT_EQ(static_cast<int>(scene.GetFinalList().size()), limit);
}

}  // namespace
}  // namespace quorvel

namespace quorvel {
namespace {

TEST_F(Players, TheCreateScreenNamesEachInviteAndItsSlotWithoutAskingForKnownNames) {
    CreateGame& screen = OpenCustomGame();
    CreateVM::InviteeNames()["9001"] = "Vera <b>";
    screen.BuildingSettings->InvitedPlayers = {
        {.InviteString = PlayerInvite::LocalNonSignedInPlayer, .Slot = SlotType(0)},
        {.InviteString = PlayerInvite::AIPlayer, .Slot = SlotType(26)},
        {.InviteString = PlayerInvite::OpenSeat},
        {.InviteString = "9001"},
        {.InviteString = "9002"},
        {.InviteString = "somebody@example.com"},
    };
    screen.RefreshPlayers();
    Settle();
    EXPECT_TRUE(Server.Pending().empty()) << "signed out, nobody is looked up";
    for (const engine::ScreenInfo& size : {test::kDesktopScreen, test::kPhoneScreen}) {
        Ui.Resize(size);
        Settle();
        std::vector<std::string> names;
        for (const std::string& text : Ui.Texts()) {
            for (const char* expected : {"Slot A: You", "Slot AA: AI", "(Open Seat)", "Vera <b>", "(unknown player)",
                                         "somebody@example.com"}) {
                if (text == expected) {
                    names.push_back(text);
                }
            }
        }
        // A seat invited by e-mail reads as its address, as its bubble does, though no bubble of it was made here.
        EXPECT_EQ(names, (std::vector<std::string>{"Slot A: You", "Slot AA: AI", "(Open Seat)", "Vera <b>",
                                                   "(unknown player)", "somebody@example.com"}))
            << size.Size.x << testing::PrintToString(Ui.Texts());
        EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty()) << size.Size.x;
        if (const char* folder = std::getenv("QUORVEL_SCREENSHOTS")) {
            Ui.SaveScreenshot(std::filesystem::path(folder) / fmt::format("create-players-named-{}.png", size.Size.x));
        }
    }
}

}  // namespace
}  // namespace quorvel

namespace quorvel {
namespace {

TEST_F(Players, ALevelsSlotsAreKeptDealtAndDressedFromTheScene) {
    GameTemplate level;
    ManagePlayersScene& scene = OpenPlayers(OpenTwoSlotLevel(level));
    EXPECT_EQ(scene.GetFinalList(), level.InvitedPlayers) << "each keeps the slot it had";

    // A third player shares the first slot, and is told once that there is no room.
    const auto ai = [&] {
        for (const BubblePtr& bubble : scene.OutOfGameBubbles()) {
            if (bubble->VM.Source == PlayerBubbleSource::AI) {
                return bubble;
            }
        }
        throw std::runtime_error("No AI waiting");
    };
    ASSERT_TRUE(scene.MoveIntoGame(ai()));
    Settle();
    EXPECT_EQ(AlertText(), "This custom scenario only has room for 2 slots.");
    Press(engine::KeyCode::Escape);
    EXPECT_EQ(scene.GetFinalList().back().Slot, SlotType(0));
    ASSERT_TRUE(scene.MoveIntoGame(ai()));
    Settle();
    EXPECT_EQ(AlertText(), std::nullopt);

    engine::Button* levelBtn = nullptr;
    for (engine::Button* button : scene.Owner().GetAllInChildren<engine::Button>()) {
        if (button->Owner().Name() == "LevelBtn" && button->Owner().IsActiveInHierarchy()) {
            levelBtn = button;
            break;
        }
    }
    ASSERT_NE(levelBtn, nullptr) << "a level dresses its slots";
    Click(*levelBtn);
    EXPECT_NE(Showing<LevelDataDialog>(), nullptr);
    Press(engine::KeyCode::Escape);

    // The picker changes the slot of a player in the game, and of nobody who has left it.
    const BubblePtr last = scene.TeamContainers().front().Bubbles.back();
    scene.ShowSlotPicker(last);
    Click("Slot B");
    EXPECT_EQ(last->VM.Slot, SlotType(1));
    scene.ShowSlotPicker(last);
    scene.MoveOutOfGame(last);
    Click("Slot A");
    EXPECT_EQ(last->VM.Slot, std::nullopt);
}

TEST_F(Players, TheSlotPickerOffersTheSlotsOfTheScenarioSavedFromItsViewButton) {
    GameTemplate level;
    ManagePlayersScene& scene = OpenPlayers(OpenTwoSlotLevel(level));
    scene.ShowSlotPicker(scene.TeamContainers().front().Bubbles.front());
    Settle();
    SlotPickerDialog& picker = *Showing<SlotPickerDialog>();
    EXPECT_THAT(SlotButtons(picker), testing::ElementsAre("Slot_0", "Slot_1"));

    const auto openScenario = [&] {
        Click(picker.ViewScenarioBtn);
        Ui.WaitUntil([this] { return Showing<CustomScenarioEditor>() != nullptr; });
        Settle();
        return Showing<CustomScenarioEditor>();
    };
    CustomScenarioEditor* editor = openScenario();
    DrawFourSlots(*editor, 5);
    Click(editor->SaveBtn);
    ASSERT_EQ(Showing<CustomScenarioEditor>(), nullptr) << AlertText().value_or("");
    EXPECT_THAT(SlotButtons(picker), testing::ElementsAre("Slot_0", "Slot_1", "Slot_2", "Slot_3"));
    EXPECT_EQ(level.CustomScenario->SlotsAvailable().size(), 2u) << "the level on its page is not changed";

    // A picker that has gone by the time the scenario is saved takes nothing from it.
    editor = openScenario();
    picker.Close();
    Settle();
    Click(editor->SaveBtn);
    Settle();
    EXPECT_EQ(Showing<CustomScenarioEditor>(), nullptr) << AlertText().value_or("");
    EXPECT_EQ(Showing<SlotPickerDialog>(), nullptr);
    EXPECT_EQ(Showing<ManagePlayersScene>(), &scene);
}

}  // namespace
}  // namespace quorvel

namespace quorvel {
namespace {

TEST_F(Players, FriendsAreSortedAsChosenAndAFilterIgnoresCase) {
    SignInAs(7);
    ManagePlayersVM::ClearInviteListCache();
    GameTemplate empty = Default().Clone();
    empty.InvitedPlayers.clear();
    CreateGame::Open(Stack(), CreateMode::MultiPlayer, &empty, false, false);
    Ui.WaitUntil([this] { return Showing<CreateGame>() != nullptr; });
    Settle();
    Click(Showing<CreateGame>()->ChangePlayersBtn);
    ServerTimeVM::GotServerTime(TimeZk::UtcNow(), Stopwatch());
    GetFriendsReturn friends;
    for (const auto& [id, name, times] : {std::tuple{21, "Bram", 9}, {34, "alba", 1}}) {
        PlayerInfo& info = friends.Players.emplace_back();
        info.PlayerID = PlayerIDType(id);
        info.Name = name;
        info.TimesPlayedWithYou = times;
    }
    friends.Players.front().LastSeen = TimeZk::UtcNow() - TimeSpan::FromMinutes(2);
    friends.Players.back().ClanOpt = ClanPlayerInfo{.ClanID = ClanIDType(3), .Name = "Red FOX", .IconIncre = 1};
    ConfigurationVM::Settings().BlacklistedPlayers.insert(PlayerIDType(34));
    Server.Take(Message::GetFriendsAsync).Answer(std::optional(friends));
    Ui.WaitUntil([this] { return Showing<ManagePlayersScene>() != nullptr; });
    Settle();
    ManagePlayersScene& scene = *Showing<ManagePlayersScene>();
    const auto firstTwo = [&] {
        const auto waiting = scene.OutOfGameBubbles();
        return std::pair(waiting.at(0)->VM.MainLabel, waiting.at(1)->VM.MainLabel);
    };
    EXPECT_EQ(firstTwo(), std::pair(std::string("Bram"), std::string("alba"))) << "most games together first";

    // A friend seen a moment ago is marked online, and the info button of each person opens their card.
    const auto bubbleOf = [&](const std::string& name) -> engine::Object& {
        for (engine::Object* each : scene.FriendsBubbles->Children()) {
            if (engine::Label* label = each->GetInChildren<engine::Label>(); label && label->PlainText() == name) {
                return *each;
            }
        }
        throw std::runtime_error("No bubble of " + name);
    };
    EXPECT_TRUE(bubbleOf("Bram").Find("OnlineImage")->IsActiveSelf());
    EXPECT_FALSE(bubbleOf("alba").Find("OnlineImage")->IsActiveSelf());
    // Her clan stands before her name, and the mark of a blocked player before the slot.
    const std::vector<engine::Object*> row = bubbleOf("alba").Find("AnimationContainer")->Children();
    const auto nameAt = std::ranges::find(row, std::string("MainLabel"), &engine::Object::Name);
    ASSERT_NE(nameAt, row.begin());
    EXPECT_EQ((*std::prev(nameAt))->Name(), "ClanIcon");
    const auto slotAt = std::ranges::find(row, std::string("SlotBtn"), &engine::Object::Name);
    ASSERT_NE(slotAt, row.begin());
    EXPECT_EQ((*std::prev(slotAt))->Name(), "BlacklistIcon");
    EXPECT_EQ(bubbleOf("Bram").Find("ClanIcon"), nullptr);
    EXPECT_EQ(bubbleOf("Bram").Find("BlacklistIcon"), nullptr);
    for (const engine::ScreenInfo& size : {test::kPhoneScreen, test::kDesktopScreen}) {
        Ui.Resize(size);
        Settle();
        EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty()) << size.Size.x;
        if (const char* folder = std::getenv("QUORVEL_SCREENSHOTS")) {
            Ui.SaveScreenshot(std::filesystem::path(folder) / fmt::format("create-friends-{}.png", size.Size.x));
        }
    }
    // Resting the pointer on a friend tells the games played together and how fast the friend takes turns.
    Ui.Hover(*bubbleOf("Bram").Find("MainLabel"));
    Ui.Advance(TimeSpan::FromMilliseconds(600));
    ASSERT_TRUE(Tooltip::Shared().IsVisible());
    EXPECT_THAT(Tooltip::Shared().Text->PlainText(),
                testing::StartsWith("Number of games played with you: 9\nAverage turn speed in multi-day games: "));
    Ui.Hover(scene.FilterFriendsBox->Owner());
    Ui.Advance(TimeSpan::FromMilliseconds(600));
    EXPECT_FALSE(Tooltip::Shared().IsVisible());
    Click(*bubbleOf("alba").Find("InfoBtn"));
    ASSERT_NE(Showing<MiniProfile>(), nullptr);
    EXPECT_TRUE(Ui.HasTextContaining("alba"));
    Press(engine::KeyCode::Escape);
    Settle();
    Click(scene.SortFriendsBtn);
    Click("Name");
    EXPECT_EQ(firstTwo(), std::pair(std::string("alba"), std::string("Bram")));
    EXPECT_EQ(ManagePlayersVM::InviteList()->front().Name, "alba") << "the friends list itself, for later scenes too";

    // The filter waits for typing to pause, then keeps the names and clans that hold it, whatever the case.
    Fill(scene.FilterFriendsBox, " bR ");
    Ui.Advance(TimeSpan::FromMilliseconds(100));
    EXPECT_TRUE(Ui.Has("alba")) << "not at each key";
    Ui.Advance(TimeSpan::FromMilliseconds(700));
    EXPECT_TRUE(Ui.Has("Bram"));
    EXPECT_FALSE(Ui.Has("alba"));
    Fill(scene.FilterFriendsBox, "fox");
    Ui.Advance(TimeSpan::FromMilliseconds(800));
    EXPECT_TRUE(Ui.Has("alba")) << "her clan";
    EXPECT_FALSE(Ui.Has("Bram"));
    Fill(scene.FilterFriendsBox, "");
    Ui.Advance(TimeSpan::FromMilliseconds(800));

    // Enter in the search and e-mail boxes does what the box's button does, not the screen's OK.
    Click(scene.Tabs->Tab(2));
    Fill(scene.SearchBox, "Cor");
    Press(engine::KeyCode::Return);
    Settle();
    PlayerSearchReturn found;
    found.Results.push_back({.Name = "Corin", .PlayerID = PlayerIDType(55)});
    Server.Take(Message::PlayerSearchAsync).Answer(std::optional(found));
    Settle();
    ASSERT_EQ(Showing<ManagePlayersScene>(), &scene);
    EXPECT_EQ(scene.SearchBubbles->ChildCount(), 1);
    Click(scene.Tabs->Tab(4));
    Fill(scene.EmailBox, "corin@example.com");
    Press(engine::KeyCode::Return);
    Settle();
    ASSERT_EQ(Showing<ManagePlayersScene>(), &scene);
    EXPECT_TRUE(std::ranges::any_of(scene.GetFinalList(), [](const PlayerInvite& invite) {
        return invite.InviteString == "corin@example.com";
    })) << "invited";
}

}  // namespace
}  // namespace quorvel

namespace quorvel {
namespace {

/// The scene at the size of a desktop and of a phone.
struct PlayersAtEachSize : Players, testing::WithParamInterface<engine::ScreenInfo> {
    PlayersAtEachSize() { Ui.Resize(GetParam()); }

    static engine::Vector2 MiddleOf(const engine::Object& object) {
        return object.RectTransform().ScreenRect().Center();
    }

    static std::vector<engine::Object*> BubblesOf(const engine::Object& list) {
        std::vector<engine::Object*> bubbles = list.Children();
        std::erase_if(bubbles, [](const engine::Object* each) { return each->Name() != "PlayerBubble"; });
        return bubbles;
    }
};

TEST_P(PlayersAtEachSize, ADraggedBubbleLandsWhereTheGapShowedAndOverNothingGoesBackToTheEnd) {
    CreateGame& screen = OpenCustomGame();
    ManagePlayersScene& scene = OpenPlayers(screen);
    ASSERT_EQ(scene.TeamContainers().size(), 1u);
    const std::vector<BubblePtr> before = scene.TeamContainers().front().Bubbles;
    ASSERT_EQ(before.size(), 4u);
    const BubblePtr waiting = scene.OutOfGameBubbles().front();
    ASSERT_TRUE(waiting->Inst);
    engine::Object& team = *scene.TeamsContainer->Children().front()->Find("BubblesContainer");

    // Held over the first player, a gap opens before him.
    const engine::Rect first = BubblesOf(team).at(0)->RectTransform().ScreenRect();
    const engine::Vector2 over{first.XMin() + 4, first.Center().y};
    const engine::Vector2 from = MiddleOf(*waiting->Inst);
    Ui.Pointer(engine::PointerPhase::Down, from);
    for (int step = 1; step <= 8; ++step) {
        Ui.Pointer(engine::PointerPhase::Move, glm::mix(from, over, static_cast<float>(step) / 8));
    }
    Ui.Step(3);
    engine::Object* gap = team.Find("DraggingPlaceholder");
    ASSERT_NE(gap, nullptr);
    EXPECT_EQ(gap->SiblingIndex(), 0);
    if (const char* folder = std::getenv("QUORVEL_SCREENSHOTS")) {
        Ui.SaveScreenshot(std::filesystem::path(folder) /
                          fmt::format("create-players-drop-gap-{}.png", GetParam().Size.x));
    }
    Ui.Pointer(engine::PointerPhase::Up, over);
    Settle();
    EXPECT_EQ(scene.Owner().Find("DraggingPlaceholder"), nullptr);
    std::vector<BubblePtr> expected = before;
    expected.insert(expected.begin(), waiting);
    EXPECT_EQ(scene.TeamContainers().front().Bubbles, expected) << "first, where it was dropped, not at the end";

    // Let go away from the teams and the tabs, a player of the game goes back to it, at the end.
    ASSERT_TRUE(before.front()->Inst);
    Ui.Drag(MiddleOf(*before.front()->Inst), MiddleOf(scene.PlayersInGameHeader->Owner()));
    Settle();
    std::erase(expected, before.front());
    expected.push_back(before.front());
    EXPECT_EQ(scene.TeamContainers().front().Bubbles, expected);
    EXPECT_TRUE(Ui.LayoutProblems().empty()) << testing::PrintToString(Ui.LayoutProblems());
}

TEST_P(PlayersAtEachSize, TheAddButtonGlidesTheBubbleFromItsTabToTheEndOfItsTeam) {
    CreateGame& screen = OpenCustomGame();
    ManagePlayersScene& scene = OpenPlayers(screen);
    const BubblePtr waiting = scene.OutOfGameBubbles().front();
    ASSERT_TRUE(waiting->Inst);
    const engine::Vector2 from = MiddleOf(*waiting->Inst);
    Click(*waiting->Inst->Find("AddToGameBtn"));
    ASSERT_TRUE(waiting->IsInGame);
    EXPECT_EQ(scene.TeamContainers().front().Bubbles.back(), waiting);
    ASSERT_TRUE(waiting->Inst);
    const engine::Vector2 to = MiddleOf(*waiting->Inst);
    const std::vector<engine::Object*> over = scene.Owner().Children();
    const auto flyingAt = std::ranges::find(over, std::string("AnimationContainer"), &engine::Object::Name);
    engine::Object* flying = flyingAt == over.end() ? nullptr : *flyingAt;
    ASSERT_EQ(waiting->Inst->Find("AnimationContainer"), nullptr) << "on its way";
    ASSERT_NE(flying, nullptr);
    engine::ObjectRef glide = *flying;
    Ui.Advance(TimeSpan::FromMilliseconds(100));
    ASSERT_TRUE(glide);
    EXPECT_EQ(glide->Parent(), &scene.Owner());
    if (const char* folder = std::getenv("QUORVEL_SCREENSHOTS")) {
        Ui.SaveScreenshot(std::filesystem::path(folder) /
                          fmt::format("create-players-glide-{}.png", GetParam().Size.x));
    }
    EXPECT_LT(glm::distance(MiddleOf(*glide), to), glm::distance(from, to)) << "nearer";
    EXPECT_GT(glm::distance(MiddleOf(*glide), to), 1.f) << "not there yet";
    Ui.Advance(TimeSpan::FromMilliseconds(400));
    Settle();
    ASSERT_TRUE(waiting->Inst);
    engine::Object* home = waiting->Inst->Find("AnimationContainer");
    ASSERT_NE(home, nullptr) << "back in its bubble";
    EXPECT_LT(glm::distance(MiddleOf(*home), to), 1.f);
}

TEST_P(PlayersAtEachSize, ABubbleWearsThePlayersColourWithTextThatReadsOnIt) {
    CreateGame& screen = OpenCustomGame();
    ManagePlayersScene& scene = OpenPlayers(screen);
    // Signed out, "You" is pure green, and reads in black.
    const BubblePtr you = scene.TeamContainers().front().Bubbles.front();
    ASSERT_EQ(you->VM.MainLabel, "You");
    ASSERT_TRUE(you->Inst);
    const auto inkOf = [](const engine::Object& bubble) {
        return bubble.Find("MainLabel")->GetInChildren<engine::Label>()->GetColor();
    };
    EXPECT_EQ(inkOf(*you->Inst), engine::Color::FromRgb(0x000000));
    EXPECT_EQ(you->Inst->Find("AnimationContainer")->Get<engine::Panel>()->GetColor(),
              engine::Color::FromRgb(0x00FF00));
}

INSTANTIATE_TEST_SUITE_P(Sizes, PlayersAtEachSize, testing::Values(test::kDesktopScreen, test::kPhoneScreen),
                         [](const auto& info) { return info.index == 0 ? "Desktop" : "Phone"; });

TEST_F(Players, FriendsComeAHundredAndFiftyToAPage) {
    SignInAs(7);
    ManagePlayersVM::ClearInviteListCache();
    GameTemplate empty = Default().Clone();
    empty.InvitedPlayers.clear();
    CreateGame::Open(Stack(), CreateMode::MultiPlayer, &empty, false, false);
    Ui.WaitUntil([this] { return Showing<CreateGame>() != nullptr; });
    Settle();
    Click(Showing<CreateGame>()->ChangePlayersBtn);
    GetFriendsReturn friends;
    for (int i = 0; i < 160; ++i) {
        PlayerInfo& info = friends.Players.emplace_back();
        info.PlayerID = PlayerIDType(100 + i);
        info.Name = fmt::format("Friend {}", i);
    }
    Server.Take(Message::GetFriendsAsync).Answer(std::optional(friends));
    Ui.WaitUntil([this] { return Showing<ManagePlayersScene>() != nullptr; });
    Settle();
    ManagePlayersScene& scene = *Showing<ManagePlayersScene>();
    EXPECT_EQ(scene.FriendsBubbles->ChildCount(), 150);
    Click("Next >>");
    Settle();
    EXPECT_EQ(scene.FriendsBubbles->ChildCount(), 10);
    EXPECT_TRUE(Ui.Has("Friend 159"));
    EXPECT_FALSE(Ui.Has("Friend 0"));

    // A player of the game who is no friend, taken out of it, waits after the friends and can come back.
    scene.PopulateDefaultBubbles(
        {{PlayerBubbleVM::CreatePerson(&scene.VM, "Vera", PlayerIDType(9001), std::nullopt, 0x336699, std::nullopt, 0),
          PlayerInvite::NoTeam}});
    const BubblePtr vera = scene.TeamContainers().front().Bubbles.back();
    ASSERT_EQ(vera->VM.MainLabel, "Vera");
    scene.MoveOutOfGame(vera);
    Settle();
    EXPECT_TRUE(Ui.Has("Vera"));
    const std::vector<BubblePtr> waiting = scene.OutOfGameBubbles();
    EXPECT_NE(std::ranges::find(waiting, vera), waiting.end());
    EXPECT_TRUE(scene.MoveIntoGame(vera));
}

}  // namespace
}  // namespace quorvel

namespace quorvel {
namespace {

TEST_F(Coins, AMultiPlayerGameIsSentWithTheNameTypedAndItsInvites) {
    CreateGame& screen = OpenMultiPlayer(0);
    screen.BuildingSettings->InvitedPlayers = {{.InviteString = "7"}, {.InviteString = "somebody@example.com"}};
    Fill(screen.GameNameBox, "  Friday night  ");
    Click(screen.CreateGameBtn);
    Settle();
    ASSERT_EQ(AlertText(), std::nullopt);
    ASSERT_EQ(std::ranges::count(Server.Pending(), MessageTypes::CreateGame), 1);
    EXPECT_EQ(screen.BuildingSettings->Name, "Friday night");
}

// The game made from a template names it only while its settings are the template's own: settings reverted on the
// way, such as a right the player lost since the screen opened, are a change, also for the next try when the first
// one failed.
TEST_F(Coins, SettingsRevertedAsTheGameIsSentNoLongerNameTheTemplateOnTheNextTry) {
    Player& me = SignInAs(7);
    me.Flags.Enable(PlayerFlags::CanUseLocalDeployments);
    GameTemplate theirs = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Default).Template().Clone();
    theirs.ID = TemplateIDType(GameTemplate::MaxBuiltInTemplateID + 40);
    theirs.TemplateName = NullableText("Their local deployments");
    theirs.TemplateOwner = PlayerIDType(8);
    theirs.TemplateCategory = TemplateCategoryType::PlayerOwnedMP;
    theirs.LocalDeployments = true;
    CreateGame::Open(Stack(), CreateMode::MultiPlayer, &theirs, false, false);
    Ui.WaitUntil([this] { return Showing<CreateGame>() != nullptr; });
    Settle();
    CreateGame& screen = *Showing<CreateGame>();
    screen.BuildingSettings->InvitedPlayers = {{.InviteString = "7"}, {.InviteString = "somebody@example.com"}};
    ASSERT_FALSE(screen.TemplateCustomized());
    ASSERT_TRUE(screen.BuildingSettings->LocalDeployments);
    me.Flags.Disable(PlayerFlags::CanUseLocalDeployments);

    Click(screen.CreateGameBtn);
    Settle();
    ASSERT_TRUE(AlertText().value_or("").starts_with("This template uses some settings you haven't unlocked yet."))
        << AlertText().value_or("(no alert)");
    Click("Okay");
    Settle();
    const auto sent = Server.Take(Message::CreateGameAsync);
    EXPECT_FALSE(screen.BuildingSettings->LocalDeployments);
    EXPECT_EQ(std::get<GameStartSettings>(sent.Arguments).TemplateIDUsed, std::nullopt);
    EXPECT_TRUE(screen.TemplateCustomized());
    EXPECT_THAT(screen.ArmyLabel->Text(), testing::Not(testing::HasSubstr("Local Deployments")));
    EXPECT_THAT(screen.TemplatesHeader->Text(), testing::EndsWith("*")) << "the settings are no longer the template's";
    sent.Fail(ErrorTypes::TooFewPlayers);
    Settle();
    Press(engine::KeyCode::Escape);

    Click(screen.CreateGameBtn);
    Settle();
    EXPECT_EQ(std::get<GameStartSettings>(Server.Take(Message::CreateGameAsync).Arguments).TemplateIDUsed,
              std::nullopt);
}

TEST_F(Coins, AnInviteByEmailTellsUnderTheMessageThatItGoesWithTheInvitation) {
    for (const auto& size : {test::kDesktopScreen, test::kPhoneScreen}) {
        Ui.Resize(size);
        CreateGame& screen = OpenMultiPlayer(0);
        EXPECT_FALSE(screen.PersonalMessageHeaderLabel->Owner().IsActiveInHierarchy()) << "invited by name only";
        ManagePlayersVM::ClearInviteListCache();
        Click(screen.ChangePlayersBtn);
        Settle();
        Server.Take(Message::GetFriendsAsync).Answer(std::optional(GetFriendsReturn()));
        Settle();
        PlayerSearchReturn you;
        you.Results.push_back({.Name = "Ada", .PlayerID = PlayerIDType(7)});
        Server.Take(Message::PlayerSearchByIDAsync).Answer(std::optional(you));
        Ui.WaitUntil([this] { return Showing<ManagePlayersScene>() != nullptr; });
        Settle();
        ManagePlayersScene& players = *Showing<ManagePlayersScene>();
        Click(players.Tabs->Tab(4));
        Fill(players.EmailBox, "corin@example.com");
        Click(players.EmailBtn);
        Click(players.OkayBtn);
        Settle();
        ASSERT_EQ(Showing<CreateGame>(), &screen);
        EXPECT_TRUE(screen.PersonalMessageHeaderLabel->Owner().IsActiveInHierarchy()) << size.Size.x;
        EXPECT_EQ(screen.PersonalMessageHeaderLabel->PlainText(),
                  "You may enter a personal message to associate with this game.");
        EXPECT_TRUE(Ui.LayoutProblems().empty()) << testing::PrintToString(Ui.LayoutProblems());
        if (const char* folder = std::getenv("QUORVEL_SCREENSHOTS")) {
            Ui.SaveScreenshot(std::filesystem::path(folder) / fmt::format("create-email-invite-{}.png", size.Size.x));
        }
        screen.Close();
        Settle();
    }
}

}  // namespace
}  // namespace quorvel
