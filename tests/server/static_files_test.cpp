#include "server/net/static_files.hpp"

#include <fstream>

#include <gtest/gtest.h>

#include "tests/server/server_fixture.hpp"

namespace quorvel::test {
namespace {

void Write(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

TEST(StaticFiles, ServesOnlyWhatLiesPlainlyBelowARoot) {
    const TempDir data;
    const auto first = data.Path() / "first";
    const auto second = data.Path() / "second";
    Write(first / "Maps/a.png", "first a");
    Write(second / "Maps/a.png", "second a");
    Write(second / "Maps/b.png", "second b");
    Write(first / ".hidden/x.txt", "hidden");
    Write(data.Path() / "secret.txt", "secret");
    std::filesystem::create_symlink(data.Path() / "secret.txt", first / "Maps/link.txt");
    const std::vector roots{first, second};

    EXPECT_EQ(server::FindStaticFile(roots, "/Maps/a.png?v=3"), std::filesystem::canonical(first / "Maps/a.png"));
    EXPECT_EQ(server::FindStaticFile(roots, "/Maps/b.png"), std::filesystem::canonical(second / "Maps/b.png"));
    EXPECT_EQ(server::FindStaticFile(roots, "/Maps%2Fb.png"), std::filesystem::canonical(second / "Maps/b.png"));
    for (const char* target : {"/../secret.txt", "/Maps/%2e%2e/%2e%2e/secret.txt", "/.hidden/x.txt", "/Maps/link.txt",
                               "/Maps/", "/Maps", "Maps/a.png", "/Maps\\a.png", "/Maps/a.png%00"}) {
        EXPECT_EQ(server::FindStaticFile(roots, target), std::nullopt) << target;
    }
    EXPECT_EQ(server::ContentTypeOf("a.png"), "image/png");
    EXPECT_EQ(server::ContentTypeOf("a.bin"), "application/octet-stream");
}

using Files = ServerTest;

TEST_F(Files, TheDataFoldersFilesAreServedAndTheDatabaseIsNot) {
    Write(Data.Path() / "files/Images/flag.jpg", "jpeg bytes");
    const auto served = Client->Get("/Images/flag.jpg");
    EXPECT_EQ(served.Status, 200);
    EXPECT_EQ(std::string(served.Body.begin(), served.Body.end()), "jpeg bytes");
    EXPECT_EQ(Client->Get("/quorvel.db").Status, 404);
    EXPECT_EQ(Client->Get("/../quorvel.db").Status, 404);
}

}  // namespace
}  // namespace quorvel::test
