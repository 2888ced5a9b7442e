/*
 * Hands the list of items to a callback, from a shared Cache while that is fresh and otherwise
 * from the server behind a wait dialog. A successful reply refills the cache, while a failed one
 * leaves it untouched, so the next call asks again.
 */
#include "shared/viewmodels/account/purchase_items_vm.hpp"

#include <optional>

#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/requests/coin_requests.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"

namespace quorvel::PurchaseItemsVM {
namespace {

constexpr TimeSpan kKeptFor = TimeSpan::FromMinutes(30);

struct Cache {
    std::optional<GetProductsReturn> Items;
    TimeSpan FetchedAt;
};

Cache& Kept() {
    return RunState<Cache>();
}

}  // namespace

void GetPurchaseItems(StackRef stackOpt, std::function<void(const GetProductsReturn&)> cont,
                      std::function<void(bool couldNotConnect)> failed) {
    Cache& cache = Kept();
    // The age is taken on the monotonic clock, so setting the device's clock does not affect it. A
    // list fetched at minute 10 is served until just before minute 40; at exactly 30 minutes it is
    // fetched anew.
    if (cache.Items && TimeZk::Monotonic() - cache.FetchedAt < kKeptFor) {
        cont(*cache.Items);
        return;
    }
    const auto got = [cont = std::move(cont),
                      failed = std::move(failed)](Reply<std::optional<GetProductsReturn>> reply) {
        if (reply.Is(ErrorTypes::CouldNotConnect) || reply.Is(ErrorTypes::TransactionRetryTimeout) ||
            reply.Is(ErrorTypes::OutOfMemory) || reply.Is(ErrorTypes::ServerTimeout)) {
            failed(true);
            return;
        }
        const GetProductsReturn& items = reply.Require();
        // The cache is filled before the callback runs, so a callback that asks again is answered
        // from it.
        Kept() = {items, TimeZk::Monotonic()};
        cont(items);
    };
    Message::GetProductsAsync(WaitDialogVM::During(stackOpt, "Getting items...", "GetPurchaseItems", got));
}

void Clear() {
    Kept() = {};
}

}  // namespace quorvel::PurchaseItemsVM
