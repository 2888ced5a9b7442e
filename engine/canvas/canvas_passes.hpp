#pragma once

#include <cstdint>
#include <vector>

#include "engine/graphics/draw_list.hpp"
#include "engine/math/rect.hpp"

namespace quorvel::engine {

class Object;

/// Records every canvas, back to front, into a list that has been reset.
void PaintCanvases(DrawList& list);

/// Records the canvases frame after frame, copying from its last recording whatever has not changed since, which is
/// most of a screen at rest: an object and everything below it are painted again only once one of them asked to be
/// drawn again (`Object::RequestRedraw`), or once everything is (`Stage::RequestRedraw`).
class CanvasRecorder {
public:
    /// Resets the list for a window of this size and records into it; the list last given is kept to copy from.
    void Record(DrawList& list, Vector2Int pixelSize);
    /// Of the recording kept to copy from; see `DrawList::GiveBackSpareRoom`.
    bool GiveBackSpareRoom() { return _last.GiveBackSpareRoom(); }

private:
    DrawList _last;
    /// Recordings are numbered from 1, so that a memo never written is of none of them.
    std::uint64_t _lastRecording = 0;
};

/// The topmost UI object that stops the pointer at a point of the window, or null.
Object* HitTest(Vector2 screenPoint);
/// All of them, topmost first.
std::vector<Object*> HitTestAll(Vector2 screenPoint);

/// The part of an object's screen rectangle that the masks above it and the window leave visible.
Rect VisibleScreenRect(const Object& object);

}  // namespace quorvel::engine
