#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/bytes.hpp"

/// Opens and saves files of the player's choice. Both return at once, and raise an error if the file fails them.
namespace quorvel::FilePicker {

/// A filter such as ".svg" offers those files, and any other offers all. `cont` is not called after a cancel.
void BrowseForFile(const std::string& prompt, const std::string& fileFilter, std::function<void(Bytes)> cont);

/// A file chosen to be sent somewhere, read only when it is no longer than the limit.
struct LimitedFile {
    enum class Outcome { Read, TooBig, Unreadable };
    Outcome Result = Outcome::Unreadable;
    Bytes Contents;  ///< Empty unless read.
};

/// Like `BrowseForFile`, but the file's size is looked at before it is read, and a file that cannot be read is
/// reported rather than raised.
void BrowseForLimitedFile(const std::string& prompt, std::vector<std::string> extensions, std::size_t mostBytes,
                          std::function<void(LimitedFile)> cont);
/// What `BrowseForLimitedFile` makes of a path.
LimitedFile ReadLimited(const std::filesystem::path& path, std::size_t mostBytes);

void SaveFile(const std::string& prompt, const std::string& defaultFileName, Bytes fileContents);

/// Stands in for the player's choice. An automated test must set it.
void SetPathForTests(std::optional<std::filesystem::path> path);

}  // namespace quorvel::FilePicker
