#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "shared/foundation/core/bytes.hpp"

namespace quorvel {

/// The two settings of the cipher for data kept on the device. They are secrets: never log them.
struct CipherSettings {
    std::string Key;                   ///< 16 ASCII characters.
    std::string InitializationVector;  ///< 16 hexadecimal digits.

    /// These settings, with each one that is unset taken from this installation's key file. That file is made on
    /// first use, readable by its owner alone.
    CipherSettings OrFromKeyFile(const std::filesystem::path& keyFile) const;
};

namespace ZkEncoding {

/// Two-key TripleDES in CBC mode with PKCS#7 padding.
Bytes Encrypt(std::string_view text, const CipherSettings& settings);
/// Throws `FormatError` for damaged data or, nearly always, for other settings.
std::string Decrypt(ByteSpan data, const CipherSettings& settings);

/// Two letters from "a" to "p" for each byte, the high four bits first. Anyone can reverse it, so a password in this
/// form is as secret as the password itself.
std::string ToString(ByteSpan data);
/// Nothing for a text of odd length, where `ToBytes` throws.
std::optional<Bytes> TryToBytes(std::string_view text);
Bytes ToBytes(std::string_view text);

/// Adds a fixed text to the given one, unit by UTF-16 unit. Throws std::out_of_range for more than 50 units.
std::string Obfuscate(std::string_view text);

}  // namespace ZkEncoding
}  // namespace quorvel
