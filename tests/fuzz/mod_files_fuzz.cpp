// A mod's files as a mod carries them and the device and the server keep them: the Lua files in their XML document,
// then, after a zero byte, the other files in their JSON list. Both are packed as they are stored, unpacked, and
// checked as an upload is: each hook's file is loaded in a sandbox of its own, which runs only its top level, and the
// special units' images are measured.
#include <algorithm>
#include <string>

#include "shared/foundation/codecs/compression_utility.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/xml/xml_utility.hpp"
#include "shared/model/mods/mod_files.hpp"
#include "shared/model/mods/script_error.hpp"
#include "shared/mods/checks/mod_verification.hpp"
#include "shared/mods/host/lua_script.hpp"
#include "tests/fuzz/any_refusal.hpp"
#include "tests/fuzz/fuzz_input.hpp"

using namespace quorvel;

namespace {

/// Reads a PNG image's size from its header, as the server does.
ImageSize HeaderSize(ByteSpan bytes) {
    if (bytes.size() < 24 || bytes[0] != 0x89 || bytes[1] != 'P') {
        throw FormatError("Not a PNG image");
    }
    return {.Width = bytes[19], .Height = bytes[23]};
}

bool XmlCanHold(const std::pair<std::string, ModCodeFile>& file) {
    for (const std::string* text : {&file.first, &file.second.Code, &file.second.Etag}) {
        if (XmlUtility::ToXmlSafeString(*text) != *text) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz::Text(data, size);
    const std::size_t split = input.find('\0');
    const std::string_view code = input.substr(0, split);
    const std::string_view other = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);

    if (!code.empty()) {
        std::optional<ModCodeFiles> files;
        fuzz::RefusedAny([&] { files = UnpackCodeFiles(CompressionUtility::CompressString(code)); });
        if (files) {
            fuzz::RefusedAny([&] { mods::VerifyHookFiles(*files); });
            // XML cannot hold some characters, which the writer drops; anything else must come back as it went.
            if (std::ranges::all_of(*files, XmlCanHold)) {
                fuzz::Check(UnpackCodeFiles(PackCodeFiles(*files)) == *files, "code files pack and unpack unchanged");
            }
        }
    }
    if (!other.empty()) {
        std::optional<ModOtherFiles> files;
        fuzz::RefusedAny([&] { files = UnpackOtherFiles(CompressionUtility::CompressString(other)); });
        if (files) {
            ValidateOtherFiles(*files, HeaderSize);
            fuzz::Check(UnpackOtherFiles(PackOtherFiles(*files)) == *files, "other files pack and unpack unchanged");
        }
    }
    return 0;
}
