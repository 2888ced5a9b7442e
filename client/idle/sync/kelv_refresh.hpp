#pragma once

#include <functional>
#include <string>

#include "shared/viewmodels/facades/scene_stack_vm.hpp"

namespace quorvel::KelvUtility {

/// Makes sure that the device holds the server's latest Idle data before an award is applied to it: asks the server
/// for its revisions, brings the server's copy here when this device's is behind, then runs `cont`. `cnc` runs when
/// that copy cannot be brought; a server error of the question goes to the error handler. Nothing runs while the
/// Idle mode is open in another tab.
void RefreshKelv(StackRef stack, const std::string& waitMessage, std::function<void()> cont, std::function<void()> cnc);

}  // namespace quorvel::KelvUtility
