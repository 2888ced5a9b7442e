#pragma once

#include <string>

namespace quorvel::engine {

/// The calls that led here, the innermost first, a line each: the function's name where the program makes it known,
/// else its module and offset. `skip` leaves out that many of the innermost calls besides this one.
std::string CurrentStackTrace(int skip = 0);

}  // namespace quorvel::engine
