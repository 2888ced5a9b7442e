#pragma once

#include <cstdint>
#include <filesystem>

namespace quorvel::test {

/// A disk of a given size for the files of one folder, as SQLite sees it: a write that would take the folder's files
/// past the size fails as it would on a full disk, and nothing of it is written. While it lives it is SQLite's default
/// way to the files, so that every store opened meanwhile, a whole server's too, writes through it, and the room that
/// stores see left on the disk; files in other folders pass straight through, and so do the files of a store that
/// outlives the disk. One at a time.
class SmallDisk {
public:
    SmallDisk(std::filesystem::path folder, std::uintmax_t bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    /// What the operator does by removing other files, or what other files do by growing.
    void Resize(std::uintmax_t bytes);
    /// What the folder's files hold, the shared-memory index aside, which lives in memory.
    std::uintmax_t Used() const;
    /// How many writes were refused for want of room.
    int Refused() const;
};

}  // namespace quorvel::test
