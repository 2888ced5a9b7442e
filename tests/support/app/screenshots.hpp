#pragma once

#include <functional>
#include <span>
#include <string>

#include "tests/support/driver/driver.hpp"

namespace quorvel::test {

class ClientDriver;

/// A size of screen that a screen is looked at, with the name its pictures carry.
struct LookSize {
    const char* Name;
    engine::ScreenInfo Screen;
};

/// The desktop's size and the phone's.
inline constexpr LookSize kBothSizes[] = {{"1280x800", kDesktopScreen}, {"390x844", kPhoneScreen}};
/// The same two at 1x and at 2x.
inline constexpr LookSize kEverySize[] = {
    {"1280x800", kDesktopScreen},
    {"390x844", kPhoneScreen},
    {"2560x1600", kDesktopScreen2x},
    {"780x1688", kPhoneScreen2x},
};

/// How a screen is looked at: `Rest` lets it come to rest after each change of size; `Open`, where given, opens again
/// what a resize closes, such as a popup or a menu, which is then closed with Escape before each change.
struct LookSteps {
    std::function<void()> Rest;
    std::function<void()> Open;
    /// The size that it ends at: that of the device, so that what follows is clicked on the device's own screen.
    engine::ScreenInfo Then = kDesktopScreen;
};

/// Shows what is on screen at each size and expects no layout fault at any; with QUORVEL_SCREENSHOTS naming a folder,
/// saves a picture of each there as `file`-SIZE.png. Ends at the size `Then` with what `Open` opens open again.
/// A fault names the screen by `name`.
void LookAtEachSize(ClientDriver& game, std::span<const LookSize> sizes, const std::string& name, std::string file,
                    const LookSteps& steps);

/// With QUORVEL_SCREENSHOTS naming a folder, saves what is on screen there at the desktop's size and the phone's,
/// then goes back to the desktop's size.
void SaveAtBothSizes(ClientDriver& game, const std::string& name);
/// The same at the size the screen has, named for it.
void SaveAsShown(ClientDriver& game, const std::string& name);

}  // namespace quorvel::test
