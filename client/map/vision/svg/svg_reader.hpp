#pragma once

// The drawing reader lives below the engine, where the server reads uploaded drawings with it too.
#include "shared/protocol/map_design/svg_reader.hpp"
