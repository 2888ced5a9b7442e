/*
 * Drives the mercenary camp, hospital and mine-or-camp upgrade dialogs over a test panel session,
 * checking both what they show and what they do to the player. The fixture makes a fresh idle
 * player and a session owning the territories that hold the assets. Tests change money, stock or
 * level on those live objects, open a dialog, then click, type or call its handlers. Effects are
 * read back from the same session player and from the session's records of actions done and things
 * asked for. Two tests without the fixture check the amount rounding on its own.
 */
#include <gmock/gmock.h>

#include "client/idle/dialogs/camps/kelv_camp_dialogs.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/idle/tabs/panel_kit/kelv_panel_kit.hpp"
#include "client/ui/navigation/shell_hooks.hpp"
#include "client/ui/screen_kit.hpp"
#include "engine/canvas/label.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/idle/assets/army_camp.hpp"
#include "shared/idle/assets/hospital.hpp"
#include "shared/idle/assets/mercenary_camp.hpp"
#include "shared/idle/assets/mine.hpp"
#include "shared/idle/resources/kelv_resource.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "tests/support/client/test_client.hpp"
#include "tests/support/idle_panels/panel_session.hpp"

namespace quorvel::test {
namespace {

using namespace engine;
using testing::ElementsAre;
using testing::HasSubstr;

// Dialogs opened on Root work on the same live assets that Player() and Owned() hand out, so a
// test can set up a state before opening and read the outcome afterwards.
struct CampDialogs : testing::Test, TestClient {
    CampDialogs() {
        // Clears any player left in the shared store before the session is built around a new one.
        KelvPlayerVM::Reset();
        KelvPlayerVM::Create();
        Root.emplace(Stack(), PanelsLevel());
        Root->Own({2, 3, 4});
    }
    // A destructor body runs before the members are destroyed, so the store is emptied while Root
    // still exists.
    ~CampDialogs() override { KelvPlayerVM::Reset(); }

    KelvSessionPlayer& Player() { return Root->SessionPlayer(); }
    // Fails loudly on a wrong fixture: at() throws for an id the player does not own, and the
    // reference cast throws for an asset of another type.
    template <class Asset>
    Asset& Owned(const std::string& id) {
        return dynamic_cast<Asset&>(*Player().AssetsOwned.at(id));
    }
    // Set money and stock before calling this: the opened dialog already offers the largest amount
    // that both allow.
    KelvMercenaryCampDialog& OpenMercs() {
        Root->OpenMercenaryCamp(Owned<KelvAssetMercenaryCamp>("Mercs"));
        Settle();
        return Shown<KelvMercenaryCampDialog>();
    }
    // Takes the label's text without its colour markup, so that an amount inside a longer caption
    // can be matched as it reads.
    std::string Plain(const Button& button) const { return button.Owner().RequireInChildren<Label>().PlainText(); }

