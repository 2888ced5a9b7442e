#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

struct RegexOptions {
    bool IgnoreCase = false;
    /// `^` and `$` also match at line breaks.
    bool Multiline = false;
    /// `.` also matches a line break.
    bool DotMatchesNewline = false;
};

class RegexMatch;

/// A compiled pattern over UTF-8 text, in which `\w`, `\d` and `\s` know Unicode. Keep one in a function-local static.
class Regex {
public:
    /// Throws std::invalid_argument for a malformed pattern.
    explicit Regex(std::string_view pattern, RegexOptions options = {});

    bool IsMatch(std::string_view text) const;
    /// The first match that starts at or after the byte offset `from`.
    std::optional<RegexMatch> Match(std::string_view text, std::size_t from = 0) const;
    std::vector<RegexMatch> Matches(std::string_view text) const;

    /// Replaces every match; `$1` to `$9` stand for groups, `$0` for the whole match and `$$` for a dollar sign.
    std::string Replace(std::string_view text, std::string_view replacement) const;
    std::string Replace(std::string_view text, const std::function<std::string(const RegexMatch&)>& replacement) const;

    /// A pattern that matches exactly `text`.
    static std::string Escape(std::string_view text);

private:
    friend class RegexMatch;
    struct Compiled;
    std::shared_ptr<const Compiled> _compiled;
};

/// One match. It refers to the searched text, which must outlive it; group 0 is the whole match.
class RegexMatch {
public:
    /// Empty for a group that took no part in the match.
    std::string_view Group(int group = 0) const;
    std::string_view Group(std::string_view name) const;
    bool HasGroup(int group) const;

    /// Byte offsets in the searched text.
    std::size_t Begin(int group = 0) const;
    std::size_t End(int group = 0) const;

private:
    friend class Regex;
    RegexMatch(Regex regex, std::string_view text, std::vector<std::size_t> offsets);

    Regex _regex;
    std::string_view _text;
    std::vector<std::size_t> _offsets;
};

namespace SharedUtility {

/// A web address in running text. Its groups: what precedes it, the scheme, the rest from "://", what follows it.
inline constexpr std::string_view UrlRegex =
    R"((^|\s|\()(https?|ftp)(://[-A-Z0-9+&@#/%?=~_|\]\(\)!:,\.;]*[-A-Z0-9+&@#/%=~_|\]])($|\W))";
const Regex& AutoLinksRegex();

}  // namespace SharedUtility

}  // namespace quorvel
