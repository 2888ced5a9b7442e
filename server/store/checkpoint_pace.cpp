/*
 * Slows down the writes that a thread makes to a database's main file, so that copying the log
 * into it leaves the processor to others now and then. A SQLite file layer wraps the main file
 * alone and hands each call to the system's own layer; after a write that succeeded it tells the
 * pace standing on the calling thread, which every so many writes may hurry or wait. A connection
 * takes part only if it was opened with the name that `FileLayer` gives, and only while a
 * `CheckpointPace` lives on the thread that writes. The layer is registered once and shared by the
 * whole process, whereas the pace belongs to one thread and needs no lock.
 */
#include "server/store/checkpoint_pace.hpp"

#include <ctime>
#include <mutex>
#include <thread>
#include <utility>

#include <sqlite3.h>

#include "shared/foundation/core/assert.hpp"

namespace quorvel::server {
namespace {

constexpr const char* kPacedLayerName = "quorvel-paced";

/// The pace that the checkpoints of this thread keep, innermost first.
thread_local CheckpointPace* tCheckpointPace = nullptr;

/// SQLite's own file system, which the paced layer passes every call on to.
sqlite3_vfs* gPacedLayerBelow = nullptr;

/// A database's main file opened through the paced layer: the file that SQLite's own layer opened, kept right after
/// it in the same allocation. Every other file (the log, journals) is SQLite's own as it stands.
struct PacedMainFile {
    // Must stay the first member: SQLite knows the file only as a `sqlite3_file*`, and the casts
    // to and from this type rely on both having the same address.
    sqlite3_file Base;
    // Points into the same allocation, just past this struct, so it is closed but never freed on
    // its own.
    sqlite3_file* Below;
};

// Valid only for files that carry `kPacedMainFileMethods`; the log and the journals have the
// methods of the layer below and never come here.
sqlite3_file* BelowOf(sqlite3_file* file) {
    return reinterpret_cast<PacedMainFile*>(file)->Below;
}

int PacedClose(sqlite3_file* file) {
    sqlite3_file* below = BelowOf(file);
    // Closes only the file below; the memory of both belongs to SQLite, which allocated it.
    return below->pMethods->xClose(below);
}

int PacedRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    sqlite3_file* below = BelowOf(file);
    return below->pMethods->xRead(below, buffer, amount, offset);
}

int PacedWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
    sqlite3_file* below = BelowOf(file);
    const int status = below->pMethods->xWrite(below, buffer, amount, offset);
    // A failed write isn't counted, and on a thread without a pace the write costs one extra
    // check. The wait happens here, before SQLite hears that the write is done, so the checkpoint
    // stands still inside its own call meanwhile.
    if (status == SQLITE_OK && tCheckpointPace != nullptr) {
        tCheckpointPace->Wrote();
    }
    return status;
}

int PacedTruncate(sqlite3_file* file, sqlite3_int64 size) {
    sqlite3_file* below = BelowOf(file);
    return below->pMethods->xTruncate(below, size);
}

// Syncs, like truncations, are neither counted nor delayed: the pace goes by writes alone.
int PacedSync(sqlite3_file* file, int flags) {
    sqlite3_file* below = BelowOf(file);
    return below->pMethods->xSync(below, flags);
}

int PacedFileSize(sqlite3_file* file, sqlite3_int64* size) {
    sqlite3_file* below = BelowOf(file);
    return below->pMethods->xFileSize(below, size);
}

int PacedLock(sqlite3_file* file, int level) {
    sqlite3_file* below = BelowOf(file);
    return below->pMethods->xLock(below, level);
}

int PacedUnlock(sqlite3_file* file, int level) {
    sqlite3_file* below = BelowOf(file);
    return below->pMethods->xUnlock(below, level);
}

int PacedCheckReservedLock(sqlite3_file* file, int* reserved) {
    sqlite3_file* below = BelowOf(file);
    return below->pMethods->xCheckReservedLock(below, reserved);
}

int PacedFileControl(sqlite3_file* file, int operation, void* argument) {
    sqlite3_file* below = BelowOf(file);
    return below->pMethods->xFileControl(below, operation, argument);
}

int PacedSectorSize(sqlite3_file* file) {
    sqlite3_file* below = BelowOf(file);
    return below->pMethods->xSectorSize(below);
}

