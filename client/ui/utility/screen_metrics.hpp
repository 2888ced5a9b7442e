#pragma once

#include <optional>

namespace quorvel {

namespace Utility {

float DPI();
/// The short side of the window is under 11 cm.
bool IsPhone();
/// Overrides that for the rest of the run.
void SimulateIsPhone(bool isPhone);
bool IsLandscape();
bool IsPhonePortrait();
bool IsPhoneLandscape();

}  // namespace Utility

/// Pixels to one unit of the interface, for all tabs. It follows the screen until the player chooses a scale.
namespace UIScale {

inline constexpr auto kStorageKey = "UIScale";

/// What suits the screen: its density, but never less than the scale that the system has chosen.
float BaseUIScale();
float CanvasScale();
/// For this run. Storing it is the settings screen's job.
void SetCanvasScale(float scale);
/// Forgets the chosen scale for this run: the scale follows the screen again, through every later change of it.
void FollowScreen();
/// Applies the scale to the tabs' canvas.
void Refresh();

}  // namespace UIScale

namespace FrameRate {

int TargetFrameRate();
/// Applies and stores it.
void SetTargetFrameRate(int framesPerSecond);
/// Applies the stored one, if there is one.
void Restore();

}  // namespace FrameRate

}  // namespace quorvel
