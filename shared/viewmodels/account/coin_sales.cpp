/*
 * Words the message a player gets when coins run short and, where a seller is set, leads on to
 * buying some. Init puts the seller and the wheel test into a shared State that the other
 * functions read at each call. With no seller, TellShortfall shows a popup with the text that
 * Explain has reworded; with one, it prompts with the message as it came.
 */
#include "shared/viewmodels/account/coin_sales.hpp"

#include <array>
#include <string_view>
#include <utility>

#include "shared/foundation/core/run_state.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"

namespace quorvel::CoinSales {
namespace {

struct State {
    std::shared_ptr<ICoinSeller> Seller;
    std::function<bool()> WheelOffered;
};

/// How the game's messages of a shortfall end.
constexpr std::array<std::string_view, 4> kAsks{"Please purchase coins first.", "Please deposit coins and try again.",
                                                "Please deposit some coins and try again.",
                                                "Please deposit coins into your account and try again."};

constexpr std::string_view kNoSeller = "Coins cannot be bought on this server, since no payment provider is set up.  ";
// The wheel is named only where it turns: it needs a rewarded advert, which not every device can show.
constexpr std::string_view kWonWithWheel =
    "Win them in coin games, in tournaments and on the coin wheel, or ask the server's operator.";
constexpr std::string_view kWon =
    "Win them in coin games and in tournaments that have prizes, or ask the server's operator.";

std::string WhereCoinsComeFrom() {
    // Calling an empty std::function throws, so it is tested first; without a test the text leaves
    // the wheel out.
    const auto& wheel = RunState<State>().WheelOffered;
    return std::string(kNoSeller) + std::string(wheel && wheel() ? kWonWithWheel : kWon);
}

}  // namespace

void Init(std::shared_ptr<ICoinSeller> sellerOpt, std::function<bool()> wheelOfferedOpt) {
    RunState<State>().Seller = std::move(sellerOpt);
    RunState<State>().WheelOffered = std::move(wheelOfferedOpt);
}

bool Available() {
    return RunState<State>().Seller != nullptr;
}

std::string Explain(const std::string& message) {
    if (Available()) {
        return message;
    }
    // No ask is the ending of another, so their order does not matter. "You need 5 coins. Please
    // purchase coins first." keeps "You need 5 coins. " and goes on with where coins come from.
    for (const std::string_view ask : kAsks) {
        if (std::string_view(message).ends_with(ask)) {
            return message.substr(0, message.size() - ask.size()) + WhereCoinsComeFrom();
        }
    }
    return message + "  " + WhereCoinsComeFrom();
}

void TellShortfall(StackRef stack, const std::string& message) {
    // The prompt's callback holds this shared pointer, so the seller outlives a later Init until
    // the player has answered.
    const std::shared_ptr<ICoinSeller> seller = RunState<State>().Seller;
    if (!seller) {
        AlertVM::DoPopup(stack, Explain(message));
        return;
    }
    AlertVM::DoPrompt(stack, message, {"Buy coins", "Cancel"}, [stack, seller](int button) {
        if (button == 0) {
            seller->OfferCoins(stack, [] {});
        }
    });
}

}  // namespace quorvel::CoinSales
