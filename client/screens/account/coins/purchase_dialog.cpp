#include "client/screens/account/coins/purchase_dialog.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "client/platform/account/sign_in_utility.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/json/json_value.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/protocol/coins/products.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/protocol/requests/coin_requests.hpp"
#include "shared/viewmodels/account/coin_sales.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel::PurchaseDialog {
namespace {

int CoinPrice(const Product& item) {
    const ProductPrice* price = item.Price();
    Assert::Fatal(price && price->PriceCoins, "Item {} has no coin price", item.ID);
    return *price->PriceCoins;
}

void TellShortfall(StackRef stack) {
    CoinSales::TellShortfall(stack, "Sorry, you don't have enough coins.  Please purchase coins first.");
}

/// Coins live with an account, so a player who is signed out has none to spend, however many the account holds.
void TellSignedOut(StackRef stack) {
    AlertVM::DoPopup(stack, "Coins are kept with your account.  Sign in from the account menu to spend them.");
}

struct Listeners {
    engine::Event<> Changed;
};

}  // namespace

engine::Event<>& PurchasesChanged() {
    return RunState<Listeners>().Changed;
}

std::string CoinPriceLabel(const Product& item, bool includeOr) {
    const int price = CoinPrice(item);
    std::string text = fmt::format("{}{} coins", includeOr ? "or " : "", SharedUtility::ToCommaString(price));
    const ProductPrice* regular = item.NonSalePrice();
    if (item.Price()->IsSale && regular && regular->PriceCoins && *regular->PriceCoins > price) {
        text += fmt::format(" (SALE PRICE! Normally {})", SharedUtility::ToCommaString(*regular->PriceCoins));
    }
    return text;
}

std::string ThankYouText(const Product& item) {
    const JsonValue texts = JsonValueUtility::Parse(item.ThankYouJson);
    const JsonValue* text = JsonValueUtility::FindMember(texts, "RichText");
    if (!text) {
        text = JsonValueUtility::FindMember(texts, "Plain");
    }
    const std::string thanks = text ? JsonValueUtility::ValueText(*text) : "";
    const Player* player = SignIn::CurrentPlayerOpt();
    return ReplaceAll(thanks, "{currCoinBalance}",
                      SharedUtility::ToCommaString(player ? player->CachedAvailableCoins : 0));
}

void BuyWithCoins(StackRef stack, const Product& item, Action contOpt, Action insufficientCoinsOpt) {
    Assert::Fatal(item.Type != PurchaseItem::ClientSidePurchase, "ClientSide");
    BuyWithCoins(
        stack, item.ID, CoinPrice(item), std::nullopt,
        [stack, item, contOpt = std::move(contOpt)] {
            SignInUtility::RefreshPlayer(stack, [stack, item, contOpt] {
                if (contOpt) {
                    contOpt();
                }
                PurchasesChanged().Raise();
                AlertVM::DoPopup(stack, ThankYouText(item));
            });
        },
        std::move(insufficientCoinsOpt));
}

void BuyWithCoins(StackRef stack, int productID, int expectedPrice, std::optional<std::string> clientSidePurchaseIDOpt,
                  Action cont, Action insufficientCoinsOpt) {
    const auto onReply = [stack, cont = std::move(cont),
                          insufficient = std::move(insufficientCoinsOpt)](const Reply<int>& reply) {
        if (reply.Is(ErrorTypes::InsufficientCoins)) {
            if (insufficient) {
                insufficient();
            } else {
                TellShortfall(stack);
            }
            return;
        }
        if (reply.Is(ErrorTypes::ExpectedCostInaccurate)) {
            AlertVM::DoPopup(stack, "The cost of this item has changed.  Please refresh and try again.");
            return;
        }
        reply.ThrowIfError();
        if (Player* player = SignIn::CurrentPlayerOpt()) {
            player->CachedAvailableCoins = reply.Value;
        }
        SignInUtility::Installed().CoinsChanged.Raise();
        cont();
    };
    Message::PurchaseWithCoinsAsync(SignIn::AuthOpt(), productID, expectedPrice, "ForSelf",
                                    std::move(clientSidePurchaseIDOpt),
                                    WaitDialogVM::During(stack, "Purchasing...", "PurchaseWithCoins", onReply));
}

void TellCannotAfford(StackRef stack) {
    if (!SignIn::CurrentPlayerOpt()) {
        TellSignedOut(stack);
    } else {
        TellShortfall(stack);
    }
}

namespace {

/// Sends the purchase of an Idle item that the cached balance can pay.
void SpendClientSide(StackRef stack, int cost, std::optional<std::string> clientSidePurchaseID, Action success) {
    const auto insufficient = [stack, cost] {
        const Player* now = SignIn::CurrentPlayerOpt();
        if (!now || now->CachedAvailableCoins < cost) {
            TellShortfall(stack);
        } else {
            // Our copy of the balance was stale.
            SignInUtility::RefreshPlayer(stack, [stack] { TellShortfall(stack); });
        }
    };
    BuyWithCoins(stack, Product::ClientSidePurchaseProductID, cost, std::move(clientSidePurchaseID), std::move(success),
                 insufficient);
}

}  // namespace

void WhenAffordable(StackRef stack, int cost, Action enough) {
    const Player* player = SignIn::CurrentPlayerOpt();
    if (!player) {
        TellSignedOut(stack);
        return;
    }
    if (player->CachedAvailableCoins >= cost) {
        enough();
        return;
    }
    if (!ConfigurationVM::HasServer()) {
        TellShortfall(stack);
        return;
    }
    // Coins granted or won elsewhere since the account was last read are on the server, not in our copy.
    SignInUtility::RefreshPlayer(stack, [stack, cost, enough = std::move(enough)] {
        if (SignIn::CoinsHave() >= cost) {
            enough();
        } else {
            TellShortfall(stack);
        }
    });
}

void BuyClientSide(StackRef stack, int cost, std::string clientSidePurchaseID, Action success) {
    Assert::Fatal(static_cast<bool>(success), "BuyClientSide without a success step");
    WhenAffordable(stack, cost, [stack, cost, id = std::move(clientSidePurchaseID), success = std::move(success)] {
        SpendClientSide(stack, cost, id, success);
    });
}

}  // namespace quorvel::PurchaseDialog
