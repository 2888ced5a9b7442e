#include <cstdlib>
#include <filesystem>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/idle/dialogs/artifacts/kelv_artifact_card.hpp"
#include "client/idle/dialogs/artifacts/kelv_artifact_info_dialog.hpp"
#include "client/idle/dialogs/artifacts/kelv_artifacts_dialog.hpp"
#include "client/idle/dialogs/artifacts/territory_dialogs.hpp"
#include "client/idle/dialogs/locations/kelv_location_lists.hpp"
#include "client/idle/menu/kelv_main_menu.hpp"
#include "client/idle/session/balloons/kelv_balloon.hpp"
#include "client/idle/session/idle_time_dialog.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/session/tutorial/kelv_tutorial.hpp"
#include "client/idle/store/kelv_local_storage_persistence.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/idle/tabs/advancements/kelv_tab_body_ap.hpp"
#include "client/idle/tabs/kelv_tab_body.hpp"
#include "client/idle/tabs/kelv_tabs.hpp"
#include "client/idle/tabs/mines/kelv_tab_body_mines.hpp"
#include "client/idle/tabs/powers/kelv_tab_body_iap.hpp"
#include "client/idle/tabs/resources/kelv_tab_body_resources.hpp"
#include "client/idle/tabs/smelters/kelv_tab_body_smelters_and_crafters.hpp"
#include "client/idle/tabs/tech_tree/kelv_tab_body_tech_tree.hpp"
#include "client/map/view/map_camera.hpp"
#include "client/map/view/map_render_root.hpp"
#include "client/screens/main_menu/main_menu_scene.hpp"
#include "client/screens/settings/startup_screen_setting.hpp"
#include "client/ui/dialogs/alert.hpp"
#include "client/ui/dialogs/prompts.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/controls/scroll_view.hpp"
#include "engine/scene/object.hpp"
#include "shared/idle/artifacts/kelv_artifact.hpp"
#include "shared/idle/levels/kelv_reward_location.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/viewmodels/caches/map_details_cache.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"
#include "tests/support/app/idle_opening.hpp"
#include "tests/support/app/screenshots.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/idle/level_builder.hpp"

namespace quorvel {
namespace {

using namespace engine;
using R = KelvResourceType;
namespace Store = KelvLocalStoragePersistence;

/// A player past the first level, on a level of the tests' own that holds one of each building: a mine, a smelter, a
/// crafter and a market beside the home camp, a tech that lets the player draft, and a dig site next door.
struct ALaterLevel : testing::Test, test::TestApp {
    KelvSessionScene& OpenLevelOne() { return test::OpenIdleLevelOne(*this); }

    /// Starts the level in the store's second slot, as the level list does, and shows it.
    KelvSessionScene& OpenBuiltLevel(const KelvSessionScene& first) {
        Home = *first.SessionPlayer->TerritoriesOwned().begin();
        // The five territories nearest home, in the order they can be taken; the last holds nothing, so that a draft
        // can be offered there.
        std::vector<TerritoryIDType> near{Home};
        for (std::size_t i = 0; i < near.size() && near.size() < 6; ++i) {
            for (const auto& [t, connection] : first.Session->Map().Territory(near[i]).ConnectedTo) {
                if (near.size() < 6 && std::ranges::find(near, t) == near.end()) {
                    near.push_back(t);
                }
            }
        }
        const std::vector<TerritoryIDType> neighbours(near.begin() + 1, near.end());
        if (neighbours.size() < 5) {
            throw std::runtime_error("the map holds too few territories near home");
        }
        Neighbour = neighbours[1];
        MapDetails map = first.Session->Map();
        map.StateForClient = MapState::Public;
        test::IdleLevelBuilder builder(map);
        const int home = Home.GetValue();
        builder.ID(40).Revision(1).Start(home);
        builder.ArmyCamp(home, "camp");
        builder.Mine(neighbours[0].GetValue(), "mine", {{R::Copper, 5}});
        builder.Smelter(neighbours[1].GetValue(), "smelter", true);
        builder.Smelter(neighbours[2].GetValue(), "crafter", false);
        builder.Market(neighbours[3].GetValue(), "market", {{R::TinBar, 0.1}});
        builder.Recipe(neighbours[0].GetValue(), KelvRecipe{R::CopperBar, {{R::Copper, 2}}, 2, true});
        builder.Recipe(neighbours[1].GetValue(), KelvRecipe{R::CopperWire, {{R::CopperBar, 1}}, 2, false});
        builder.Price(R::Copper, 2).Price(R::TinBar, 20);
        builder.Tech(1, KelvTechType::CanDraft, 1, {{R::CopperBar, 1}}, {}, "Drafting");
        builder.Reward(Neighbour.GetValue()).DigSite = KelvDigSite{
            .Probabilities = {{KelvArtifactRarity::Rare, 1}}, .DigDuration = TimeSpan::FromHours(2), .Cost = 100};
        Built = builder.Build();
        MapDetailsCacheManager::ForceCacheInLocalStorage(std::span(Built.Map.get(), 1));
        std::shared_ptr<KelvSession> session = Built.Start(KelvPlayerVM::Current());
        session->PlayerID = first.Session->PlayerID;
        KelvSessionPlayer& player = session->SP();
        for (const TerritoryIDType t : neighbours) {
            player.Armies += session->ActualTerritoryCost(t) + 1;
            player.ConquerTerritory(t, false, 0);
        }
        Store::SessionStarted(session, 1);
        StackOf({}).Push(std::make_shared<KelvSessionSceneInfo>(StackRef(), session, 1));
        Ui.WaitUntil([&] {
            const KelvSessionScene* shown = Showing<KelvSessionScene>();
            return shown && shown->Session == session;
        });
        Settle();
        return Shown<KelvSessionScene>();
    }

