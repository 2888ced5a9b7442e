#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/map/grid_map.hpp"
#include "shared/model/map/map_family.hpp"
#include "shared/model/settings/custom_scenario.hpp"
#include "shared/model/units/special_unit.hpp"
#include "shared/viewmodels/caches/map_details_cache.hpp"
#include "shared/viewmodels/create/create_vm.hpp"
#include "shared/viewmodels/create/settings_pages/boot_simplifier_vm.hpp"
#include "shared/viewmodels/create/settings_pages/card_settings.hpp"
#include "shared/viewmodels/create/settings_pages/customize_settings_screen_vm.hpp"
#include "shared/viewmodels/create/settings_pages/distribution_settings.hpp"
#include "shared/viewmodels/create/settings_pages/generic_settings.hpp"
#include "shared/viewmodels/create/settings_pages/special_settings.hpp"
#include "tests/support/viewmodels/fake_client.hpp"

namespace quorvel::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr MapIDType kMap{52};

/// The controls of a screen, reduced to the value that each shows.
struct Controls {
    std::map<std::string, bool> Boxes;
    std::map<std::string, int> Numbers;
    std::map<std::string, std::optional<int>> Limits;
    std::map<std::string, std::optional<float>> Caps;
    std::vector<std::pair<SettingVMVisibility, bool>> Shown;
    GameFogLevel Fog{};
    std::vector<bool> PaceSeen;
    std::map<std::string, std::unique_ptr<CardGame>> Cards;
    DistributionIDType Distribution;
    DistributionSettingVM::Choices DistributionChoices;
    bool ScenarioOn = false;
    std::shared_ptr<const CustomScenario> Scenario;
    Dictionary<BonusIDType, int> Bonuses;

    void Bind(SettingVM& vm) {
        const std::string id = vm.CreateInfo->ID;
        if (auto* box = dynamic_cast<CheckBoxSettingVM*>(&vm)) {
            box->InitVMI([this, id] { return Boxes[id]; }, [this, id](bool v) { Boxes[id] = v; });
        } else if (auto* slider = dynamic_cast<SliderSettingVM*>(&vm)) {
            slider->InitVMI([this, id] { return Numbers[id]; }, [this, id](int v) { Numbers[id] = v; },
                            [](bool) { return true; });
        } else if (auto* option = dynamic_cast<OptionSettingVM*>(&vm)) {
            option->InitVMI([this, id] { return Numbers[id]; }, [this, id](int v) { Numbers[id] = v; });
        } else if (auto* limit = dynamic_cast<CheckBoxAndSliderVM*>(&vm)) {
            limit->InitVMI([this, id] { return Limits[id]; }, [this, id](std::optional<int> v) { Limits[id] = v; },
                           [](StackRef, bool) { return true; });
        } else if (auto* cap = dynamic_cast<FloatingCheckBoxAndSliderVM*>(&vm)) {
            cap->InitVMI([this, id] { return Caps[id]; }, [this, id](std::optional<float> v) { Caps[id] = v; },
                         [](StackRef, bool) { return true; });
        } else if (auto* boot = dynamic_cast<BootSimplifierVM*>(&vm)) {
            boot->InitVMI([](const GameTemplate&) {}, [](StackRef, GameTemplate&, bool) { return true; },
                          [this](bool realTime) { PaceSeen.push_back(realTime); });
        } else if (auto* distribution = dynamic_cast<DistributionSettingVM*>(&vm)) {
            distribution->InitVMI([this] { return Distribution; },
                                  [this](DistributionIDType id, const auto& choices, const MapDetails&) {
                                      Distribution = id;
                                      DistributionChoices = choices;
                                  });
        } else if (auto* scenario = dynamic_cast<CustomScenarioSettingVM*>(&vm)) {
            scenario->InitVMI([this] { return ScenarioOn; }, [this](bool on) { ScenarioOn = on; },
                              [this] { return Scenario; },
                              [this](const CustomScenario& s) { Scenario = std::make_shared<CustomScenario>(s); });
        } else if (auto* card = dynamic_cast<CardSettingsVM*>(&vm)) {
            card->InitVMI(
                [this, id]() -> std::unique_ptr<CardGame> { return Cards[id] ? Cards[id]->Clone() : nullptr; },
                [this, id](const CardGame* c) { Cards[id] = c ? c->Clone() : nullptr; },
                [](StackRef, const GameTemplate&, bool) { return true; });
        } else if (auto* fog = dynamic_cast<FogSettingVM*>(&vm)) {
            fog->InitVMI([this] { return Fog; }, [this](GameFogLevel v) { Fog = v; });
        } else if (auto* luck = dynamic_cast<LuckModifierSettingVM*>(&vm)) {
            luck->InitVMI([this, id] { return Numbers[id]; }, [this, id](int v) { Numbers[id] = v; },
                          [](bool) { return true; });
        } else if (auto* bonus = dynamic_cast<BonusArmySettingVM*>(&vm)) {
            bonus->InitVMI([this, id] { return Numbers[id]; }, [this, id](int v) { Numbers[id] = v; });
        } else if (auto* wastelands = dynamic_cast<WastelandSettingVM*>(&vm)) {
            wastelands->InitVMI([this] { return Numbers["WastelandCount"]; },
                                [this] { return Numbers["WastelandSize"]; },
                                [this](int n, int size) {
                                    Numbers["WastelandCount"] = n;
                                    Numbers["WastelandSize"] = size;
                                });
        } else if (auto* commerce = dynamic_cast<CommerceSettingVM*>(&vm)) {
            commerce->InitVMI([this] { return Limits["Commerce"]; }, [this] { return Limits["City"]; },
                              [this](std::optional<int> m, std::optional<int> c) {
                                  Limits["Commerce"] = m;
                                  Limits["City"] = c;
                              });
        } else if (auto* bonuses = dynamic_cast<OverriddenBonusesSettingVM*>(&vm)) {
            bonuses->InitVMI([this] { return Bonuses; }, [this](const auto& b, const MapDetails&) { Bonuses = b; },
                             [](StackRef, bool) { return true; });
        }
        vm.InitSettingVMI([this](SettingVMVisibility v, bool app) { Shown.emplace_back(v, app); },
                          CreateMode::MultiPlayer);
    }
};

