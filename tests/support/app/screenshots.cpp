/*
 * Puts the running game's screen at each wanted size, lets it come to rest, then checks its layout
 * or writes a PNG. Pictures are written only while QUORVEL_SCREENSHOTS is set, which each call
 * reads anew; the layout check runs either way. The functions that resize end at a fixed size, so
 * later steps of a test do not inherit the last one looked at.
 */
#include "tests/support/app/screenshots.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/graphics/bitmap.hpp"
#include "tests/support/client/client_driver.hpp"

namespace quorvel::test {

void LookAtEachSize(ClientDriver& game, std::span<const LookSize> sizes, const std::string& name, std::string file,
                    const LookSteps& steps) {
    const char* folder = std::getenv("QUORVEL_SCREENSHOTS");
    // Only the file name loses its spaces: "side menu" gives side-menu-390x844.png, while a fault
    // still carries `name` as given.
    std::ranges::replace(file, ' ', '-');
    const auto showAt = [&](const engine::ScreenInfo& screen) {
        if (steps.Open) {
            game.Press(engine::KeyCode::Escape);
        }
        game.Ui.Resize(screen);
        steps.Rest();
        if (steps.Open) {
            steps.Open();
            steps.Rest();
        }
    };
    for (const auto& [size, screen] : sizes) {
        showAt(screen);
        // An EXPECT does not leave the function, so a fault at one size still gets its picture and
        // the other sizes their turn.
        EXPECT_THAT(game.Ui.LayoutProblems(), testing::IsEmpty()) << name << " at " << size;
        if (folder) {
            game.Ui.SaveScreenshot(std::filesystem::path(folder) / fmt::format("{}-{}.png", file, size));
        }
    }
    showAt(steps.Then);
}

void SaveAtBothSizes(ClientDriver& game, const std::string& name) {
    const char* folder = std::getenv("QUORVEL_SCREENSHOTS");
    // Without a folder the screen keeps whatever size it has; the return to the desktop's size
    // below is skipped too.
    if (!folder) {
        return;
    }
    for (const auto& [size, screen] : {std::pair{"1280x800", kDesktopScreen}, std::pair{"390x844", kPhoneScreen}}) {
        game.Ui.Resize(screen);
        game.Settle();
        game.Ui.SaveScreenshot(std::filesystem::path(folder) / fmt::format("{}-{}.png", name, size));
    }
    game.Ui.Resize(kDesktopScreen);
    game.Settle();
}

void SaveAsShown(ClientDriver& game, const std::string& name) {
    const char* folder = std::getenv("QUORVEL_SCREENSHOTS");
    if (!folder) {
        return;
    }
    const engine::Bitmap shot = game.Ui.Screenshot();
    shot.SavePng(std::filesystem::path(folder) / fmt::format("{}-{}x{}.png", name, shot.Width(), shot.Height()));
}

}  // namespace quorvel::test
