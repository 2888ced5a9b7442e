#pragma once

#include <filesystem>

#include "shared/foundation/codecs/zk_encoding.hpp"

namespace quorvel {

namespace engine {
class PreferenceStore;
}

/// The folder that holds everything the game keeps on this device. Its data is reached through `LocalStorageVM`.
namespace LocalStorage {

/// Makes the folder if need be. An empty path is the usual place.
void SetDataDirectory(const std::filesystem::path& directory);
const std::filesystem::path& DataDirectory();

engine::PreferenceStore& Preferences();

/// For the secrets that are kept here: the deployment's settings, or else a key that this installation made.
CipherSettings Cipher();

/// While this file exists, the game starts with its buckets in the preferences rather than in files.
std::filesystem::path UsePPFlagPath();

/// Puts one of the two stores behind `LocalStorageVM`.
void Init();

/// Whether downloaded maps are kept on the device; off by default.
bool SaveMapsOnDisk();
void SetSaveMapsOnDisk(bool save);

}  // namespace LocalStorage
}  // namespace quorvel
