#include "client/platform/storage/local_storage_filesystem.hpp"

#include <set>

#include <fmt/format.h>

#include "client/platform/logging/logging.hpp"
#include "client/platform/storage/local_storage.hpp"
#include "client/platform/storage/preferences_migration.hpp"
#include "client/platform/storage/stored_form.hpp"
#include "engine/services/files.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/errors/exception_report.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/viewmodels/storage/set_aside_values.hpp"

// Two files cannot be replaced in one step. So a value that needs a new letter first arrives whole as "key.L.new",
// with the letter in its name. From that moment the change counts as made, and the next start can always finish it.
namespace quorvel {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kArea = "LocalStorageFilesystem";

fs::path RootPath() {
    return LocalStorage::DataDirectory() / "LSF";
}

/// Keys hold IDs and names that come from the server and from mods.
const std::string& CheckedName(const std::string& name) {
    const bool escapes =
        name.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos || ContainsText(name, "..");
    if (escapes || name.empty() || name == ".") {
        throw std::invalid_argument(fmt::format("Not a valid storage key: {}", name));
    }
    return name;
}

/// A snapshot, so that the folder may change while it is walked.
std::vector<fs::path> Entries(const fs::path& folder) {
    std::vector<fs::path> entries;
    if (is_directory(folder)) {
        entries.assign(fs::directory_iterator(folder), {});
    }
    return entries;
}

std::string ReadText(const fs::path& path) {
    return std::string(AsText(engine::ReadWholeFile(path)));
}

template <class Change>
void Writing(const fs::path& path, const Change& change) {
    try {
        change();
    } catch (const std::system_error& error) {
        ThrowWriteFailure(error, path);
    }
}

void Attempt(std::string_view what, const std::function<void()>& chore) {
    try {
        chore();
    } catch (const std::exception& error) {
        Logging::Log(kArea, "{} failed, eating error: {}", what, SharedUtility::FormatException(error));
    }
}

void FinishIfStaged(const fs::path& file) {
    const std::string letter = file.stem().extension().string();
    if (file.extension() == ".new" && !letter.empty() && StoredForm::IsLetter(letter.substr(1))) {
        const std::string key = (file.parent_path() / file.stem().stem()).string();
        Logging::Log(kArea, "Finishing the interrupted write of {}", key);
        engine::WriteFileAtomically(key + ".t", AsBytes(letter.substr(1)));
        rename(file, key + ".v");
    }
}

void Recover() {
    for (const fs::path& bucket : Entries(RootPath())) {
        for (const fs::path& file : Entries(bucket)) {
            Attempt("Recover()", [&] { engine::IsUnfinishedWrite(file) ? void(remove(file)) : FinishIfStaged(file); });
        }
    }
}

void OverrideClearingOldVersionSpecificBuckets() {
    for (const fs::path& bucket : Entries(RootPath())) {
        const std::string name = bucket.filename().string();
        if (name.starts_with("Ver") && name != LocalStorageVM::VersionSpecificBucketName()) {
            Logging::Log(kArea, "Deleting old version dir {}", bucket.string());
            remove_all(bucket);
        }
    }
}

void Clean() {
    for (const fs::path& file : Entries(RootPath() / "Shared")) {
        if (ContainsText(file.filename().string(), "MapVision_2_")) {
            Logging::Log(kArea, "Deleting obsolete map vision {}", file.string());
            remove(file);
        }
    }
}

/// A value that cannot be read is set aside, unless it is a cache, which is downloaded again, or has been set aside
/// already, where it stays.
void PutAside(LocalStorageFilesystem& bucket, const std::string& key, std::string_view reason) {
    if (SetAsideValues::Keeps(bucket, key)) {
        bucket.MoveUnreadable(key, SetAsideValues::KeyFor(key));
        SetAsideValues::Note(bucket, key, reason);
    } else if (!key.starts_with(SetAsideValues::Prefix)) {
        bucket.DeleteValue(key);
    }
}

}  // namespace

struct LocalStorageFilesystem::KeyFiles {
    std::string Path;  ///< Without an extension.

    fs::path Type() const { return Path + ".t"; }
    fs::path Value() const { return Path + ".v"; }
    fs::path Staged(std::string_view letter) const { return fmt::format("{}.{}.new", Path, letter); }
    bool Exist() const { return exists(Type()) && exists(Value()); }

