/*
 * Converts a mod's files between dictionaries keyed by name and compressed text, and checks the
 * special unit images among them. Each Pack function builds a document in memory, prints it and
 * compresses the text; its Unpack partner decompresses, parses and refills a dictionary. The two
 * halves of a pair must agree on the element and key names, since nothing else ties them together.
 * Validation is a separate step: unpacking does not run it.
 */
#include "shared/model/mods/mod_files.hpp"

#include <algorithm>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "shared/foundation/bytes/bytes.hpp"
#include "shared/foundation/codecs/compression_utility.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/fuzz_seeds.hpp"
#include "shared/foundation/json/json_value.hpp"
#include "shared/foundation/xml/xml_utility.hpp"

namespace quorvel {
namespace {

constexpr int kMaxSpecialUnitImages = 5;

// The match is case-sensitive: "SpecialUnitImages/a.png" counts, "specialunitimages/a.png" is
// treated as an ordinary file and is not checked.
bool IsSpecialUnitImage(std::string_view name) {
    return name.starts_with("SpecialUnitImages/");
}

std::optional<std::string> ValidateImage(std::string_view name, ByteSpan contents,
                                         const std::function<ImageSize(ByteSpan)>& getDimensions) {
    // The extension is tested before the decoder runs, so a wrongly named file costs no decoding.
    // "Tank.PNG" is refused, as the comparison is exact.
    if (!name.ends_with(".png")) {
        return fmt::format(R"(Special unit images must end in ".png".  Found a file named {})", name);
    }
    ImageSize size;
    try {
        size = getDimensions(contents);
    } catch (const std::exception&) {
        return fmt::format("Failed to parse image {}.  Please ensure it's a png and not corrupt.", name);
    }
    // Both limits are inclusive: 60x100 passes, while 61x100 and 60x101 fail.
    if (size.Width > SpecialUnitImageMaxWidth || size.Height > SpecialUnitImageMaxHeight) {
        return fmt::format("Special unit images cannot be greater than {}x{}.  {} is {}x{}", SpecialUnitImageMaxWidth,
                           SpecialUnitImageMaxHeight, name, size.Width, size.Height);
    }
    return std::nullopt;
}

}  // namespace

Bytes PackCodeFiles(const ModCodeFiles& files) {
    const XmlDocument document("Mod");
    for (const auto& [name, file] : files) {
        const XmlElement element = document.Root().AddChild("File");
        element.SetAttribute("Name", name);
        element.SetAttribute("Code", file.Code);
        element.SetAttribute("ETag", file.Etag);
    }
    return CompressionUtility::CompressString(document.Root().ToIndentedString());
}

Bytes PackOtherFiles(const ModOtherFiles& files) {
    // Starting from an explicit array keeps an empty dictionary an array in the output, which is
    // the shape UnpackOtherFiles demands.
    JsonValue array = JsonValue::array();
    for (const auto& [name, file] : files) {
        // The contents can be arbitrary bytes, which a JSON string cannot hold, so they travel as
        // base64.
        array.push_back(
            {{"Name", name}, {"Contents", SharedUtility::ToBase64String(file.Contents)}, {"ETag", file.Etag}});
    }
    return CompressionUtility::CompressString(JsonValueUtility::Print(array));
}

ModCodeFiles UnpackCodeFiles(ByteSpan packed) {
    using XmlUtility::UserFriendlyAttribute;
    const std::string text = CompressionUtility::DecompressString(packed);
    FuzzSeeds::Keep("mod_files", text);
    const XmlDocument document = XmlUtility::Parse(text);
    ModCodeFiles files;
    for (const XmlElement element : document.Root().Children()) {
        // Elements of another name are skipped rather than refused.
        if (element.Name() == "File") {
            std::string name = UserFriendlyAttribute(element, "Name");
            SharedUtility::Add(files, std::move(name),
                               {UserFriendlyAttribute(element, "Code"), UserFriendlyAttribute(element, "ETag")});
        }
    }
    return files;
}

ModOtherFiles UnpackOtherFiles(ByteSpan packed) {
    using JsonValueUtility::GetStringOrThrow;
    const std::string text = CompressionUtility::DecompressString(packed);
    // The check avoids building the joined string when nothing would keep it. The
    // count-and-character constructor is needed because a "\0" literal would convert to an empty
    // string.
    if (FuzzSeeds::Enabled()) {
        // Beside the code files in the one corpus, after the zero byte that ends them.
        FuzzSeeds::Keep("mod_files", std::string(1, '\0') + text);
    }
    const JsonValue array = JsonValueUtility::Parse(text);
    ModOtherFiles files;
    for (const JsonValue& file : JsonValueUtility::AsArrayOfObjectsOrThrow(array)) {
        std::string name = GetStringOrThrow(file, "Name");
        Bytes contents = SharedUtility::FromBase64String(GetStringOrThrow(file, "Contents"));
        SharedUtility::Add(files, std::move(name), {std::move(contents), GetStringOrThrow(file, "ETag")});
    }
    return files;
}

std::optional<std::string> ValidateOtherFiles(const ModOtherFiles& files,
                                              const std::function<ImageSize(ByteSpan)>& getDimensions) {
    // Five images pass and a sixth is refused. Counting first means that an overfull mod is turned
    // away before any image is decoded.
    if (std::ranges::count_if(Keys(files), IsSpecialUnitImage) > kMaxSpecialUnitImages) {
        return fmt::format("You cannot have more than {} special unit images.", kMaxSpecialUnitImages);
    }
    for (const auto& [name, file] : files) {
        if (!IsSpecialUnitImage(name)) {
            continue;
        }
        if (auto failReason = ValidateImage(name, file.Contents, getDimensions)) {
            return failReason;
        }
    }
    return std::nullopt;
}

}  // namespace quorvel
