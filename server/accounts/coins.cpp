#include "server/accounts/coins.hpp"

#include <array>

#include <nlohmann/json.hpp>

#include "server/accounts/account_handlers.hpp"
#include "server/accounts/accounts.hpp"
#include "server/accounts/coin_leaderboard.hpp"
#include "server/community/clans/clans.hpp"
#include "server/net/call.hpp"
#include "server/net/handler_table.hpp"
#include "server/net/server_core.hpp"
#include "server/net/server_options.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/requests/coin_requests.hpp"
#include "shared/protocol/requests/pushed_messages.hpp"

namespace quorvel::server {
namespace {

struct WheelZone {
    double Degrees;  ///< How much of the wheel shows the prize.
    int Coins;
    std::optional<KelvPowerType> Power;
};

// The wheel's zones as the client draws them; a prize must be one that it can show.
constexpr std::array kWheel{
    WheelZone{44.62, 7, KelvPowerType::RemoveFog25},
    WheelZone{23.21, 10, KelvPowerType::InspireMercenaries},
    WheelZone{80.1, 1, KelvPowerType::FreeCache},
    WheelZone{4.6, 50, std::nullopt},
    WheelZone{66.9, 2, KelvPowerType::SuperchargeArmyCamp5m},
    WheelZone{45.9, 5, KelvPowerType::AdvanceTimeHour},
    WheelZone{82.5, 4, KelvPowerType::SuperchargeMine5m},  // The two zones of this prize, taken together.
    WheelZone{2.0, 1000, std::nullopt},
};

constexpr TimeSpan kBetweenSpins = TimeSpan::FromHours(20);

/// What coins can buy here, besides the items that the client prices itself.
struct ProductRow {
    int ID;
    PurchaseItem Type;
    std::string_view Name;
    int Price;
    /// What the client shows once it is bought, as its thank-you record; it fills in the balance.
    std::string_view ThankYouJson;
    void (*Deliver)(Transaction& db, Player& player);
};

constexpr int kLargestClientPrice = 1'000'000;

constexpr std::array kProducts{
    // A name change before the next level allows one.
    ProductRow{Product::NameChangeID, PurchaseItem::NameChange, "Name Change", 250,
               R"({"Plain":"Thank you!  You can change your name now.  You have {currCoinBalance} coins left."})",
               [](Transaction&, Player& player) { player.LevelElligibleForNameChange = 0; }},
    // A clan to found: the player names it next.
    ProductRow{Product::ClanID, PurchaseItem::Clan, "Clan", 1000,
               R"({"Plain":"Thank you!  Now choose your clan's name.  You have {currCoinBalance} coins left."})",
               [](Transaction& db, Player& player) { Clans(db).AddCredit(player.ID); }},
};

/// Every platform that a client can run as sees the same prices.
constexpr std::array kPlatforms{Platform::Website,     Platform::Unknown,       Platform::VantorStandalone,
                                Platform::VantorWeb,   Platform::VantorAndroid, Platform::VantorIOS,
                                Platform::IdleAndroid, Platform::IdleIOS};

GetProductsReturn ProductList() {
    GetProductsReturn list;
    for (const ProductRow& row : kProducts) {
        Product product{.ID = row.ID,
                        .Type = row.Type,
                        .Name = std::string(row.Name),
                        .ThankYouJson = std::string(row.ThankYouJson)};
        for (const Platform platform : kPlatforms) {
            product.Prices.push_back({.ForPlatform = platform, .Active = true, .PriceCoins = row.Price});
        }
        list.Products.emplace(row.ID, std::move(product));
    }
    return list;
}

}  // namespace

Coins::Coins(Transaction& db, Call& call) : Coins(db, call.Server, call.AfterCommit) {}

int Coins::Balance(PlayerIDType player) {
    return static_cast<int>(_db.Integer("SELECT COALESCE(SUM(coins), 0) FROM coin_ledger WHERE account = ?",
                                        {std::int64_t{player.GetValue()}})
                                .value_or(0));
}

void Coins::Grant(PlayerIDType player, int coins, CoinMovement why) {
    _db.Execute("INSERT INTO coin_ledger (account, coins, kind, at) VALUES (?, ?, ?, ?)",
                {std::int64_t{player.GetValue()}, std::int64_t{coins}, std::int64_t{static_cast<int>(why)},
                 std::int64_t{TimeZk::UtcNow().Ticks()}});
    Tell(player);
}

void Coins::Spend(PlayerIDType player, int coins, const std::string& purchase, CoinMovement why) {
    Require(coins >= 0, ErrorTypes::ArgumentError);
    Require(Balance(player) >= coins, ErrorTypes::InsufficientCoins);
    _db.Execute("INSERT INTO coin_ledger (account, coins, kind, purchase, at) VALUES (?, ?, ?, ?, ?)",
                {std::int64_t{player.GetValue()}, std::int64_t{-coins}, std::int64_t{static_cast<int>(why)}, purchase,
                 std::int64_t{TimeZk::UtcNow().Ticks()}});
    Tell(player);
}

void Coins::Tell(PlayerIDType player) {
    if (!_after) {
        return;
    }
    // The balance as this movement leaves it: the pushes of one commit go out in order, so the last one told holds
    // what the commit left.
    const nlohmann::ordered_json news = {{"command", kCoinsChangedCommand}, {"Coins", Balance(player)}};
    _after->push_back([&core = *_core, player, frame = Message::HandleGenericDown.Frame(news.dump())] {
        core.Sockets.PushToPlayer(player, frame);
    });
}

void GrantStartingCoins(Transaction& db, const ServerOptions& options, PlayerIDType player) {
    if (options.StartingCoins > 0) {
        Coins(db).Grant(player, options.StartingCoins, CoinMovement::FreeGift);
    }
}

SpinWheelReturn SpinPrize() {
    double total = 0;
    for (const WheelZone& zone : kWheel) {
        total += zone.Degrees;
    }
    double landing = RandomUtility::RandomPercentage() * total;
    for (const WheelZone& zone : kWheel) {
        if (landing < zone.Degrees) {
            return {zone.Coins, zone.Power};
        }
        landing -= zone.Degrees;
    }
    return {kWheel.back().Coins, kWheel.back().Power};
}

void AddCoinHandlers(HandlerTable& table) {
    table.OnRead(Message::GetProductsAsync, [](Guest&) { return std::optional(ProductList()); });
    table.OnRead(Message::GetCoinsAvailableAsync, [](Caller& who) { return Coins(who.Db).Balance(who.ID); });

    table.On(Message::PurchaseWithCoinsAsync,
             [](Caller& who, int productID, int expectedCost, const std::string& purchasedFor,
                const std::optional<std::string>& clientSidePurchaseIDOpt) {
                 Require(purchasedFor == "ForSelf", ErrorTypes::ArgumentError);
                 Accounts accounts(who.Db);
                 Account account = accounts.Get(who.ID);
                 if (productID == Product::ClientSidePurchaseProductID) {
                     // The Idle mode prices its own items; the server only sees that the price is sane and can be paid.
                     Require(clientSidePurchaseIDOpt && !clientSidePurchaseIDOpt->empty() && expectedCost >= 0 &&
                                 expectedCost <= kLargestClientPrice,
                             ErrorTypes::ArgumentError);
                     Coins(who.Db, who.Request).Spend(who.ID, expectedCost, *clientSidePurchaseIDOpt);
                 } else {
                     const auto product = std::ranges::find(kProducts, productID, &ProductRow::ID);
                     Require(product != kProducts.end(), ErrorTypes::ArgumentError);
                     Require(product->Price == expectedCost, ErrorTypes::ExpectedCostInaccurate);
                     Coins(who.Db, who.Request).Spend(who.ID, product->Price, fmt::format("Product {}", productID));
                     product->Deliver(who.Db, account.Player);
                     accounts.Save(account);
                 }
                 return Coins(who.Db).Balance(who.ID);
             });

    table.On(Message::SpinWheelAsync, [](Caller& who, bool) {
        Accounts accounts(who.Db);
        Account account = accounts.Get(who.ID);
        const DateTime now = TimeZk::Now();
        Require(now >= account.Player.NextPossibleWheelSpin, ErrorTypes::CannotSpinWheel);
        const SpinWheelReturn prize = SpinPrize();
        Coins(who.Db, who.Request).Grant(who.ID, prize.CoinsWon, CoinMovement::WheelSpin);
        account.Player.LastWheelSpin = now;
        account.Player.NextPossibleWheelSpin = now + kBetweenSpins;
        accounts.Save(account);
        return std::optional(prize);
    });

    table.OnRead(Message::GetCoinLeaderboardStatsAsync,
                 [](Caller& who) { return std::optional(CoinLeaderboards(who.Db).StatsOf(who.ID, TimeZk::UtcNow())); });
    table.On(Message::SetCoinLeaderboardShowOnProfileAsync, [](Caller& who, int season, bool show) {
        CoinLeaderboards(who.Db).ShowOnProfile(who.ID, season, show, TimeZk::UtcNow());
    });
}

}  // namespace quorvel::server
