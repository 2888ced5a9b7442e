#include "client/screens/mods/development/mod_folder.hpp"

#include <algorithm>

#include "engine/services/files.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/model/mods/mod.hpp"

namespace quorvel {

namespace fs = std::filesystem;

namespace {

/// The name of a file inside its mod: the path below the folder, with forward slashes and no leading slash.
std::string NameInside(const fs::path& folder, const fs::path& file) {
    std::string name = file.lexically_relative(folder).generic_string();
    std::ranges::replace(name, '\\', '/');
    const std::size_t start = name.find_first_not_of('/');
    return start == std::string::npos ? std::string() : name.substr(start);
}

}  // namespace

ModFolderFiles ModFolder::Read(const fs::path& folder) {
    ModFolderFiles files;
    const fs::path root = fs::canonical(folder);
    // Links to folders are not followed, and links to files are not read: both could lead out of the mod.
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::none);
         it != fs::recursive_directory_iterator(); ++it) {
        const fs::file_status status = it->symlink_status();
        if (fs::is_symlink(status) || !fs::is_regular_file(status)) {
            continue;
        }
        const std::string name = NameInside(root, it->path());
        if (name.empty() || name.starts_with("../")) {
            continue;
        }
        Bytes contents = engine::ReadWholeFile(it->path());
        if (name.ends_with(".lua")) {
            files.Code[name] = ModCodeFile{.Code = std::string(contents.begin(), contents.end())};
        } else {
            files.Other[name] = ModOtherFile{.Contents = std::move(contents)};
        }
    }
    return files;
}

std::shared_ptr<const Mod> ModFolder::Reloaded(const Mod& current, ModFolderFiles files,
                                               const std::function<ImageSize(ByteSpan)>& getDimensions) {
    // The files are checked before they go into the mod, so that a refused upload leaves the working version whole.
    if (const auto invalid = ValidateOtherFiles(files.Other, getDimensions)) {
        throw ServerException(ErrorTypes::ModFilesInvalid, *invalid);
    }
    auto reloaded = std::make_shared<Mod>(current);
    reloaded->SetCodeFiles(std::move(files.Code));
    reloaded->SetOtherFiles(std::move(files.Other));
    return reloaded;
}

}  // namespace quorvel
