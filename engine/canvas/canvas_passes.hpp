#pragma once

#include <vector>

#include "engine/math/rect.hpp"

namespace quorvel::engine {

class DrawList;
class Object;

/// Records every canvas, back to front, into a list that has been reset.
void PaintCanvases(DrawList& list);

/// The topmost UI object that stops the pointer at a point of the window, or null.
Object* HitTest(Vector2 screenPoint);
/// All of them, topmost first.
std::vector<Object*> HitTestAll(Vector2 screenPoint);

/// The part of an object's screen rectangle that the masks above it and the window leave visible.
Rect VisibleScreenRect(const Object& object);

}  // namespace quorvel::engine
