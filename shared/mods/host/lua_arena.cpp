#include "shared/mods/host/lua_arena.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <mutex>
#include <new>
#include <optional>

#include <sanitizer/asan_interface.h>
#include <sys/mman.h>

namespace quorvel::mods {
namespace {

/// The interpreter's hash of an object keeps the low 32 bits of its address.
constexpr std::uintptr_t kAlignment = std::uintptr_t{1} << 32;
constexpr std::uintptr_t kSlabBytes = std::uintptr_t{64} << 10;
constexpr int kSlabShift = 16;
constexpr std::uintptr_t kPage = 4096;
/// Memory is made usable this much at a time as the blocks reach further.
constexpr std::uintptr_t kCommitStep = std::uintptr_t{1} << 20;
/// A free run at least this long is given back to the system at once, 32 MiB; shorter ones keep their pages for the
/// blocks that take their place, which would otherwise fault them in anew.
constexpr std::size_t kReturnedPages = 8192;
/// How many empty slabs keep their pages.
constexpr std::size_t kKeptEmptySlabs = 64;
/// Each part of the region holds at least this much: far more than a mod's bound needs in the worst cutting.
constexpr std::uintptr_t kLeastPart = std::uintptr_t{2} << 30;
/// Blocks up to this size come in steps of 16 bytes, above it in four steps to each doubling.
constexpr std::size_t kFineSmall = 128;
constexpr std::size_t kClasses = 32;

constexpr std::uintptr_t RoundUp(std::uintptr_t value, std::uintptr_t step) {
    return (value + step - 1) / step * step;
}

std::size_t ClassOf(std::size_t size) {
    if (size <= kFineSmall) {
        return size == 0 ? 0 : (size - 1) >> 4;
    }
    const int bits = std::bit_width(size - 1);
    return 8 + static_cast<std::size_t>(bits - 8) * 4 + ((size - 1 - (std::size_t{1} << (bits - 1))) >> (bits - 3));
}

std::uint32_t SizeOfClass(std::size_t index) {
    if (index < 8) {
        return static_cast<std::uint32_t>((index + 1) * 16);
    }
    const std::size_t bits = 8 + (index - 8) / 4;
    return static_cast<std::uint32_t>((std::size_t{1} << (bits - 1)) +
                                      ((index - 8) % 4 + 1) * (std::size_t{1} << (bits - 3)));
}

std::size_t PagesOf(std::size_t size) {
    return std::max<std::size_t>(1, RoundUp(size, kPage) / kPage);
}

void* At(std::uintptr_t address) {
    return reinterpret_cast<void*>(address);
}

/// Marks `span` bytes at `block` as handed out up to `size` and unusable after it.
void Hand(void* block, std::size_t span, std::size_t size) {
    ASAN_POISON_MEMORY_REGION(block, span);
    ASAN_UNPOISON_MEMORY_REGION(block, size);
    (void)block, (void)span, (void)size;
}

void GiveBack(std::uintptr_t address, std::size_t bytes) {
    // Only the system's copy of the pages goes: they read as zeros when next touched, which no block relies on.
    madvise(At(address), bytes, MADV_DONTNEED);
}

/// A region that an ended interpreter left, with how far each part of it is usable.
struct KeptRegion {
    std::uintptr_t Base = 0;
    std::uintptr_t Bytes = 0;
    std::uintptr_t SlabsCommitted = 0;
    std::uintptr_t RunsCommitted = 0;
};

/// How much of each part of a kept region keeps its pages.
constexpr std::uintptr_t kKeptTouched = std::uintptr_t{1} << 20;

/// The regions that ended interpreters left, for the next ones of the same bound: a few, as many as run at once on
/// a busy server.
class KeptRegions {
public:
    static constexpr std::size_t Most = 16;

    static std::optional<KeptRegion> Take(std::uintptr_t bytes) {
        KeptRegions& kept = Instance();
        const std::lock_guard lock(kept._mutex);
        const auto found = std::find_if(kept._regions.rbegin(), kept._regions.rend(),
                                        [&](const KeptRegion& region) { return region.Bytes == bytes; });
        if (found == kept._regions.rend()) {
            return std::nullopt;
        }
        const KeptRegion region = *found;
        kept._regions.erase(std::next(found).base());
        return region;
    }
    /// False when as many are kept as may be.
    static bool Keep(const KeptRegion& region) {
        KeptRegions& kept = Instance();
        const std::lock_guard lock(kept._mutex);
        if (kept._regions.size() >= Most) {
            return false;
        }
        kept._regions.push_back(region);
        return true;
    }

private:
    static KeptRegions& Instance() {
        // Never destroyed: interpreters may end as the process does.
        static auto* const kept = new KeptRegions;
        return *kept;
    }

