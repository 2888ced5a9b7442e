#include "shared/protocol/coins/products.hpp"

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/protocol/messaging/client_platform.hpp"

namespace quorvel {

const ProductPrice* Product::Price() const {
    const Platform platform = ZkUtility::ClientPlatform();
    for (const ProductPrice& price : Prices) {
        if (price.Active && price.ForPlatform == platform) {
            return &price;
        }
    }
    return nullptr;
}

const ProductPrice* Product::NonSalePrice() const {
    const Platform platform = ZkUtility::ClientPlatform();
    for (const ProductPrice& price : Prices) {
        if (!price.Active && !price.IsSale && price.ForPlatform == platform) {
            return &price;
        }
    }
    return nullptr;
}

std::optional<int> Product::Color() const {
    const auto found = Metadata.find("ColorIndex");
    if (found == Metadata.end()) {
        return std::nullopt;
    }
    return SharedUtility::TryParseInt(found->second);
}

}  // namespace quorvel
