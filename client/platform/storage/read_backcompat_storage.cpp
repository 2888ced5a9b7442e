#include "client/platform/storage/read_backcompat_storage.hpp"

#include <fmt/format.h>

#include "client/platform/logging/logging.hpp"
#include "client/platform/storage/local_storage.hpp"
#include "engine/services/files.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/errors/exception_report.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/singleplayer/local_results_vm.hpp"

namespace quorvel::ReadBackcompatStorage {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kArea = "ReadBackcompatStorage";
constexpr std::string_view kAuthArea = "MigrateAuthData";

void TakeOverResults(std::string_view xml) {
    if (LocalResultsVM::UnauthPlayerHasAnythingSaved()) {
        Logging::Log(kArea, "Skipping migrate since we already have unauth data present");
        return;
    }
    const auto data = LocalResultsVM::DeserializeSPEData(xml);
    if (!data) {
        Logging::Log(kArea, "Data did not serialize, not saving");
        return;
    }
    std::string summary;
    for (const auto& [level, results] : data->Results) {
        summary += results.ToString() + "\n";
    }
    Logging::Log(kArea, "Saving results: {}", summary);
    LocalResultsVM::Save(*data);
}

}  // namespace

fs::path InternalPath() {
    return LocalStorage::DataDirectory() / "files";
}

std::optional<FormerSignIn> MigrateAuthData() {
    try {
        const fs::path emailFile = InternalPath() / "Auth/e.v";
        const fs::path tokenFile = InternalPath() / "Auth/p.v";
        const bool hasEmail = exists(emailFile);
        const bool hasToken = hasEmail && exists(tokenFile);
        Logging::Log(kAuthArea, "exists1={} exists2={}", LoggingVM::Bool(hasEmail), LoggingVM::Bool(hasToken));
        if (!hasToken) {
            return std::nullopt;
        }
        const std::string email(AsText(engine::ReadWholeFile(emailFile)));
        const std::string token = ZkEncoding::Decrypt(engine::ReadWholeFile(tokenFile), LocalStorage::Cipher());
        Logging::Log(kAuthArea, "Found {}", email);
        Logging::Log(kAuthArea, "Deleting");
        remove(tokenFile);
        remove(emailFile);
        return FormerSignIn{email, EncodedAuth(email, token)};
    } catch (const std::exception& error) {
        Logging::LogWarning(kArea, "MigrateAuthData Failed: " + SharedUtility::FormatException(error));
        return std::nullopt;
    }
}

void MigrateLevelData() {
    try {
        Assert::Fatal(!SignIn::IsSignedIn(), "Signed in");
        const fs::path source = InternalPath() / "Shared/LocalSPE3.v";
        const fs::path migrated = InternalPath() / "Shared/LocalSPE3.migrated.v";
        Logging::Log(kArea, "pathExists={} migratedPathExists={}", LoggingVM::Bool(exists(source)),
                     LoggingVM::Bool(exists(migrated)));
        if (!exists(source) || exists(migrated)) {
            return;
        }
        const Bytes xml = engine::ReadWholeFile(source);
        Logging::Log(kArea, "Xml = {}", AsText(xml));
        TakeOverResults(AsText(xml));
        Logging::Log(kArea, "Moving to migrated path");
        rename(source, migrated);
    } catch (const std::exception& error) {
        Logging::LogWarning(kArea, "MigrateLevelData Failed: " + SharedUtility::FormatException(error));
    }
}

void Enumerate(const fs::path& path, bool getSizes) {
    try {
        Logging::Log(kArea, "Enumerating {}", path.string());
        std::vector<fs::path> folders;
        for (const fs::directory_entry& entry : fs::directory_iterator(path)) {
            // A link is listed and not followed, since it may lead in a circle.
            if (entry.is_directory() && !entry.is_symlink()) {
                folders.push_back(entry.path());
            } else {
                const bool sized = getSizes && entry.is_regular_file();
                Logging::Log(kArea, " - {}{}", entry.path().string(),
                             sized ? fmt::format(" {}", entry.file_size()) : "");
            }
        }
        Logging::Log(kArea, "{} has {} dirs", path.string(), folders.size());
        for (const fs::path& folder : folders) {
            Enumerate(folder, getSizes);
        }
    } catch (const std::exception& error) {
        Logging::Log(kArea, "Failed to enumerate {}: {}", path.string(), SharedUtility::FormatException(error));
    }
}

}  // namespace quorvel::ReadBackcompatStorage
