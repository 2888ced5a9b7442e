#pragma once

#include <vector>

#include "engine/graphics/frame.hpp"

namespace quorvel::engine {

class Camera;
class Stage;

/// What the stage's active cameras show on the screen, in their order.
std::vector<WorldPass> CollectWorldPasses(const Stage& stage);

/// What one camera sees: by render queue, then from far to near for blended materials, then in the order of the tree.
WorldPass PassOf(const Camera& camera);

}  // namespace quorvel::engine
