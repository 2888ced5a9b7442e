#include "client/platform/storage/local_storage_player_prefs.hpp"

#include <new>
#include <type_traits>
#include <variant>

#include <fmt/format.h>

#include "client/platform/logging/logging.hpp"
#include "client/platform/storage/local_storage.hpp"
#include "client/platform/storage/stored_form.hpp"
#include "engine/services/preference_store.hpp"
#include "shared/foundation/bytes/bytes.hpp"
#include "shared/foundation/collections/joins.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/errors/exception_report.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"
#include "shared/viewmodels/storage/set_aside_values.hpp"

namespace quorvel {
namespace {

using LocalStorage::Preferences;

constexpr std::string_view kLocalStoragePlayerPrefsArea = "LocalStoragePlayerPrefs";
constexpr std::string_view kAllKey = "_all";
constexpr int kSaveDelayMS = 500;

struct SaveState {
    bool Pending = false;
};

void SaveIfPending(std::string_view messageForLog) {
    if (!std::exchange(RunState<SaveState>().Pending, false)) {
        return;
    }
    Logging::Log(kLocalStoragePlayerPrefsArea, messageForLog);
    try {
        Preferences().Save();
    } catch (const engine::PreferenceError& error) {
        throw UnauthorizedAccessException(fmt::format("Access to the path failed: {}", error.what()));
    }
}

void ScheduleSave(const std::string& keyForLog) {
    if (!std::exchange(RunState<SaveState>().Pending, true)) {
        Logging::Log(kLocalStoragePlayerPrefsArea, "Scheduling save for {}", keyForLog);
        TimerVM::Delay("LocalStoragePlayerPrefs.ScheduleSave", kSaveDelayMS,
                       [keyForLog] { SaveIfPending("Executing scheduled save for " + keyForLog); });
    }
}

std::string SerializeValue(const StoredValue& value, const std::string& debug, bool suppressCompression) {
    const auto [letter, content] = StoredForm::Of(value, suppressCompression, kLocalStoragePlayerPrefsArea, debug);
    return StoredForm::IsBinary(letter) ? fmt::format("{}|{}", letter, SharedUtility::ByteArrayToHexString(content))
                                        : fmt::format("{}|{}", letter, AsText(content));
}

StoredValue DeserializeValue(std::string_view entry) {
    if (entry.size() < 2 || entry[1] != '|') {
        throw FormatError("Corrupt string");
    }
    const char letter = entry[0];
    const std::string_view payload = entry.substr(2);
    if (letter == 'f') {
        return static_cast<float>(SharedUtility::ParseDoubleOr(payload, 0));
    }
    return StoredForm{letter, StoredForm::IsBinary(letter) ? SharedUtility::HexStringToByteArray(payload)
                                                           : Bytes(payload.begin(), payload.end())}
        .Value();
}

/// How long the value is as text: its characters or bytes, or the digits of a number.
std::size_t TextLength(const StoredValue& value) {
    return std::visit(
        [](const auto& held) -> std::size_t {
            using Held = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<Held, std::string> || std::is_same_v<Held, Bytes>) {
                return held.size();
            } else {
                return fmt::formatted_size("{}", held);
            }
        },
        value);
}

}  // namespace

void LocalStoragePlayerPrefs::Init() {
    LocalStorageVM::Init({
        .GetBucket = GetBucket,
        .MoveBetweenBuckets =
            [](ILocalStorageBucket& from, const std::string& fromKey, ILocalStorageBucket& to,
               const std::string& toKey) {
                GetBucket(from.BucketName())->MoveTo(fromKey, *GetBucket(to.BucketName()), toKey);
            },
        .ClearAllOpt = ClearAll,
    });
}

std::shared_ptr<LocalStoragePlayerPrefs> LocalStoragePlayerPrefs::GetBucket(const std::string& bucketName) {
    return std::make_shared<LocalStoragePlayerPrefs>(bucketName);
}

std::vector<std::string> LocalStoragePlayerPrefs::BucketNames() {
    const std::string suffix = fmt::format("_{}", kAllKey);
    std::vector<std::string> names;
    for (const std::string& entry : Preferences().Keys()) {
        if (entry.ends_with(suffix)) {
            names.push_back(SharedUtility::RemoveFromEndOfString(entry, suffix));
        }
    }
    return names;
}

void LocalStoragePlayerPrefs::ClearAll() {
    Preferences().DeleteAll();
    ScheduleSave("ClearAll");
}

void LocalStoragePlayerPrefs::ForceSave() {
    SaveIfPending("Executing forced save");
}

void LocalStoragePlayerPrefs::Clear() {
    DeleteValues(EnumerateKeys());
}

