#include "shared/foundation/text/unicode.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>

#include <fmt/format.h>
#include <unicode/coll.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include "shared/foundation/core/assert.hpp"

namespace quorvel {
namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

/// Negative for a malformed sequence.
UChar32 Decode(std::string_view text, std::size_t& offset) {
    const std::string_view rest = text.substr(offset, U8_MAX_LENGTH);
    Assert::Fatal(!rest.empty(), "Read past the end of a text");
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(rest.data());
    std::int32_t used = 0;
    UChar32 character = 0;
    U8_NEXT(bytes, used, static_cast<std::int32_t>(rest.size()), character);
    offset += used;
    return character;
}

template <class Mapping>
std::string MapCharacters(std::string_view text, Mapping mapping) {
    std::string mapped;
    mapped.reserve(text.size());
    for (std::size_t offset = 0; offset < text.size();) {
        AppendCodePoint(mapped, mapping(NextCodePoint(text, offset)));
    }
    return mapped;
}

std::string FoldCase(std::string_view text) {
    return MapCharacters(text, [](char32_t character) { return u_foldCase(character, U_FOLD_CASE_DEFAULT); });
}

std::string_view WithoutLeadingSpace(std::string_view text) {
    std::size_t start = 0;
    for (std::size_t next = 0; next < text.size() && IsWhiteSpace(NextCodePoint(text, next));) {
        start = next;
    }
    return text.substr(start);
}

std::string_view WithoutTrailingSpace(std::string_view text) {
    std::size_t end = 0;
    for (std::size_t next = 0; next < text.size();) {
        if (!IsWhiteSpace(NextCodePoint(text, next))) {
            end = next;
        }
    }
    return text.substr(0, end);
}

const icu::Collator& RootCollator() {
    static const std::unique_ptr<icu::Collator> collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> created(icu::Collator::createInstance(icu::Locale::getRoot(), status));
        Assert::Fatal(U_SUCCESS(status), "No collation data: {}", u_errorName(status));
        return created;
    }();
    return *collator;
}

}  // namespace

int Utf16Length(std::string_view text) {
    int units = 0;
    for (std::size_t offset = 0; offset < text.size();) {
        units += U16_LENGTH(NextCodePoint(text, offset));
    }
    return units;
}

std::string_view Utf16Prefix(std::string_view text, int units) {
    std::size_t end = 0;
    for (std::size_t next = 0; next < text.size() && units > 0; end = next) {
        units -= U16_LENGTH(NextCodePoint(text, next));
        if (units < 0) {
            break;
        }
    }
    return text.substr(0, end);
}

char32_t NextCodePoint(std::string_view text, std::size_t& offset) {
    const UChar32 character = Decode(text, offset);
    return character < 0 ? kReplacementCharacter : static_cast<char32_t>(character);
}

void AppendCodePoint(std::string& text, char32_t character) {
    if (character > UCHAR_MAX_VALUE || U_IS_SURROGATE(character)) {
        character = kReplacementCharacter;
    }
    char bytes[U8_MAX_LENGTH];
    std::size_t length = 0;
    U8_APPEND_UNSAFE(bytes, length, character);
    text.append(bytes, length);
}

std::u32string ToCodePoints(std::string_view text) {
    std::u32string characters;
    for (std::size_t offset = 0; offset < text.size();) {
        characters += NextCodePoint(text, offset);
    }
    return characters;
}

std::string FromCodePoints(std::u32string_view characters) {
    std::string text;
    for (const char32_t character : characters) {
        AppendCodePoint(text, character);
    }
    return text;
}

std::u16string ToUtf16(std::string_view text) {
    std::u16string units;
    for (std::size_t offset = 0; offset < text.size();) {
        const char32_t character = NextCodePoint(text, offset);
        if (U_IS_BMP(character)) {
            units += static_cast<char16_t>(character);
        } else {
            units += {U16_LEAD(character), U16_TRAIL(character)};
        }
    }
    return units;
}

std::string FromUtf16(std::u16string_view units) {
    std::string text;
    for (std::size_t offset = 0; offset < units.size();) {
        UChar32 character = 0;
        U16_NEXT(units, offset, units.size(), character);
        AppendCodePoint(text, character);
    }
    return text;
}

bool IsValidUtf8(std::string_view text) {
    for (std::size_t offset = 0; offset < text.size();) {
        if (Decode(text, offset) < 0) {
            return false;
        }
    }
    return true;
}

std::string ToValidUtf8(std::string_view text) {
    // Most text read is ASCII, which is valid as it stands: every request's login and strings pass through here.
    if (std::ranges::all_of(text, [](char byte) { return static_cast<unsigned char>(byte) < 0x80; })) {
        return std::string(text);
    }
    return MapCharacters(text, std::identity());
}

bool IsWhiteSpace(char32_t character) {
    return u_isUWhiteSpace(character);
}

