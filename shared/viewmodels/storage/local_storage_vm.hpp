#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/bytes.hpp"

namespace quorvel {

/// Reading gives back the kind that was written.
using StoredValue = std::variant<std::string, Bytes, std::int32_t, bool, std::int64_t, float>;

/// A named set of keys and values on the device. Every call is done by the time it returns.
class ILocalStorageBucket {
public:
    virtual ~ILocalStorageBucket() = default;

    virtual std::string BucketName() const = 0;
    virtual void Clear() = 0;
    /// Nothing when the key is missing or cannot be read.
    virtual std::optional<StoredValue> GetValueSync(const std::string& key) = 0;
    /// Long texts and byte arrays are kept compressed unless `suppressCompression` is set.
    virtual void SetValue(const std::string& key, const StoredValue& value, bool suppressCompression = false) = 0;
    virtual bool ValueExists(const std::string& key) = 0;
    /// A missing key is no error.
    virtual void DeleteValue(const std::string& key) = 0;
    virtual std::vector<std::string> EnumerateKeys() = 0;
    virtual void RenameKey(const std::string& oldKey, const std::string& newKey) = 0;
    /// Whether the key holds a value that cannot be read as any kind, such as one whose kind was damaged on the disk.
    /// Reading it drops it, as it drops any malformed value: a reader that must not lose it asks first.
    virtual bool HoldsUnreadable(const std::string& /*key*/) { return false; }
    /// Moves such a value, as it lies, to another key, in place of what that key held.
    virtual void MoveUnreadable(const std::string& key, const std::string& newKey) {
        DeleteValue(newKey);
        RenameKey(key, newKey);
    }

    /// The value, if there is one. Throws when it is of another kind.
    template <class T>
    std::optional<T> Get(const std::string& key) {
        std::optional<StoredValue> value = GetValueSync(key);
        if (!value) {
            return std::nullopt;
        }
        Assert::Fatal(std::holds_alternative<T>(*value), "The value stored under {} is of another kind", key);
        return std::get<T>(std::move(*value));
    }
};

/// Decides which bucket a piece of data belongs in. The player's bucket changes with the sign-in, so ask each time.
namespace LocalStorageVM {

using Bucket = std::shared_ptr<ILocalStorageBucket>;

/// What a store provides.
struct Hooks {
    std::function<Bucket(const std::string& name)> GetBucket;
    std::function<void(ILocalStorageBucket& from, const std::string& fromKey, ILocalStorageBucket& to,
                       const std::string& toKey)>
        MoveBetweenBuckets;
    std::function<void()> ClearAllOpt;  ///< Runs after the buckets have been cleared.
    std::function<void()> OverrideClearingOldVersionSpecificBucketsOpt;
    bool AllowPlayerSpecificBuckets = true;
};

void Init(Hooks hooks);
bool IsInited();

/// The signed-in player's bucket, or else the signed-out one.
Bucket PlayerSpecificBucket();
std::string PlayerSpecificBucketName();
Bucket SignedOutPlayerBucket();
/// For downloads whose form depends on the protocol version. Its first use clears the previous version's.
Bucket VersionSpecificBucket();
std::string VersionSpecificBucketName();
Bucket SharedBucket();
std::vector<Bucket> AllBuckets();

void ClearAll();
/// Replaces the target, if there is one.
void MoveBetweenBuckets(ILocalStorageBucket& from, const std::string& fromKey, ILocalStorageBucket& to,
                        const std::string& toKey);

bool GetBoolOr(ILocalStorageBucket& storage, const std::string& key, bool fallback);
std::string GetStringOr(ILocalStorageBucket& storage, const std::string& key, std::string fallback);

/// Whether the key's data can always be downloaded again.
bool IsCache(std::string_view key);
/// Makes room by deleting the bucket's most expendable key, and returns that key.
std::optional<std::string> OutOfDiskSpace(ILocalStorageBucket& bucket, std::string_view keyTryingToWrite = {});

}  // namespace LocalStorageVM

}  // namespace quorvel
