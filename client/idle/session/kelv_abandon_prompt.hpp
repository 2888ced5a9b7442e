#pragma once

#include <functional>
#include <memory>
#include <string>

#include "shared/viewmodels/facades/scene_stack_vm.hpp"

namespace quorvel {

class KelvSession;

namespace KelvAbandonPrompt {

/// Asks before a level in progress is given up, telling the AP that its progress is worth; `confirmed` runs once the
/// player agrees, at once for a level only just begun. False, showing nothing, for a session without a level or
/// one whose every territory is taken.
bool Show(StackRef stack, const std::string& header, const std::shared_ptr<KelvSession>& session,
          bool showEvenIfNoneCaptured, std::function<void()> confirmed);

/// The short full-screen flash of an ascension.
void AscendFlash(StackRef stack);

}  // namespace KelvAbandonPrompt
}  // namespace quorvel
