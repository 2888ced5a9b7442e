#pragma once

#include <functional>

#include "shared/viewmodels/facades/scene_stack_vm.hpp"

namespace quorvel {

struct GetProductsReturn;

/// The items that the server sells, fetched at most every half hour.
namespace PurchaseItemsVM {

/// `failed` is told whether the server could not be reached or was too busy; any other error is raised.
void GetPurchaseItems(StackRef stackOpt, std::function<void(const GetProductsReturn&)> cont,
                      std::function<void(bool couldNotConnect)> failed);
/// Forgets the list, so that the next call fetches it.
void Clear();

}  // namespace PurchaseItemsVM

}  // namespace quorvel
