#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "shared/protocol/messaging/auth.hpp"

/// Takes over, once, what the former client left behind. Nothing here throws: failures are logged.
namespace quorvel::ReadBackcompatStorage {

struct FormerSignIn {
    std::string Email;
    EncodedAuth Auth;
};

std::filesystem::path InternalPath();

/// The former sign-in, whose files are then deleted.
std::optional<FormerSignIn> MigrateAuthData();

/// The former single-player results. Call it before the sign-in is restored.
void MigrateLevelData();

/// Lists a folder and all below it in the log.
void Enumerate(const std::filesystem::path& path, bool getSizes);

}  // namespace quorvel::ReadBackcompatStorage
