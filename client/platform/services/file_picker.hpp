#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "shared/foundation/core/bytes.hpp"

/// Opens and saves files of the player's choice. Both return at once, and raise an error if the file fails them.
namespace quorvel::FilePicker {

/// A filter such as ".svg" offers those files, and any other offers all. `cont` is not called after a cancel.
void BrowseForFile(const std::string& prompt, const std::string& fileFilter, std::function<void(Bytes)> cont);

void SaveFile(const std::string& prompt, const std::string& defaultFileName, Bytes fileContents);

/// Stands in for the player's choice. An automated test must set it.
void SetPathForTests(std::optional<std::filesystem::path> path);

}  // namespace quorvel::FilePicker
