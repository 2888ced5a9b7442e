#pragma once

#include "shared/model/mods/mod_files.hpp"

namespace quorvel::mods {

/// Loads each hook's file into a fresh interpreter whose prints go nowhere, so that code which does not compile or
/// fails as it loads is found before it replaces a working mod. Throws `LuaScriptError` for such code, code that
/// takes too long to compile or to run included, and `ServerException(ModFailed)` for a file that a `require` names
/// but the mod lacks.
void VerifyHookFiles(const ModCodeFiles& code);

}  // namespace quorvel::mods
