#pragma once

#include <string>
#include <vector>

namespace quorvel::test {

/// One line for each error dialog on screen and each text that says something failed or is still on its way ("Could
/// not connect", "Loading...", "(loading...)"): a finished screen shows neither.
std::vector<std::string> FindErrorsAndPlaceholders();

}  // namespace quorvel::test
