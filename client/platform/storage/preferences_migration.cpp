#include "client/platform/storage/preferences_migration.hpp"

#include <fmt/format.h>

#include "client/platform/logging/logging.hpp"
#include "client/platform/storage/local_storage.hpp"
#include "client/platform/storage/local_storage_filesystem.hpp"
#include "client/platform/storage/local_storage_player_prefs.hpp"
#include "engine/services/files.hpp"
#include "shared/foundation/errors/exception_report.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/time/time_text.hpp"

namespace quorvel {
namespace {

constexpr std::string_view kPreferencesMigrationArea = "LocalStorageFilesystem";
constexpr const char* kDoneKey = "MigratePP";
constexpr TimeSpan kTimeLimit = TimeSpan::FromSeconds(2);

/// Buckets and keys that are worth looking for even when no list names them.
constexpr std::pair<const char*, const char*> kCriticalKeys[] = {
    {"Shared", "AnalyticsID"},
    {"Shared", "FirstStart"},
    {"Shared", "SignInPersistence"},
    {"SignedOut", "LocalSPE3"},
};

class Migration {
public:
    void CopyEverything() {
        for (const std::string& bucket : LocalStoragePlayerPrefs::BucketNames()) {
            CopyBucket(bucket);
        }
        for (const auto& [bucket, key] : kCriticalKeys) {
            if (LocalStoragePlayerPrefs(bucket).ValueExists(key) && !LocalStorageFilesystem(bucket).ValueExists(key)) {
                Note(fmt::format("Critical migrate found key {} in bucket {} was not copied, copying it now", key,
                                 bucket));
                Copy(bucket, key);
            }
        }
        Note(fmt::format("Migrate done.  Moved {} values", _count));
        LocalStorageFilesystem("Shared").SetValue(kDoneKey, _log);
    }

    bool FoundAnything() const { return _foundAnything; }

    void DeleteOriginals() const {
        for (const auto& [bucket, keys] : _copied) {
            LocalStoragePlayerPrefs(bucket).DeleteValues(keys);
        }
        LocalStoragePlayerPrefs::ForceSave();
        Logging::Log(kPreferencesMigrationArea, "Done clearing PlayerPrefs");
    }

    void DeleteCopies() const {
        for (const auto& [bucket, keys] : _copied) {
            for (const std::string& key : keys) {
                LocalStorageFilesystem(bucket).DeleteValue(key);
            }
        }
    }

private:
    void CopyBucket(const std::string& bucket) {
        const std::vector<std::string> keys = LocalStoragePlayerPrefs(bucket).EnumerateKeys();
        if (!keys.empty()) {
            Note(fmt::format("Migrate found {} keys in bucket {}: {}", keys.size(), bucket,
                             SharedUtility::JoinStrings(keys, ", ")));
        }
        for (const std::string& key : keys) {
            Copy(bucket, key);
        }
    }

    /// An entry that cannot be read stays where it is.
    void Copy(const std::string& bucket, const std::string& key) {
        _foundAnything = true;
        if (const TimeSpan elapsed = _stopwatch.Elapsed(); elapsed > kTimeLimit) {
            throw std::runtime_error(fmt::format("Migrate timed out: {:.0f}", elapsed.TotalMilliseconds()));
        }
        if (const auto value = LocalStoragePlayerPrefs(bucket).GetValueSync(key)) {
            LocalStorageFilesystem(bucket).SetValue(key, *value);
            _copied[bucket].push_back(key);
            ++_count;
        }
    }

    void Note(const std::string& message) {
        _log += message + "\n";
        Logging::Log(kPreferencesMigrationArea, message);
    }

    Stopwatch _stopwatch;
    std::string _log = ToString(TimeZk::Now()) + "\n";
    std::map<std::string, std::vector<std::string>> _copied;
    int _count = 0;
    bool _foundAnything = false;
};

}  // namespace

void MigrateFromPlayerPrefs() {
    if (LocalStorageFilesystem("Shared").ValueExists(kDoneKey)) {
        return;
    }
    Migration migration;
    try {
        migration.CopyEverything();
    } catch (const std::exception& error) {
        if (!migration.FoundAnything()) {
            // A first start on a full disk is no reason to give up the files for good.
            Logging::Log(kPreferencesMigrationArea, "Migrate could not record that there was nothing to move: {}",
                         error.what());
            return;
        }
        Logging::Log(kPreferencesMigrationArea, "Migrate failed.  Writing UsePP so we don't retry: {}",
                     SharedUtility::FormatException(error));
        migration.DeleteCopies();
        LocalStoragePlayerPrefs::Init();
        engine::WriteFileAtomically(LocalStorage::UsePPFlagPath(),
                                    AsBytes(fmt::format("{} MigrateFailed {}", ToString(TimeZk::Now()), error.what())));
        return;
    }
    migration.DeleteOriginals();
}

}  // namespace quorvel
