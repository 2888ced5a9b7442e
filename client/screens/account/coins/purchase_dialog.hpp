#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/scene/event.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"

namespace quorvel {

struct Product;

/// Spending coins: on an item that the server sells at its listed price, or on an Idle item whose price the client
/// works out. The balance lives on the server; each purchase brings back the new one.
namespace PurchaseDialog {

/// "1,500 coins (SALE PRICE! Normally 2,000)". The item must have a coin price in force.
std::string CoinPriceLabel(const Product& item, bool includeOr);

/// Buys the item, refreshes the player, runs `contOpt`, tells the listeners and thanks the player.
void BuyWithCoins(StackRef stack, const Product& item, Action contOpt = {}, Action insufficientCoinsOpt = {});
/// Sends one purchase and keeps the balance it returns. `cont` runs only on success.
void BuyWithCoins(StackRef stack, int productID, int expectedPrice, std::optional<std::string> clientSidePurchaseIDOpt,
                  Action cont, Action insufficientCoinsOpt);
/// Spends `cost` coins on an Idle item and runs `success`. When the coins fall short the player is told so, and where
/// coins come from, and nothing changes; nothing is sent when the cached balance already falls short. The caller has
/// no step of its own to give for a shortfall, so that none can be forgotten or left empty.
void BuyClientSide(StackRef stack, int cost, std::string clientSidePurchaseID, Action success);
/// Runs `enough` when the signed-in player has `cost` coins. A cached balance that falls short is read again from the
/// server first, since coins granted or won elsewhere reach our copy only then; otherwise the player is told why
/// nothing happens.
void WhenAffordable(StackRef stack, int cost, Action enough);
/// Tells a player who cannot pay why: that they are signed out, or that their coins fall short and where coins come
/// from.
void TellCannotAfford(StackRef stack);

/// The thank-you text of an item, with the balance put in for "{currCoinBalance}".
std::string ThankYouText(const Product& item);

/// Raised after each completed purchase of a server item, for the screens that show what the player owns.
engine::Event<>& PurchasesChanged();

}  // namespace PurchaseDialog

}  // namespace quorvel
