#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace quorvel::mods {

/// The memory of one interpreter: a region of its own, and blocks laid out in it by the sequence of requests alone.
///
/// The interpreter hashes a key that is a table, a function or another object by the low 32 bits of its address, so
/// `pairs` walks such keys in an order that follows where the blocks lie. The region starts at a multiple of 4 GiB,
/// where those 32 bits are the block's offset in it, and the same requests give the same offsets in every process,
/// whatever else it holds: every seat and the server walk a mod's tables in the same order.
///
/// Small blocks come in size classes, carved from slabs of 64 KiB that each hold one class and go back to the
/// region once empty; larger ones are runs of whole pages, fitted best and merged with their free neighbours. What
/// is freed for long goes back to the system. With AddressSanitizer every block that is not handed out is poisoned.
class LuaArena {
public:
    /// The largest block that a slab holds.
    static constexpr std::size_t LargestSmall = 8192;

    /// A region with room for `bound` bytes in blocks, however they are cut up. Throws `std::bad_alloc` if the
    /// system gives no region.
    explicit LuaArena(std::size_t bound);
    ~LuaArena();
    LuaArena(const LuaArena&) = delete;
    LuaArena& operator=(const LuaArena&) = delete;

    /// A block of at least `size` bytes, aligned to 16, or null when the region is full.
    void* Allocate(std::size_t size);
    /// The block of `size` bytes moved or resized to `newSize` bytes, its bytes kept up to the smaller size; null
    /// when the region is full, the block then left as it was. A block never fails to shrink.
    void* Reallocate(void* block, std::size_t size, std::size_t newSize);
    /// Gives back a block that this arena handed out, of `size` bytes.
    void Free(void* block, std::size_t size);

    /// Where the region starts: a multiple of 4 GiB.
    std::uintptr_t Base() const { return _base; }

private:
    struct Slab {
        void* Free = nullptr;
        std::uint32_t Carved = 0;
        std::uint32_t Live = 0;
        std::int32_t Previous = -1;
        std::int32_t Next = -1;
        std::uint8_t Class = 0;
    };
    struct SizeClass {
        std::uint32_t Size = 0;
        std::uint32_t PerSlab = 0;
        /// The first slab of the class that has room, or -1.
        std::int32_t Open = -1;
    };

    void* AllocateSmall(std::size_t size);
    void FreeSmall(void* block);
    void* AllocateRun(std::size_t pages);
    void FreeRun(std::uintptr_t page, std::size_t pages);
    /// Takes `pages` from the free run that starts at `page`, which holds at least as many.
    void TakeFreeRun(std::uintptr_t page, std::size_t have, std::size_t pages);
    bool GrowRun(std::uintptr_t page, std::size_t pages, std::size_t newPages);
    bool Commit(std::uintptr_t& committed, std::uintptr_t end, std::uintptr_t limit);
    void Open(std::int32_t slab);
    void Close(std::int32_t slab);
    bool IsSmall(const void* block) const;

    std::size_t _mappingBytes = 0;
    std::uintptr_t _base = 0;

    // Slabs lie from the base up to the start of runs.
    std::uintptr_t _runsStart = 0;
    std::uintptr_t _slabsCommitted = 0;
    std::vector<Slab> _slabs;
    /// Empty slabs, the last emptied last, that still have their pages; and those whose pages the system has back.
    std::deque<std::int32_t> _emptySlabs;
    std::vector<std::int32_t> _givenBackSlabs;
    std::vector<SizeClass> _classes;

    // Runs lie from their start up to the end of the region, in pages counted from the start.
    std::uintptr_t _end = 0;
    std::uintptr_t _runsCommitted = 0;
    std::size_t _runsTop = 0;
    std::map<std::size_t, std::size_t> _freeRuns;
    std::set<std::pair<std::size_t, std::size_t>> _freeRunsBySize;
};

}  // namespace quorvel::mods
