/*
 * Checks what a player short of coins is told, with and without a payment provider. CoinSales
 * keeps its provider and its coin wheel hook between calls, so each test begins with Init. Explain
 * then rewrites a message, and TellShortfall shows it, as a popup when nothing can be bought and
 * as a prompt otherwise.
 */
#include "shared/viewmodels/account/coin_sales.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/viewmodels/fake_client.hpp"

namespace quorvel::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Init without arguments drops the seller and the hook of the test just ended. That hook refers to
// a local variable, so it must not outlive its test by long.
struct CoinShortfall : testing::Test, FakeClient {
    ~CoinShortfall() override { CoinSales::Init(); }
};

/// A payment provider that a build would supply, which only counts its offers.
struct CountingSeller : ICoinSeller {
    int Offers = 0;
    void OfferCoins(StackRef, Action done) override {
        ++Offers;
        done();
    }
};

constexpr std::string_view kNoSeller =
    "Coins cannot be bought on this server, since no payment provider is set up.  Win them in coin games and in "
    "tournaments that have prizes, or ask the server's operator.";

TEST_F(CoinShortfall, WithoutASellerSaysWhereCoinsComeFromInPlaceOfAskingToBuyThem) {
    CoinSales::Init();
    EXPECT_FALSE(CoinSales::Available());
    const std::string sorry = "Sorry, you don't have enough coins.  ";
    // The closing request to buy is cut off in any of these three wordings. A message without one,
    // as further down, is kept whole and the explanation is added after it.
    for (const std::string ask : {"Please purchase coins first.", "Please deposit coins and try again.",
                                  "Please deposit some coins and try again."}) {
        EXPECT_EQ(CoinSales::Explain(sorry + ask), sorry + std::string(kNoSeller)) << ask;
    }
    EXPECT_EQ(CoinSales::Explain("Sorry, you don't have enough coins to start a game with this many players."),
              "Sorry, you don't have enough coins to start a game with this many players.  " + std::string(kNoSeller));
    CoinSales::TellShortfall(Stack, sorry + "Please purchase coins first.");
    EXPECT_THAT(Popups, ElementsAre(sorry + std::string(kNoSeller)));
    EXPECT_THAT(Prompts, IsEmpty());
}

// The coin wheel is named only on a device that turns it.
TEST_F(CoinShortfall, NamesTheCoinWheelOnlyWhereTheDeviceOffersIt) {
    bool offered = false;
    // The hook is asked anew at each Explain, so changing the variable later is enough, with no
    // second Init.
    CoinSales::Init(nullptr, [&offered] { return offered; });
    const std::string sorry = "Sorry, you don't have enough coins.  Please purchase coins first.";
    EXPECT_THAT(CoinSales::Explain(sorry), testing::Not(testing::HasSubstr("wheel")));
    offered = true;
    EXPECT_THAT(CoinSales::Explain(sorry),
                testing::EndsWith("Win them in coin games, in tournaments and on the coin wheel, or ask the server's "
                                  "operator."));
}

TEST_F(CoinShortfall, WithASellerAsksToBuyAndOffersThemOnlyWhenChosen) {
    const auto seller = std::make_shared<CountingSeller>();
    CoinSales::Init(seller);
    const std::string message = "Sorry, you don't have enough coins.  Please purchase coins first.";
    EXPECT_EQ(CoinSales::Explain(message), message);
    CoinSales::TellShortfall(Stack, message);
    // Shown twice, so that one prompt can be cancelled and the other accepted.
    CoinSales::TellShortfall(Stack, message);
    ASSERT_EQ(Prompts.size(), 2U);
    EXPECT_EQ(Prompts.front().Message, message);
    EXPECT_THAT(Prompts.front().Buttons, ElementsAre("Buy coins", "Cancel"));
    Choose("Cancel");
    EXPECT_EQ(seller->Offers, 0);
    Choose("Buy coins");
    EXPECT_EQ(seller->Offers, 1);
    EXPECT_THAT(Popups, IsEmpty());
}

}  // namespace
}  // namespace quorvel::test
