#include "tests/server/small_disk.hpp"

#include <atomic>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <utility>

#include <sqlite3.h>

#include "server/store/store.hpp"

namespace quorvel::test {
namespace {

/// A file as this layer opens it: the system's own file follows it in the same memory.
struct File {
    sqlite3_file Base;
    /// Whether the file is in the folder, and so takes room on the disk.
    bool Counted;
    sqlite3_file* System() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

File& Of(sqlite3_file* file) {
    return *reinterpret_cast<File*>(file);
}

/// Kept for the whole run, so that a connection opened through it may outlive the disk, as a server's may outlive
/// the test's disk: it then writes without bound.
struct Disk {
    std::filesystem::path Folder;
    std::atomic<std::uintmax_t> Bytes = 0;
    std::atomic<int> Refused = 0;
    bool InUse = false;
    /// Held from a write's look at the room left to the write itself, so that two writes do not take the same room.
    std::mutex Writing;
    sqlite3_vfs* System = nullptr;
    sqlite3_vfs Layer{};
    sqlite3_io_methods Methods{};

    std::uintmax_t Used() const {
        std::uintmax_t used = 0;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(Folder, error)) {
            if (entry.is_regular_file(error) && !entry.path().string().ends_with("-shm")) {
                used += entry.file_size(error);
            }
        }
        return used;
    }
};

Disk* const gDisk = new Disk;

int Write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    sqlite3_file* system = Of(file).System();
    if (!Of(file).Counted) {
        return system->pMethods->xWrite(system, data, amount, offset);
    }
    const std::scoped_lock lock(gDisk->Writing);
    sqlite3_int64 size = 0;
    if (const int status = system->pMethods->xFileSize(system, &size); status != SQLITE_OK) {
        return status;
    }
    const sqlite3_int64 end = offset + amount;
    if (end > size && gDisk->InUse && gDisk->Used() + static_cast<std::uintmax_t>(end - size) > gDisk->Bytes) {
        ++gDisk->Refused;
        return SQLITE_FULL;
    }
    return system->pMethods->xWrite(system, data, amount, offset);
}

int Close(sqlite3_file* file) {
    sqlite3_file* system = Of(file).System();
    return system->pMethods ? system->pMethods->xClose(system) : SQLITE_OK;
}

/// Every other call goes to the system's file as it is.
template <auto Member, class... Args>
int Pass(sqlite3_file* file, Args... args) {
    sqlite3_file* system = Of(file).System();
    return (system->pMethods->*Member)(system, args...);
}

template <auto Member, class... Args>
void PassVoid(sqlite3_file* file, Args... args) {
    sqlite3_file* system = Of(file).System();
    (system->pMethods->*Member)(system, args...);
}

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    File& opened = Of(file);
    opened.Base.pMethods = nullptr;
    opened.Counted = false;
    if (name) {
        const std::scoped_lock lock(gDisk->Writing);
        std::error_code error;
        const auto folder = std::filesystem::weakly_canonical(gDisk->Folder, error);
        const auto path = std::filesystem::weakly_canonical(std::filesystem::path(name), error);
        opened.Counted = path.parent_path() == folder;
    }
    const int status = gDisk->System->xOpen(gDisk->System, name, opened.System(), flags, outFlags);
    if (opened.System()->pMethods) {
        opened.Base.pMethods = &gDisk->Methods;
    }
    return status;
}

/// The room that the store sees: what is left of the disk for its folder, and the system's own for any other.
std::uintmax_t RoomLeft(const std::filesystem::path& folder) {
    std::error_code error;
    const std::scoped_lock lock(gDisk->Writing);
    if (gDisk->InUse && std::filesystem::equivalent(folder, gDisk->Folder, error)) {
        const std::uintmax_t used = gDisk->Used();
        return used < gDisk->Bytes ? gDisk->Bytes - used : 0;
    }
    const std::filesystem::space_info space = std::filesystem::space(folder, error);
    return error ? std::numeric_limits<std::uintmax_t>::max() : space.available;
}

}  // namespace

SmallDisk::SmallDisk(std::filesystem::path folder, std::uintmax_t bytes) {
    Disk& disk = *gDisk;
    {
        const std::scoped_lock lock(disk.Writing);
        if (std::exchange(disk.InUse, true)) {
            throw std::logic_error("One small disk at a time");
        }
        disk.Folder = std::move(folder);
        disk.Bytes = bytes;
        disk.Refused = 0;
    }
    if (!disk.System) {
        disk.System = sqlite3_vfs_find(nullptr);
        server::Store::MeasureRoomWith(RoomLeft);
        // The system's calls get this layer in place of their own, with the same data of their own.
        disk.Layer = *disk.System;
        disk.Layer.zName = "quorvel-small-disk";
        disk.Layer.pNext = nullptr;
        disk.Layer.szOsFile = static_cast<int>(sizeof(File)) + disk.System->szOsFile;
        disk.Layer.xOpen = Open;
        sqlite3_io_methods& methods = disk.Methods;
        methods.iVersion = 3;
        methods.xClose = Close;
        methods.xRead = Pass<&sqlite3_io_methods::xRead, void*, int, sqlite3_int64>;
        methods.xWrite = Write;
        methods.xTruncate = Pass<&sqlite3_io_methods::xTruncate, sqlite3_int64>;
        methods.xSync = Pass<&sqlite3_io_methods::xSync, int>;
        methods.xFileSize = Pass<&sqlite3_io_methods::xFileSize, sqlite3_int64*>;
        methods.xLock = Pass<&sqlite3_io_methods::xLock, int>;
        methods.xUnlock = Pass<&sqlite3_io_methods::xUnlock, int>;
        methods.xCheckReservedLock = Pass<&sqlite3_io_methods::xCheckReservedLock, int*>;
        methods.xFileControl = Pass<&sqlite3_io_methods::xFileControl, int, void*>;
        methods.xSectorSize = Pass<&sqlite3_io_methods::xSectorSize>;
        methods.xDeviceCharacteristics = Pass<&sqlite3_io_methods::xDeviceCharacteristics>;
        methods.xShmMap = Pass<&sqlite3_io_methods::xShmMap, int, int, int, void volatile**>;
        methods.xShmLock = Pass<&sqlite3_io_methods::xShmLock, int, int, int>;
        methods.xShmBarrier = PassVoid<&sqlite3_io_methods::xShmBarrier>;
        methods.xShmUnmap = Pass<&sqlite3_io_methods::xShmUnmap, int>;
        methods.xFetch = Pass<&sqlite3_io_methods::xFetch, sqlite3_int64, int, void**>;
        methods.xUnfetch = Pass<&sqlite3_io_methods::xUnfetch, sqlite3_int64, void*>;
    }
    sqlite3_vfs_register(&disk.Layer, 1);
}

SmallDisk::~SmallDisk() {
    sqlite3_vfs_unregister(&gDisk->Layer);
    const std::scoped_lock lock(gDisk->Writing);
    gDisk->InUse = false;
}

void SmallDisk::Resize(std::uintmax_t bytes) {
    gDisk->Bytes = bytes;
}

std::uintmax_t SmallDisk::Used() const {
    return gDisk->Used();
}

int SmallDisk::Refused() const {
    return gDisk->Refused;
}

}  // namespace quorvel::test
