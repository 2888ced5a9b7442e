#pragma once

#include <string>

namespace quorvel {

/// A picture on the server, with its size in pixels.
struct Thumbnail {
    std::string Path;
    int Width = 0;
    int Height = 0;

    bool operator==(const Thumbnail&) const = default;
};

}  // namespace quorvel
