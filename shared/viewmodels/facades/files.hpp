#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/bytes.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"

namespace quorvel {

/// Downloads of static files. Exactly one of the two callbacks runs, later, on the main thread. Progress shows in the
/// stack's wait dialog, if a stack is given.
namespace HttpVM {

using Failure = std::function<void(const std::string& reason)>;

struct Hooks {
    std::function<void(StackRef, const std::string& url, std::function<void(Bytes)>, Failure)> Get;
    std::function<void(StackRef, const std::string& url, std::function<void(std::string)>, Failure)> GetString;
};

void Init(Hooks hooks);
void Get(StackRef stack, const std::string& url, std::function<void(Bytes)> done, Failure connectionFailure);
void GetString(StackRef stack, const std::string& url, std::function<void(std::string)> done,
               Failure connectionFailure);

}  // namespace HttpVM

/// Files that are built into the application.
namespace ResourcesVM {

/// Gets the file's expanded content, or nothing when there is no such file.
using Continuation = std::function<void(std::optional<Bytes>)>;

struct Hooks {
    std::function<void(StackRef, const std::string& path, Continuation)> TryGetBinary;
    std::function<std::vector<MapIDType>()> MapAndVisionsInResources;
};

void Init(Hooks hooks);
void TryGetBinary(StackRef stack, const std::string& path, Continuation cont);
bool IsMapDetailsAndVisionInResources(MapIDType mapID);

}  // namespace ResourcesVM

}  // namespace quorvel
