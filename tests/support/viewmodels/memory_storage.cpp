/*
 * Keeps local storage buckets in plain maps, with damaged values and a full disk that a test can
 * set up. Install hands LocalStorageVM one function that wraps a named bucket and one that moves a
 * value between buckets. The wrappers refer to the MemoryStorage's own maps, so two of the same
 * name see the same values, and the MemoryStorage must outlive them.
 */
#include "tests/support/viewmodels/memory_storage.hpp"

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"

namespace quorvel::test {
namespace {

void Move(ILocalStorageBucket& from, const std::string& fromKey, ILocalStorageBucket& to, const std::string& toKey) {
    const StoredValue value = from.GetValueSync(fromKey).value();
    // Read before this deletion and written after it, so a key moved onto itself keeps its value.
    from.DeleteValue(fromKey);
    to.SetValue(toKey, value);
}

class MemoryBucket : public ILocalStorageBucket {
public:
    MemoryBucket(std::string name, MemoryStorage& storage)
        : _name(std::move(name)),
          _storage(storage),
          _values(storage.Buckets[_name]),
          _unreadable(storage.Unreadable[_name]) {}

    std::string BucketName() const override { return _name; }
    void Clear() override { _values.clear(); }
    std::optional<StoredValue> GetValueSync(const std::string& key) override {
        return ValueExists(key) ? std::optional(_values.at(key)) : std::nullopt;
    }
    bool HoldsUnreadable(const std::string& key) override { return _unreadable.contains(key) && _values.contains(key); }
    void MoveUnreadable(const std::string& key, const std::string& newKey) override {
        CountChange();
        StoredValue value = _values.at(key);
        _values.erase(key);
        _values[newKey] = std::move(value);
        _unreadable.erase(key);
        _unreadable.insert(newKey);
    }
    void SetValue(const std::string& key, const StoredValue& value, bool) override {
        CountChange();
        _values[key] = value;
    }
    bool ValueExists(const std::string& key) override {
        // The first look at a damaged value drops it, so GetValueSync, which asks here first,
        // finds nothing. The drop does not count as a change.
        if (_unreadable.contains(key)) {
            _unreadable.erase(key);
            _values.erase(key);
        }
        return _values.contains(key);
    }
    void DeleteValue(const std::string& key) override {
        CountChange();
        _values.erase(key);
    }
    std::vector<std::string> EnumerateKeys() override { return SharedUtility::ToVector(Keys(_values)); }
    void RenameKey(const std::string& oldKey, const std::string& newKey) override {
        Move(*this, oldKey, *this, newKey);
    }

private:
    void CountChange() {
        // With 2 set, two changes pass and the third throws, as do later ones, since the count
        // stays at 0. Callers count first, so a refused change leaves the maps as they were.
        if (_storage.ChangesUntilFailure == 0) {
            throw std::runtime_error("No space left on device");
        }
        if (_storage.ChangesUntilFailure) {
            --*_storage.ChangesUntilFailure;
        }
    }

    std::string _name;
    MemoryStorage& _storage;
    // std::map keeps its elements in place as others are added, so this reference stays valid.
    Dictionary<std::string, StoredValue>& _values;
    std::set<std::string>& _unreadable;
};

}  // namespace

void MemoryStorage::Install() {
    LocalStorageVM::Init({
        .GetBucket = [this](const std::string& name) { return std::make_shared<MemoryBucket>(name, *this); },
        .MoveBetweenBuckets = Move,
    });
}

}  // namespace quorvel::test
