#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace quorvel::sim {

/// The bytes of a regular file of at most `mostBytes`; anything else, such as a device or a folder, is refused with
/// a `UserConsumeableException` that says why.
std::string ReadRegularFile(const std::filesystem::path& file, std::size_t mostBytes);

/// Writes a file by way of a draft beside it, which never outlives a failed write or an interrupted run.
void WriteFileByDraft(const std::filesystem::path& file, const std::string& contents);

}  // namespace quorvel::sim
