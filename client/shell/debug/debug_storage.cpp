#include "client/shell/debug/debug_storage.hpp"

#include "client/platform/account/sign_in_persistence.hpp"
#include "client/platform/application/debug_switches.hpp"
#include "client/platform/logging/error_handler.hpp"
#include "client/platform/storage/local_storage.hpp"
#include "client/platform/storage/local_storage_filesystem.hpp"
#include "client/platform/storage/local_storage_player_prefs.hpp"
#include "client/platform/storage/read_backcompat_storage.hpp"
#include "engine/services/files.hpp"
#include "shared/foundation/collections/joins.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"

namespace quorvel::DebugStorage {
namespace {

int SizeOf(const ILocalStorageBucket& bucket, const std::string& key) {
    if (const auto* files = dynamic_cast<const LocalStorageFilesystem*>(&bucket)) {
        return files->Size(key);
    }
    return Utf16Length(dynamic_cast<const LocalStoragePlayerPrefs&>(bucket).RawValue(key));
}

/// A listing may end up in an uploaded report, so the sign-in record never shows.
bool IsShownInFull(const std::string& key) {
    return key != SignInPersistence::Key &&
           std::ranges::any_of(DebugWords::AllAfter("ListStorage_"),
                               [&](const auto& text) { return ContainsText(key, text); });
}

std::string ValueText(const std::optional<StoredValue>& stored) {
    const auto print = []<class T>(const T& value) {
        if constexpr (std::same_as<T, Bytes>) {
            return fmt::format("{} bytes", value.size());
        } else {
            return SharedUtility::TextOf(value);
        }
    };
    return stored ? std::visit(print, *stored) : "";
}

void SaveForEver(const std::string& body, const std::string& header) {
    LocalStorageVM::PlayerSpecificBucket()->SetValue("debugmenub", body);
    LoggingVM::Log("SavedSPE", "Saving body done");
    LocalStorageVM::PlayerSpecificBucket()->SetValue("debugmenuh", header, true);
    LoggingVM::Log("SavedSPE", "Saving header done");
    TimerVM::Delay("Debug", 5, [=] { SaveForEver(body, header); });
}

}  // namespace

std::vector<std::string> ListStorage() {
    std::vector<std::string> lines;
    for (const LocalStorageVM::Bucket& bucket : LocalStorageVM::AllBuckets()) {
        lines.push_back(bucket->BucketName() + ":");
        const auto size = [&](const std::string& key) { return SizeOf(*bucket, key); };
        for (const std::string& key : SharedUtility::OrderByDescending(bucket->EnumerateKeys(), size)) {
            lines.push_back(IsShownInFull(key)
                                ? fmt::format(" - {} full: {} -NoTruncate-", key, ValueText(bucket->GetValueSync(key)))
                                : fmt::format(" - {} {}", key, SharedUtility::ToCommaString(size(key))));
        }
    }
    return lines;
}

void LogStorage(StackRef stack) {
    ReadBackcompatStorage::Enumerate(LocalStorage::DataDirectory(), true);
    ReadBackcompatStorage::Enumerate(ReadBackcompatStorage::InternalPath(), true);
    for (const std::string& line : ListStorage()) {
        LoggingVM::Log("ListStorage", line);
    }
    ErrorHandler::Report(stack, {.Condition = "LogStorage", .StackTrace = "LogStorage", .Marker1 = ""}, "",
                         [stack](bool sent) { AlertVM::DoPopup(stack, sent ? "Success" : "Failed"); });
}

std::string CleanStorage() {
    for (const LocalStorageVM::Bucket& bucket : LocalStorageVM::AllBuckets()) {
        if (const auto key = LocalStorageVM::OutOfDiskSpace(*bucket)) {
            return fmt::format("Cleaned {} from {}", *key, bucket->BucketName());
        }
    }
    return "Nothing to clean";
}

void ClearStorage() {
    LocalStorageVM::ClearAll();
    LocalStorageFilesystem::ClearAll();
    LocalStoragePlayerPrefs::ClearAll();
}

void CauseOOM() {
    const auto read = [](const char* name) {
        return std::string(AsText(engine::ReadWholeFile(LocalStorage::DataDirectory() / name)));
    };
    SaveForEver(read("body.txt"), read("header.txt"));
}

}  // namespace quorvel::DebugStorage
