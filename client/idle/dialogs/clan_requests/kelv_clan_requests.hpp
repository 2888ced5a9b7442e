#pragma once

#include <functional>

#include "shared/viewmodels/facades/scene_stack_vm.hpp"

namespace quorvel {

class KelvSessionScene;

namespace KelvClanRequests {

/// Opens the dialog from the resources tab, and fills the clan's requests from a chat message on the level that
/// `shown` finds open on a stack.
void Install(std::function<KelvSessionScene*(StackRef)> shown);

}  // namespace KelvClanRequests
}  // namespace quorvel
