#include <fstream>

#include <gmock/gmock.h>

#include "shared/foundation/codecs/compression_utility.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/idle/levels/kelv_old_levels.hpp"
#include "tests/support/paths.hpp"

// The level files that the game ships for the levels after the path, read when no server can send them.

namespace quorvel {
namespace {

void Write(const std::filesystem::path& file, const Bytes& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(IdleOldLevels, AShippedFileIsReadAndAMissingOneIsAbsent) {
    const test::TempDir resources;
    EXPECT_EQ(KelvOldLevels::FilePath(KelvLevelIDType(33), 19), "OldKelvLevels/33_19.bin");
    Write(resources.Path() / "OldKelvLevels/33_19.bin", CompressionUtility::CompressString("<h ID=\"33\"/>"));
    EXPECT_EQ(KelvOldLevels::ReadLocal(resources.Path(), KelvLevelIDType(33), 19), "<h ID=\"33\"/>");
    EXPECT_EQ(KelvOldLevels::ReadLocal(resources.Path(), KelvLevelIDType(33), 18), std::nullopt);
    EXPECT_EQ(KelvOldLevels::ReadLocal(resources.Path(), KelvLevelIDType(34), 19), std::nullopt);
}

TEST(IdleOldLevels, AFileTooLargeOrDamagedIsRefusedSayingSo) {
    const test::TempDir resources;
    Write(resources.Path() / "OldKelvLevels/40_19.bin", Bytes(KelvOldLevels::MaxFileSize + 1, 0));
    EXPECT_THROW(KelvOldLevels::ReadLocal(resources.Path(), KelvLevelIDType(40), 19), FormatError);
    Write(resources.Path() / "OldKelvLevels/41_19.bin", Bytes{1, 2, 3, 4, 5});
    EXPECT_THROW(KelvOldLevels::ReadLocal(resources.Path(), KelvLevelIDType(41), 19), FormatError);
    // A few bytes that would expand past the largest level document.
    Write(resources.Path() / "OldKelvLevels/42_19.bin",
          CompressionUtility::CompressString(std::string(5 * 1024 * 1024, 'x')));
    EXPECT_THROW(KelvOldLevels::ReadLocal(resources.Path(), KelvLevelIDType(42), 19), FormatError);
}

}  // namespace
}  // namespace quorvel
