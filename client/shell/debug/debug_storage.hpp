#pragma once

#include <string>
#include <vector>

#include "shared/viewmodels/facades/scene_stack_vm.hpp"

/// The debug menu's tools for what is stored on the device.
namespace quorvel::DebugStorage {

/// Each bucket and its keys, largest first. The debug word "ListStorage_x" shows the values of keys that contain x.
std::vector<std::string> ListStorage();
/// Sends that, and the folders behind it, as an error report.
void LogStorage(StackRef stack);
/// Frees one key as a full disk would, and says which.
std::string CleanStorage();
void ClearStorage();
/// Saves body.txt and header.txt of the data folder over and over, until the program ends.
void CauseOOM();

}  // namespace quorvel::DebugStorage
