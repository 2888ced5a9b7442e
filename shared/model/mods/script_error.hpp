#pragma once

#include <stdexcept>

namespace quorvel {

/// A mod did something it may not. Unlike other errors it is raised inside the script and reported as the mod's fault.
class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace quorvel