    // Optional because a plain member would be constructed before the constructor body has created
    // the current player.
    std::optional<PanelSession> Root;
};

// The step depends on how many digits are showing, three at most: "150K" has no room for decimals
// and drops by 1K, "1.5K" has room for one more and drops by 0.01K, and "999" drops by one army.
TEST(MercenaryCampDialog, DecrementStepsAtTheLastDigitThatSuchAmountsShow) {
    const std::pair<const char*, const char*> cases[] = {
        {"1.5K", "1.49K"},
        {"150K", "149K"},
        {"1.25K", "1.24K"},
        {"999", "998"},
        // A short amount without a point still shows two decimals when it has them: "2K" is followed by "1.99K".
        {"2K", "1.99K"},
        {"3M", "2.99M"},
    };
    for (const auto& [shown, lower] : cases) {
        EXPECT_EQ(KelvMercenaryCampDialog::Decrement(shown), lower) << shown;
    }
}

TEST(MercenaryCampDialog, TheMostOfferedIsTheLargestAmountShownThatIsNotAboveTheLimit) {
    EXPECT_EQ(KelvMercenaryCampDialog::LargestDisplayableAtMost(1499.7), 1490);
    // Stepping "2K" by a whole unit gave 1,000 here.
    EXPECT_EQ(KelvMercenaryCampDialog::LargestDisplayableAtMost(1999), 1990);
    // 640 reads as itself and is not above the limit, so it is kept without a step down.
    EXPECT_EQ(KelvMercenaryCampDialog::LargestDisplayableAtMost(640), 640);
    // With less than one army affordable the answer is zero, not a step below it.
    EXPECT_EQ(KelvMercenaryCampDialog::LargestDisplayableAtMost(0.4), 0);
}

TEST_F(CampDialogs, MercenariesAreBoughtByTypingAnAmountAndClickingPurchase) {
    Player().Money = 3999;  // 1,999.5 armies at 2 a head.
    KelvMercenaryCampDialog& dialog = OpenMercs();
    // Money is the tighter limit here, as the camp holds 3,000. The 1,999.5 affordable would read
    // "2K", which is above the limit, so the slider ends one displayed step lower.
    EXPECT_EQ(dialog.SliderMaximum(), 1990);
    EXPECT_EQ(dialog.ArmiesToPurchaseBox->Text(), "1.99K");

    // 5,000 is beyond both the stock and the money; the caption names the stock.
    Fill(dialog.ArmiesToPurchaseBox, "5000");
    EXPECT_EQ(Plain(*dialog.PurchaseBtn), "(camp doesn't have this many armies)");
    EXPECT_FALSE(dialog.PurchaseBtn->IsInteractable());
    Fill(dialog.ArmiesToPurchaseBox, "");
    EXPECT_EQ(Plain(*dialog.PurchaseBtn), "(enter a number)");
    // 2,500 is within the stock, so the price is quoted, but its cost of 5,000 exceeds the 3,999
    // held and the button stays off.
    Fill(dialog.ArmiesToPurchaseBox, "2500");
    EXPECT_THAT(Plain(*dialog.PurchaseBtn), HasSubstr("Purchase ₳2.5K for ￦5K"));
    EXPECT_FALSE(dialog.PurchaseBtn->IsInteractable());

    const double armiesBefore = Player().Armies;
    Fill(dialog.ArmiesToPurchaseBox, "100");
    int ticks = 0;
    // Subscribed after the typing, so the count covers the purchase click alone.
    Shell().ButtonTick.Add([&] { ++ticks; });
    Click(dialog.PurchaseBtn);
    EXPECT_EQ(ticks, 0) << "the purchase plays its own sound, not the button's";
    // 100 armies at 2 each take 200 from 3,999, and the same 100 leave the stock of 3,000.
    EXPECT_EQ(Player().Armies, armiesBefore + 100);
    EXPECT_EQ(Player().Money, 3799);
    EXPECT_EQ(Owned<KelvAssetMercenaryCamp>("Mercs").NumArmiesLeft, 2900);
    EXPECT_THAT(Root->Actions, ElementsAre("PurchasedMercenaries"));
    EXPECT_EQ(Showing<KelvMercenaryCampDialog>(), nullptr);
}

// The box can only show three digits, so its text "1.23K" would mean 1,230. Buying by that text
// would strand 4 armies in the camp; at the slider's end the purchase has to use the exact stock
// of 1,234.
TEST_F(CampDialogs, WithMoneyForAllOfThemTheSliderAtItsEndBuysExactlyWhatIsLeft) {
    auto& camp = Owned<KelvAssetMercenaryCamp>("Mercs");
    camp.NumArmiesLeft = 1234;
    Player().Money = 1e6;
    KelvMercenaryCampDialog& dialog = OpenMercs();
    EXPECT_EQ(dialog.ArmiesToPurchaseBox->Text(), "1.23K");
    const double armiesBefore = Player().Armies;
    Click(dialog.PurchaseBtn);
    EXPECT_EQ(Player().Armies, armiesBefore + 1234);
    EXPECT_EQ(camp.NumArmiesLeft, 0);
}

TEST_F(CampDialogs, WithMoneyForAllOfThemTheAmountOfferedReadsAsTheAmountLeft) {
    // 39,600 reads "40K" in the camp's line; the box once offered "39K", the largest amount of that form not above
    // it, beside a button that would buy all 39,600 as "40K".
    auto& camp = Owned<KelvAssetMercenaryCamp>("Mercs");
    // The rounds share one session. Each purchase empties the camp and closes the dialog, so stock
    // and money are set again and a new dialog is opened every time.
    for (const auto& [left, shown] : {std::pair(39600.0, "40K"), std::pair(1234.0, "1.23K"), std::pair(640.0, "640")}) {
        camp.NumArmiesLeft = left;
        Player().Money = 1e9;
        KelvMercenaryCampDialog& dialog = OpenMercs();
        EXPECT_THAT(dialog.StatsLabel->PlainText(), HasSubstr(std::string("₳") + shown + " available")) << left;
        EXPECT_EQ(dialog.ArmiesToPurchaseBox->Text(), shown) << left;
        EXPECT_THAT(Plain(*dialog.PurchaseBtn), HasSubstr(std::string("Purchase ₳") + shown + " for")) << left;
        // "40K" read literally is 400 more than the 39,600 in stock, yet it must not be refused as
        // too many.
        EXPECT_TRUE(dialog.PurchaseBtn->IsInteractable()) << left;
        const double armiesBefore = Player().Armies;
        Click(dialog.PurchaseBtn);
        EXPECT_EQ(Player().Armies, armiesBefore + left) << "exactly what is left, " << left;
        EXPECT_EQ(camp.NumArmiesLeft, 0) << left;
        EXPECT_EQ(Showing<KelvMercenaryCampDialog>(), nullptr) << left;
    }
}

TEST_F(CampDialogs, EnterInTheBoxBuysOnce) {
    Player().Money = 3999;
    KelvMercenaryCampDialog& dialog = OpenMercs();
    const double armiesBefore = Player().Armies;
    Fill(dialog.ArmiesToPurchaseBox, "100");
    Press(KeyCode::Return);
    EXPECT_EQ(Player().Armies, armiesBefore + 100) << "the box and the purchase button both answer Enter";
    EXPECT_THAT(Root->Actions, ElementsAre("PurchasedMercenaries"));
}

// The order of the checks shows in the "4000" case: it is over the stock of 3,000 and also costs
// more than the 100 held, and the stock is reported. "80" passes the stock check and fails on its
// cost of 160.
TEST_F(CampDialogs, BadAmountsArePoppedUpAndBuyNothing) {
    Player().Money = 100;
    KelvMercenaryCampDialog& dialog = OpenMercs();
    for (const auto& [typed, message] : std::vector<std::pair<std::string, std::string>>{
             {"", "Enter a valid number of armies to purchase"},
             {"4000", "The mercenary camp does not have that many armies remaining to purchase"},
             {"-3", "Cannot purchase negative armies"},
             {"80", "Not enough money"}}) {
        dialog.ArmiesToPurchaseBox->SetText(typed);
        // The handler is called directly because the button cannot be clicked for amounts over the
        // stock or the money, while the handler must still refuse them by itself.
        dialog.PurchaseClicked();
        Settle();
        EXPECT_EQ(AlertText(), message) << typed;
        // Dismisses the message, so that the next round reads its own alert; the dialog beneath
        // stays in use.
        Press(KeyCode::Escape);
    }
    // Zero is kept out of the table because no message is expected of it here, only that nothing
    // is bought.
    dialog.ArmiesToPurchaseBox->SetText("0");
    dialog.PurchaseClicked();
    EXPECT_TRUE(Root->Actions.empty());
    EXPECT_EQ(Player().Money, 100);
}

TEST_F(CampDialogs, TheHospitalDialogComparesLevelsAndFindsTheHospital) {
    // The hospital stands on territory 3, which is the number the Find button has to ask for
    // below.
    auto& hospital = Owned<KelvAssetHospital>("Hospital");
    auto& dialog = Show<KelvHospitalUpgradeDialog>(*Root, hospital);
    EXPECT_EQ(dialog.UpgradeTimeLabel->Text(), "Hospitals take 2 hours to upgrade");
    EXPECT_EQ(dialog.LevelLabel1->Text(), "L1");
    EXPECT_EQ(dialog.LevelLabel2->Text(), "L2");
    EXPECT_TRUE(dialog.ContainerAfter->IsActiveSelf());
    // The argument is what is retained nearby; the far figure is half of it, so 4 gives 2 and 4.5
    // gives 2.25.
    EXPECT_EQ(KelvHospitalUpgradeDialog::EffectText(4),
              "Retain <color=#3DB8FF>₳4</color> armies when territory is "
              "close, and <color=#3DB8FF>₳2</color> when the territory is "
              "far away");
    // Armies are whole wherever they are read: the inspect page, which tells what the hospitals retain, wrote 4.5 as
    // "₳5" where this dialog wrote "₳4.5".
    EXPECT_EQ(KelvHospitalUpgradeDialog::EffectText(4.5),
              "Retain " + KelvPanelKit::ArmiesRichText(4.5) + " armies when territory is close, and " +
                  KelvPanelKit::ArmiesRichText(2.25) + " when the territory is far away");
    EXPECT_EQ(KelvPanelKit::ArmiesRichText(4.5), "<color=#3DB8FF>₳5</color>");
    Click(dialog.FindBtn);
    EXPECT_THAT(Root->Asked, ElementsAre("LocateTerritory 3"));
    EXPECT_NE(Showing<KelvHospitalUpgradeDialog>(), nullptr);

    hospital.HospitalLevel = 2;  // The last of its one upgrade.
    // With no level left to reach, the dialog hides the whole "after" side instead of comparing
    // with a level that does not exist.
    auto& last = Show<KelvHospitalUpgradeDialog>(*Root, hospital);
    EXPECT_FALSE(last.ContainerAfter->IsActiveSelf());
    EXPECT_FALSE(last.UpgradesToContainer->IsActiveSelf());
}

// A battle may take a camp, a hospital or a market from the player while its dialog is open, which then closes at
// its next refresh or click and neither buys from the lost camp nor points at the lost hospital.
TEST_F(CampDialogs, ADialogOfAnAssetABattleTookClosesAndDoesNothing) {
    Player().Money = 3999;
    // Returns the shared pointer so that the asset outlives its removal: the open dialog was given
    // a reference to it, and the test reads its stock later.
    const auto take = [this](const std::string& id) {
        std::shared_ptr<KelvAsset> taken = Player().AssetsOwned.at(id);
        Player().AssetsOwned.erase(id);
        return taken;
    };
    KelvMercenaryCampDialog& ticked = OpenMercs();
    std::shared_ptr<KelvAsset> mercs = take("Mercs");
    ticked.Refresh(false);
    Settle();
    EXPECT_EQ(Showing<KelvMercenaryCampDialog>(), nullptr) << "the screen refreshes it after every tick";
    // The very same camp goes back, since Owned() would throw on the missing id when the dialog is
    // opened again.
    Player().AssetsOwned["Mercs"] = mercs;

    KelvMercenaryCampDialog& clicked = OpenMercs();
    Fill(clicked.ArmiesToPurchaseBox, "100");
    mercs = take("Mercs");
    // Called straight after the loss with no refresh asked for in between, so the click itself has
    // to notice that the camp is gone.
    clicked.PurchaseClicked();
    Settle();
    EXPECT_EQ(Showing<KelvMercenaryCampDialog>(), nullptr);
    EXPECT_TRUE(Root->Actions.empty());
    EXPECT_EQ(Player().Money, 3999);
    EXPECT_EQ(dynamic_cast<KelvAssetMercenaryCamp&>(*mercs).NumArmiesLeft, 3000);

    auto& hospital = Show<KelvHospitalUpgradeDialog>(*Root, Owned<KelvAssetHospital>("Hospital"));
    const std::shared_ptr<KelvAsset> lost = take("Hospital");
    Click(hospital.FindBtn);
    // Matches any territory number, and tolerates other requests that the session may have
    // recorded.
    EXPECT_THAT(Root->Asked, testing::Not(testing::Contains(HasSubstr("LocateTerritory"))));
    EXPECT_EQ(Showing<KelvHospitalUpgradeDialog>(), nullptr);
}

TEST_F(CampDialogs, TheUpgradeDialogShowsAMinesOutputInTheMinesTabsOwnResourceFigures) {
    // Territories must be taken before Owned() is called, as it throws for an asset not yet held.
    Root->Own({5, 6, 7});
    auto& mine = Owned<KelvAssetMine>("Mine");
    auto& dialog = Show<KelvMineOrCampUpgradeDialog>(*Root, &mine, false);
    EXPECT_TRUE(dialog.MineIcon->Owner().IsActiveSelf());
    // The expected figure comes from the mine's own rate, so this test pins the level used and the
    // number format, not the size of the output.
    const auto rateText = [&](int level) {
        return LargeNumberFormatter::FormatNumber(
                   mine.ResourcesPerSec(Player(), KelvResourceType::Copper, level, false), false, 2, 0, false) +
               "/s";
    };
    Object* now = dialog.Resources1->Find("ResourceLabelContainer");
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->RequireInChildren<Label>().Text(), rateText(mine.Level()));
    Object* next = dialog.Resources2->Find("ResourceLabelContainer");
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->RequireInChildren<Label>().Text(), rateText(mine.Level() + 1));
    Click(*now);
    EXPECT_TRUE(Ui.HasTextContaining(KelvResource::Get(KelvResourceType::Copper).Name + " per second"))
        << "a tap names the resource, as it does on the mines tab";
}

TEST_F(CampDialogs, TheUpgradeDialogShowsACampsOutputNowAndAtTheNextLevel) {
    auto& camp = Owned<KelvAssetArmyCamp>("Camp A");
    auto& dialog = Show<KelvMineOrCampUpgradeDialog>(*Root, &camp, false);
    EXPECT_EQ(dialog.NameLabel->Text(), "Camp A");
    EXPECT_EQ(dialog.LevelLabel1->Text(), "L1");
    EXPECT_EQ(dialog.LevelLabel2->Text(), "L2");
    EXPECT_TRUE(dialog.ArmyCampIcon->Owner().IsActiveSelf());
    EXPECT_FALSE(dialog.MineIcon->Owner().IsActiveSelf());
    const std::string now = dialog.Resources1->RequireInChildren<Label>().Text();
    const std::string next = dialog.Resources2->RequireInChildren<Label>().Text();
    // Only the unit and a difference between the levels are checked, so rebalancing the camp's
    // output does not break this test.
    EXPECT_THAT(now, HasSubstr(" / sec"));
    EXPECT_NE(now, next);
}

}  // namespace
}  // namespace quorvel::test
