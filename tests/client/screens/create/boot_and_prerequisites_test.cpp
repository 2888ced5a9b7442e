#include <gtest/gtest.h>

#include "client/screens/create/settings/boot_simplifier_setting.hpp"
#include "client/screens/create/settings/overridden_bonuses_setting.hpp"
#include "client/screens/create/settings/prerequisites_setting.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/controls/slider.hpp"
#include "engine/controls/toggle.hpp"
#include "shared/authority/setup/settings_table/create_setting_info.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/viewmodels/caches/map_details_cache.hpp"
#include "shared/viewmodels/create/settings_pages/boot_simplifier_vm.hpp"
#include "shared/viewmodels/create/settings_pages/special_settings.hpp"
#include "tests/support/client/test_client.hpp"
#include "tests/support/maps/packaged_maps.hpp"

namespace quorvel {
namespace {

using Kind = OpenSeatPrerequisiteEnum;
using engine::InputField;

struct BootTime : testing::Test, test::TestClient {
    BootSimplifierVM VM{CreateSettingInfo::Get("BootSimplifier"), [] { return false; }};
    BootSimplifierSetting& Control = Ui.Show<BootSimplifierSetting>(VM);

    static GameTemplate Paced(bool realTime) {
        GameTemplate settings;
        settings.RealTimeGame = realTime;
        settings.DirectBootTime = realTime ? TimeSpan::FromMinutes(5) : TimeSpan::FromDays(3);
        settings.AutoBootTime = settings.DirectBootTime;
        return settings;
    }

    /// Fills the three boxes, submits and gives the message of a refusal.
    std::optional<std::string> Submit(GameTemplate& settings, std::string direct, std::string initial,
                                      std::string gain) {
        Control.DirectBootBox->SetText(direct);
        Control.InitialBankBox->SetText(initial);
        Control.BankGainBox->SetText(gain);
        const bool passed = VM.ValidateAndSubmit(StackRef(Stack()), settings, true);
        Settle();
        std::optional<std::string> message = AlertText();
        Press(engine::KeyCode::Escape);
        EXPECT_EQ(passed, !message.has_value());
        return message;
    }
};

TEST_F(BootTime, EachPaceRefusesWhatItsLimitsDoNotAllow) {
    const std::string longBanking =
        "Banking time can never go above the amount players start with.  Therefore, receiving additional bank time "
        "with an starting bank of 0 won't do anything.  Please increase initial bank time or set banking time "
        "received to 0.";
    struct Case {
        bool RealTime;
        std::string Direct, Initial, Gain;
        std::optional<std::string> Message;
    };
    for (const Case& each : {
             Case{true, "0.5", "5", "0", "You cannot specify a boot time lower than 1 minute"},
             Case{true, "16", "5", "0", "You cannot specify a boot time greater than 15 minutes"},
             Case{true, "5", "0", "30", longBanking},
             Case{true, "5", "21", "0", "Initial banking boot cannot be greater than 20 minutes"},
             Case{true, "5", "5", "61", "Banking boot gain cannot be greater than 60 seconds"},
             Case{false, "0.4", "0", "0", "You cannot specify a boot time lower than 10 hours"},
             Case{false, "3", "12", "24.1", "Banking boot gain cannot be greater than 24 hours"},
             Case{false, "3", "12", "24", std::nullopt},
             Case{true, "nan", "5", "0", "You cannot specify a boot time lower than 1 minute"},
             Case{true, "1e300", "5", "0", "You cannot specify a boot time greater than 15 minutes"},
             Case{true, "5", "5", "1e12", "Banking boot gain cannot be greater than 60 seconds"},
         }) {
        SCOPED_TRACE(each.Direct + " " + each.Initial + " " + each.Gain);
        GameTemplate settings = Paced(each.RealTime);
        VM.Populate(settings);
        const GameTemplate before = settings.Clone();
        EXPECT_EQ(Submit(settings, each.Direct, each.Initial, each.Gain), each.Message);
        if (each.Message) {
            EXPECT_EQ(settings.DirectBootTime, before.DirectBootTime) << "nothing is written on a refusal";
            EXPECT_EQ(Control.DirectBootBox->Text(), each.Direct) << "what was typed stays";
        }
    }
}

TEST_F(BootTime, TheBoxesAreWrittenInThePacesUnits) {
    GameTemplate settings = Paced(false);
    VM.Populate(settings);
    ASSERT_EQ(Submit(settings, "2.5", "12", "1.5"), std::nullopt);
    EXPECT_EQ(settings.DirectBootTime, TimeSpan::FromHours(60));
    EXPECT_EQ(settings.AutoBootTime, settings.DirectBootTime) << "the toggle was on";
    EXPECT_EQ(settings.InitialBank, TimeSpan::FromHours(12));
    EXPECT_EQ(settings.BankingBootTimes, 90) << "minutes a day";

    Control.AutoBootToggle->SetIsOn(false);
    ASSERT_EQ(Submit(settings, "2.5", "0", "0"), std::nullopt);
    EXPECT_EQ(settings.AutoBootTime, TimeSpan::MaxValue);
    EXPECT_EQ(settings.BankingBootTimes, std::nullopt) << "no gain and no bank is no banking";
}

TEST_F(BootTime, AnUntouchedControlKeepsTimesThatItsBoxesShowRounded) {
    GameTemplate settings = Paced(false);
    settings.DirectBootTime = TimeSpan::FromMinutes(600);  // 0.4166 days, shown as 0.4
    settings.AutoBootTime = TimeSpan::FromHours(18);
    settings.InitialBank = TimeSpan::FromMinutes(100);
    settings.BankingBootTimes = 25;
    VM.Populate(settings);
    EXPECT_EQ(Control.DirectBootBox->Text(), "0.4");
    const GameTemplate before = settings.Clone();
    ASSERT_TRUE(VM.ValidateAndSubmit(StackRef(Stack()), settings, true)) << AlertText().value_or("");
    EXPECT_EQ(settings.DirectBootTime, before.DirectBootTime);
    EXPECT_EQ(settings.AutoBootTime, before.AutoBootTime);
    EXPECT_EQ(settings.InitialBank, before.InitialBank);
    EXPECT_EQ(settings.BankingBootTimes, before.BankingBootTimes);
}

TEST_F(BootTime, ChangingThePaceResetsTheBankOnlyWhenItDiffers) {
    VM.Populate(Paced(false));
    Control.InitialBankBox->SetText("8");
    VM.PaceChanged(false);
    EXPECT_EQ(Control.InitialBankBox->Text(), "8");
    VM.PaceChanged(true);
    EXPECT_EQ(Control.InitialBankBox->Text(), "5");
    EXPECT_EQ(Control.BankGainBox->Text(), "0");
    EXPECT_EQ(Control.MinutesOrDaysLabel->Text(), "minutes");
    EXPECT_EQ(Control.BankGainLabel->Text(), "Each minute players receive banked time of ");
}

struct Prerequisites : testing::Test, test::TestClient {
    PrerequisitesSettingVM VM{CreateSettingInfo::Get("OpenSeatPrerequisites")};
    PrerequisitesSetting& Control = Ui.Show<PrerequisitesSetting>(StackRef(Stack()), VM);

