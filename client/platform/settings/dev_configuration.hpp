#pragma once

/// For working on the game itself. The values come from the "developer." settings.
namespace quorvel::DevConfiguration {

/// Points the client at the developer's server, which signs the player out.
void Init();

/// Signs the developer's account in, with every feature unlocked, without asking the server or storing anything.
void DevSignIn();

}  // namespace quorvel::DevConfiguration
