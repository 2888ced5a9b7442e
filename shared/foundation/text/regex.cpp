#include "shared/foundation/text/regex.hpp"

#include <array>
#include <stdexcept>
#include <utility>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <fmt/format.h>
#include <pcre2.h>

#include "shared/foundation/text/unicode.hpp"

namespace quorvel {
namespace {

/// PCRE2 refuses a null pointer even for an empty text.
PCRE2_SPTR Units(std::string_view text) {
    return reinterpret_cast<PCRE2_SPTR>(text.empty() ? "" : text.data());
}

std::string ErrorText(int error) {
    std::array<PCRE2_UCHAR, 256> message{};
    pcre2_get_error_message(error, message.data(), message.size());
    return reinterpret_cast<const char*>(message.data());
}

std::uint32_t CompileFlags(RegexOptions options) {
    return PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF | (options.IgnoreCase ? PCRE2_CASELESS : 0) |
           (options.Multiline ? PCRE2_MULTILINE : 0) | (options.DotMatchesNewline ? PCRE2_DOTALL : 0);
}

std::string ExpandGroups(std::string_view replacement, const RegexMatch& match) {
    std::string expanded;
    for (std::size_t i = 0; i < replacement.size(); ++i) {
        const char named = replacement[i] == '$' && i + 1 < replacement.size() ? replacement[i + 1] : '\0';
        if (named >= '0' && named <= '9') {
            expanded += match.Group(named - '0');
            ++i;
        } else {
            expanded += replacement[i];
            i += named == '$' ? 1 : 0;
        }
    }
    return expanded;
}

}  // namespace

struct Regex::Compiled {
    std::unique_ptr<pcre2_code, decltype(&pcre2_code_free)> Code;
};

Regex::Regex(std::string_view pattern, RegexOptions options) {
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    Compiled compiled{
        {pcre2_compile(Units(pattern), pattern.size(), CompileFlags(options), &error, &errorOffset, nullptr),
         pcre2_code_free}};
    if (!compiled.Code) {
        throw std::invalid_argument(fmt::format("Bad pattern {} at {}: {}", pattern, errorOffset, ErrorText(error)));
    }
    // The interpreter validates the whole rest of the text before each match, which makes finding them all quadratic.
    // It remains for machines without the JIT, and for searches that outgrow the JIT's small stack.
    pcre2_jit_compile(compiled.Code.get(), PCRE2_JIT_COMPLETE);
    _compiled = std::make_shared<const Compiled>(std::move(compiled));
}

bool Regex::IsMatch(std::string_view text) const {
    return Match(text).has_value();
}

std::optional<RegexMatch> Regex::Match(std::string_view text, std::size_t from) const {
    const std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> data(
        pcre2_match_data_create_from_pattern(_compiled->Code.get(), nullptr), pcre2_match_data_free);
    const auto search = [&](std::uint32_t flags) {
        return pcre2_match(_compiled->Code.get(), Units(text), text.size(), from, flags, data.get(), nullptr);
    };
    int result = search(0);
    if (result == PCRE2_ERROR_JIT_STACKLIMIT) {
        result = search(PCRE2_NO_JIT);
    }
    if (result == PCRE2_ERROR_NOMATCH) {
        return std::nullopt;
    }
    if (result < 0) {
        throw std::runtime_error("Pattern search failed: " + ErrorText(result));
    }
    const PCRE2_SIZE* offsets = pcre2_get_ovector_pointer(data.get());
    return RegexMatch(*this, text, {offsets, offsets + 2 * pcre2_get_ovector_count(data.get())});
}

std::vector<RegexMatch> Regex::Matches(std::string_view text) const {
    std::vector<RegexMatch> matches;
    std::size_t from = 0;
    while (const std::optional<RegexMatch> match = Match(text, from)) {
        matches.push_back(*match);
        from = match->End();
        if (match->Group().empty()) {
            if (from == text.size()) {
                break;
            }
            NextCodePoint(text, from);
        }
    }
    return matches;
}

std::string Regex::Replace(std::string_view text, std::string_view replacement) const {
    return Replace(text, [&](const RegexMatch& match) { return ExpandGroups(replacement, match); });
}

std::string Regex::Replace(std::string_view text,
                           const std::function<std::string(const RegexMatch&)>& replacement) const {
    std::string result;
    std::size_t copied = 0;
    for (const RegexMatch& match : Matches(text)) {
        result += text.substr(copied, match.Begin() - copied);
        result += replacement(match);
        copied = match.End();
    }
    result += text.substr(copied);
    return result;
}

std::string Regex::Escape(std::string_view text) {
    constexpr std::string_view kSpecial = R"(\^$.|?*+()[]{}-)";
    std::string pattern;
    for (const char character : text) {
        if (kSpecial.find(character) != std::string_view::npos) {
            pattern += '\\';
        }
        pattern += character;
    }
    return pattern;
}

RegexMatch::RegexMatch(Regex regex, std::string_view text, std::vector<std::size_t> offsets)
    : _regex(std::move(regex)), _text(text), _offsets(std::move(offsets)) {}

std::string_view RegexMatch::Group(int group) const {
    return HasGroup(group) ? _text.substr(Begin(group), End(group) - Begin(group)) : std::string_view();
}

std::string_view RegexMatch::Group(std::string_view name) const {
    const std::string terminated(name);
    const int group = pcre2_substring_number_from_name(_regex._compiled->Code.get(), Units(terminated));
    if (group < 0) {
        throw std::out_of_range("The pattern has no group " + terminated);
    }
    return Group(group);
}

bool RegexMatch::HasGroup(int group) const {
    return Begin(group) != PCRE2_UNSET;
}

std::size_t RegexMatch::Begin(int group) const {
    return _offsets.at(2 * group);
}

std::size_t RegexMatch::End(int group) const {
    return _offsets.at(2 * group + 1);
}

const Regex& SharedUtility::AutoLinksRegex() {
    static const Regex regex(UrlRegex, {.IgnoreCase = true, .Multiline = true});
    return regex;
}

}  // namespace quorvel
