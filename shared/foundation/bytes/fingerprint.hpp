#pragma once

#include <cstdint>

#include "shared/foundation/core/bytes.hpp"

namespace quorvel {

/// The 64-bit FNV-1a hash, which unlike `std::hash` is the same in every build. It tells contents apart; it is no
/// defence against forgery.
constexpr std::uint64_t Fingerprint(ByteSpan data) {
    std::uint64_t hash = 0xcbf29ce484222325;
    for (const std::uint8_t byte : data) {
        hash = (hash ^ byte) * 0x100000001b3;
    }
    return hash;
}

}  // namespace quorvel
