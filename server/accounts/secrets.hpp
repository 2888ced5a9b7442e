#pragma once

#include <string>
#include <string_view>

#include "server/net/server_options.hpp"
#include "shared/foundation/core/bytes.hpp"

// Passwords are kept only as Argon2id hashes, and login tokens only as digests, so that a copy of the database
// signs nobody in.

namespace quorvel::server {

/// `bytes` random bytes in lower-case hexadecimal.
std::string RandomToken(int bytes = 32);

/// What the database keeps of a token.
Bytes TokenDigest(std::string_view token);

/// Takes a while and a lot of memory on purpose; only a few run at once.
std::string HashPassword(std::string_view password, HashCost cost);
bool VerifyPassword(std::string_view hash, std::string_view password);

}  // namespace quorvel::server
