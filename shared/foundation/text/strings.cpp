#include "shared/foundation/text/strings.hpp"

#include <stdexcept>

#include <fmt/format.h>

#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/foundation/text/unicode.hpp"

namespace quorvel {
namespace {

constexpr std::size_t kNotFound = std::string_view::npos;

std::string NotFoundMessage(std::string_view haystack, std::string_view needle) {
    return fmt::format("Could not find {} in the {} characters searched", needle, Utf16Length(haystack));
}

std::size_t FindLast(std::string_view haystack, std::string_view needle) {
    const std::size_t at = haystack.rfind(needle);
    if (at == kNotFound) {
        Assert::Fail(NotFoundMessage(haystack, needle));
    }
    return at;
}

[[noreturn]] void ThrowMissingAffix(std::string_view text, std::string_view side, std::string_view affix,
                                    bool canLogContents) {
    throw std::runtime_error(canLogContents ? fmt::format(R"("{}" does not {} with "{}")", text, side, affix)
                                            : fmt::format("Does not {} with", side));
}

}  // namespace

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    return SharedUtility::JoinStrings(Split(text, from), to);
}

std::vector<std::string> Split(std::string_view text, std::string_view separator) {
    Assert::Fatal(!separator.empty(), "Empty separator");
    std::vector<std::string> parts;
    for (std::size_t at = text.find(separator); at != kNotFound; at = text.find(separator)) {
        parts.emplace_back(text.substr(0, at));
        text.remove_prefix(at + separator.size());
    }
    parts.emplace_back(text);
    return parts;
}

namespace SharedUtility {

std::optional<std::string> NullIfEmpty(std::optional<std::string_view> text) {
    if (!text || IsBlank(*text)) {
        return std::nullopt;
    }
    return std::string(*text);
}

std::string SubstringByIndex(std::string_view text, int start, int end) {
    if (start < 0 || end < start || end > Utf16Length(text)) {
        throw std::out_of_range(fmt::format("The text has no characters {} to {}", start, end));
    }
    return std::string(Utf16Prefix(text, end).substr(Utf16Prefix(text, start).size()));
}

bool SubstringMatch(std::string_view haystack, int indexAt, std::string_view needle) {
    const std::string_view before = Utf16Prefix(haystack, indexAt);
    return Utf16Length(before) == indexAt && haystack.substr(before.size()).starts_with(needle);
}

std::string Truncate(std::string_view text, int length) {
    return std::string(Utf16Prefix(text, length));
}

std::string Ellipse(std::string_view text, int length) {
    Assert::Fatal(length > 2);
    return Utf16Length(text) > length ? Truncate(text, length - 3) + "..." : std::string(text);
}

int NumOccurancesOf(std::string_view haystack, std::string_view needle) {
    int count = 0;
    for (std::size_t at = haystack.find(needle); at != kNotFound; at = haystack.find(needle, at + 1)) {
        ++count;
    }
    return count;
}

std::vector<std::string> SplitOnChar(std::string_view text, char separator) {
    std::vector<std::string> parts = Split(text, {&separator, 1});
    std::erase(parts, "");
    return parts;
}

std::string EverythingBeforeChar(std::string_view input, char character) {
    const std::size_t at = input.find(character);
    Assert::Fatal(at != kNotFound, input);
    return std::string(input.substr(0, at));
}

std::string EverythingBefore(std::string_view haystack, std::string_view needle,
                             const std::function<void()>& throwOpt) {
    const std::size_t at = haystack.find(needle);
    if (at == kNotFound) {
        if (throwOpt) {
            throwOpt();
        }
        throw std::runtime_error(NotFoundMessage(haystack, needle));
    }
    return std::string(haystack.substr(0, at));
}

std::string EverythingBeforeLast(std::string_view haystack, std::string_view needle) {
    return std::string(haystack.substr(0, FindLast(haystack, needle)));
}

std::string EverythingAfter(std::string_view haystack, std::string_view needle, bool canLogContents) {
    const std::size_t at = haystack.find(needle);
    if (at == kNotFound) {
        const std::string contents = canLogContents ? fmt::format(". Searched: {}", haystack) : "";
        Assert::Fail(NotFoundMessage(haystack, needle) + contents);
    }
    return std::string(haystack.substr(at + needle.size()));
}

std::string EverythingAfterLast(std::string_view haystack, std::string_view needle) {
    return std::string(haystack.substr(FindLast(haystack, needle) + needle.size()));
}

std::string RemoveFromStartOfString(std::string_view text, std::string_view toRemove, bool canLogContents) {
    if (!text.starts_with(toRemove)) {
        ThrowMissingAffix(text, "start", toRemove, canLogContents);
    }
    return std::string(text.substr(toRemove.size()));
}

std::string RemoveFromEndOfString(std::string_view text, std::string_view toRemove, bool canLogContents) {
    if (!text.ends_with(toRemove)) {
        ThrowMissingAffix(text, "end", toRemove, canLogContents);
    }
    return std::string(text.substr(0, text.size() - toRemove.size()));
}

}  // namespace SharedUtility

}  // namespace quorvel