bool IsLetter(char32_t character) {
    return u_isalpha(character);
}

bool IsLetterOrDigit(char32_t character) {
    return u_isalnum(character);
}

bool IsBlank(std::string_view text) {
    return WithoutLeadingSpace(text).empty();
}

std::string ToLower(std::string_view text) {
    return MapCharacters(text, u_tolower);
}

std::string ToUpper(std::string_view text) {
    return MapCharacters(text, u_toupper);
}

bool EqualsIgnoreCase(std::string_view first, std::string_view second) {
    return FoldCase(first) == FoldCase(second);
}

bool ContainsIgnoreCase(std::string_view haystack, std::string_view needle) {
    return FoldCase(haystack).find(FoldCase(needle)) != std::string::npos;
}

std::string Trim(std::string_view text) {
    return TrimEnd(WithoutLeadingSpace(text));
}

std::string TrimEnd(std::string_view text) {
    return std::string(WithoutTrailingSpace(text));
}

namespace SharedUtility {

int CompareStrings(std::string_view first, std::string_view second, bool caseSensitive) {
    if (!caseSensitive) {
        return CompareStrings(ToLower(first), ToLower(second), true);
    }
    UErrorCode status = U_ZERO_ERROR;
    return RootCollator().compareUTF8(first, second, status);
}

bool IsSpace(char32_t character) {
    constexpr std::u32string_view kScattered =
        U" \u00A0\u00AD\u02DE\u1361\u1680\u180E\u200D\u202F\u205F\u2800\u3000\u3164\uFEFF\uFFFC";
    return (character >= 0x2000 && character <= 0x200B) || kScattered.find(character) != std::u32string_view::npos;
}

bool IsVowel(char32_t character) {
    return std::u32string_view(U"aeiouAEIOU").find(character) != std::u32string_view::npos;
}

bool IsControlCharacter(char32_t character) {
    return u_charType(character) == U_CONTROL_CHAR;
}

bool IsInvisibleOrDirectionControl(char32_t character) {
    const auto c = static_cast<UChar32>(character);
    if (u_hasBinaryProperty(c, UCHAR_VARIATION_SELECTOR)) {
        return false;
    }
    return u_charType(c) == U_FORMAT_CHAR || u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) ||
           u_hasBinaryProperty(c, UCHAR_BIDI_CONTROL);
}

int MostMarksOnOneCharacter(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    icu::UnicodeString decomposed;
    if (U_SUCCESS(status)) {
        decomposed = nfd->normalize(icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), text.size())), status);
    }
    if (U_FAILURE(status)) {
        decomposed = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), text.size()));
    }
    int most = 0;
    int run = 0;
    for (std::int32_t i = 0; i < decomposed.length(); i = decomposed.moveIndex32(i, 1)) {
        const std::int8_t type = u_charType(decomposed.char32At(i));
        run = type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK ? run + 1 : 0;
        most = std::max(most, run);
    }
    return most;
}

std::string ReplaceUnicodeSpaces(std::string_view input) {
    return MapCharacters(input, [](char32_t character) { return IsSpace(character) ? U' ' : character; });
}

std::string SmartTrim(std::string_view input) {
    return Trim(ReplaceUnicodeSpaces(input));
}

}  // namespace SharedUtility

namespace {

/// The characters that are not drawn but change how the text around them reads, the separators of lines and
/// paragraphs among them; the joiners of letters and emoji stay.
bool IsShownAsItsCode(char32_t character) {
    if (character == U'\u200C' || character == U'\u200D') {
        return false;
    }
    return SharedUtility::IsInvisibleOrDirectionControl(character) || character == U'\u2028' || character == U'\u2029';
}

}  // namespace

std::string ShownLiterally(std::string_view text, bool keepLines, std::size_t mostBytes) {
    const std::string_view kept = text.substr(0, mostBytes);
    std::string shown;
    shown.reserve(kept.size());
    for (std::size_t offset = 0; offset < kept.size();) {
        const char32_t character = NextCodePoint(kept, offset);
        const bool lineBreak = character == U'\n' || character == U'\t';
        if (lineBreak && keepLines) {
            AppendCodePoint(shown, character);
        } else if (character == U'\n') {
            shown += "\\n";
        } else if (character == U'\t') {
            shown += "\\t";
        } else if (character == U'\r') {
            shown += "\\r";
        } else if (character < 0x20 || (character >= 0x7F && character <= 0x9F)) {
            shown += fmt::format("\\x{:02X}", static_cast<std::uint32_t>(character));
        } else if (IsShownAsItsCode(character)) {
            shown += fmt::format("\\u{{{:04X}}}", static_cast<std::uint32_t>(character));
        } else {
            AppendCodePoint(shown, character);
        }
    }
    if (kept.size() < text.size()) {
        shown += "\u2026";
    }
    return shown;
}

}  // namespace quorvel
