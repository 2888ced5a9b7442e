#pragma once

#include <functional>
#include <optional>
#include <string>

#include "shared/foundation/core/bytes.hpp"
#include "shared/foundation/core/containers.hpp"

namespace quorvel {

/// One Lua file of a mod.
struct ModCodeFile {
    std::string Code;
    /// The version tag of the file.
    std::string Etag;

    bool operator==(const ModCodeFile&) const = default;
};

/// Any other file of a mod, such as an image.
struct ModOtherFile {
    Bytes Contents;
    std::string Etag;

    bool operator==(const ModOtherFile&) const = default;
};

// By file name. The names are only keys: never use one as a path.
using ModCodeFiles = Dictionary<std::string, ModCodeFile>;
using ModOtherFiles = Dictionary<std::string, ModOtherFile>;

// The compressed forms in which a mod carries its files: XML for the code, JSON for the others.
Bytes PackCodeFiles(const ModCodeFiles& files);
Bytes PackOtherFiles(const ModOtherFiles& files);
ModCodeFiles UnpackCodeFiles(ByteSpan packed);
ModOtherFiles UnpackOtherFiles(ByteSpan packed);

/// In pixels.
struct ImageSize {
    int Width = 0;
    int Height = 0;
};

inline constexpr int SpecialUnitImageMaxWidth = 60;
inline constexpr int SpecialUnitImageMaxHeight = 100;

/// Checks a mod's special-unit images and returns what is wrong with the first that fails. `getDimensions` decodes
/// an image, and throws when it cannot.
std::optional<std::string> ValidateOtherFiles(const ModOtherFiles& files,
                                              const std::function<ImageSize(ByteSpan)>& getDimensions);

}  // namespace quorvel