    void Write(const StoredForm& form) const {
        const std::string letter(1, form.Letter);
        create_directories(Type().parent_path());
        if (exists(Type()) && ReadText(Type()) == letter) {
            engine::WriteFileAtomically(Value(), form.Content);
            return;
        }
        engine::WriteFileAtomically(Staged(letter), form.Content);
        try {
            engine::WriteFileAtomically(Type(), AsBytes(letter));
        } catch (const std::system_error&) {
            remove(Staged(letter));
            throw;
        }
        rename(Staged(letter), Value());
    }
};

void LocalStorageFilesystem::Init() {
    LocalStorageVM::Init({
        .GetBucket = GetBucket,
        .MoveBetweenBuckets =
            [](ILocalStorageBucket& from, const std::string& fromKey, ILocalStorageBucket& to,
               const std::string& toKey) {
                GetBucket(from.BucketName())->MoveTo(fromKey, GetBucket(to.BucketName())->FilesOf(toKey));
                // The destination may remember the letter of the value that this one replaced.
                for (const auto& [bucket, key] : {std::pair{&from, fromKey}, std::pair{&to, toKey}}) {
                    if (auto* files = dynamic_cast<LocalStorageFilesystem*>(bucket)) {
                        files->Forget(key);
                    }
                }
            },
        .ClearAllOpt = ClearAll,
        .OverrideClearingOldVersionSpecificBucketsOpt = OverrideClearingOldVersionSpecificBuckets,
    });
    Attempt("Recover()", Recover);
    MigrateFromPlayerPrefs();
    Attempt("Clean()", Clean);
}

std::shared_ptr<LocalStorageFilesystem> LocalStorageFilesystem::GetBucket(const std::string& bucketName) {
    return std::make_shared<LocalStorageFilesystem>(bucketName);
}

void LocalStorageFilesystem::ClearAll() {
    Writing(RootPath(), [] { remove_all(RootPath()); });
}

LocalStorageFilesystem::LocalStorageFilesystem(std::string bucketName)
    : _bucketName(std::move(bucketName)), _bucketPath(RootPath() / CheckedName(_bucketName)) {}

void LocalStorageFilesystem::Clear() {
    Logging::Log(kArea, "Clearing entire bucket {}", _bucketPath.string());
    Writing(_bucketPath, [this] { remove_all(_bucketPath); });
    _typeCache.clear();
}

std::optional<StoredValue> LocalStorageFilesystem::GetValueSync(const std::string& key) {
    const KeyFiles files = FilesOf(key);
    const auto cached = _typeCache.find(key);
    const bool remembered = cached != _typeCache.end();
    std::string letter = remembered ? std::string(1, cached->second) : std::string();
    const auto logFailure = [&](const std::exception& error) {
        Logging::Log(kArea, "Error reading key {} typeString={} {}", key, letter,
                     SharedUtility::FormatException(error));
    };
    try {
        if (!remembered && !files.Exist()) {
            return std::nullopt;
        }
        Logging::Log(kArea, "Reading value from {}", files.Path);
        if (!remembered) {
            letter = ReadText(files.Type());
            if (!StoredForm::IsLetter(letter)) {
                throw FormatError("Corrupt type string: " + letter);
            }
            _typeCache[key] = letter[0];
        }
        return StoredForm{letter[0], engine::ReadWholeFile(files.Value())}.Value();
    } catch (const std::exception& error) {
        if (remembered) {
            // Another object of this bucket may have changed or deleted the key since: ask the disk.
            Forget(key);
            return GetValueSync(key);
        }
        logFailure(error);
        if (dynamic_cast<const FormatError*>(&error) != nullptr) {
            PutAside(*this, key, SharedUtility::FormatException(error));
        } else if (dynamic_cast<const std::system_error*>(&error) == nullptr) {
            throw;
        }
    }
    return std::nullopt;
}

void LocalStorageFilesystem::SetValue(const std::string& key, const StoredValue& value, bool suppressCompression) {
    const KeyFiles files = FilesOf(key);
    Logging::Log(kArea, "Writing value to {}", files.Path);
    const StoredForm form = StoredForm::Of(value, suppressCompression);
    Writing(files.Path, [&] { files.Write(form); });
    _typeCache[key] = form.Letter;
}

