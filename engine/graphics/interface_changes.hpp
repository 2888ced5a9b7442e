#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/graphics/draw_list.hpp"

namespace quorvel::engine {

/// What one frame's interface looked like, kept so that the next frame can tell where it differs.
class InterfaceRecord {
public:
    void Keep(const DrawList& list);
    /// Keeps the list last given to `ChangedArea` or `Compare`.
    void Keep();
    void Forget() { _kept = _compared = false; }
    bool IsKept() const { return _kept; }

    /// The window's pixels in which `now` would look different from the kept picture: the boxes of the triangles
    /// that were added, removed or changed (their place, colour, texture coordinates, clip, or the pictures of their
    /// textures), each within its clip. None when the two would look the same. A frame drawn again only there, over
    /// the kept picture, comes out as one drawn whole.
    std::optional<Rect> ChangedArea(const DrawList& now);
    /// Takes in a list for `Keep` without comparing it.
    void Compare(const DrawList& now);
    /// While the window rests: the kept picture, and the room for the next frame's, in no more than a frame like it
    /// needs, once a larger frame left more. True when memory was given back.
    bool GiveBackSpareRoom();
    /// Whether a list was taken in since the last `Keep`.
    bool HasCompared() const { return _compared; }

private:
    struct Triangle {
        UIVertex Corners[3];
        const Texture* Source;
        std::uint64_t Revision;
        Rect Clip;
    };

    static void Flatten(const DrawList& list, std::vector<Triangle>& into);

    bool _kept = false;
    bool _compared = false;
    std::vector<Triangle> _triangles;
    std::vector<Triangle> _scratch;
};

}  // namespace quorvel::engine