    /// Opens a tab by its button, as the player does, and hands back its page.
    template <class Body>
    Body& OpenTab(engine::ButtonRef& button) {
        Click(button);
        Advance(400);
        // The first level's screen stays below on the stack with pages of its own.
        for (Body* body : Shown<KelvSessionScene>().Owner().GetAllInChildren<Body>()) {
            if (body->Owner().IsActiveInHierarchy()) {
                return *body;
            }
        }
        throw std::runtime_error("the tab's page is not showing");
    }

    double Stock(const KelvSessionScene& scene, R resource) const {
        const auto found = scene.SessionPlayer->Resources.find(resource);
        return found == scene.SessionPlayer->Resources.end() ? 0 : found->second;
    }

    void Look(const std::string& name) { test::SaveAtBothSizes(*this, name); }
    /// The same with a part of a page that scrolls brought into sight at each size.
    void LookAt(const std::string& name, engine::Object& part) {
        const char* folder = std::getenv("QUORVEL_SCREENSHOTS");
        if (!folder) {
            return;
        }
        for (const test::LookSize& size : test::kBothSizes) {
            Ui.Resize(size.Screen);
            Settle();
            for (engine::Object* above = part.Parent(); above; above = above->Parent()) {
                if (auto* scroll = above->Get<engine::ScrollView>()) {
                    scroll->ScrollIntoView(part);
                }
            }
            Settle();
            Ui.SaveScreenshot(std::filesystem::path(folder) / fmt::format("{}-{}.png", name, size.Name));
        }
        Ui.Resize(test::kDesktopScreen);
        Settle();
    }

    static std::vector<std::shared_ptr<KelvArtifact>> AllArtifacts(const KelvPlayer& player) {
        std::vector<std::shared_ptr<KelvArtifact>> all;
        for (const auto& list : {player.EquippedArtifacts, player.UnequippedArtifacts}) {
            std::ranges::copy_if(list, std::back_inserter(all), [](const auto& art) { return art != nullptr; });
        }
        return all;
    }

