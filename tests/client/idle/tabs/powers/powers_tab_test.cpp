/*
 * Checks the page where powers are used or bought. Using a power takes two steps: a click on the
 * row gives the host a multiplier, and the player's stock falls only when the host applies the
 * power. The tests therefore look at the stock on both sides of ApplyPower. Counts and switches
 * are set on the current player before the page is shown, and the row's text, price and highlight
 * are read from that.
 */
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/idle/tabs/powers/kelv_tab_body_iap.hpp"
#include "engine/canvas/graphic.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/toggle.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/powers/kelv_power.hpp"
#include "tests/client/idle/tabs/tabs_fixture.hpp"

namespace quorvel::test {
namespace {

// Gives the tests a way to open the page as the host would, and direct access to the player's
// stock of powers.
class PowersTab : public IdleTabs {
protected:
    // Hands the page to the host before activating it, so the host already knows it when
    // activation runs.
    KelvTabBodyIAP& Show() {
        KelvTabBodyIAP& page = ShowBody<KelvTabBodyIAP>();
        Host.IAP = &page;
        page.Activated();
        return page;
    }
    // Returns a reference, so one helper serves both to set a count and to read it. It looks up
    // the current player at each call.
    int& Held(KelvPowerType type) { return KelvPlayerVM::Current().Powers[type]; }
};

TEST_F(PowersTab, UsingAPowerSpendsOneOnceTheFlowAppliesIt) {
    Held(KelvPowerType::FreeCache) = 2;
    KelvTabBodyIAP& page = Show();
    KelvTabBodyIAPRow& row = *page.Rows().at(KelvPowerType::FreeCache);
    EXPECT_EQ(row.UseBtnLine1->Text(), "Use");
    EXPECT_EQ(row.QuantityLabel->Text(), "2 / 5");
    // Its one line stands in the button's middle, with no empty line for a price below it.
    engine::ForceLayoutPass();
    // Compares the vertical centres of the word and the button, and allows 2 units of difference
    // for rounding.
    const engine::Rect button = row.UseBtn->Owner().RectTransform().ScreenRect();
    const engine::Rect word = row.UseBtnLine1->Owner().RectTransform().ScreenRect();
    EXPECT_NEAR(word.Y + word.Height / 2, button.Y + button.Height / 2, 2);

    Client.Click(row.UseBtn);
    // The click has only started the flow: the multiplier has reached the host, but both powers
    // are still held.
    ASSERT_EQ(Host.PowerMultiplier, 1);
    EXPECT_EQ(Held(KelvPowerType::FreeCache), 2);
    Host.ApplyPower();

    EXPECT_EQ(Held(KelvPowerType::FreeCache), 1);
    EXPECT_EQ(row.QuantityLabel->Text(), "1 / 5");
}

TEST_F(PowersTab, TheSuperpowerCountIsTakenWithTheStrengthWhenUseStarts) {
    // The reward unlocks superpowers and the switch turns them on; this test needs both.
    KelvPlayerVM::Current().RewardsEarned.insert("Superpowers");
    KelvPlayerVM::Current().SuperpowersEnabled = true;
    Held(KelvPowerType::FreeCache) = 5;
    KelvTabBodyIAP& page = Show();
    ASSERT_TRUE(page.SuperpowersToggle->IsOn());
    KelvTabBodyIAPRow& row = *page.Rows().at(KelvPowerType::FreeCache);
    // One superpowered use takes five powers and, as the click below shows, acts with ten times
    // the strength.
    EXPECT_EQ(row.NumPowersToUse(), 5);

    Client.Click(row.UseBtn);
    ASSERT_EQ(Host.PowerMultiplier, 10);
    // The player turns superpowers off while the power still waits for its target.
    Client.Click(page.SuperpowersToggle);
    EXPECT_FALSE(KelvPlayerVM::Current().SuperpowersEnabled);
    // The row already counts a new use at one power, which must not change the price of the use
    // under way.
    EXPECT_EQ(row.NumPowersToUse(), 1);
    Host.ApplyPower();

    // Ten times the effect costs five powers, whatever the switch reads now.
    EXPECT_EQ(Held(KelvPowerType::FreeCache), 0);
}

TEST_F(PowersTab, RowsTellWhatAClickWillDo) {
    KelvPlayerVM::Current().RewardsEarned.insert("Superpowers");
    KelvPlayerVM::Current().SuperpowersEnabled = true;
    Held(KelvPowerType::FreeCache) = 2;
    Held(KelvPowerType::RemoveFog25) = 5;
    Held(KelvPowerType::MultiLevel) = 0;
    KelvTabBodyIAP& page = Show();

    const auto& twoHeld = *page.Rows().at(KelvPowerType::FreeCache);
    EXPECT_EQ(twoHeld.UseBtnLine1->Text(), "Purchase");
    // A superpowered use needs five and two are held, so the price covers the three that are
    // lacking.
    EXPECT_EQ(twoHeld.UseBtnLine2->Text(), std::to_string(3 * KelvPower::Cost(KelvPowerType::FreeCache, false)));
    EXPECT_TRUE(twoHeld.TenXLogo->IsActiveSelf());

    // Five held are enough for a superpowered use, so the row offers the use and shows its
    // highlight.
    const auto& capped = *page.Rows().at(KelvPowerType::RemoveFog25);
    EXPECT_EQ(capped.UseBtnLine1->Text(), "Use");
    EXPECT_EQ(capped.UseBtnLine2->Text(), "MAXED!");
    EXPECT_TRUE(capped.UseBtnHighlight->IsActiveSelf());
    // Reads the colour anew at each call, so that two moments of the animation can be compared.
    const auto highlightAlpha = [&capped] { return capped.UseBtnHighlight->Get<engine::Graphic>()->GetColor().A; };
    const float alphaBefore = highlightAlpha();
    Client.Advance(250);
    EXPECT_NE(highlightAlpha(), alphaBefore) << "the highlight throbs";

    // This power stays at one per use and shows no logo even with superpowers switched on.
    const auto& multi = *page.Rows().at(KelvPowerType::MultiLevel);
    EXPECT_EQ(multi.NumPowersToUse(), 1);
    EXPECT_FALSE(multi.TenXLogo->IsActiveSelf());

    EXPECT_EQ(KelvTabBodyIAP::CoinsText(1), "You have 1 coin");
    EXPECT_EQ(KelvTabBodyIAP::CoinsText(1234567), "You have 1,234,567 coins");
}

TEST_F(PowersTab, ReadOnlyAndBattleRowsDoNothing) {
    Host.InBattle = true;
    Held(KelvPowerType::AdvanceTimeHour) = 2;
    KelvTabBodyIAP& page = Show();
    KelvTabBodyIAPRow& row = *page.Rows().at(KelvPowerType::AdvanceTimeHour);
    EXPECT_FALSE(row.UseBtn->IsInteractable());
    // Two powers are held, so it is the battle and not an empty stock that stops the click.
    Client.Ui.ClickAt(Client.Ui.CenterOf(row.UseBtn));
    EXPECT_FALSE(Host.PowerMultiplier.has_value());
}

}  // namespace
}  // namespace quorvel::test

namespace quorvel::test {
namespace {

// "Purchase" with no coins to spend used to do nothing at all.
TEST_F(PowersTab, NothingIsBoughtWithoutCoinsAndThePlayerIsToldWhy) {
    // With none held the button buys instead of using.
    Held(KelvPowerType::AdvanceTimeHour) = 0;
    KelvTabBodyIAP& page = Show();
    KelvTabBodyIAPRow& row = *page.Rows().at(KelvPowerType::AdvanceTimeHour);
    EXPECT_EQ(row.UseBtnLine1->Text(), "Purchase");
    Client.Click(row.UseBtn);
    EXPECT_EQ(Held(KelvPowerType::AdvanceTimeHour), 0);
    EXPECT_FALSE(Host.PowerMultiplier.has_value());
    // Stops here when there is no alert, because the next line reads its text.
    ASSERT_TRUE(Client.AlertText().has_value());
    EXPECT_TRUE(Client.AlertText()->starts_with("Coins are kept with your account.")) << *Client.AlertText();
}

}  // namespace
}  // namespace quorvel::test