bool LocalStorageFilesystem::ValueExists(const std::string& key) {
    if (_typeCache.contains(key)) {
        Logging::Log(kArea, "ValueExists returning true for {} (typeCache)", key);
        return true;
    }
    const KeyFiles files = FilesOf(key);
    if (!files.Exist()) {
        Logging::Log(kArea, "ValueExists returning false for {}", files.Path);
        return false;
    }
    const std::string letter = ReadText(files.Type());
    if (!StoredForm::IsLetter(letter)) {
        Logging::Log(kArea,
                     "ValueExists found that they exist, but are not a valid type.  Setting aside and returning false");
        PutAside(*this, key, "Corrupt type string: " + letter);
        return false;
    }
    Logging::Log(kArea, "ValueExists returning true for {}", files.Path);
    _typeCache[key] = letter[0];
    return true;
}

void LocalStorageFilesystem::DeleteValue(const std::string& key) {
    const KeyFiles files = FilesOf(key);
    Logging::Log(kArea, "DeleteValue deleting {}", files.Path);
    Writing(files.Path, [&] {
        remove(files.Type());
        remove(files.Value());
    });
    Forget(key);
}

std::vector<std::string> LocalStorageFilesystem::EnumerateKeys() {
    std::set<std::string> named;
    for (const fs::path& file : Entries(_bucketPath)) {
        if (file.extension() == ".t" || file.extension() == ".v") {
            named.insert(file.stem().string());
        } else {
            Logging::Log(kArea, "Ignoring mis-placed file: {}", file.string());
        }
    }
    std::vector<std::string> keys;
    for (const std::string& key : named) {
        const KeyFiles files{(_bucketPath / key).string()};
        if (files.Exist()) {
            keys.push_back(key);
        } else if (remove(files.Type())) {
            Logging::Log(kArea, "Enumerate found type {} with no matching value.  Deleting", key);
        } else if (remove(files.Value())) {
            Logging::Log(kArea, "Enumerate found value {} with no matching type. Deleting", key);
        }
    }
    Logging::Log(kArea, "Enumerating keys on {} found {} keys", _bucketName, keys.size());
    return keys;
}

void LocalStorageFilesystem::RenameKey(const std::string& oldKey, const std::string& newKey) {
    if (FilesOf(newKey).Exist()) {
        throw IOException(fmt::format("Cannot rename {} to {}, which exists", oldKey, newKey));
    }
    MoveTo(oldKey, FilesOf(newKey));
    if (auto moved = _typeCache.extract(oldKey)) {
        _typeCache[newKey] = moved.mapped();
    }
}

bool LocalStorageFilesystem::HoldsUnreadable(const std::string& key) {
    const KeyFiles files = FilesOf(key);
    try {
        if (!files.Exist()) {
            return false;
        }
        const std::string letter = ReadText(files.Type());
        if (!StoredForm::IsLetter(letter)) {
            return true;
        }
        StoredForm{letter[0], engine::ReadWholeFile(files.Value())}.Value();
        return false;
    } catch (const FormatError&) {
        return true;
    } catch (const std::system_error&) {
        // A disk that fails to read is no damage of the value's: it is read again later.
        return false;
    }
}

void LocalStorageFilesystem::MoveUnreadable(const std::string& key, const std::string& newKey) {
    const KeyFiles source = FilesOf(key);
    const KeyFiles target = FilesOf(newKey);
    Logging::Log(kArea, "Moving the unreadable value of {} to {}", key, newKey);
    DeleteValue(newKey);
    Forget(key);
    // The kind is damaged, so it names no staged file: the value moves first, and its kind, which makes it whole, last.
    Writing(target.Path, [&] {
        create_directories(target.Type().parent_path());
        rename(source.Value(), target.Value());
        rename(source.Type(), target.Type());
    });
}

int LocalStorageFilesystem::Size(const std::string& key) const {
    return SaturateToInt(static_cast<std::int64_t>(file_size(FilesOf(key).Value())));
}

LocalStorageFilesystem::KeyFiles LocalStorageFilesystem::FilesOf(const std::string& key) const {
    return {(_bucketPath / CheckedName(key)).string()};
}

void LocalStorageFilesystem::MoveTo(const std::string& key, const KeyFiles& target) {
    Forget(key);
    if (!ValueExists(key)) {
        throw IOException(fmt::format("Cannot move {}, which does not exist", key));
    }
    const KeyFiles source = FilesOf(key);
    Writing(target.Path, [&] {
        const fs::path staged = target.Staged(ReadText(source.Type()));
        create_directories(staged.parent_path());
        rename(source.Value(), staged);
        rename(source.Type(), target.Type());
        rename(staged, target.Value());
    });
}

}  // namespace quorvel