// What the layer below promises about its writes still holds here, since each write is passed on
// with its amount and offset unchanged.
int PacedDeviceCharacteristics(sqlite3_file* file) {
    sqlite3_file* below = BelowOf(file);
    return below->pMethods->xDeviceCharacteristics(below);
}

// The log's index in shared memory, which readers and the writer of every connection share: as below.
int PacedShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** mapped) {
    sqlite3_file* below = BelowOf(file);
    return below->pMethods->iVersion >= 2 ? below->pMethods->xShmMap(below, region, size, extend, mapped)
                                          : SQLITE_IOERR_SHMMAP;
}

int PacedShmLock(sqlite3_file* file, int offset, int count, int flags) {
    sqlite3_file* below = BelowOf(file);
    return below->pMethods->iVersion >= 2 ? below->pMethods->xShmLock(below, offset, count, flags)
                                          : SQLITE_IOERR_SHMLOCK;
}

void PacedShmBarrier(sqlite3_file* file) {
    sqlite3_file* below = BelowOf(file);
    // Without shared memory below, nothing could be mapped, so there is nothing to order.
    if (below->pMethods->iVersion >= 2) {
        below->pMethods->xShmBarrier(below);
    }
}

int PacedShmUnmap(sqlite3_file* file, int deleting) {
    sqlite3_file* below = BelowOf(file);
    // Success rather than an error, unlike mapping and locking: with no region ever mapped, there
    // is nothing to undo.
    return below->pMethods->iVersion >= 2 ? below->pMethods->xShmUnmap(below, deleting) : SQLITE_OK;
}

int PacedFetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** page) {
    sqlite3_file* below = BelowOf(file);
    if (below->pMethods->iVersion >= 3) {
        return below->pMethods->xFetch(below, offset, amount, page);
    }
    // No mapping: SQLite reads the page instead.
    *page = nullptr;
    return SQLITE_OK;
}

int PacedUnfetch(sqlite3_file* file, sqlite3_int64 offset, void* page) {
    sqlite3_file* below = BelowOf(file);
    return below->pMethods->iVersion >= 3 ? below->pMethods->xUnfetch(below, offset, page) : SQLITE_OK;
}

// Announces version 3 whatever the file below has, so SQLite may call the shared memory and
// mapping methods at any time; that is why those check the version below themselves. The order is
// that of SQLite's struct.
const sqlite3_io_methods kPacedMainFileMethods{
    3,
    &PacedClose,
    &PacedRead,
    &PacedWrite,
    &PacedTruncate,
    &PacedSync,
    &PacedFileSize,
    &PacedLock,
    &PacedUnlock,
    &PacedCheckReservedLock,
    &PacedFileControl,
    &PacedSectorSize,
    &PacedDeviceCharacteristics,
    &PacedShmMap,
    &PacedShmLock,
    &PacedShmBarrier,
    &PacedShmUnmap,
    &PacedFetch,
    &PacedUnfetch,
};

int PacedOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    // The flag tells what the file is for. A file of another kind gets the methods of the layer
    // below directly, so its later calls skip this layer altogether.
    if ((flags & SQLITE_OPEN_MAIN_DB) == 0) {
        // SQLite gives each file room for the larger main file; the others are its own layer's, in place.
        return gPacedLayerBelow->xOpen(gPacedLayerBelow, name, file, flags, outFlags);
    }
    auto* paced = reinterpret_cast<PacedMainFile*>(file);
    // SQLite takes methods that are not null as a file to close, so they stay null until the file
    // below is known to have its own.
    paced->Base.pMethods = nullptr;
    // The room behind the struct is there because `szOsFile` asks for both sizes together.
    paced->Below = reinterpret_cast<sqlite3_file*>(paced + 1);
    const int status = gPacedLayerBelow->xOpen(gPacedLayerBelow, name, paced->Below, flags, outFlags);
    // SQLite closes a file whose methods are set even when its opening failed, so the file below is closed through
    // this one whenever it has methods of its own.
    if (paced->Below->pMethods != nullptr) {
        paced->Base.pMethods = &kPacedMainFileMethods;
    }
    return status;
}

// As in the other calls on the file system, the layer below gets its own pointer rather than the
// one SQLite passed, because it may read its own data through it.
int PacedDelete(sqlite3_vfs*, const char* name, int syncFolder) {
    return gPacedLayerBelow->xDelete(gPacedLayerBelow, name, syncFolder);
}

