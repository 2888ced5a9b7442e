#include "shared/mods/host/lua_arena.hpp"

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace quorvel::mods {
namespace {

struct Held {
    unsigned char* Block = nullptr;
    std::size_t Size = 0;
    unsigned char Fill = 0;
};

/// Makes, grows, shrinks and frees blocks of every size as an interpreter would, checking that each keeps its
/// bytes, and gives where each block lay, as offsets from the arena's start.
std::vector<std::uintptr_t> Worked(LuaArena& arena) {
    std::mt19937 random(7);
    std::vector<Held> held;
    std::vector<std::uintptr_t> offsets;
    const auto check = [](const Held& block, std::size_t size) {
        for (std::size_t at = 0; at < size; at += 97) {
            if (block.Block[at] != block.Fill) {
                ADD_FAILURE() << "a block of " << block.Size << " lost its bytes";
                return;
            }
        }
    };
    const auto size = [&] {
        const int kind = std::uniform_int_distribution(0, 9)(random);
        return std::uniform_int_distribution<std::size_t>(1, kind < 7 ? 200 : kind < 9 ? 12'000 : 300'000)(random);
    };
    for (int step = 0; step < 8'000; ++step) {
        const int action = std::uniform_int_distribution(0, 9)(random);
        if (action < 5 || held.empty()) {
            Held block{nullptr, size(), static_cast<unsigned char>(step)};
            block.Block = static_cast<unsigned char*>(arena.Allocate(block.Size));
            std::memset(block.Block, block.Fill, block.Size);
            offsets.push_back(reinterpret_cast<std::uintptr_t>(block.Block) - arena.Base());
            held.push_back(block);
            continue;
        }
        const std::size_t index = std::uniform_int_distribution<std::size_t>(0, held.size() - 1)(random);
        Held& block = held[index];
        if (action < 8) {
            const std::size_t newSize = size();
            check(block, block.Size);
            block.Block = static_cast<unsigned char*>(arena.Reallocate(block.Block, block.Size, newSize));
            check(block, std::min(block.Size, newSize));
            std::memset(block.Block, block.Fill, newSize);
            block.Size = newSize;
            offsets.push_back(reinterpret_cast<std::uintptr_t>(block.Block) - arena.Base());
        } else {
            check(block, block.Size);
            arena.Free(block.Block, block.Size);
            held.erase(held.begin() + static_cast<std::ptrdiff_t>(index));
        }
    }
    for (const Held& block : held) {
        arena.Free(block.Block, block.Size);
    }
    return offsets;
}

TEST(LuaArena, TheSameRequestsLayBlocksAtTheSameOffsetsWhateverElseTheProcessHolds) {
    auto first = std::make_unique<LuaArena>(std::size_t{64} << 20);
    const std::vector<std::uintptr_t> offsets = Worked(*first);
    std::vector<std::unique_ptr<char[]>> elsewhere;
    for (int bytes = 16; bytes < 16 * 500; bytes += 48) {
        elsewhere.push_back(std::make_unique<char[]>(static_cast<std::size_t>(bytes)));
    }
    // Another arena while the first lives, and one that may take a region that an arena left.
    LuaArena second(std::size_t{64} << 20);
    EXPECT_EQ(second.Base() % (std::uintptr_t{1} << 32), 0u);
    EXPECT_NE(second.Base(), first->Base());
    EXPECT_EQ(Worked(second), offsets);
    first.reset();
    LuaArena third(std::size_t{64} << 20);
    EXPECT_EQ(Worked(third), offsets);
}

TEST(LuaArena, ABlockNeverFailsToShrinkAndAFullRegionRefusesOnlyWhatGrows) {
    // A region of the least size holds 2 GiB in runs: blocks of 512 MiB fill it.
    LuaArena arena(0);
    std::vector<void*> runs;
    while (void* block = arena.Allocate(std::size_t{512} << 20)) {
        runs.push_back(block);
    }
    ASSERT_EQ(runs.size(), 4u);
    void* small = arena.Allocate(100);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(arena.Reallocate(runs[0], std::size_t{512} << 20, std::size_t{600} << 20), nullptr);
    EXPECT_EQ(arena.Reallocate(runs[1], std::size_t{512} << 20, std::size_t{300} << 20), runs[1]);
    EXPECT_EQ(arena.Reallocate(small, 100, 40), small);
    // What the shrunk run gave back is taken again, and no more.
    EXPECT_EQ(arena.Allocate(std::size_t{213} << 20), nullptr);
    EXPECT_NE(arena.Allocate(std::size_t{212} << 20), nullptr);
}

#if defined(__SANITIZE_ADDRESS__)
TEST(LuaArena, AUseOfABlockAfterItIsFreedIsCaught) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const std::size_t size : {std::size_t{24}, std::size_t{100'000}}) {
        EXPECT_DEATH(
            {
                LuaArena arena(std::size_t{16} << 20);
                auto* block = static_cast<volatile char*>(arena.Allocate(size));
                arena.Free(const_cast<char*>(block), size);
                block[size / 2] = 1;
            },
            "use-after-poison")
            << size;
        EXPECT_DEATH(
            {
                LuaArena arena(std::size_t{16} << 20);
                auto* block = static_cast<volatile char*>(arena.Allocate(size));
                block[size] = 1;
            },
            "use-after-poison")
            << "past the end of " << size;
    }
}
#endif

}  // namespace
}  // namespace quorvel::mods
