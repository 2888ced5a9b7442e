#include "client/platform/storage/stored_form.hpp"

#include <cerrno>

#include <fmt/format.h>

#include "shared/foundation/codecs/compression_utility.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/core/fuzz_seeds.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/text/unicode.hpp"

namespace quorvel {
namespace {

constexpr int kLongestUncompressed = 1000;

StoredForm AsIs(char letter, std::string_view text) {
    return {letter, Bytes(text.begin(), text.end())};
}

struct Encoder {
    bool SuppressCompression;
    std::string_view Area;
    std::string_view DebugKeyOpt;

    StoredForm operator()(const std::string& text) const {
        const int length = SuppressCompression ? 0 : Utf16Length(text);
        if (length <= kLongestUncompressed) {
            return AsIs('s', text);
        }
        if (DebugKeyOpt.empty()) {
            LoggingVM::Log(Area, "Beginning to compress {} length string", length);
        } else {
            LoggingVM::Log(Area, "Beginning to compress {} length string debug={}", length, DebugKeyOpt);
        }
        StoredForm form{'z', CompressionUtility::CompressString(text)};
        if (DebugKeyOpt.empty()) {
            LoggingVM::Log(Area, "Finished compresssing {} length string to {} bytes", length, form.Content.size());
        } else {
            LoggingVM::Log(Area, "Finished compresssing {} length string to {} bytes debug={}", length,
                           form.Content.size(), DebugKeyOpt);
        }
        return form;
    }

    StoredForm operator()(const Bytes& bytes) const {
        if (SuppressCompression || bytes.size() <= kLongestUncompressed) {
            return {'a', bytes};
        }
        return {'y', CompressionUtility::CompressBytes(bytes)};
    }

    StoredForm operator()(std::int32_t number) const { return AsIs('i', std::to_string(number)); }
    StoredForm operator()(bool flag) const { return AsIs('b', LoggingVM::Bool(flag)); }
    StoredForm operator()(std::int64_t number) const { return AsIs('l', std::to_string(number)); }
    StoredForm operator()(float number) const { return AsIs('f', SharedUtility::FloatToString(number)); }
};

std::optional<bool> TryParseBool(std::string_view text) {
    const std::string word = ToLower(Trim(text));
    return word == "true" || word == "false" ? std::optional(word == "true") : std::nullopt;
}

template <class T>
T Require(std::optional<T> parsed, std::string_view parser, std::string_view text) {
    if (!parsed) {
        throw FormatError(fmt::format("{} failed: {}", parser, SharedUtility::Ellipse(ToValidUtf8(text), 40)));
    }
    return *parsed;
}

}  // namespace

StoredForm StoredForm::Of(const StoredValue& value, bool suppressCompression, std::string_view area,
                          std::string_view debugKeyOpt) {
    return std::visit(Encoder{suppressCompression, area, debugKeyOpt}, value);
}

bool StoredForm::IsLetter(std::string_view text) {
    return text.size() == 1 && ContainsText("szayiblf", text);
}

bool StoredForm::IsBinary(char letter) {
    return letter == 'z' || letter == 'a' || letter == 'y';
}

StoredValue StoredForm::Value() const {
    const std::string_view text = AsText(Content);
    if (FuzzSeeds::Enabled()) {
        FuzzSeeds::Keep("local_storage", std::string(1, Letter) + std::string(text));
    }
    switch (Letter) {
        // A text is read as valid UTF-8 whether it was packed or not, so that writing it again keeps it.
        case 's': return ToValidUtf8(text);
        case 'z': return CompressionUtility::DecompressString(Content);
        case 'a': return Content;
        case 'y': return CompressionUtility::DecompressBytes(Content);
        case 'i': return Require(SharedUtility::TryParseInt(text), "IntParse", text);
        case 'b': return Require(TryParseBool(text), "BoolParse", text);
        case 'l': return Require(SharedUtility::TryParseLong(text), "LongParse", text);
        case 'f': return static_cast<float>(Require(SharedUtility::TryParseDouble(text), "FloatParse", text));
        default: throw FormatError(fmt::format("Corrupt type string: {}", Letter));
    }
}

void ThrowWriteFailure(const std::system_error& error, const std::filesystem::path& path) {
    switch (error.code().value()) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG: throw IOException(fmt::format("Disk full. Path {}", path.string()));
        case EACCES:
        case EPERM:
        case EROFS: throw UnauthorizedAccessException(fmt::format("Access to the path {} is denied", path.string()));
        default: throw IOException(error.what());
    }
}

}  // namespace quorvel