int PacedAccess(sqlite3_vfs*, const char* name, int flags, int* result) {
    return gPacedLayerBelow->xAccess(gPacedLayerBelow, name, flags, result);
}

int PacedFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return gPacedLayerBelow->xFullPathname(gPacedLayerBelow, name, size, out);
}

void* PacedDlOpen(sqlite3_vfs*, const char* name) {
    return gPacedLayerBelow->xDlOpen(gPacedLayerBelow, name);
}

void PacedDlError(sqlite3_vfs*, int size, char* out) {
    gPacedLayerBelow->xDlError(gPacedLayerBelow, size, out);
}

void (*PacedDlSym(sqlite3_vfs*, void* library, const char* symbol))(void) {
    return gPacedLayerBelow->xDlSym(gPacedLayerBelow, library, symbol);
}

void PacedDlClose(sqlite3_vfs*, void* library) {
    gPacedLayerBelow->xDlClose(gPacedLayerBelow, library);
}

int PacedRandomness(sqlite3_vfs*, int size, char* out) {
    return gPacedLayerBelow->xRandomness(gPacedLayerBelow, size, out);
}

int PacedSleep(sqlite3_vfs*, int microseconds) {
    return gPacedLayerBelow->xSleep(gPacedLayerBelow, microseconds);
}

int PacedCurrentTime(sqlite3_vfs*, double* now) {
    return gPacedLayerBelow->xCurrentTime(gPacedLayerBelow, now);
}

int PacedGetLastError(sqlite3_vfs*, int size, char* out) {
    return gPacedLayerBelow->xGetLastError(gPacedLayerBelow, size, out);
}

int PacedCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* now) {
    return gPacedLayerBelow->xCurrentTimeInt64(gPacedLayerBelow, now);
}

// The system call methods exist from version 3 on, another reason why registering insists on that
// version below.
int PacedSetSystemCall(sqlite3_vfs*, const char* name, sqlite3_syscall_ptr call) {
    return gPacedLayerBelow->xSetSystemCall(gPacedLayerBelow, name, call);
}

sqlite3_syscall_ptr PacedGetSystemCall(sqlite3_vfs*, const char* name) {
    return gPacedLayerBelow->xGetSystemCall(gPacedLayerBelow, name);
}

const char* PacedNextSystemCall(sqlite3_vfs*, const char* name) {
    return gPacedLayerBelow->xNextSystemCall(gPacedLayerBelow, name);
}

// Lives as long as the process and can't be const: SQLite keeps the pointer and links the layer
// into its own list.
sqlite3_vfs gPacedLayer{};

void RegisterThePacedLayer() {
    Assert::Fatal(sqlite3_initialize() == SQLITE_OK, "SQLite could not start");
    sqlite3_vfs* below = sqlite3_vfs_find(nullptr);
    // Unix's own layer is of version 3, with shared memory and mapping, which the log needs.
    Assert::Fatal(below != nullptr && below->iVersion >= 3, "SQLite's file system lacks shared memory");
    // Set before the layer is registered, since from then on any connection may open a file
    // through it.
    gPacedLayerBelow = below;
    gPacedLayer.iVersion = 3;
    // SQLite allocates this much for each file: the wrapper first, then the file of the layer
    // below.
    gPacedLayer.szOsFile = static_cast<int>(sizeof(PacedMainFile)) + below->szOsFile;
    gPacedLayer.mxPathname = below->mxPathname;
    gPacedLayer.zName = kPacedLayerName;
    gPacedLayer.pAppData = below->pAppData;
    gPacedLayer.xOpen = &PacedOpen;
    gPacedLayer.xDelete = &PacedDelete;
    gPacedLayer.xAccess = &PacedAccess;
    gPacedLayer.xFullPathname = &PacedFullPathname;
    gPacedLayer.xDlOpen = &PacedDlOpen;
    gPacedLayer.xDlError = &PacedDlError;
    gPacedLayer.xDlSym = &PacedDlSym;
    gPacedLayer.xDlClose = &PacedDlClose;
    gPacedLayer.xRandomness = &PacedRandomness;
    gPacedLayer.xSleep = &PacedSleep;
    gPacedLayer.xCurrentTime = &PacedCurrentTime;
    gPacedLayer.xGetLastError = &PacedGetLastError;
    gPacedLayer.xCurrentTimeInt64 = &PacedCurrentTimeInt64;
    gPacedLayer.xSetSystemCall = &PacedSetSystemCall;
    gPacedLayer.xGetSystemCall = &PacedGetSystemCall;
    gPacedLayer.xNextSystemCall = &PacedNextSystemCall;
    // Not the default: only the connections that ask for it by name.
    Assert::Fatal(sqlite3_vfs_register(&gPacedLayer, 0) == SQLITE_OK, "The paced file layer could not be registered");
}

}  // namespace

