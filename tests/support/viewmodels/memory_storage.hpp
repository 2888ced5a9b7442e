#pragma once

#include <map>

#include "shared/foundation/core/containers.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"

namespace quorvel::test {

/// A device whose buckets are held in memory.
class MemoryStorage {
public:
    std::map<std::string, Dictionary<std::string, StoredValue>> Buckets;

    /// Puts it behind `LocalStorageVM` for this run.
    void Install();
};

}  // namespace quorvel::test
