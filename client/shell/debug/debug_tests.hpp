#pragma once

#include "shared/viewmodels/facades/scene_stack_vm.hpp"

/// The debug menu's diagnostics.
namespace quorvel::DebugTests {

/// Runs what the debug words ask of the menu's first test button.
void RunTyped(StackRef stack);

void ReportSocketDisconnect();
void LogTree(StackRef stack);
/// Shows the counter, or removes it.
void ShowFPSClicked(StackRef stack);

}  // namespace quorvel::DebugTests
