#pragma once

#include <map>
#include <optional>

#include "shared/foundation/core/containers.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"

namespace quorvel::test {

/// A device whose buckets are held in memory.
class MemoryStorage {
public:
    std::map<std::string, Dictionary<std::string, StoredValue>> Buckets;
    /// After so many writes and deletions, all further ones throw.
    std::optional<int> ChangesUntilFailure;

    /// Puts it behind `LocalStorageVM` for this run.
    void Install();
};

}  // namespace quorvel::test
