#pragma once

#include <string>

namespace quorvel::test {

class ClientDriver;

/// With QUORVEL_SCREENSHOTS naming a folder, saves what is on screen there at the desktop's size and the phone's,
/// then goes back to the desktop's size.
void SaveAtBothSizes(ClientDriver& game, const std::string& name);
/// The same at the size the screen has, named for it.
void SaveAsShown(ClientDriver& game, const std::string& name);

}  // namespace quorvel::test
