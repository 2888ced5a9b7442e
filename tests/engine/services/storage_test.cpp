/*
 * Checks the preference store, the choice of data directory and the file helpers against real
 * files in temporary folders. Failures are provoked with things the system refuses or never
 * finishes, such as a directory in a file's place or an endless device.
 */
#include <cstdlib>
#include <fstream>

#include <gmock/gmock.h>
#include <sys/stat.h>

#include "engine/services/files.hpp"
#include "engine/services/preference_store.hpp"
#include "tests/support/paths.hpp"

namespace quorvel::engine {
namespace {

namespace fs = std::filesystem;

class StorageTest : public testing::Test {
protected:
    test::TempDir folder;
    // Built from folder, which therefore has to be declared first.
    fs::path file = folder.Path() / "preferences.json";
};

TEST_F(StorageTest, PreferencesSurviveARestartInAPrivateFile) {
    {
        PreferenceStore store(file);
        store.SetString("gone", "1");
        store.SetString("name", "line\n\"é\"");
        store.Save();
        // These two changes come after Save, so they reach the file only if the store also writes
        // when it is destroyed at the end of the block.
        store.SetString("empty", "");
        store.DeleteKey("gone");
    }
    const PreferenceStore store(file);
    // The keys come back sorted, not in the order they were set, and a key with an empty value
    // still counts as present.
    EXPECT_THAT(store.Keys(), testing::ElementsAre("empty", "name"));
    EXPECT_EQ(store.GetString("name"), "line\n\"é\"");
    EXPECT_EQ(store.GetString("gone"), std::nullopt);
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(StorageTest, AFullStoreRefusesAndKeepsWhatItHad) {
    PreferenceStore store(file, 10);
    // The limit counts key and value together: 1 + 9 = 10 just fits, one more character makes 11,
    // and even an empty value costs its key's length.
    store.SetString("a", "123456789");
    EXPECT_THROW(store.SetString("a", "1234567890"), PreferenceError);
    EXPECT_THROW(store.SetString("b", ""), PreferenceError);
    EXPECT_EQ(store.GetString("a"), "123456789");
    store.DeleteKey("a");
    EXPECT_NO_THROW(store.SetString("b", "123456789"));
}

TEST_F(StorageTest, ADamagedFileIsSetAsideAndAFailedSaveIsReported) {
    // The temporary stream is closed at the end of the statement, so the cut-off text is on disk
    // before the store opens it.
    std::ofstream(file) << R"({"a": "1", "b)";
    PreferenceStore store(file);
    EXPECT_TRUE(store.Keys().empty());
    EXPECT_TRUE(fs::exists(file.string() + ".damaged"));

    // A directory under the file's name makes the save fail. That it can be created also shows
    // that the damaged file was moved and not copied.
    fs::create_directory(file);
    store.SetString("a", "2");
    EXPECT_THROW(store.Save(), PreferenceError);
    EXPECT_THROW(ReadWholeFile(file), std::system_error);
    // The two entries are the file set aside and the directory.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), {}), 2) << "no temporary file is left";
}

TEST_F(StorageTest, TheDataDirectoryFollowsTheXdgRules) {
    // Copied into a string because setenv may invalidate the pointer that getenv returned.
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", folder.Path().c_str(), 1);
    setenv("XDG_DATA_HOME", (folder.Path() / "data").c_str(), 1);
    EXPECT_EQ(DataDirectory("game"), folder.Path() / "data/game");
    EXPECT_EQ(fs::status(folder.Path() / "data/game").permissions(), fs::perms::owner_all);

    // A relative path is ignored, and the default below HOME takes over.
    setenv("XDG_DATA_HOME", "relative", 1);
    EXPECT_EQ(DataDirectory("game"), folder.Path() / ".local/share/game");
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", home.c_str(), 1);
}

}  // namespace
}  // namespace quorvel::engine

namespace quorvel::engine {
namespace {

TEST(Files, AReadEndsAtItsBoundAndAFolderMustTakeAFile) {
    // The device never ends, so nothing but the bound can stop this read.
    EXPECT_THROW(ReadWholeFile("/dev/zero", 1 << 20), std::system_error);
    const test::TempDir folder;
    const auto file = folder.Path() / "small";
    std::ofstream(file) << "four";
    // The bound is inclusive: four bytes pass at 4 and fail at 3.
    EXPECT_EQ(ReadWholeFile(file, 4).size(), 4u);
    EXPECT_THROW(ReadWholeFile(file, 3), std::system_error);
    EXPECT_EQ(ReadFilePart(file, 1, 2), (Bytes{'o', 'u'}));
    // Reading nothing exactly at the end is allowed, whereas 3 + 2 goes one past the four bytes.
    EXPECT_EQ(ReadFilePart(file, 4, 0), Bytes{});
    EXPECT_THROW(ReadFilePart(file, 3, 2), std::system_error) << "past the end";
    EXPECT_THROW(ReadFilePart(folder.Path() / "missing", 0, 1), std::system_error);
    // A pipe with no one writing to it would hold the read for ever.
    const auto pipe = folder.Path() / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_THROW(ReadWholeFile(pipe), std::system_error);

    EXPECT_NO_THROW(RequireWritableDirectory(folder.Path() / "made" / "below"));
    // Missing parents are created, and the check leaves no trial file behind.
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path() / "made" / "below"));
    // Exists and is a directory, but takes no new files.
    EXPECT_THROW(RequireWritableDirectory("/proc/self"), std::system_error);
    EXPECT_THROW(RequireWritableDirectory(file), std::system_error);
}

}  // namespace
}  // namespace quorvel::engine
