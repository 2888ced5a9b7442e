#pragma once

#include <string_view>

namespace quorvel::Version {

inline constexpr std::string_view Current = "v5.23.0";
inline constexpr int AndroidBundleVersion = 195;

/// The format versions of the map drawings.
inline constexpr int MapVersionForDesktop = 2;
inline constexpr int MapVersionForUCustom = 1;
inline constexpr int MapVersionFor3D = 3;

/// -1, 0 or 1, comparing the dotted parts as numbers; of two that agree as far as they go, the shorter is older.
int CompareVersions(std::string_view first, std::string_view second);

}  // namespace quorvel::Version
