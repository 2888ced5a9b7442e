#pragma once

#include <functional>
#include <map>
#include <string>

#include "tests/support/driver/driver.hpp"

namespace quorvel::gallery {

/// Puts a screen, filled with sample data, into the state to be pictured. It gets a fresh driver for each size.
using SetUp = std::function<void(test::Driver&)>;

/// Registers a screen. Define one at namespace scope in a file under samples/:
///
///     const Sample kSignIn("account/sign-in", [](test::Driver& ui) { ui.Show<SignInScene>(); });
struct Sample {
    Sample(std::string name, SetUp setUp);
};

/// Names a server as a player would have set one, for screens that show its address. Call it after the client exists.
void NameAServer();

/// By name. A name that was registered twice is in it twice.
const std::multimap<std::string, SetUp>& Samples();

}  // namespace quorvel::gallery