    std::vector<OpenSeatPrerequisite> Submitted(std::vector<OpenSeatPrerequisite> start) {
        GameTemplate settings;
        settings.OpenSeatPrerequisites = std::move(start);
        EXPECT_TRUE(VM.ValidateAndSubmit(StackRef(Stack()), settings, false));
        return settings.OpenSeatPrerequisites;
    }
};

TEST_F(Prerequisites, AnEmptyListShowsEveryRowOffWithItsDefault) {
    GameTemplate settings;
    VM.Populate(settings);
    for (const auto* row : {&Control.LevelToggle, &Control.BootPercentageToggle, &Control.Ranked1v1WinPercentToggle}) {
        EXPECT_FALSE((*row)->IsOn());
    }
    EXPECT_EQ(Control.LevelBox->Text(), "10");
    EXPECT_EQ(Control.BootPercentageBox->Text(), "15");
    EXPECT_EQ(Control.Ranked1v1WinPercentBox->Text(), "40");
    EXPECT_TRUE(Submitted({}).empty());

    Click(Control.LevelToggle);
    const auto list = Submitted({});
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], OpenSeatPrerequisite::MinMax(Kind::Level, 10, std::nullopt));
}

TEST_F(Prerequisites, AnUntouchedRowKeepsItsRecordWhileAnEditedOneIsWrittenAfresh) {
    GameTemplate settings;
    settings.OpenSeatPrerequisites = {OpenSeatPrerequisite::MinMax(Kind::Level, std::nullopt, 30),
                                      OpenSeatPrerequisite::Max(Kind::BootPercentage, 20),
                                      OpenSeatPrerequisite::Min(Kind::Ranked1v1WinPercent, 55)};
    VM.Populate(settings);
    EXPECT_EQ(Control.LevelBox->Text(), "30");
    EXPECT_EQ(Submitted({}), settings.OpenSeatPrerequisites) << "a level at most 30 stays a maximum";

    Control.LevelBox->SetText("12");
    Control.BootPercentageBox->SetText("-1");
    GameTemplate refused = settings.Clone();
    EXPECT_FALSE(VM.ValidateAndSubmit(StackRef(Stack()), refused, true));
    Settle();
    EXPECT_EQ(AlertText(), "Prerequisite maximum cannot be negative");
    Press(engine::KeyCode::Escape);
    EXPECT_EQ(refused.OpenSeatPrerequisites, settings.OpenSeatPrerequisites);

    Control.BootPercentageBox->SetText("20");
    Control.Ranked1v1WinPercentToggle->SetIsOn(false);
    EXPECT_EQ(Submitted({}), (std::vector{OpenSeatPrerequisite::MinMax(Kind::Level, 12, std::nullopt),
                                          OpenSeatPrerequisite::Max(Kind::BootPercentage, 20)}));
}

