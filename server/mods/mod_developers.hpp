#pragma once

#include <string>
#include <string_view>

namespace quorvel::server {

class Store;

/// The operator's word on who may develop mods: an account with the flag creates mods and uploads their files.
/// The account is named by its e-mail address or its player number. Returns the line that says what was done, and
/// throws `std::invalid_argument` when no such account is open. A device that is signed in learns of the change at
/// its next sign-in.
std::string SetModDeveloper(Store& store, std::string_view account, bool enabled);

}  // namespace quorvel::server
