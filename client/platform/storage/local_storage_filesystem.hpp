#pragma once

#include <filesystem>
#include <map>

#include "shared/viewmodels/storage/local_storage_vm.hpp"

namespace quorvel {

/// The usual store. A bucket is a folder, and a key is two files: "key.t" holds the letter of its kind and "key.v" the
/// value. Whenever the program is killed or the disk fills up, each key keeps either its old value or its new one.
class LocalStorageFilesystem final : public ILocalStorageBucket {
public:
    /// Finishes what the last run left half done, and takes over whatever was kept in the preferences.
    static void Init();
    static std::shared_ptr<LocalStorageFilesystem> GetBucket(const std::string& bucketName);
    static void ClearAll();

    explicit LocalStorageFilesystem(std::string bucketName);

    std::string BucketName() const override { return _bucketName; }
    void Clear() override;
    /// A malformed value is deleted. One that merely cannot be read just now is kept.
    std::optional<StoredValue> GetValueSync(const std::string& key) override;
    void SetValue(const std::string& key, const StoredValue& value, bool suppressCompression = false) override;
    bool ValueExists(const std::string& key) override;
    void DeleteValue(const std::string& key) override;
    std::vector<std::string> EnumerateKeys() override;
    /// Throws when the old key is missing or the new one exists.
    void RenameKey(const std::string& oldKey, const std::string& newKey) override;
    bool HoldsUnreadable(const std::string& key) override;
    void MoveUnreadable(const std::string& key, const std::string& newKey) override;

    /// The bytes that the value takes on the disk.
    int Size(const std::string& key) const;

private:
    struct KeyFiles;

    KeyFiles FilesOf(const std::string& key) const;
    void MoveTo(const std::string& key, const KeyFiles& target);
    /// Forgets a key's letter, for a change made through another object of this bucket.
    void Forget(const std::string& key) { _typeCache.erase(key); }

    std::string _bucketName;
    /// The letters this object has read or written. Another object may change a key behind it, so a value that does
    /// not read under a remembered letter is looked up on the disk again before it counts as damaged.
    std::map<std::string, char> _typeCache;
    std::filesystem::path _bucketPath;
};

}  // namespace quorvel
