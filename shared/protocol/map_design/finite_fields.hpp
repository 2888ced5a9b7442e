#pragma once

#include <cmath>
#include <concepts>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/core/exceptions.hpp"

namespace quorvel {

/// Geometry is built from a drawing's numbers, and a single infinity or NaN would poison all of it.
inline void RequireFinite(float value) {
    if (!std::isfinite(value)) {
        throw FormatError("A number in the map's drawing is not finite");
    }
}

/// Fields of a map's drawing, checked as they are read.
template <std::same_as<float>... Float>
void FiniteFields(BinaryIO& io, Float&... fields) {
    io(fields...);
    if (io.IsReading()) {
        (RequireFinite(fields), ...);
    }
}

}  // namespace quorvel
