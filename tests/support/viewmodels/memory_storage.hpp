#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>

#include "shared/foundation/core/containers.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"

namespace quorvel::test {

/// A device whose buckets are held in memory.
class MemoryStorage {
public:
    std::map<std::string, Dictionary<std::string, StoredValue>> Buckets;
    /// After so many writes and deletions, all further ones throw.
    std::optional<int> ChangesUntilFailure;
    /// The keys of each bucket whose values read as damaged on the disk: reading one drops it, as the device's store
    /// does, and only moving it keeps it.
    std::map<std::string, std::set<std::string>> Unreadable;

    /// Puts it behind `LocalStorageVM` for this run.
    void Install();
};

}  // namespace quorvel::test