    std::mutex _mutex;
    std::vector<KeptRegion> _regions;
};

}  // namespace

LuaArena::LuaArena(std::size_t bound) {
    const std::uintptr_t part = RoundUp(std::max<std::uintptr_t>(kLeastPart, std::uintptr_t{2} * bound), kCommitStep);
    const std::uintptr_t total = 2 * part;
    const std::optional<KeptRegion> kept = KeptRegions::Take(total);
    if (kept) {
        _base = kept->Base;
        _slabsCommitted = kept->SlabsCommitted;
        _runsCommitted = kept->RunsCommitted;
    } else {
        // Reserved without memory behind it: pages are made usable as the blocks reach them.
        const std::size_t reserved = total + kAlignment;
        void* mapping = mmap(nullptr, reserved, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (mapping == MAP_FAILED) {
            throw std::bad_alloc();
        }
        const auto start = reinterpret_cast<std::uintptr_t>(mapping);
        _base = RoundUp(start, kAlignment);
        if (_base > start) {
            munmap(mapping, _base - start);
        }
        if (start + reserved > _base + total) {
            munmap(At(_base + total), start + reserved - (_base + total));
        }
        _slabsCommitted = _base;
        _runsCommitted = _base + part;
    }
    _mappingBytes = total;
    _runsStart = _base + part;
    _end = _base + total;
    _classes.resize(kClasses);
    for (std::size_t index = 0; index < kClasses; ++index) {
        _classes[index].Size = SizeOfClass(index);
        _classes[index].PerSlab = static_cast<std::uint32_t>(kSlabBytes / _classes[index].Size);
    }
}

LuaArena::~LuaArena() {
    // Kept for the next interpreter with its first pages, which every interpreter touches as it starts: making and
    // touching them anew would cost each new interpreter as much again as the rest of its start. Nothing of the
    // blocks is read again, and a block used after its interpreter ended is still caught.
    ASAN_POISON_MEMORY_REGION(At(_base), _slabsCommitted - _base);
    ASAN_POISON_MEMORY_REGION(At(_runsStart), _runsCommitted - _runsStart);
    for (const auto& [from, to] : {std::pair{_base, _slabsCommitted}, std::pair{_runsStart, _runsCommitted}}) {
        if (to > from + kKeptTouched) {
            GiveBack(from + kKeptTouched, to - from - kKeptTouched);
        }
    }
    if (KeptRegions::Keep({_base, _mappingBytes, _slabsCommitted, _runsCommitted})) {
        return;
    }
    // Whatever is mapped here later must not find the poison of these blocks.
    ASAN_UNPOISON_MEMORY_REGION(At(_base), _slabsCommitted - _base);
    ASAN_UNPOISON_MEMORY_REGION(At(_runsStart), _runsCommitted - _runsStart);
    munmap(At(_base), _mappingBytes);
}

void* LuaArena::Allocate(std::size_t size) {
    if (size <= LargestSmall) {
        if (void* block = AllocateSmall(size)) {
            return block;
        }
    }
    const std::size_t pages = PagesOf(size);
    void* block = AllocateRun(pages);
    if (block) {
        Hand(block, pages * kPage, size);
    }
    return block;
}

void* LuaArena::Reallocate(void* block, std::size_t size, std::size_t newSize) {
    if (!block) {
        return Allocate(newSize);
    }
    if (IsSmall(block)) {
        const std::size_t index = (reinterpret_cast<std::uintptr_t>(block) - _base) >> kSlabShift;
        const std::size_t span = _classes[_slabs[index].Class].Size;
        if (newSize <= span) {
            Hand(block, span, newSize);
            return block;
        }
        void* moved = Allocate(newSize);
        if (moved) {
            std::memcpy(moved, block, std::min(size, newSize));
            FreeSmall(block);
        }
        return moved;
    }
    const std::uintptr_t page = (reinterpret_cast<std::uintptr_t>(block) - _runsStart) / kPage;
    const std::size_t pages = PagesOf(size);
    const std::size_t newPages = PagesOf(newSize);
    if (newSize <= LargestSmall) {
        if (void* moved = AllocateSmall(newSize)) {
            std::memcpy(moved, block, std::min(size, newSize));
            FreeRun(page, pages);
            return moved;
        }
    }
    if (newPages <= pages || GrowRun(page, pages, newPages)) {
        if (newPages < pages) {
            FreeRun(page + newPages, pages - newPages);
        }
        Hand(block, newPages * kPage, newSize);
        return block;
    }
    void* moved = AllocateRun(newPages);
    if (moved) {
        Hand(moved, newPages * kPage, newSize);
        std::memcpy(moved, block, std::min(size, newSize));
        FreeRun(page, pages);
    }
    return moved;
}

void LuaArena::Free(void* block, std::size_t size) {
    if (!block) {
        return;
    }
    if (IsSmall(block)) {
        FreeSmall(block);
    } else {
        FreeRun((reinterpret_cast<std::uintptr_t>(block) - _runsStart) / kPage, PagesOf(size));
    }
}

bool LuaArena::IsSmall(const void* block) const {
    return reinterpret_cast<std::uintptr_t>(block) < _runsStart;
}

bool LuaArena::Commit(std::uintptr_t& committed, std::uintptr_t end, std::uintptr_t limit) {
    if (end <= committed) {
        return true;
    }
    const std::uintptr_t to = std::min(RoundUp(end, kCommitStep), limit);
    if (mprotect(At(committed), to - committed, PROT_READ | PROT_WRITE) != 0) {
        return false;
    }
    committed = to;
    return true;
}

void* LuaArena::AllocateSmall(std::size_t size) {
    SizeClass& sizeClass = _classes[ClassOf(size)];
    if (sizeClass.Open < 0) {
        std::int32_t index = 0;
        if (!_emptySlabs.empty()) {
            index = _emptySlabs.back();
            _emptySlabs.pop_back();
        } else if (!_givenBackSlabs.empty()) {
            index = _givenBackSlabs.back();
            _givenBackSlabs.pop_back();
        } else {
            const std::uintptr_t start = _base + _slabs.size() * kSlabBytes;
            if (start + kSlabBytes > _runsStart || !Commit(_slabsCommitted, start + kSlabBytes, _runsStart)) {
                return nullptr;
            }
            index = static_cast<std::int32_t>(_slabs.size());
            _slabs.emplace_back();
            ASAN_POISON_MEMORY_REGION(At(start), kSlabBytes);
        }
        _slabs[index] = Slab{.Class = static_cast<std::uint8_t>(&sizeClass - _classes.data())};
        Open(index);
    }
    const std::int32_t index = sizeClass.Open;
    Slab& slab = _slabs[index];
    void* block = nullptr;
    if (slab.Free) {
        block = slab.Free;
        ASAN_UNPOISON_MEMORY_REGION(block, sizeof(void*));
        std::memcpy(&slab.Free, block, sizeof(void*));
    } else {
        block = At(_base + static_cast<std::uintptr_t>(index) * kSlabBytes + slab.Carved * sizeClass.Size);
        ++slab.Carved;
    }
    ++slab.Live;
    if (!slab.Free && slab.Carved == sizeClass.PerSlab) {
        Close(index);
    }
    Hand(block, sizeClass.Size, size);
    return block;
}

void LuaArena::FreeSmall(void* block) {
    const auto index = static_cast<std::int32_t>((reinterpret_cast<std::uintptr_t>(block) - _base) >> kSlabShift);
    Slab& slab = _slabs[index];
    SizeClass& sizeClass = _classes[slab.Class];
    const bool wasFull = !slab.Free && slab.Carved == sizeClass.PerSlab;
    ASAN_UNPOISON_MEMORY_REGION(block, sizeof(void*));
    std::memcpy(block, &slab.Free, sizeof(void*));
    slab.Free = block;
    ASAN_POISON_MEMORY_REGION(block, sizeClass.Size);
    --slab.Live;
    if (wasFull) {
        Open(index);
    }
    // An empty slab goes back to the region, unless it is the class's last with room, which the next block of the
    // class would otherwise take again at once.
    if (slab.Live == 0 && (sizeClass.Open != index || slab.Next >= 0)) {
        Close(index);
        ASAN_POISON_MEMORY_REGION(At(_base + static_cast<std::uintptr_t>(index) * kSlabBytes), kSlabBytes);
        // The last few keep their pages, which a collection that empties slabs and a run that fills them again
        // would otherwise fault in anew each time; the system has back the pages of those emptied longer ago.
        _emptySlabs.push_back(index);
        if (_emptySlabs.size() > kKeptEmptySlabs) {
            const std::int32_t oldest = _emptySlabs.front();
            _emptySlabs.pop_front();
            GiveBack(_base + static_cast<std::uintptr_t>(oldest) * kSlabBytes, kSlabBytes);
            _givenBackSlabs.push_back(oldest);
        }
    }
}

void LuaArena::Open(std::int32_t index) {
    Slab& slab = _slabs[index];
    SizeClass& sizeClass = _classes[slab.Class];
    slab.Previous = -1;
    slab.Next = sizeClass.Open;
    if (sizeClass.Open >= 0) {
        _slabs[sizeClass.Open].Previous = index;
    }
    sizeClass.Open = index;
}

void LuaArena::Close(std::int32_t index) {
    Slab& slab = _slabs[index];
    if (slab.Previous >= 0) {
        _slabs[slab.Previous].Next = slab.Next;
    } else {
        _classes[slab.Class].Open = slab.Next;
    }
    if (slab.Next >= 0) {
        _slabs[slab.Next].Previous = slab.Previous;
    }
    slab.Previous = slab.Next = -1;
}

void* LuaArena::AllocateRun(std::size_t pages) {
    if (const auto best = _freeRunsBySize.lower_bound({pages, 0}); best != _freeRunsBySize.end()) {
        const auto [have, page] = *best;
        TakeFreeRun(page, have, pages);
        return At(_runsStart + page * kPage);
    }
    const std::uintptr_t end = _runsStart + (_runsTop + pages) * kPage;
    if (pages > (_end - _runsStart) / kPage || end > _end || !Commit(_runsCommitted, end, _end)) {
        return nullptr;
    }
    const std::size_t page = _runsTop;
    _runsTop += pages;
    return At(_runsStart + page * kPage);
}

void LuaArena::TakeFreeRun(std::uintptr_t page, std::size_t have, std::size_t pages) {
    _freeRuns.erase(page);
    _freeRunsBySize.erase({have, page});
    if (have > pages) {
        _freeRuns.emplace(page + pages, have - pages);
        _freeRunsBySize.emplace(have - pages, page + pages);
    }
}

bool LuaArena::GrowRun(std::uintptr_t page, std::size_t pages, std::size_t newPages) {
    const std::size_t more = newPages - pages;
    if (page + pages == _runsTop) {
        const std::uintptr_t end = _runsStart + (page + newPages) * kPage;
        if (newPages > (_end - _runsStart) / kPage || end > _end || !Commit(_runsCommitted, end, _end)) {
            return false;
        }
        _runsTop += more;
        return true;
    }
    const auto next = _freeRuns.find(page + pages);
    if (next == _freeRuns.end() || next->second < more) {
        return false;
    }
    TakeFreeRun(next->first, next->second, more);
    return true;
}

void LuaArena::FreeRun(std::uintptr_t page, std::size_t pages) {
    const std::uintptr_t start = _runsStart + page * kPage;
    ASAN_POISON_MEMORY_REGION(At(start), pages * kPage);
    if (pages >= kReturnedPages) {
        GiveBack(start, pages * kPage);
    }
    if (const auto next = _freeRuns.find(page + pages); next != _freeRuns.end()) {
        pages += next->second;
        _freeRunsBySize.erase({next->second, next->first});
        _freeRuns.erase(next);
    }
    if (auto previous = _freeRuns.lower_bound(page); previous != _freeRuns.begin()) {
        --previous;
        if (previous->first + previous->second == page) {
            page = previous->first;
            pages += previous->second;
            _freeRunsBySize.erase({previous->second, previous->first});
            _freeRuns.erase(previous);
        }
    }
    if (page + pages == _runsTop) {
        _runsTop = page;
        return;
    }
    _freeRuns.emplace(page, pages);
    _freeRunsBySize.emplace(pages, page);
}

}  // namespace quorvel::mods
