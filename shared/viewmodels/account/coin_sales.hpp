#pragma once

#include <functional>
#include <memory>
#include <string>

#include "shared/viewmodels/facades/scene_stack_vm.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"

namespace quorvel {

/// What the game expects of a way to sell coins for money, such as a store's in-app purchases or a payment
/// provider that a build supplies. The server credits what is bought.
class ICoinSeller {
public:
    virtual ~ICoinSeller() = default;

    /// Offers the player coins on the stack; `done` runs once they bought some or gave up.
    virtual void OfferCoins(StackRef stack, Action done) = 0;
};

/// Coins for money. Without a seller, which is how the game ships, none can be bought: players win them in coin
/// games, in tournaments and, where the device can turn it, on the coin wheel, and the server's operator grants them,
/// so a player who lacks coins is told so rather than sent to buy them.
namespace CoinSales {

/// `wheelOfferedOpt` says whether this device offers the coin wheel; without it, it does not.
void Init(std::shared_ptr<ICoinSeller> sellerOpt = nullptr, std::function<bool()> wheelOfferedOpt = nullptr);
bool Available();

/// The message that tells a player of a coin shortfall, which ends by asking them to buy or deposit coins, as it
/// stands where coins are for sale; elsewhere that ask gives way to where coins come from.
std::string Explain(const std::string& message);

/// Tells the player of a shortfall; where coins are for sale, with a way to buy them.
void TellShortfall(StackRef stack, const std::string& message);

}  // namespace CoinSales
}  // namespace quorvel
