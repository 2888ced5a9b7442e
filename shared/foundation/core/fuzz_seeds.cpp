/*
 * Saves inputs to disk as seed files, but only while an environment variable names a folder.
 * `Folder` settles that once per process, and both `Enabled` and `Keep` go by its answer. `Keep`
 * names each file after a hash of its content, so a repeated input finds its file and is not
 * written again.
 */
#include "shared/foundation/core/fuzz_seeds.hpp"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <unordered_map>

#include <fmt/format.h>

namespace quorvel::FuzzSeeds {
namespace {

/// Enough to cover a format; a test that reads the same kind of frame a million times adds nothing after these.
constexpr int kMostPerFormat = 2000;
constexpr std::size_t kLargest = 256 * 1024;

const std::filesystem::path* Folder() {
    static const std::filesystem::path* folder = []() -> const std::filesystem::path* {
        const char* named = std::getenv("QUORVEL_FUZZ_SEEDS");
        if (named == nullptr || *named == '\0') {
            return nullptr;
        }
        return new std::filesystem::path(named);
    }();
    return folder;
}

std::uint64_t Hash(std::string_view input) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : input) {
        // Without the cast, bytes from 0x80 up would be sign-extended where `char` is signed, and
        // the file names would differ.
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    return hash;
}

}  // namespace

bool Enabled() {
    return Folder() != nullptr;
}

void Keep(std::string_view format, std::string_view input) {
    const std::filesystem::path* folder = Folder();
    if (folder == nullptr || input.size() > kLargest) {
        return;
    }
    static std::mutex mutex;
    static std::unordered_map<std::string, int> kept;
    // Held until the file is written, so threads with the same input cannot both find it absent.
    const std::lock_guard lock(mutex);
    int& count = kept[std::string(format)];
    if (count >= kMostPerFormat) {
        return;
    }
    const std::filesystem::path into = *folder / format;
    std::error_code ignored;
    std::filesystem::create_directories(into, ignored);
    const std::filesystem::path file = into / fmt::format("{:016x}", Hash(input));
    // A file left by an earlier run does not count toward the limit, which bounds what one process
    // adds.
    if (std::filesystem::exists(file, ignored)) {
        return;
    }
    std::ofstream out(file, std::ios::binary);
    out.write(input.data(), static_cast<std::streamsize>(input.size()));
    ++count;
}

}  // namespace quorvel::FuzzSeeds