    TerritoryIDType Home, Neighbour;
    test::BuiltIdleLevel Built;
};

// The buildings of a later level worked by taps: ore smelted into bars and bars crafted into wire, a tech bought with
// the bars, a draft taken, goods bought at the market and ore sold, a power used, a dig paid for and claimed, and the
// artifact it gave equipped by a drag and then upgraded.
TEST_F(ALaterLevel, IsPlayedThroughEveryTabAndDialogByTaps) {
    KelvSessionScene& first = OpenLevelOne();
    first.Tutorial()->AbortIfRunning();
    KelvSessionScene& scene = OpenBuiltLevel(first);
    KelvSessionPlayer& player = *scene.SessionPlayer;
    KelvPlayer& lasting = KelvPlayerVM::Current();
    KelvTabs& tabs = *scene.Tabs;
    scene.DismissAllBalloons();
    player.Money += 1e5;
    player.Resources[R::Copper] += 20;

    // Smelting: the smelter's recipe chosen from its list, then bars come as the level runs.
    {
        auto& body = OpenTab<KelvTabBodySmeltersAndCrafters>(tabs.SmeltersBtn);
        ASSERT_EQ(body.Rows().size(), 2u);
        for (const std::string id : {"smelter", "crafter"}) {
            KelvTabBodySmelterOrCrafterRow& row = *body.Rows().at(id);
            EXPECT_EQ(row.ProgressLabel->Text(), "Inactive");
            Click(row.SwitchRecipeBtn);
            Settle();
            KelvSwitchRecipeDialog& dialog = Shown<KelvSwitchRecipeDialog>();
            ASSERT_EQ(dialog.RecipeRows().size(), 1u) << id;
            Look("idle-journey-recipes-" + id);
            Click(dialog.RecipeRows().front()->SelectBtn);
            Settle();
            EXPECT_EQ(Showing<KelvSwitchRecipeDialog>(), nullptr);
        }
        EXPECT_EQ(body.Rows().at("smelter")->Asset().Producing, R::CopperBar);
        EXPECT_EQ(body.Rows().at("crafter")->Asset().Producing, R::CopperWire);
        Advance(9000);
        EXPECT_GT(Stock(scene, R::CopperWire), 0) << "bars were smelted and then crafted";
        EXPECT_TRUE(Ui.HasTextContaining(KelvResource::Get(R::CopperWire).Name));
        Look("idle-journey-tab-smelters");
    }

    // The tech: tapped in the tree, bought in its dialog; it lets the player draft.
    player.Resources[R::CopperBar] += 2;
    {
        auto& tree = OpenTab<KelvTabBodyTechTree>(tabs.TechTreeBtn);
        ASSERT_EQ(tree.Nodes().size(), 1u);
        Click(tree.Nodes().front()->ClickHandler);
        Settle();
        ASSERT_NE(tree.OpenDialog(), nullptr);
        Look("idle-journey-tech");
        Click(tree.OpenDialog()->PurchaseBtn);
        Settle();
        EXPECT_TRUE(player.OwnsTech(*tree.Nodes().front()->Tech()));
        Look("idle-journey-tab-techs");
    }

    // The draft: once one is ready, a tap on the territory that offers it brings armies.
    Click(tabs.CloseTabsBtn);
    Advance(400);
    player.AgeLastDrafted = scene.Session->Age - KelvSession::AgeBetweenDrafts - 1;
    const std::optional<TerritoryIDType> draftAt = player.DraftAvailableAt();
    ASSERT_TRUE(draftAt);
    {
        const PointVM middle = scene.Session->Map().Territories.at(*draftAt).MiddlePoint();
        scene.MapRender->MapCamera().AnimateTo(Rect::FromCenter({middle.X / 100, -middle.Y / 100}, {4, 4}), {}, true);
        Settle();
        const double armies = player.Armies;
        Ui.ClickAt(scene.MapRender->MapCamera().MapToScreen({middle.X / 100, -middle.Y / 100, 0}));
        Settle();
        EXPECT_GT(player.Armies, armies);
        EXPECT_TRUE(Ui.HasTextContaining("Drafted ₳"));
        EXPECT_FALSE(player.DraftAvailableAt()) << "the next draft waits its time";
        Look("idle-journey-draft");
    }

    // The market: a good chosen, an amount typed, bought; then ore sold from the ore tab.
    {
        auto& items = OpenTab<KelvTabBodyResources>(tabs.ResourcesItemsBtn);
        ASSERT_EQ(items.Markets().size(), 1u);
        KelvTabBodyMarketRow& row = *items.Markets().begin()->second;
        Click(row.OpenBtn);
        Settle();
        KelvMarketDialog& market = Shown<KelvMarketDialog>();
        ASSERT_EQ(market.DialogRows().size(), 1u);
        Click(market.DialogRows().at(R::TinBar)->SelectBtn);
        Settle();
        Fill(market.NumToBuyBox->Owner(), "3");
        Settle();
        Look("idle-journey-market");
        const double money = player.Money;
        Click(market.PurchaseBtn);
        Settle();
        EXPECT_EQ(Stock(scene, R::TinBar), 3);
        EXPECT_LT(player.Money, money);
        if (Showing<KelvMarketDialog>()) {
            Press(KeyCode::Escape);
            Settle();
        }
        Look("idle-journey-tab-items");

        auto& ore = OpenTab<KelvTabBodyResources>(tabs.ResourcesOreBtn);
        ASSERT_FALSE(ore.Rows().empty());
        ASSERT_GT(Stock(scene, R::Copper), 0);
        const double beforeSale = player.Money;
        Click(scene.OreTabBody->RowSelectButtons().front());
        Settle();
        Click(scene.OreTabBody->SellButton());
        Settle();
        EXPECT_TRUE(scene.OreTabBody->HasSoldResources());
        EXPECT_GT(player.Money, beforeSale);
        Look("idle-journey-tab-ore");
    }

    // A power from the powers tab: the mine chosen from the list is supercharged.
    {
        lasting.Powers[KelvPowerType::SuperchargeMine5m] = 1;
        auto& powers = OpenTab<KelvTabBodyIAP>(tabs.IAPBtn);
        Look("idle-journey-tab-powers");
        Click(powers.Rows().at(KelvPowerType::SuperchargeMine5m)->UseBtn);
        Settle();
        const auto options = Shown<PromptFromList>().Content->GetAllInChildren<Button>();
        ASSERT_EQ(options.size(), 1u);
        Click(*options.front());
        Settle();
        EXPECT_EQ(lasting.Powers[KelvPowerType::SuperchargeMine5m], 0);
        const auto& mine = dynamic_cast<const KelvAssetMine&>(*player.AssetsOwned.at("mine"));
        EXPECT_TRUE(mine.SuperchargedUntil);
    }

    std::vector<std::shared_ptr<KelvArtifact>> held;
    // The dig: the undug sites listed from the mines tab, one paid for, and claimed from the advancements tab once
    // its time is up.
    {
        auto& mines = OpenTab<KelvTabBodyMines>(tabs.MinesBtn);
        Look("idle-journey-tab-mines");
        Click(mines.UndugdDigSitesBtn);
        Settle();
        UndugDigSitesDialog& list = Shown<UndugDigSitesDialog>();
        ASSERT_EQ(list.DigButtons.size(), 1u);
        Look("idle-journey-dig-sites");
        Click(list.DigButtons.front());
        Settle();
        KelvDigSiteDialog& site = Shown<KelvDigSiteDialog>();
        Look("idle-journey-dig-site");
        Click(site.DigBtn);
        Settle();
        ASSERT_TRUE(lasting.ActiveDigSiteOpt.has_value());
        scene.DismissAllBalloons();
        Settle();

        auto& ap = OpenTab<KelvTabBodyAP>(tabs.APBtn);
        EXPECT_FALSE(ap.DigClaimBtn->Owner().IsActiveInHierarchy()) << "the dig is not done yet";
        EXPECT_THAT(ap.DigStatusLabel->Text(), testing::StartsWith("Complete in 1 hour 59 minutes"));
        // Three hours on, the player comes back to the screen: a touch wakes the level, which has stood still while
        // the device lay idle.
        Skip(TimeSpan::FromHours(3));
        Click(ap.DigHeaderLabel);
        Advance(1500);
        // The time away is told of first.
        IdleTimeDialog& away = Shown<IdleTimeDialog>();
        Advance(4000);
        Click(away.CloseBtn);
        Settle();
        // The device has not heard the server's time yet, and its own clock ends no dig.
        EXPECT_EQ(ap.DigStatusLabel->Text(), "Waiting for the server's time");
        EXPECT_FALSE(ap.DigClaimBtn->Owner().IsActiveInHierarchy());
        EXPECT_FALSE(ap.PurchaseDigFinishBtn->Owner().IsActiveInHierarchy()) << "nothing is left to pay for";
        // The dig's lines stand below the slots.
        LookAt("idle-journey-dig-waits-for-the-server", *ap.DigContainer);
        ServerTimeVM::GotServerTime(TimeZk::UtcNow(), Stopwatch());
        Click(ap.DigHeaderLabel);
        Advance(500);
        Look("idle-journey-tab-advancements");
        ASSERT_TRUE(ap.DigClaimBtn->Owner().IsActiveInHierarchy()) << ap.DigStatusLabel->Text();
        held = AllArtifacts(lasting);
        Click(ap.DigClaimBtn);
        Settle();
        KelvArtifactInfoDialog& claimed = Shown<KelvArtifactInfoDialog>();
        Advance(8500);
        Look("idle-journey-claimed-artifact");
        Click(claimed.DoneBtn);
        Settle();
        EXPECT_FALSE(lasting.ActiveDigSiteOpt.has_value());
    }
    std::shared_ptr<KelvArtifact> dug;
    for (const auto& art : AllArtifacts(lasting)) {
        if (std::ranges::find(held, art) == held.end()) {
            EXPECT_EQ(dug, nullptr) << "one artifact more, the one dug up";
            dug = art;
        }
    }
    ASSERT_NE(dug, nullptr);

    // The artifacts: the one dug up dragged into a slot of its own, then upgraded with four others of its rarity.
    {
        for (int i = 0; i < 4; ++i) {
            lasting.UnequippedArtifacts.push_back(KelvArtifact::Create(KelvArtifactID::TechDiscount, dug->Rarity));
        }
        auto& ap = OpenTab<KelvTabBodyAP>(tabs.APBtn);
        Click(ap.ViewAllArtifactsBtn);
        Settle();
        KelvArtifactsDialog& dialog = Shown<KelvArtifactsDialog>();
        KelvDraggableArtifactCard* card = nullptr;
        for (auto* each : dialog.Owner().GetAllInChildren<KelvDraggableArtifactCard>()) {
            if (each->Artifact() == dug) {
                card = each;
            }
        }
        ASSERT_NE(card, nullptr);
        Look("idle-journey-artifacts");
        const std::size_t slot = lasting.EquippedArtifacts[0] == dug ? 1 : 0;
        Ui.Drag(Ui.CenterOf(card->Owner()), dialog.EquippedCard[slot]->RectTransform().ScreenRect().Center());
        Settle();
        EXPECT_EQ(lasting.EquippedArtifacts[slot], dug);
        Look("idle-journey-artifacts-equipped");

        KelvArtifactCard& equipped = dialog.EquippedCard[slot]->RequireInChildren<KelvArtifactCard>();
        Click(equipped.DescriptionBtn);
        Settle();
        KelvArtifactInfoDialog& info = Shown<KelvArtifactInfoDialog>();
        Click(info.UpgradeBtn);
        Settle();
        KelvUpgradeArtifactDialog& upgrade = Shown<KelvUpgradeArtifactDialog>();
        const auto candidates = upgrade.MainContainer->Children();
        ASSERT_GE(candidates.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) {
            Click(*candidates[i]);
        }
        Look("idle-journey-artifact-upgrade");
        Click(upgrade.UpgradeBtn);
        Settle();
        EXPECT_TRUE(dug->IsUpgrading());
    }

    // Both levels are in progress when the game is left. The later one's saved file is damaged meanwhile: on the way
    // back it is reported and dropped from the list, and the first level resumes.
    // The player chose the main game to open on, as its button is what brings the Idle mode back here.
    StartupScreenSetting::SetSetting(StartupScreen::Quorc);
    Restart();
    LocalStorageVM::PlayerSpecificBucket()->SetValue(Store::SessionKey(1), std::string("not a saved session"));
    Click(Shown<MainMenuScene>().KelvBtn);
    Ui.WaitUntil([&] { return Showing<KelvMainMenu>() != nullptr || Showing<KelvSessionScene>() != nullptr; });
    Settle();
    ASSERT_NE(Showing<KelvMainMenu>(), nullptr);
    ASSERT_TRUE(AlertText());
    EXPECT_THAT(*AlertText(),
                testing::StartsWith("One of your Idle levels in progress could not be read: its file is damaged. It "
                                    "was set aside, and your other levels are as you left them."));
    EXPECT_THAT(*AlertText(), testing::HasSubstr("\nKelvSession_1, KelvLevel_1: "));
    Look("idle-journey-damaged-level");
    Click(Shown<Alert>().Buttons.at(0));
    Settle();
    EXPECT_FALSE(LocalStorageVM::PlayerSpecificBucket()->ValueExists(Store::SessionKey(1)));
    EXPECT_FALSE(LocalStorageVM::PlayerSpecificBucket()->ValueExists(Store::LevelKey(1)));
    EXPECT_FALSE(Ui.Has("Resume_1"));
    Click("Resume_0");
    Ui.WaitUntil([&] { return Showing<KelvSessionScene>() != nullptr; });
    Settle();
    EXPECT_EQ(Shown<KelvSessionScene>().Session->LevelID, KelvLevelIDType(1));
}

}  // namespace
}  // namespace quorvel