struct SettingsPages : testing::Test, FakeClient {
    CreateVM Create;
    CustomizeSettingsScreenVM Page{Create};
    Controls Screen;

    SettingsPages() {
        MapDetails map = CreateGridMap({.Territories = 12, .ID = kMap});
        map.FamilyForClient = MapFamily{.CreatedBy = PlayerIDType(99)};
        Resources[fmt::format("Maps/{}.map", kMap)] = SerializeBinaryHelper(map);
        GameTemplate t;
        t.ID = TemplateIDType(90'001);
        t.MapID = kMap;
        Create.Init(Stack, CreateMode::MultiPlayer, &t, false);
        Advance();
    }

    std::vector<SettingVM*> Open(CreateSettingInfoCategory category) {
        std::vector<SettingVM*> page = Page.CreatePage(category);
        for (SettingVM* vm : page) {
            Screen.Bind(*vm);
        }
        for (SettingVM* vm : page) {
            vm->Populate(Create.Settings());
        }
        return page;
    }
    std::optional<bool> Submit(const std::vector<SettingVM*>& page, bool showAlerts = true) {
        std::optional<bool> result;
        Page.ValidateAndSubmitPage(page, showAlerts, [&](bool ok) { result = ok; });
        return result;
    }
};

TEST_F(SettingsPages, ShowsAndWritesTheSettingsOfAPage) {
    const auto page = Open(CreateSettingInfoCategory::BootSurrender);
    std::vector<std::string> ids;
    for (SettingVM* vm : page) {
        ids.push_back(vm->CreateInfo->ID);
    }
    EXPECT_THAT(ids, ElementsAre("Pace", "BootSimplifier", "PrivateMessaging", "PracticeGame", "InstantSurrender",
                                 "BootedPlayersTurnIntoAIs", "SurrenderedPlayersTurnIntoAIs", "TimesCanComeBackFromAI",
                                 "AIsSurrenderWhenOneHumanRemains", "AllowVacations"));
    EXPECT_FALSE(Screen.Boxes["PracticeGame"]) << "A ranked game is no practice";
    Screen.Boxes["PracticeGame"] = true;
    Screen.Numbers["Pace"] = 1;
    Screen.Numbers["TimesCanComeBackFromAI"] = 7;
    EXPECT_EQ(Submit(page), true);
    EXPECT_FALSE(Create.Settings().RankedGame);
    EXPECT_TRUE(Create.Settings().RealTimeGame);
    EXPECT_EQ(Create.Settings().TimesCanComeBackFromAI, 7);
}

TEST_F(SettingsPages, TheBootControlFollowsThePace) {
    Open(CreateSettingInfoCategory::BootSurrender);
    auto* boot = dynamic_cast<BootSimplifierVM*>(Page.Find("BootSimplifier"));
    ASSERT_TRUE(boot);
    EXPECT_THAT(Screen.PaceSeen, ElementsAre(false)) << "Told once as the page is filled";
    EXPECT_TRUE(boot->IsMultiDay());
    Screen.Numbers["Pace"] = 1;
    dynamic_cast<RadioButtonSettingVM*>(Page.Find("Pace"))->ChangedOpt()(1);
    EXPECT_FALSE(boot->IsMultiDay());
    EXPECT_THAT(Screen.PaceSeen, ElementsAre(false, true));
}

TEST_F(SettingsPages, AScenarioReplacesTheDistributionSettings) {
    SignInAs(99);  // The map's creator may use scenarios in any game.
    const auto page = Open(CreateSettingInfoCategory::InitialDistribution);
    EXPECT_EQ(Screen.DistributionChoices.size(), 3u) << "The grid has no modes of its own";
    EXPECT_THAT(Screen.DistributionChoices[0].second, testing::EndsWith("[12 of 12]"));
    auto* scenario = dynamic_cast<CustomScenarioSettingVM*>(Page.Find("CustomScenario"));
    ASSERT_TRUE(scenario);
    scenario->Changed(true);
    EXPECT_FALSE(Page.Find("Wastelands")->Applicable());
    EXPECT_TRUE(Page.Find("TerritoryLimit")->Applicable());

    Screen.ScenarioOn = true;
    EXPECT_EQ(Submit(page), false);
    EXPECT_THAT(Popups, ElementsAre(testing::StartsWith("In order to use the \"Custom Scenario\" option")));
    CustomScenario built(*MapDetailsCacheManager::GetSynchronous(kMap));
    built.Populate(1, 0, 5);
    built.Populate(2, 1, 5);
    Screen.Scenario = std::make_shared<CustomScenario>(built);
    EXPECT_EQ(Submit(page), true);
    EXPECT_EQ(Create.Settings().DistributionModeID, DistributionMode::CustomScenario);
    ASSERT_TRUE(Create.Settings().CustomScenario);

    scenario->Changed(false);
    Screen.ScenarioOn = false;
    Screen.Distribution = DistributionMode::RandomWarlordsDistribution;
    EXPECT_EQ(Submit(page), true);
    EXPECT_FALSE(Create.Settings().CustomScenario);
    EXPECT_EQ(Create.Settings().DistributionModeID, DistributionMode::RandomWarlordsDistribution);
}

TEST(Scenarios, AreCheckedBeforeTheyAreKept) {
    const StackRef none;
    const auto check = [&](CustomScenario scenario, bool isLevel = false) {
        return CustomScenarioSettingVM::ValidateScenario(none, false, scenario, true, isLevel);
    };
    CustomScenario s;
    s.Populate(1, 0, 100000);
    s.Populate(2, 1, 3);
    EXPECT_TRUE(check(s));
    s.Populate(1, 0, 100001);
    EXPECT_FALSE(check(s));
    s.Populate(1, 0, 3, true);
    EXPECT_FALSE(check(s)) << "Slot B has no commander";
    EXPECT_TRUE(check(s, true)) << "A level may leave some slots without";
    s.Territories[TerritoryIDType(2)].SpecialUnits =
        std::vector<std::shared_ptr<const SpecialUnit>>(4, Commander::CreateForScenario());
    EXPECT_FALSE(check(s, true));
    EXPECT_THAT(CustomScenarioSettingVM::CopyToAllPromptText(SlotType(27), 5), testing::HasSubstr(" to slot AB and "));
    const auto commander = Commander::CreateForScenario();
    const std::vector<std::shared_ptr<const SpecialUnit>> holding = {commander};
    EXPECT_EQ(CustomScenarioSettingVM::CanAddSpecialUnit(&holding, commander.get()),
              "A territory cannot have more than one commander");
}

TEST_F(SettingsPages, WritesTheCardsThatAreOnAndDropsTheOthers) {
    Player& me = SignInAs(7);
    me.Flags.Enable(PlayerFlags::CanUseGiftCard);
    me.Flags.Enable(PlayerFlags::CanUseAirliftCard);
    Create.Settings().SetCard(CardGameGift(9, 1, 1, 0));
    const auto page = Open(CreateSettingInfoCategory::Card);
    ASSERT_TRUE(Screen.Cards["GiftCard"]);
    Screen.Cards["GiftCard"].reset();
    Screen.Cards["AirliftCard"] = std::make_unique<CardGameAirlift>(2, 0, 1, 100);
    EXPECT_EQ(Submit(page), true);
    EXPECT_FALSE(Create.Settings().Cards.contains(CardType::Gift.CardID));
    EXPECT_EQ(Create.Settings().Cards.at(CardType::Airlift.CardID)->InitialPieces, 100);

    Screen.Cards["AirliftCard"] = std::make_unique<CardGameAirlift>(2, 0, 1, 102);
    EXPECT_EQ(Submit(page), false);
    EXPECT_THAT(Popups, ElementsAre(testing::StartsWith("You cannot award more than 50 whole cards")));
    Screen.Cards["AirliftCard"] = std::make_unique<CardGameAirlift>(2, 0, 0, 0);
    EXPECT_EQ(Submit(page), false) << "Nobody could ever get it";
}

TEST_F(SettingsPages, KeepsThePiecesPerTurnAboveTheCardsMinimums) {
    const auto page = Open(CreateSettingInfoCategory::Card);
    auto* gift = dynamic_cast<CardSettingsVM*>(Page.Find("GiftCard"));
    ASSERT_TRUE(gift);
    Screen.Numbers["NumberOfCardsToReceiveEachTurn"] = 0;
    Screen.Cards["GiftCard"] = CardSettingsVM::CreateDefault(CardType::Gift.CardID);
    gift->CardAddedOrRemoved(false);
    EXPECT_EQ(Screen.Numbers["NumberOfCardsToReceiveEachTurn"], 1);
    Screen.Cards["GiftCard"].reset();
    gift->CardAddedOrRemoved(true);
    EXPECT_EQ(Screen.Numbers["NumberOfCardsToReceiveEachTurn"], 0);
    EXPECT_EQ(CardSettingsVM::CreateDefault(CardType::Blockade.CardID)->NumPieces, 8);
}

TEST(BootTimes, AreCheckedAgainstThePace) {
    const StackRef none;
    EXPECT_TRUE(BootSimplifierVM::Validate(none, BootTimer::Auto, TimeSpan::FromMinutes(3), true, false));
    EXPECT_FALSE(BootSimplifierVM::Validate(none, BootTimer::Direct, TimeSpan::FromMinutes(0.5), true, false));
    EXPECT_TRUE(BootSimplifierVM::Validate(none, BootTimer::Auto, TimeSpan::MaxValue, false, false));
    EXPECT_FALSE(BootSimplifierVM::Validate(none, BootTimer::Direct, TimeSpan::FromDays(101), false, false));
    EXPECT_EQ(BootSimplifierVM::MaximumBootTime(BootTimer::Direct, false), 144000);
    EXPECT_THROW(BootSimplifierVM::MaximumBootTime(BootTimer(7), false), std::logic_error);
    EXPECT_TRUE(BootSimplifierVM::ValidateBankingBoot(none, true, 60, false));
    EXPECT_FALSE(BootSimplifierVM::ValidateBankingBoot(none, true, 61, false));
    EXPECT_TRUE(BootSimplifierVM::ValidateBankingBoot(none, false, std::nullopt, false));
    EXPECT_FALSE(BootSimplifierVM::ValidateInitialBank(none, true, TimeSpan::FromMinutes(21), false));
    EXPECT_THAT(
        BankingBootSettingVM::ReceivesBankDescription(90, false),
        testing::AllOf(testing::StartsWith("Receives "), testing::EndsWith(" per day (added on turn advance)")));
}

TEST_F(SettingsPages, StopsAtTheFirstBadValueWhenItSaysSo) {
    const auto page = Open(CreateSettingInfoCategory::InitialDistribution);
    Screen.Numbers["InitialPlayerArmiesPerTerritory"] = 1001;
    Screen.Numbers["InitialNonDistributionArmies"] = 9;
    EXPECT_EQ(Submit(page), false);
    EXPECT_THAT(Popups, ElementsAre("Initial player armies must be between 0 and 1000."));
    EXPECT_EQ(Create.Settings().InitialNonDistributionArmies, 2) << "Nothing after the bad value is written";

    Popups.clear();
    EXPECT_EQ(Submit(page, false), false);
    EXPECT_THAT(Popups, IsEmpty());
    EXPECT_EQ(Create.Settings().InitialNonDistributionArmies, 9) << "Without alerts every other value is written";
}

TEST_F(SettingsPages, KeepsWhatThePlayerMayNotChange) {
    SignInAs(7).Flags.Enable(PlayerFlags::CanChangeKillRates);
    Create.Settings().MultiAttack = true;
    Create.Settings().DefenseKillRate = 0.705;
    const auto page = Open(CreateSettingInfoCategory::Army);
    SettingVM* multiAttack = Page.Find("MultiAttack");
    ASSERT_TRUE(multiAttack);
    EXPECT_EQ(multiAttack->Visibility, SettingVMVisibility::Hidden);
    Screen.Boxes["MultiAttack"] = false;
    Screen.Numbers["OffensiveKillRate"] = 61;
    EXPECT_EQ(Screen.Numbers["DefensiveKillRate"], 71);
    EXPECT_EQ(Submit(page), true);
    EXPECT_TRUE(Create.Settings().MultiAttack);
    EXPECT_EQ(Create.Settings().OffenseKillRate, 0.61);
    EXPECT_EQ(Create.Settings().DefenseKillRate, 0.705) << "An untouched rate keeps its stored value";
}

// The cap's control holds single precision. 2.1 in single precision is 2.0999999046 in double, which caps an income of
// 10 at 20 armies in place of 21.
TEST_F(SettingsPages, AnArmyCapComesBackAsItWasTypedThoughItsControlHoldsSinglePrecision) {
    Create.Settings().ArmyCap = 2.1;
    const auto page = Open(CreateSettingInfoCategory::Army);
    EXPECT_EQ(Screen.Caps["ArmyCap"], 2.1f);
    EXPECT_EQ(Submit(page), true);
    EXPECT_EQ(Create.Settings().ArmyCap, 2.1) << "A cap left as it was keeps its value";

    Screen.Caps["ArmyCap"] = 3.3f;
    EXPECT_EQ(Submit(page), true);
    EXPECT_EQ(Create.Settings().ArmyCap, 3.3) << "A cap typed in is kept as it was typed";
    Screen.Caps["ArmyCap"] = std::nullopt;
    EXPECT_EQ(Submit(page), true);
    EXPECT_EQ(Create.Settings().ArmyCap, std::nullopt);

    Create.Settings().ArmyCap = 2.123456789;
    const auto again = Open(CreateSettingInfoCategory::Army);
    EXPECT_EQ(Submit(again), true);
    EXPECT_EQ(Create.Settings().ArmyCap, 2.123456789) << "Digits beyond the control's stay while it is left alone";
}

TEST_F(SettingsPages, AnUntickedLimitIsNoLimit) {
    Create.Settings().LimitDistributionTerritories = 3;
    const auto page = Open(CreateSettingInfoCategory::InitialDistribution);
    EXPECT_EQ(Screen.Limits["TerritoryLimit"], 3);
    Screen.Limits["TerritoryLimit"] = std::nullopt;
    EXPECT_EQ(Submit(page), true);
    EXPECT_EQ(Create.Settings().LimitDistributionTerritories, 0);
}

TEST_F(SettingsPages, BindingShowsTheStateTwiceAndLaterChangesOnce) {
    const auto page = Open(CreateSettingInfoCategory::Card);
    SettingVM* hold = Page.Find("MaxCardsHold");
    ASSERT_TRUE(hold);
    Screen.Shown.clear();
    hold->SetApplicable(false);
    EXPECT_THAT(Screen.Shown, ElementsAre(std::pair(SettingVMVisibility::Visible, false)));
    Screen.Numbers["MaxCardsHold"] = -1;
    EXPECT_EQ(Submit(page), true) << "An inapplicable setting is not checked";
}

TEST_F(SettingsPages, RoundsTheLuckAndKeepsItUnlessItWasMoved) {
    LuckModifierSettingVM luck(CreateSettingInfo::Get("LuckModifier"));
    int shown = -1;
    luck.InitVMI([&] { return shown; }, [&](int v) { shown = v; }, [](bool) { return true; });
    Create.Settings().LuckModifier = 0.125;
    luck.Populate(Create.Settings());
    EXPECT_EQ(shown, 13);
    EXPECT_TRUE(luck.ValidateAndSubmit(Stack, Create.Settings(), true));
    EXPECT_EQ(Create.Settings().LuckModifier, 0.125);
    shown = 101;
    EXPECT_FALSE(luck.ValidateAndSubmit(Stack, Create.Settings(), true));
    EXPECT_THAT(Popups, ElementsAre("Luck modifier cannot be greater than 100%"));
    shown = 100;
    EXPECT_TRUE(luck.ValidateAndSubmit(Stack, Create.Settings(), true));
    EXPECT_EQ(Create.Settings().LuckModifier, 1.0);
}

TEST_F(SettingsPages, ChecksTheValuesOfTheirOwnKinds) {
    WastelandSettingVM wastelands(CreateSettingInfo::Get("Wastelands"));
    int number = 0;
    int size = 5000;
    wastelands.InitVMI([&] { return number; }, [&] { return size; }, [](int, int) {});
    EXPECT_TRUE(wastelands.ValidateAndSubmit(Stack, Create.Settings(), true));
    EXPECT_EQ(Create.Settings().WastelandSize, 5000);
    number = 2;
    EXPECT_FALSE(wastelands.ValidateAndSubmit(Stack, Create.Settings(), true));

    CommerceSettingVM commerce(CreateSettingInfo::Get("Commerce"));
    commerce.InitVMI([] { return std::optional<int>(); }, [] { return std::optional(-5); },
                     [](std::optional<int>, std::optional<int>) {});
    EXPECT_TRUE(commerce.ValidateAndSubmit(Stack, Create.Settings(), true));
    EXPECT_EQ(Create.Settings().CommerceCityBaseCost, -5);

    PrerequisitesSettingVM prereqs(CreateSettingInfo::Get("OpenSeatPrerequisites"));
    std::vector<OpenSeatPrerequisite> list = {OpenSeatPrerequisite::MinMax(OpenSeatPrerequisiteEnum::Level, 5, 3)};
    prereqs.InitVMI([&] { return list; }, [](const auto&) {}, [](bool) { return true; });
    EXPECT_FALSE(prereqs.ValidateAndSubmit(Stack, Create.Settings(), true));
    list = {OpenSeatPrerequisite::MinMax(OpenSeatPrerequisiteEnum::Level, -1, std::nullopt)};
    EXPECT_FALSE(prereqs.ValidateAndSubmit(Stack, Create.Settings(), true));
    EXPECT_THAT(Popups,
                ElementsAre("Wastelands must be between 0 and 1000", "Minimum cannot be greater than the maximum",
                            "Prerequisite minimum cannot be negative"));
}

TEST_F(SettingsPages, AnotherMapDropsWhatBelongedToTheOldOne) {
    MapBrowserSettingVM browser(CreateSettingInfo::Get("Map"));
    MapIDType chosen = kMap;
    browser.GetState = [&] { return chosen; };
    browser.SetState = [](MapIDType) {};
    std::vector<bool> done;
    browser.AsynchronousValidateAndSubmit(Stack, Create.Settings(), true, [&](bool ok) { done.push_back(ok); });
    EXPECT_THAT(done, ElementsAre(true));
    EXPECT_THAT(Server.Pending(), IsEmpty()) << "The same map needs no download";

    GameTemplate& settings = Create.Settings();
    settings.CustomScenario = CustomScenario();
    settings.OverriddenBonuses[BonusIDType(1)] = 3;
    settings.InvitedPlayers = {{.InviteString = "7", .Slot = SlotType(1)}};
    MapDetails other = CreateGridMap({.Territories = 6, .ID = MapIDType(53)});
    other.DefaultDistributionMode = DistributionMode::RandomWarlordsDistribution;
    MapBrowserSettingVM::SetTemplateToMap(settings, other);
    EXPECT_EQ(settings.MapID, MapIDType(53));
    EXPECT_FALSE(settings.CustomScenario);
    EXPECT_TRUE(settings.OverriddenBonuses.empty());
    EXPECT_EQ(settings.InvitedPlayers[0].Slot, std::nullopt);
    EXPECT_EQ(settings.DistributionModeID, DistributionMode::RandomWarlordsDistribution);
}

}  // namespace
}  // namespace quorvel::test
