#pragma once

#include <stdexcept>
#include <utility>

#include "tests/fuzz/fuzz_input.hpp"

namespace quorvel::fuzz {

/// For a reader whose callers take any error that it throws as a refusal of the document and go on without it (the
/// Idle mode's documents, a mod's files and data, a vision): every error of this code's own kinds, failed assertions
/// and missing keys included. What remains a fault is what no reader should ever raise: running out of memory, an
/// empty optional or the wrong alternative of a variant read, and everything that a sanitizer reports.
template <class F>
void RefusedAny(F&& read) {
    Refused<std::runtime_error, std::logic_error>(std::forward<F>(read));
}

}  // namespace quorvel::fuzz
