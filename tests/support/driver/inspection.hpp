#pragma once

#include <string>
#include <vector>

#include "engine/scene/object.hpp"

namespace quorvel::test {

/// Everything active under a canvas, in drawing order.
std::vector<engine::Object*> ActiveUiObjects();

/// What the object's own label or field says, without tags.
std::string TextOf(const engine::Object& object);

/// One line for each control or text that is clipped, overlapping, off screen or squeezed to nothing.
std::vector<std::string> FindLayoutProblems();

}  // namespace quorvel::test
