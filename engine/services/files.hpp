#pragma once

#include <filesystem>
#include <string_view>

#include "shared/foundation/core/bytes.hpp"

namespace quorvel::engine {

/// The application's folder under $XDG_DATA_HOME or ~/.local/share, made if need be and private to the user.
std::filesystem::path DataDirectory(std::string_view application);
/// The same under $XDG_CACHE_HOME or ~/.cache.
std::filesystem::path CacheDirectory(std::string_view application);
/// Its folder under $XDG_CONFIG_HOME or ~/.config, which need not exist.
std::filesystem::path ConfigDirectory(std::string_view application);
std::filesystem::path ExecutableDirectory();
/// What ships with the game: share/quorvel, in the nearest folder above the executable that has one.
std::filesystem::path ResourceDirectory();

/// Throws std::system_error, also for a file of more than `mostBytes`, such as a device that never ends.
Bytes ReadWholeFile(const std::filesystem::path& path, std::size_t mostBytes = std::size_t{1} << 30);
/// The `length` bytes from `offset` on. Throws std::system_error, also when the file ends before them.
Bytes ReadFilePart(const std::filesystem::path& path, std::uint64_t offset, std::size_t length);
/// Makes the folder if need be, and throws std::system_error unless a file can be written in it.
void RequireWritableDirectory(const std::filesystem::path& folder);
/// After a crash the file holds either all of the old contents or all of the new. Only the user can read it.
/// Throws std::system_error.
void WriteFileAtomically(const std::filesystem::path& path, ByteSpan contents);
/// Whether the file is what such a write leaves behind when the program is killed.
bool IsUnfinishedWrite(const std::filesystem::path& path);

}  // namespace quorvel::engine
