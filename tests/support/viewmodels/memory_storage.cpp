#include "tests/support/viewmodels/memory_storage.hpp"

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"

namespace quorvel::test {
namespace {

void Move(ILocalStorageBucket& from, const std::string& fromKey, ILocalStorageBucket& to, const std::string& toKey) {
    const StoredValue value = from.GetValueSync(fromKey).value();
    from.DeleteValue(fromKey);
    to.SetValue(toKey, value);
}

class MemoryBucket : public ILocalStorageBucket {
public:
    MemoryBucket(std::string name, Dictionary<std::string, StoredValue>& values)
        : _name(std::move(name)), _values(values) {}

    std::string BucketName() const override { return _name; }
    void Clear() override { _values.clear(); }
    std::optional<StoredValue> GetValueSync(const std::string& key) override {
        return ValueExists(key) ? std::optional(_values.at(key)) : std::nullopt;
    }
    void SetValue(const std::string& key, const StoredValue& value, bool) override { _values[key] = value; }
    bool ValueExists(const std::string& key) override { return _values.contains(key); }
    void DeleteValue(const std::string& key) override { _values.erase(key); }
    std::vector<std::string> EnumerateKeys() override { return SharedUtility::ToVector(Keys(_values)); }
    void RenameKey(const std::string& oldKey, const std::string& newKey) override {
        Move(*this, oldKey, *this, newKey);
    }

private:
    std::string _name;
    Dictionary<std::string, StoredValue>& _values;
};

}  // namespace

void MemoryStorage::Install() {
    LocalStorageVM::Init({
        .GetBucket = [this](const std::string& name) { return std::make_shared<MemoryBucket>(name, Buckets[name]); },
        .MoveBetweenBuckets = Move,
    });
}

}  // namespace quorvel::test
