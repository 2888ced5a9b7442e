#include "shared/foundation/codecs/zk_encoding.hpp"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <memory>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include "shared/foundation/bytes/bytes.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/text/unicode.hpp"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kBlockSize = 8;
constexpr std::size_t kSettingLength = 16;
constexpr char kAsciiOffset = 'a';
constexpr std::u16string_view kObfuscateString = u"Over hills and harbours the quiet banners advance.";
static_assert(kObfuscateString.size() == 50);

bool IsWellFormed(const CipherSettings& settings) {
    return settings.Key.size() == kSettingLength && settings.InitializationVector.size() == kSettingLength &&
           std::ranges::all_of(settings.InitializationVector, [](unsigned char c) { return std::isxdigit(c); });
}

Bytes SecureRandomBytes(std::size_t count) {
    Bytes bytes(count);
    Assert::Fatal(RAND_bytes(bytes.data(), static_cast<int>(count)) == 1, "No source of secure random numbers");
    return bytes;
}

CipherSettings GenerateSettings() {
    return {SharedUtility::ToBase64String(SecureRandomBytes(kSettingLength * 3 / 4)),
            SharedUtility::ByteArrayToHexString(SecureRandomBytes(kBlockSize))};
}

/// The file is made inside a private folder and then moved, so that at no moment can another user open it.
void WriteKeyFile(const fs::path& keyFile, const CipherSettings& settings) {
    const fs::path folder = fs::path(keyFile) += ".new";
    const fs::path draft = folder / "key";
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_all);

    std::ofstream file(draft);
    file << settings.Key << '\n' << settings.InitializationVector << '\n';
    file.close();
    if (!file) {
        throw std::runtime_error("Cannot write " + keyFile.string());
    }
    fs::permissions(draft, fs::perms::owner_read | fs::perms::owner_write);
    fs::rename(draft, keyFile);
    fs::remove(folder);
}

CipherSettings InstallationSettings(const fs::path& keyFile) {
    CipherSettings settings;
    std::ifstream(keyFile) >> settings.Key >> settings.InitializationVector;
    if (!IsWellFormed(settings)) {
        settings = GenerateSettings();
        WriteKeyFile(keyFile, settings);
    }
    return settings;
}

enum class Direction { Decrypt = 0, Encrypt = 1 };

Bytes RunCipher(Direction direction, ByteSpan input, const CipherSettings& settings) {
    Assert::Fatal(IsWellFormed(settings), "The cipher needs a key of 16 characters and a vector of 16 hex digits");
    const Bytes vector = SharedUtility::HexStringToByteArray(settings.InitializationVector);
    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> cipher(EVP_CIPHER_CTX_new(),
                                                                                 EVP_CIPHER_CTX_free);
    Assert::Fatal(cipher && EVP_CipherInit_ex(cipher.get(), EVP_des_ede_cbc(), nullptr, AsBytes(settings.Key).data(),
                                              vector.data(), static_cast<int>(direction)),
                  "TripleDES is not available");

    Bytes output(input.size() + kBlockSize);
    int body = 0;
    int tail = 0;
    if (!EVP_CipherUpdate(cipher.get(), output.data(), &body, input.data(), static_cast<int>(input.size())) ||
        !EVP_CipherFinal_ex(cipher.get(), output.data() + body, &tail)) {
        throw FormatError("The data is damaged or was enciphered under another key");
    }
    output.resize(body + tail);
    return output;
}

}  // namespace

CipherSettings CipherSettings::OrFromKeyFile(const fs::path& keyFile) const {
    if (!Key.empty() && !InitializationVector.empty()) {
        return *this;
    }
    const CipherSettings stored = InstallationSettings(keyFile);
    return {Key.empty() ? stored.Key : Key,
            InitializationVector.empty() ? stored.InitializationVector : InitializationVector};
}

namespace ZkEncoding {

Bytes Encrypt(std::string_view text, const CipherSettings& settings) {
    return RunCipher(Direction::Encrypt, AsBytes(text), settings);
}

std::string Decrypt(ByteSpan data, const CipherSettings& settings) {
    return ToValidUtf8(AsText(RunCipher(Direction::Decrypt, data, settings)));
}

std::string ToString(ByteSpan data) {
    std::string text;
    for (const std::uint8_t byte : data) {
        text += static_cast<char>(kAsciiOffset + (byte >> 4));
        text += static_cast<char>(kAsciiOffset + (byte & 0xF));
    }
    return text;
}

std::optional<Bytes> TryToBytes(std::string_view text) {
    if (text.size() % 2 != 0) {
        return std::nullopt;
    }
    const auto fourBits = [](char letter) { return (letter - kAsciiOffset) & 0xF; };
    Bytes data;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        data.push_back(static_cast<std::uint8_t>(fourBits(text[i]) << 4 | fourBits(text[i + 1])));
    }
    return data;
}

Bytes ToBytes(std::string_view text) {
    if (auto data = TryToBytes(text)) {
        return *std::move(data);
    }
    throw FormatError("ToBytes failed");
}

std::string Obfuscate(std::string_view text) {
    std::u16string units = ToUtf16(text);
    for (std::size_t i = 0; i < units.size(); ++i) {
        units[i] = static_cast<char16_t>(units[i] + kObfuscateString.at(i));
    }
    return FromUtf16(units);
}

}  // namespace ZkEncoding
}  // namespace quorvel
