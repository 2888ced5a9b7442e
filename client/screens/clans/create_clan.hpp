#pragma once

#include <optional>

#include "client/ui/navigation/screen.hpp"
#include "shared/protocol/coins/products.hpp"

namespace quorvel {

/// What a clan costs in coins, and the way to buy one. Once the player may found a clan it gives way to naming it.
class PurchaseClanScene final : public Screen {
public:
    PurchaseClanScene(StackRef stack, Product product);

    engine::ButtonRef PurchaseBtn;
    engine::LabelRef CostLabel;

    /// Shown once the price is known.
    static void Open(StackRef stack);
    void PurchaseClicked();
    /// Replaces this screen by the one that names the clan.
    void Swap();
    /// Asks before the coins are spent.
    void ConfirmPurchase();
    void AskToPurchase();

private:
    void Build() override;

    Product _product;
};

/// Naming the new clan, which cannot be renamed.
class CreateClanScene final : public Screen {
public:
    explicit CreateClanScene(StackRef stack);

    engine::InputFieldRef NameBox;
    engine::ButtonRef SubmitBtn;

    void SubmitClicked();

private:
    void Build() override;
};

}  // namespace quorvel
