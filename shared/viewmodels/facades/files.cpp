/*
 * Passes downloads and reads of built-in files on to hooks that are kept in RunState. The two
 * Hooks structs are different types, so each namespace has a slot of its own. Init comes first,
 * since calling an empty std::function throws.
 */
#include "shared/viewmodels/facades/files.hpp"

#include <algorithm>

#include "shared/foundation/core/run_state.hpp"

namespace quorvel {

namespace HttpVM {

void Init(Hooks hooks) {
    RunState<Hooks>() = std::move(hooks);
}

void Get(StackRef stack, const std::string& url, std::function<void(Bytes)> done, Failure connectionFailure) {
    RunState<Hooks>().Get(stack, url, std::move(done), std::move(connectionFailure));
}

void GetString(StackRef stack, const std::string& url, std::function<void(std::string)> done,
               Failure connectionFailure) {
    RunState<Hooks>().GetString(stack, url, std::move(done), std::move(connectionFailure));
}

}  // namespace HttpVM

namespace ResourcesVM {
namespace {

// The list is taken from the hook when this struct is constructed and stays fixed from then on, so
// the hook must be set by that time.
struct BuiltInMaps {
    const std::vector<MapIDType> IDs = RunState<Hooks>().MapAndVisionsInResources();
};

}  // namespace

void Init(Hooks hooks) {
    RunState<Hooks>() = std::move(hooks);
}

void TryGetBinary(StackRef stack, const std::string& path, Continuation cont) {
    RunState<Hooks>().TryGetBinary(stack, path, std::move(cont));
}

bool IsMapDetailsAndVisionInResources(MapIDType mapID) {
    return std::ranges::count(RunState<BuiltInMaps>().IDs, mapID) > 0;
}

}  // namespace ResourcesVM

}  // namespace quorvel
