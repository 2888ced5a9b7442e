#pragma once

#include <functional>
#include <map>
#include <string>

#include "tests/support/driver/driver.hpp"

namespace quorvel::gallery {

/// Puts a screen, filled with sample data, into the state to be pictured. It gets a fresh driver for each size.
using SetUp = std::function<void(test::Driver&)>;

/// What a sample pictures. A screen in its finished state shows no error and no placeholder, and the check fails on
/// one that does; the samples of an error dialog say so.
enum class Pictures { Content, AnError };

/// A registered screen.
struct SampleEntry {
    SetUp Open;
    Pictures Shows = Pictures::Content;
};

/// Registers a screen. Define one at namespace scope in a file under samples/:
///
///     const Sample kSignIn("account/sign-in", [](test::Driver& ui) { ui.Show<SignInScene>(); });
struct Sample {
    Sample(std::string name, SetUp setUp, Pictures shows = Pictures::Content);
};

/// Names a server as a player would have set one, for screens that show its address. Call it after the client exists.
void NameAServer();

/// By name. A name that was registered twice is in it twice.
const std::multimap<std::string, SampleEntry>& Samples();

}  // namespace quorvel::gallery
