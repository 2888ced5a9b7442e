#pragma once

#include <string>
#include <vector>

#include "shared/viewmodels/facades/scene_stack_vm.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"

namespace quorvel::SendrakSceneController {

/// What a link opens inside the game, each as an action that the caller may run later. The host plays no part, so
/// the same rules serve the web site's addresses and relative ones. A malformed link only yields fewer actions.
std::vector<Action> ParseUrl(StackRef stack, std::string_view url, bool warnOnUnhandled);

/// Follows a link that the system handed to the game, once the tab in front is ready for it.
void OnDeepLink(const std::string& url);

}  // namespace quorvel::SendrakSceneController
