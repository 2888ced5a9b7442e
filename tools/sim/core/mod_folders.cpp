/*
 * Builds a Mod from the files in a folder and puts it in the local host's cache. The folder is
 * listed first and each file then read with a size limit, its name deciding whether it counts as
 * code. Ids come from a folder's place in the list alone, which lets other code compute them
 * without reading the cache.
 */
#include "tools/sim/core/mod_folders.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "shared/authority/local/local_host.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "tools/sim/core/files.hpp"

namespace quorvel::sim {
namespace {

/// Far beyond any file of a mod.
constexpr std::size_t kMostFileBytes = std::size_t{16} << 20;

/// The regular files under the folder, in the order of their names, so that a mod reads the same on every machine.
/// Links are not followed: a mod is what lies in its folder, and nothing that a link reaches outside it.
std::vector<std::filesystem::path> FilesUnder(const std::filesystem::path& folder) {
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        throw UserConsumeableException(fmt::format("The mod folder {} does not exist", folder.string()));
    }
    std::vector<std::filesystem::path> files;
    // Without an error code the iterator throws if a folder cannot be read, so a mod is not built
    // from part of its files.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        // This test must come first, because is_regular_file follows a link and would accept one
        // that leads to a file.
        if (entry.is_symlink()) {
            throw UserConsumeableException(
                fmt::format("The mod folder {} holds a link, {}, and a mod is only what lies in its folder",
                            folder.string(), entry.path().lexically_relative(folder).generic_string()));
        }
        if (entry.is_regular_file()) {
            files.push_back(entry.path().lexically_relative(folder));
        }
    }
    // The iterator gives entries in no specified order.
    std::ranges::sort(files);
    return files;
}

}  // namespace

std::shared_ptr<const Mod> ReadModFolder(const std::filesystem::path& folder, ModIDType id) {
    ModCodeFiles code;
    ModOtherFiles others;
    for (const std::filesystem::path& file : FilesUnder(folder)) {
        std::string contents = ReadRegularFile(folder / file, kMostFileBytes);
        std::string name = file.generic_string();
        // The match is exact in case, so "Main.LUA" lands among the other files.
        if (name.ends_with(".lua")) {
            code[std::move(name)] = {.Code = std::move(contents)};
        } else {
            others[std::move(name)] = {.Contents = Bytes(contents.begin(), contents.end())};
        }
    }
    const std::filesystem::path absolute = std::filesystem::absolute(folder).lexically_normal();
    // A path that ends in a slash has no filename, so its parent supplies the name: both
    // "mods/duel" and "mods/duel/" give "duel". Making the path absolute first lets "." take the
    // name of the current folder.
    const std::string name = (absolute.has_filename() ? absolute : absolute.parent_path()).filename().string();
    Mod mod = Mod::Create(id, PlayerIDType(0), name, std::nullopt);
    mod.LocalDirectory = folder.string();
    mod.SetCodeFiles(std::move(code));
    mod.SetOtherFiles(std::move(others));
    return std::make_shared<const Mod>(std::move(mod));
}

void LoadModFolders(std::span<const std::string> folders) {
    for (std::size_t place = 0; place < folders.size(); ++place) {
        const ModIDType id = ModIDOfFolder(place);
        // An entry with the same id is replaced. If a later folder throws, the mods before it stay
        // in the cache.
        LocalHost::Current().ModCache[id] = ReadModFolder(folders[place], id);
    }
}

ModIDType ModIDOfFolder(std::size_t place) {
    // Place 0 gives id 1, place 1 gives id 2.
    return ModIDType(static_cast<int>(place) + 1);
}

}  // namespace quorvel::sim
