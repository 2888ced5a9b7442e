#include "shared/viewmodels/storage/stored_options.hpp"

#include <map>

#include "shared/foundation/core/run_state.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"

namespace quorvel {
namespace {

/// By bucket and key, so that one player's choices never show through to the next.
struct OptionCache : std::map<std::pair<std::string, std::string_view>, bool> {};

LocalStorageVM::Bucket BucketOf(StoredOption::Scope scope) {
    return scope == StoredOption::Player ? LocalStorageVM::PlayerSpecificBucket() : LocalStorageVM::SharedBucket();
}

}  // namespace

bool StoredOption::Get() const {
    const LocalStorageVM::Bucket bucket = BucketOf(_scope);
    const OptionCache::key_type place{bucket->BucketName(), _key};
    auto& cache = RunState<OptionCache>();
    if (!cache.contains(place)) {
        cache[place] = LocalStorageVM::GetBoolOr(*bucket, std::string(_key), _default);
    }
    return cache[place];
}

void StoredOption::Set(bool value) const {
    const LocalStorageVM::Bucket bucket = BucketOf(_scope);
    RunState<OptionCache>()[{bucket->BucketName(), _key}] = value;
    bucket->SetValue(std::string(_key), value);
}

const std::array<std::string_view, 24> ConfigurationVM::InappropriateWords = {
    "shit",   "fuck",  "cunt",    "ass",  "bitch", "fag",   "n[i1]gg", "cock", "rape", "raping", "penis",  "slut",
    "vagina", "pussy", "bastard", "dick", "whore", "idiot", "kys",     "stfu", "tard", "cuck",   "inbred", "jerk",
};

}  // namespace quorvel
