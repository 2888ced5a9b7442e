#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

inline bool ContainsText(std::string_view haystack, std::string_view needle) {
    return haystack.find(needle) != std::string_view::npos;
}
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);
/// Every part between separators, the empty ones too.
std::vector<std::string> Split(std::string_view text, std::string_view separator);

namespace SharedUtility {

/// Nothing for a text that is empty or only white space.
std::optional<std::string> NullIfEmpty(std::optional<std::string_view> text);

// Indices and lengths count UTF-16 units.

std::string SubstringByIndex(std::string_view text, int start, int end);
bool SubstringMatch(std::string_view haystack, int indexAt, std::string_view needle);
std::string Truncate(std::string_view text, int length);
/// Cuts a text that is too long so that it fits with "..." at its end.
std::string Ellipse(std::string_view text, int length);

/// Overlapping occurrences count.
int NumOccurancesOf(std::string_view haystack, std::string_view needle);
/// Empty parts are dropped.
std::vector<std::string> SplitOnChar(std::string_view text, char separator);

// These throw when what they look for is missing, and quote the text only if `canLogContents` allows it.

std::string EverythingBeforeChar(std::string_view input, char character);
/// `throwOpt` may throw an error of the caller's own first.
std::string EverythingBefore(std::string_view haystack, std::string_view needle,
                             const std::function<void()>& throwOpt = {});
std::string EverythingBeforeLast(std::string_view haystack, std::string_view needle);
std::string EverythingAfter(std::string_view haystack, std::string_view needle, bool canLogContents = false);
std::string EverythingAfterLast(std::string_view haystack, std::string_view needle);
std::string RemoveFromStartOfString(std::string_view text, std::string_view toRemove, bool canLogContents = false);
std::string RemoveFromEndOfString(std::string_view text, std::string_view toRemove, bool canLogContents = false);

}  // namespace SharedUtility

}  // namespace quorvel
