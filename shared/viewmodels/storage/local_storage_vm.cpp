#include "shared/viewmodels/storage/local_storage_vm.hpp"

#include <algorithm>
#include <array>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/storage/set_aside_values.hpp"

namespace quorvel::LocalStorageVM {
namespace {

constexpr std::string_view kArea = "LocalStorageVM";
constexpr const char* kSignedOut = "SignedOut";

struct State {
    Hooks Store;
    bool ClearedPrevVersion = false;
};

/// Kinds of key, from the least missed to the most.
constexpr std::array<bool (*)(std::string_view), 6> kExpendable = {
    IsCache,
    // Files that could not be read, kept aside for a report.
    [](std::string_view key) { return key.starts_with(SetAsideValues::Prefix); },
    [](std::string_view key) { return key.starts_with("SP_") || key.starts_with("Persister_"); },
    [](std::string_view key) { return ContainsText(key, "_pendingWrite_"); },
    [](std::string_view key) { return key.starts_with("LocalColor_"); },
    [](std::string_view key) { return key.starts_with("SavedGame_"); },
};

const Hooks& Store() {
    return RunState<State>().Store;
}

Bucket GetBucket(const std::string& name) {
    Assert::Fatal(IsInited(), "_getBucket is null");
    return Store().GetBucket(name);
}

std::string VersionBucketName(int version) {
    return fmt::format("Ver{}", version);
}

void ClearPreviousVersion() {
    try {
        if (const auto& clear = Store().OverrideClearingOldVersionSpecificBucketsOpt) {
            clear();
        } else {
            GetBucket(VersionBucketName(Serializer::CurrentVersion - 1))->Clear();
        }
    } catch (const std::exception&) {
        // Stale downloads only take up room, which is no reason to stop the game.
    }
}

}  // namespace

void Init(Hooks hooks) {
    RunState<State>().Store = std::move(hooks);
}

bool IsInited() {
    return Store().GetBucket != nullptr;
}

Bucket PlayerSpecificBucket() {
    return GetBucket(PlayerSpecificBucketName());
}

std::string PlayerSpecificBucketName() {
    const std::optional<PlayerIDType> player = SignIn::PlayerIDOrNull();
    return player && Store().AllowPlayerSpecificBuckets ? fmt::format("Player_{}", *player) : kSignedOut;
}

Bucket SignedOutPlayerBucket() {
    return GetBucket(kSignedOut);
}

Bucket VersionSpecificBucket() {
    if (!std::exchange(RunState<State>().ClearedPrevVersion, true)) {
        ClearPreviousVersion();
    }
    return GetBucket(VersionSpecificBucketName());
}

std::string VersionSpecificBucketName() {
    return VersionBucketName(Serializer::CurrentVersion);
}

Bucket SharedBucket() {
    return GetBucket("Shared");
}

std::vector<Bucket> AllBuckets() {
    std::vector<Bucket> buckets = {SignedOutPlayerBucket(), VersionSpecificBucket(), SharedBucket()};
    if (SignIn::IsSignedIn()) {
        buckets.insert(buckets.begin(), PlayerSpecificBucket());
    }
    return buckets;
}

void ClearAll() {
    for (const Bucket& bucket : AllBuckets()) {
        bucket->Clear();
    }
    if (const auto& clearAll = Store().ClearAllOpt) {
        clearAll();
    }
}

void MoveBetweenBuckets(ILocalStorageBucket& from, const std::string& fromKey, ILocalStorageBucket& to,
                        const std::string& toKey) {
    Store().MoveBetweenBuckets(from, fromKey, to, toKey);
}

bool GetBoolOr(ILocalStorageBucket& storage, const std::string& key, bool fallback) {
    return storage.Get<bool>(key).value_or(fallback);
}

std::string GetStringOr(ILocalStorageBucket& storage, const std::string& key, std::string fallback) {
    return storage.Get<std::string>(key).value_or(std::move(fallback));
}

bool IsCache(std::string_view key) {
    return key.starts_with("MapVision_") || key.starts_with("MapDetails_");
}

std::optional<std::string> OutOfDiskSpace(ILocalStorageBucket& bucket, std::string_view keyTryingToWrite) {
    LoggingVM::Log(kArea, "Out of space trying to write {}", keyTryingToWrite);
    if (IsCache(keyTryingToWrite)) {
        LoggingVM::Log(kArea, "Ignoring out of space since it's a cache key");
        return std::nullopt;
    }
    const std::vector<std::string> keys = bucket.EnumerateKeys();
    for (const auto isExpendable : kExpendable) {
        if (const auto key = std::ranges::find_if(keys, isExpendable); key != keys.end()) {
            LoggingVM::Log(kArea, "Deleting {} to make room", *key);
            bucket.DeleteValue(*key);
            return *key;
        }
    }
    return std::nullopt;
}

}  // namespace quorvel::LocalStorageVM
