#pragma once

#include "shared/foundation/core/containers.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"

namespace quorvel {

/// The store of older clients, and the fall-back when moving out of it fails. Each key is one entry of the
/// preferences, "letter|content", and each bucket has an entry that lists its keys.
class LocalStoragePlayerPrefs final : public ILocalStorageBucket {
public:
    static void Init();
    static std::shared_ptr<LocalStoragePlayerPrefs> GetBucket(const std::string& bucketName);
    static std::vector<std::string> BucketNames();
    static void ClearAll();
    /// Writes reach the disk half a second later, or with this.
    static void ForceSave();

    explicit LocalStoragePlayerPrefs(std::string bucketName) : _bucketName(std::move(bucketName)) {}

    std::string BucketName() const override { return _bucketName; }
    void Clear() override;
    /// A malformed entry is logged and kept.
    std::optional<StoredValue> GetValueSync(const std::string& key) override;
    /// When the preferences are full it deletes expendable keys until the value fits.
    void SetValue(const std::string& key, const StoredValue& value, bool suppressCompression = false) override;
    bool ValueExists(const std::string& key) override;
    void DeleteValue(const std::string& key) override;
    std::vector<std::string> EnumerateKeys() override;
    void RenameKey(const std::string& oldKey, const std::string& newKey) override;

    /// The entry as it is stored; empty when there is none.
    std::string RawValue(const std::string& key) const;
    /// Removes the keys, with one save for all of them.
    void DeleteValues(const std::vector<std::string>& keys);

private:
    void SetValueOrMakeRoom(const std::string& key, const StoredValue& value, bool suppressCompression);
    std::string FullKeyName(std::string_view key) const;
    HashSet<std::string> ReadAllKey() const;
    void WriteAllKey(const HashSet<std::string>& keys) const;
    void SetEntry(const std::string& key, const std::string& entry) const;
    void MoveTo(const std::string& key, const LocalStoragePlayerPrefs& target, const std::string& targetKey);

    std::string _bucketName;
};

}  // namespace quorvel
