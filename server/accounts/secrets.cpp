#include "server/accounts/secrets.hpp"

#include <semaphore>
#include <stdexcept>

#include <sodium.h>

#include "shared/foundation/bytes/bytes.hpp"
#include "shared/foundation/text/unicode.hpp"

namespace quorvel::server {
namespace {

/// Each hash holds 64 MiB while it runs.
constexpr std::ptrdiff_t kHashesAtOnce = 4;

void Initialise() {
    static const int kInitialised = sodium_init();
    if (kInitialised < 0) {
        throw std::runtime_error("libsodium could not start");
    }
}

std::counting_semaphore<kHashesAtOnce>& Hashing() {
    static std::counting_semaphore<kHashesAtOnce> semaphore(kHashesAtOnce);
    return semaphore;
}

struct HashSlot {
    HashSlot() { Hashing().acquire(); }
    ~HashSlot() { Hashing().release(); }
    HashSlot(const HashSlot&) = delete;
    HashSlot& operator=(const HashSlot&) = delete;
};

}  // namespace

std::string RandomToken(int bytes) {
    Initialise();
    Bytes random(static_cast<std::size_t>(bytes));
    randombytes_buf(random.data(), random.size());
    return ToLower(SharedUtility::ByteArrayToHexString(random));
}

Bytes TokenDigest(std::string_view token) {
    Initialise();
    Bytes digest(crypto_hash_sha256_BYTES);
    crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(token.data()), token.size());
    return digest;
}

std::string HashPassword(std::string_view password, HashCost cost) {
    Initialise();
    const bool least = cost == HashCost::Least;
    std::string hash(crypto_pwhash_STRBYTES, '\0');
    const HashSlot slot;
    if (crypto_pwhash_str_alg(hash.data(), password.data(), password.size(),
                              least ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              least ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE,
                              crypto_pwhash_ALG_ARGON2ID13) != 0) {
        throw std::runtime_error("Out of memory while hashing a password");
    }
    hash.resize(hash.find('\0'));
    return hash;
}

bool VerifyPassword(std::string_view hash, std::string_view password) {
    Initialise();
    const std::string terminated(hash);
    const HashSlot slot;
    return crypto_pwhash_str_verify(terminated.c_str(), password.data(), password.size()) == 0;
}

}  // namespace quorvel::server
