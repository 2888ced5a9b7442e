#pragma once

#include <functional>
#include <vector>

#include "client/platform/resources/resource_package.hpp"

/// Serves `ResourcesVM` from the program's package.
namespace quorvel::ResourcesZk {

/// A read answers on a later pass of the main loop, behind a wait dialog if it was given a stack.
void Init(ResourcePackage package = {}, std::function<bool()> isIdleModeOpt = {});

/// The maps whose details and drawings are built in.
std::vector<MapIDType> MapAndVisionsInResources(bool isIdleMode);

}  // namespace quorvel::ResourcesZk
