#pragma once

#include "engine/scene/layout_state.hpp"

namespace quorvel::engine {

class Object;

/// The minimum, preferred and flexible size of a UI object. Its height depends on the width it has now.
SizeRequest MeasureOf(const Object& object, Axis axis);

/// Brings every active rectangle up to date now, touching only what changed. The frame loop does this before it
/// draws; call it yourself before reading a size that you have just affected. Inside a pass it does nothing.
void ForceLayoutPass();

}  // namespace quorvel::engine
