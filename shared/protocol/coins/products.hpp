#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/protocol/messaging/message_extras.hpp"

namespace quorvel {

class BinaryIO;

/// The kinds of item that the server sells.
enum class PurchaseItem : std::int32_t {
    Coins = 0,
    Clan = 1,
    Membership = 2,
    NameChange = 4,
    ClientSidePurchase = 16,
    Color = 18,
};

/// What an item costs on one platform.
struct ProductPrice {
    Platform ForPlatform{};
    bool Active = false;
    bool IsSale = false;
    /// Absent for an item that coins cannot buy.
    std::optional<int> PriceCoins;

    void Fields(auto& io) {
        io("ForPlatform", ForPlatform);
        io("Active", Active);
        io("IsSale", IsSale);
        io("PriceCoins", PriceCoins);
    }
};

/// An item for sale.
struct Product {
    /// Every purchase whose price the client works out itself is charged under this item.
    static constexpr int ClientSidePurchaseProductID = 1;
    static constexpr int ClanID = 2;
    static constexpr int NameChangeID = 5;

    int ID = 0;
    PurchaseItem Type{};
    std::string Name;
    std::vector<ProductPrice> Prices;
    /// Such as "ColorIndex" for a colour.
    Dictionary<std::string, std::string> Metadata;
    /// A JSON object of the thank-you texts, "RichText" and "Plain".
    std::string ThankYouJson;

    void Fields(auto& io) {
        io("ID", ID);
        io("Type", Type);
        io("Name", Name);
        io("Prices", Prices);
        io("Metadata", Metadata);
        io("ThankYouJson", ThankYouJson);
    }

    /// The price in force on this platform, if the item is for sale here.
    const ProductPrice* Price() const;
    /// The regular price, kept aside while a sale runs.
    const ProductPrice* NonSalePrice() const;
    bool ForSale() const { return Price() != nullptr; }
    /// The palette index of a colour item.
    std::optional<int> Color() const;
};

struct GetProductsReturn {
    Dictionary<int, Product> Products;

    void Fields(auto& io) { io("Products", Products); }
};

}  // namespace quorvel
