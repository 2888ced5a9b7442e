#pragma once

#include <optional>
#include <string>

#include "engine/math/vector.hpp"

namespace quorvel::Utility {

/// How long a request may wait for its reply.
inline constexpr int MessageTimeoutInSeconds = 65;

bool IsMobile();
bool CanRotate();

/// How the screen is held, or that it follows the device.
enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };
inline constexpr ScreenOrientation kScreenOrientations[] = {
    ScreenOrientation::Portrait, ScreenOrientation::PortraitUpsideDown, ScreenOrientation::LandscapeLeft,
    ScreenOrientation::LandscapeRight, ScreenOrientation::AutoRotation};
std::string OrientationName(ScreenOrientation orientation);
/// The orientation that a screen of that shape is held in.
ScreenOrientation OrientationOf(engine::Vector2Int screenSize);
/// What the shape of the window shows: the platform layer turns no screen, so it is never upside down.
ScreenOrientation CurrentOrientation();
/// Turning the screen is the device's to do. A window keeps its shape, so here the choice is only logged.
void SetOrientation(ScreenOrientation orientation);
/// Whether one mesh may have more than 65,535 vertices.
bool Supports32BitVertices();

/// A random name for this installation, the same for all its players.
std::string DeviceToken();
/// Recognises this machine, to this application only.
std::optional<std::string> FingerprintOpt();

/// Keeps the screen awake, until two seconds after it was last released.
void SuspendScreenTimeout(bool suspend);

/// Milliseconds that count up, wrap, and are never negative.
int TickCount();
/// Rises from 0 to 1 and falls back again in each period, for things that pulse.
float Cycle(int periodMs, int offsetMs = 0);

void CopyToClipboard(const std::string& text);

}  // namespace quorvel::Utility
