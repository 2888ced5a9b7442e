#include "client/platform/storage/local_storage.hpp"

#include <optional>

#include "client/platform/storage/local_storage_filesystem.hpp"
#include "client/platform/storage/local_storage_player_prefs.hpp"
#include "engine/services/files.hpp"
#include "engine/services/preference_store.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/deployment.hpp"

namespace quorvel::LocalStorage {
namespace {

constexpr const char* kSaveMapsKey = "SaveMapsOnDisk";

struct State {
    std::filesystem::path Directory;
    std::optional<engine::PreferenceStore> Preferences;
    std::optional<bool> SaveMapsOnDisk;
};

}  // namespace

void SetDataDirectory(const std::filesystem::path& directory) {
    if (!directory.empty() && create_directories(directory)) {
        permissions(directory, std::filesystem::perms::owner_all);
    }
    RunState<State>().Directory = directory.empty() ? engine::DataDirectory("quorvel") : absolute(directory);
}

const std::filesystem::path& DataDirectory() {
    Assert::Fatal(!RunState<State>().Directory.empty(), "The data directory has not been set");
    return RunState<State>().Directory;
}

engine::PreferenceStore& Preferences() {
    auto& store = RunState<State>().Preferences;
    return store ? *store : store.emplace(DataDirectory() / "preferences.json");
}

CipherSettings Cipher() {
    return Deployment().Cipher.OrFromKeyFile(DataDirectory() / "cipher.key");
}

std::filesystem::path UsePPFlagPath() {
    return DataDirectory() / "UsePP.txt";
}

void Init() {
    if (exists(UsePPFlagPath())) {
        LocalStoragePlayerPrefs::Init();
    } else {
        LocalStorageFilesystem::Init();
    }
    ConfigurationVM::SetSaveMapsOnDiskOverride(SaveMapsOnDisk);
}

bool SaveMapsOnDisk() {
    auto& save = RunState<State>().SaveMapsOnDisk;
    if (!save) {
        save = LocalStorageVM::SharedBucket()->ValueExists(kSaveMapsKey);
    }
    return *save;
}

void SetSaveMapsOnDisk(bool save) {
    RunState<State>().SaveMapsOnDisk = save;
    if (save) {
        LocalStorageVM::SharedBucket()->SetValue(kSaveMapsKey, std::string("1"));
    } else {
        LocalStorageVM::SharedBucket()->DeleteValue(kSaveMapsKey);
    }
}

}  // namespace quorvel::LocalStorage
