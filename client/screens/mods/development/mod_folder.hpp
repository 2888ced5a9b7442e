#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "shared/model/mods/mod_files.hpp"

namespace quorvel {

class Mod;

/// The files of a mod in development, as its folder on the author's computer holds them.
struct ModFolderFiles {
    ModCodeFiles Code;
    ModOtherFiles Other;
};

namespace ModFolder {

/// Every regular file below the folder, named by its path inside it with forward slashes: ".lua" files as code, the
/// rest as other files. Links are passed over, so that nothing outside the folder is read.
ModFolderFiles Read(const std::filesystem::path& folder);

/// The mod with the folder's files, once they have passed every check: the mod it was made from is left as it was
/// when they fail. Throws `ServerException(ModFilesInvalid)` with the reason when the other files are refused.
std::shared_ptr<const Mod> Reloaded(const Mod& current, ModFolderFiles files,
                                    const std::function<ImageSize(ByteSpan)>& getDimensions);

}  // namespace ModFolder
}  // namespace quorvel