struct BonusValues : testing::Test, test::TestClient {
    OverriddenBonusesSettingVM VM{CreateSettingInfo::Get("OverriddenBonuses")};
    OverriddenBonusesSetting& Control = Ui.Show<OverriddenBonusesSetting>(StackRef(Stack()));
    GameTemplate Settings = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Default).Template().Clone();
    std::shared_ptr<const MapDetails> Map;

    BonusValues() {
        test::InstallPackagedMaps();
        Map = test::PackagedMap(Settings.MapID);
        MapDetailsCacheManager::GetMap(Map->ID, [](std::shared_ptr<const MapDetails>) {});
        Ui.WaitUntil([this] { return MapDetailsCacheManager::TryGetSynchronous(Settings.MapID) != nullptr; });
        VM.InitVMI([this] { return Control.GetState(); },
                   [this](const auto& overrides, const MapDetails& map) { Control.SetState(overrides, map); },
                   [this](StackRef stack, bool showAlerts) { return Control.ValidateBoxes(stack, showAlerts); });
    }

    InputField& BoxOf(const BonusDetails& bonus) {
        for (InputField* box : Control.Owner().GetAllInChildren<InputField>()) {
            if (box->Owner().Parent()->Name() == "Bonus_" + std::to_string(bonus.ID.GetValue()) ||
                box->Owner().Parent()->Parent()->Name() == "Bonus_" + std::to_string(bonus.ID.GetValue())) {
                return *box;
            }
        }
        throw std::runtime_error("No box");
    }

    std::optional<std::string> Refusal() {
        GameTemplate copy = Settings.Clone();
        const bool passed = VM.ValidateAndSubmit(StackRef(Stack()), copy, true);
        Settle();
        std::optional<std::string> message = AlertText();
        Press(engine::KeyCode::Escape);
        EXPECT_EQ(passed, !message);
        if (passed) {
            Settings = std::move(copy);
        }
        return message;
    }
};

TEST_F(BonusValues, OnlyValuesOtherThanTheMapsOwnAreKeptAndBadOnesAreRefused) {
    const BonusDetails& first = *Values(Map->Bonuses).begin();
    const BonusDetails& second = *std::next(Values(Map->Bonuses).begin());
    Settings.OverriddenBonuses = {{second.ID, second.Amount + 4}, {first.ID, first.Amount + 2}};
    VM.Populate(Settings);
    EXPECT_EQ(BoxOf(second).Text(), std::to_string(second.Amount + 4));
    const auto before = Settings.OverriddenBonuses;
    EXPECT_EQ(Refusal(), std::nullopt);
    EXPECT_TRUE(std::ranges::equal(Settings.OverriddenBonuses, before)) << "untouched, in their own order";

    BoxOf(first).SetText(std::to_string(first.Amount));
    EXPECT_EQ(Refusal(), std::nullopt);
    EXPECT_FALSE(Settings.OverriddenBonuses.contains(first.ID)) << "the map's own value is no override";

    BoxOf(first).SetText("1001");
    EXPECT_EQ(Refusal(), "Overridden bonuses cannot be greater than 1000");
    BoxOf(first).SetText("");
    EXPECT_EQ(Refusal(), "Overridden bonus box cannot be blank");
    BoxOf(first).SetText("-");
    EXPECT_EQ(Refusal(), std::nullopt);
    EXPECT_FALSE(Settings.OverriddenBonuses.contains(first.ID)) << "a lone minus sign is no override";
}

}  // namespace
}  // namespace quorvel