const char* CheckpointPace::FileLayer() {
    static std::once_flag registered;
    // Threads that come at the same time wait here until the registration is over, so none gets
    // the name before SQLite knows it.
    std::call_once(registered, &RegisterThePacedLayer);
    return kPacedLayerName;
}

// Paces on one thread nest: the new one remembers the one before and takes its place, and only the
// innermost counts the writes. Each must therefore end on the thread where it began, in the
// reverse order.
CheckpointPace::CheckpointPace(Steps steps) : _steps(std::move(steps)), _outer(tCheckpointPace) {
    // `Wrote` takes the remainder by this number, so zero would divide by zero.
    Assert::Fatal(_steps.Pages > 0, "A checkpoint's piece holds a page at least");
    tCheckpointPace = this;
}

CheckpointPace::~CheckpointPace() {
    tCheckpointPace = _outer;
}

namespace {

/// The processor time that a clock of the system has counted.
std::chrono::nanoseconds ProcessorTimeOf(clockid_t clock) {
    timespec now{};
    if (clock_gettime(clock, &now) != 0) {
        // A clock that can't be read counts as zero; if that holds for both clocks throughout, the
        // others seem idle and the wait ends after one step.
        return {};
    }
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

}  // namespace

// Sleeps step by step until the other threads of this process leave room, or until `most` has
// passed. It sleeps one step at least, and as the limit is checked only after a sleep, it may run
// over by about a step. With 4 cores and a step of 1000 µs, the others can use 4000 µs, and the
// wait ends once they used less than 3500 µs.
void CheckpointPace::WaitWhileTheCoresAreBusy(int cores, std::chrono::microseconds step,
                                              std::chrono::microseconds most) {
    const auto began = std::chrono::steady_clock::now();
    auto from = began;
    auto process = ProcessorTimeOf(CLOCK_PROCESS_CPUTIME_ID);
    auto own = ProcessorTimeOf(CLOCK_THREAD_CPUTIME_ID);
    while (true) {
        std::this_thread::sleep_for(step);
        const auto now = std::chrono::steady_clock::now();
        const auto processNow = ProcessorTimeOf(CLOCK_PROCESS_CPUTIME_ID);
        const auto ownNow = ProcessorTimeOf(CLOCK_THREAD_CPUTIME_ID);
        // This thread's own time is taken out, so that its work isn't mistaken for load. Programs
        // outside this process aren't seen.
        const auto others = (processNow - process) - (ownNow - own);
        // Room: the other threads left half a core of the step or more.
        if (others * 2 < (now - from) * (2 * cores - 1) || now - began >= most) {
            return;
        }
        // Each step is measured afresh, from the moment of waking rather than from the planned
        // length, so an earlier burst or a late wake-up doesn't distort the next one.
        from = now;
        process = processNow;
        own = ownNow;
    }
}

void CheckpointPace::Wrote() noexcept {
    ++_pages;
    // With `Pages` at 100, writes 1 to 99 only count and write 100 reaches the steps, then write
    // 200. Once hurried, this pace never waits again.
    if (_hurried || _pages % _steps.Pages != 0) {
        return;
    }
    // Called from inside SQLite, which no exception may cross: a step that fails copies the rest at once.
    try {
        // Asked before each wait, so a checkpoint that has become urgent doesn't sleep once more
        // first. Either step may be left empty.
        if (_steps.Hurry && _steps.Hurry()) {
            _hurried = true;
            return;
        }
        if (_steps.Wait) {
            // Counted before the step runs, so a wait that throws is counted too.
            ++_waits;
            _steps.Wait();
        }
    } catch (...) {
        _hurried = true;
    }
}

}  // namespace quorvel::server
