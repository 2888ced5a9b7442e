/*
 * Checks compression and encryption against fixed bytes, against themselves, and against the xz
 * and openssl command line tools, which must be installed along with a POSIX shell. Files pass
 * between the two sides through a temporary folder: WriteFile stores the input, RunTool converts
 * it, and ReadFile fetches the result. The remaining cases cover key files and the letter form of
 * bytes.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gmock/gmock.h>

#include "shared/foundation/bytes/bytes.hpp"
#include "shared/foundation/codecs/compression_utility.hpp"
#include "shared/foundation/codecs/zk_encoding.hpp"
#include "shared/foundation/core/guid.hpp"
#include "shared/foundation/core/lambda_disposal.hpp"
#include "shared/foundation/core/random.hpp"
#include "tests/support/binary.hpp"
#include "tests/support/paths.hpp"

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using namespace CompressionUtility;
using test::Hex;
using testing::StrEq;
using testing::ThrowsMessage;

void WriteFile(const fs::path& file, ByteSpan data) {
    // The stream is a temporary that closes at the end of the statement, so the data is on disk
    // before a tool opens the file.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

Bytes ReadFile(const fs::path& file) {
    // A file that can't be opened gives empty bytes rather than an error, so a missing output
    // shows up as a failed comparison.
    std::ifstream stream(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

/// Runs a command line tool of the build machine on files of the test's own folder, in that folder.
void RunTool(const test::TempDir& folder, const std::string& command) {
    // The directory changes only in the child shell. The path stands in single quotes, so it must
    // not contain one itself.
    const std::string line = "cd '" + folder.Path().string() + "' && " + command;
    // A fatal assertion leaves only this function; the calling test goes on to its comparison.
    ASSERT_EQ(std::system(line.c_str()), 0) << line;
}

TEST(Compression, StatesItsSettingsAndTheRealSize) {
    Bytes compressed = CompressString("abc");
    // The first 13 bytes are the header: one settings byte, a dictionary size of 4096 in four
    // bytes, and the unpacked size 3 in eight, all little-endian.
    compressed.resize(13);
    EXPECT_EQ(compressed, Hex("B5 00100000 0300000000000000"));
}

TEST(Compression, RoundTrips) {
    // The fixed seed gives the same random text on each run, so a failure can be repeated.
    const ScopedRandomSeed seed(1);
    for (const std::string& text :
         {std::string(), std::string("Île-de-France"), RandomUtility::GenerateToken(100'000, 100'000, true)}) {
        EXPECT_EQ(DecompressString(CompressString(text)), text);
    }
}

TEST(Compression, ReadsAStreamWithAnEndMarker) {
    // Made with `xz --format=lzma`.
    const Bytes stream = Hex("5D00008000FFFFFFFFFFFFFFFF003A1BC0051263AA7A256EA48398A0DFFFFF7DF00000");
    // The eight FF bytes in the header say that the size is unknown, so decoding has to stop at
    // the end marker.
    EXPECT_EQ(DecompressString(stream), "to arms, to arms, to arms");
}

TEST(Compression, SpeaksTheFormatOfTheCommandLineTool) {
    const ScopedRandomSeed seed(2);
    const std::string text = "Île-de-France " + RandomUtility::GenerateToken(20'000, 20'000, true);
    const test::TempDir folder;

    WriteFile(folder.Path() / "ours.lzma", CompressString(text));
    RunTool(folder, "xz --format=lzma --decompress --stdout ours.lzma > ours.txt");
    EXPECT_EQ(AsText(ReadFile(folder.Path() / "ours.txt")), text);

    WriteFile(folder.Path() / "theirs.txt", AsBytes(text));
    RunTool(folder, "xz --format=lzma --compress --stdout theirs.txt > theirs.lzma");
    EXPECT_EQ(DecompressString(ReadFile(folder.Path() / "theirs.lzma")), text);
}

TEST(Compression, RefusesDamagedAndOversizedData) {
    const Bytes whole = CompressBytes(Bytes(100'000, 7));
    // The returned lambda copies length but refers to whole, and nothing is decoded until it is
    // called.
    const auto cut = [&](std::size_t length) { return [&, length] { DecompressBytes({whole.data(), length}); }; };
    // Four bytes end inside the five that hold the settings and dictionary size, and ten end
    // inside the size field, hence the two messages.
    EXPECT_THAT(cut(4), ThrowsMessage<FormatError>(StrEq("input .lzma is too short")));
    EXPECT_THAT(cut(10), ThrowsMessage<FormatError>(StrEq("Can't Read 1")));
    EXPECT_THROW(cut(whole.size() / 2)(), FormatError);

    // The limit is inclusive: exactly 100000 bytes pass, and one byte less allowed is a failure.
    EXPECT_EQ(DecompressBytes(whole, 100'000).size(), 100'000U);
    EXPECT_THROW(DecompressBytes(whole, 99'999), FormatError);
    Bytes hugeDictionary = whole;
    // Byte 4 is the highest byte of the dictionary size, so this asks for about 4 GB and must be
    // refused.
    hugeDictionary[4] = 0xF0;
    EXPECT_THROW(DecompressBytes(hugeDictionary), FormatError);
}

TEST(Cipher, IsTwoKeyTripleDes) {
    // The key is 16 raw characters, while the vector is 16 hex digits standing for 8 bytes.
    const CipherSettings settings{"0123456789abcdef", "0011223344556677"};
    // Made with `openssl enc -des-ede-cbc`.
    const Bytes enciphered = Hex("DFE5A1FACCCB87E6F15901F6962C13A5");
    // The text is 9 bytes, as é takes two, and padding brings it to two blocks of 8.
    EXPECT_EQ(ZkEncoding::Encrypt("sign-iné", settings), enciphered);
    EXPECT_EQ(ZkEncoding::Decrypt(enciphered, settings), "sign-iné");
    EXPECT_EQ(ZkEncoding::Decrypt(ZkEncoding::Encrypt("", settings), settings), "");
    EXPECT_THROW(ZkEncoding::Decrypt(ByteSpan(enciphered).first(7), settings), FormatError);
    EXPECT_THROW(ZkEncoding::Decrypt(enciphered, {"fedcba9876543210", "0011223344556677"}), FormatError);
    EXPECT_THROW(ZkEncoding::Encrypt("x", CipherSettings()), AssertFailedException);
}

TEST(Cipher, SpeaksTheFormatOfTheCommandLineTool) {
    const test::TempDir folder;
    const CipherSettings settings = CipherSettings().OrFromKeyFile(folder.Path() / "cipher.key");
    // The tool wants both values in hex, so the raw key is converted and the vector is passed as
    // it stands.
    const std::string options = "-des-ede-cbc -K " + SharedUtility::ByteArrayToHexString(AsBytes(settings.Key)) +
                                " -iv " + settings.InitializationVector;
    const std::string text = "sign-in record é " + std::string(100, 'x');

    WriteFile(folder.Path() / "ours.bin", ZkEncoding::Encrypt(text, settings));
    RunTool(folder, "openssl enc -d " + options + " -in ours.bin -out ours.txt");
    EXPECT_EQ(AsText(ReadFile(folder.Path() / "ours.txt")), text);

    WriteFile(folder.Path() / "theirs.txt", AsBytes(text));
    RunTool(folder, "openssl enc " + options + " -in theirs.txt -out theirs.bin");
    EXPECT_EQ(ZkEncoding::Decrypt(ReadFile(folder.Path() / "theirs.bin"), settings), text);
}

TEST(Cipher, UnsetSettingsComeFromAPrivateKeyFile) {
    // The folder is only named here, not created, so generating a key also has to create it.
    const fs::path folder = fs::temp_directory_path() / Guid::NewGuid().ToString();
    const LambdaDisposal cleanUp([&] { fs::remove_all(folder); });
    const fs::path file = folder / "cipher.key";

    const CipherSettings configured{"0123456789abcdef", "0011223344556677"};
    // Settings that are already filled in win, and no key file is written for them.
    EXPECT_EQ(configured.OrFromKeyFile(file).Key, configured.Key);
    EXPECT_FALSE(fs::exists(file));

    const CipherSettings generated = CipherSettings().OrFromKeyFile(file);
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    // The second call has to load the stored key; a freshly generated one could not decrypt the
    // text.
    EXPECT_EQ(ZkEncoding::Decrypt(ZkEncoding::Encrypt("x", generated), CipherSettings().OrFromKeyFile(file)), "x");

    // This overwrites the stored key, after which a new one of full length is expected instead of
    // an error.
    std::ofstream(file) << "damaged";
    EXPECT_THAT(CipherSettings().OrFromKeyFile(file).Key,
                testing::AllOf(testing::SizeIs(16), testing::Ne(generated.Key)));
}

TEST(ZkEncoding, TextFormAndObfuscation) {
    // Each half byte becomes a letter from a for 0 to p for 15, so 1F is bp. An odd number of
    // letters can't be read back.
    EXPECT_EQ(ZkEncoding::ToString(Hex("00 1F F0")), "aabppa");
    EXPECT_EQ(ZkEncoding::ToBytes("aabppa"), Hex("00 1F F0"));
    EXPECT_THAT([] { ZkEncoding::ToBytes("abc"); }, ThrowsMessage<FormatError>(StrEq("ToBytes failed")));

    EXPECT_EQ(ZkEncoding::Obfuscate("!a"), "p\u00D7");
    // Fifty characters is the longest text accepted.
    EXPECT_NO_THROW(ZkEncoding::Obfuscate(std::string(50, 'x')));
    EXPECT_THROW(ZkEncoding::Obfuscate(std::string(51, 'x')), std::out_of_range);
}

}  // namespace
}  // namespace quorvel