std::optional<StoredValue> LocalStoragePlayerPrefs::GetValueSync(const std::string& key) {
    if (!ValueExists(key)) {
        return std::nullopt;
    }
    try {
        return DeserializeValue(RawValue(key));
    } catch (const std::exception& error) {
        const std::string why = SharedUtility::FormatException(error);
        Logging::Log(kLocalStoragePlayerPrefsArea, "Failed to deserialize {}: {}", key, why);
        if (SetAsideValues::Keeps(*this, key)) {
            const std::string aside = SetAsideValues::KeyFor(key);
            DeleteValue(aside);
            RenameKey(key, aside);
            SetAsideValues::Note(*this, key, why);
        }
        return std::nullopt;
    }
}

void LocalStoragePlayerPrefs::SetValue(const std::string& key, const StoredValue& value, bool suppressCompression) {
    try {
        SetValueOrMakeRoom(key, value, suppressCompression);
    } catch (const std::bad_alloc&) {
        Logging::Log(kLocalStoragePlayerPrefsArea, "Got OOM when setting {}, valueLen={}", key, TextLength(value));
        throw;
    }
}

void LocalStoragePlayerPrefs::SetValueOrMakeRoom(const std::string& key, const StoredValue& value,
                                                 bool suppressCompression) {
    const std::string entry = SerializeValue(value, key, suppressCompression);
    while (true) {
        try {
            SetEntry(key, entry);
            ScheduleSave(key);
            return;
        } catch (const engine::PreferenceError&) {
            Logging::Log(
                kLocalStoragePlayerPrefsArea,
                "Got PlayerPrefsException when saving {}, which might mean we're out of disk space. Cleaning...", key);
        }
        if (!LocalStorageVM::OutOfDiskSpace(*this, key)) {
            break;
        }
        Logging::Log(kLocalStoragePlayerPrefsArea, "Retrying save of {}", key);
    }
    Logging::Log(kLocalStoragePlayerPrefsArea, "Could not clean, ignoring save of {}", key);
    if (!LocalStorageVM::IsCache(key)) {
        throw IOException("Disk full. Path " + FullKeyName(key));
    }
}

bool LocalStoragePlayerPrefs::ValueExists(const std::string& key) {
    ForceSave();
    return Preferences().HasKey(FullKeyName(key));
}

void LocalStoragePlayerPrefs::DeleteValue(const std::string& key) {
    DeleteValues({key});
}

void LocalStoragePlayerPrefs::DeleteValues(const std::vector<std::string>& keys) {
    if (keys.empty()) {
        return;
    }
    HashSet<std::string> index = ReadAllKey();
    for (const std::string& key : keys) {
        Preferences().DeleteKey(FullKeyName(key));
        index.erase(key);
    }
    WriteAllKey(index);
    ScheduleSave("Delete " + keys.front());
}

std::vector<std::string> LocalStoragePlayerPrefs::EnumerateKeys() {
    std::vector<std::string> keys;
    std::ranges::copy_if(ReadAllKey(), std::back_inserter(keys), [this](const auto& key) { return ValueExists(key); });
    return keys;
}

void LocalStoragePlayerPrefs::RenameKey(const std::string& oldKey, const std::string& newKey) {
    MoveTo(oldKey, *this, newKey);
}

std::string LocalStoragePlayerPrefs::RawValue(const std::string& key) const {
    ForceSave();
    return Preferences().GetString(FullKeyName(key)).value_or("");
}

std::string LocalStoragePlayerPrefs::FullKeyName(std::string_view key) const {
    return fmt::format("{}_{}", _bucketName, key);
}

HashSet<std::string> LocalStoragePlayerPrefs::ReadAllKey() const {
    const auto keys = SharedUtility::SplitOnChar(RawValue(std::string(kAllKey)), '|');
    return HashSet<std::string>(keys.begin(), keys.end());
}

void LocalStoragePlayerPrefs::WriteAllKey(const HashSet<std::string>& keys) const {
    Preferences().SetString(FullKeyName(kAllKey), SharedUtility::JoinToStrings(keys, "|"));
}

void LocalStoragePlayerPrefs::SetEntry(const std::string& key, const std::string& entry) const {
    // The list comes first: a key without an entry is skipped, but an entry without a key would be lost.
    if (HashSet<std::string> index = ReadAllKey(); index.insert(key).second) {
        WriteAllKey(index);
    }
    Preferences().SetString(FullKeyName(key), entry);
}

void LocalStoragePlayerPrefs::MoveTo(const std::string& key, const LocalStoragePlayerPrefs& target,
                                     const std::string& targetKey) {
    if (FullKeyName(key) == target.FullKeyName(targetKey)) {
        return;
    }
    if (!ValueExists(key)) {
        throw IOException(fmt::format("Cannot move {}, which does not exist", key));
    }
    target.SetEntry(targetKey, RawValue(key));
    DeleteValue(key);
}

}  // namespace quorvel
