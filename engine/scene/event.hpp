#pragma once

#include "engine/scene/handle.hpp"
#include "shared/foundation/core/event.hpp"

namespace quorvel::engine {

using quorvel::Event;

}  // namespace quorvel::engine
