#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/model/map/grid_map.hpp"
#include "shared/model/map/map_family.hpp"
#include "shared/viewmodels/caches/map_details_cache.hpp"
#include "shared/viewmodels/create/create_vm.hpp"
#include "shared/viewmodels/create/settings_pages/customize_settings_screen_vm.hpp"
#include "shared/viewmodels/create/settings_pages/generic_settings.hpp"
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
    EXPECT_THAT(ids, ElementsAre("Pace", "PrivateMessaging", "PracticeGame", "InstantSurrender",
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

}  // namespace
}  // namespace quorvel::test
