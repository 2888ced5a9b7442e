/*
 * Turns recipe text into one flat list of statements and answers questions about it by keyword.
 * Load reads a file and hands the text to Parse, which joins continued lines, splits each into
 * keyword, head and body, and goes back to Load for an included file. The queries all run through
 * ForEach, so they see the statements in reading order. Heads and bodies stay plain text until a
 * caller reads them with Phrase, Items or ParseIds, and bad input is reported by throwing.
 */
#include "tools/mapmaker/core/recipe/recipe.hpp"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <fmt/format.h>

namespace quorvel::mapmaker {
namespace {

// Parse rejects a keyword that is not listed here, so a new kind of statement must be added before
// a stage can ask for it. "include" is absent because Parse handles it before this lookup.
constexpr std::string_view kKeywords[] = {
    "about",    "backdrop", "bonus",  "bonus-ids", "bonuses",     "boss",  "called", "canvas",    "cliffs",
    "coasts",   "copies",   "decor",  "enclose",   "endings",     "frame", "ids",    "hopscotch", "land",
    "map",      "modes",    "number", "crossings", "pin",         "route", "sea",    "seed",      "shape",
    "shallows", "stars",    "stems",  "style",     "territories", "worth", "wrap",
};

// Accepts text only if the whole of it is a number: "12" gives 12, while "12a", an empty text or a
// value too large for the type gives nothing. As an int, "3.5" fails too, because ".5" is left
// over.
template <class Number>
std::optional<Number> ParseNumber(std::string_view text) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? std::optional(value) : std::nullopt;
}

Statement ParseStatement(const std::string& line, std::string source) {
    // The colon is split off before the space, so a head may hold several words and a body may
    // hold more colons. "enclose North = 5: A, B" gives "enclose", "North = 5" and "A, B". Without
    // a colon the body is empty.
    const auto [front, body] = SplitOnce(line, ":").value_or(std::pair(line, ""));
    const auto [keyword, head] = SplitOnce(front, " ").value_or(std::pair(front, ""));
    return {keyword, head, body, std::move(source)};
}

}  // namespace

Phrase::Phrase(std::string_view text) {
    std::vector<std::string> words = Split(text, ' ');
    // Numbers are taken from the back until a word stops the loop, so a number in front of a word
    // stays in the name: "Area 51 north 5" gives the words "Area 51 north" and the number 5.
    while (const auto number = words.empty() ? std::nullopt : ParseNumber<double>(words.back())) {
        // The last number is read first, so each goes in at the front to restore the written
        // order.
        Numbers.insert(Numbers.begin(), *number);
        words.pop_back();
    }
    Words = fmt::format("{}", fmt::join(words, " "));
}

double Phrase::Number(size_t index) const {
    if (index >= Numbers.size()) {
        // The index counts from 0 but the message counts from 1.
        throw std::runtime_error(fmt::format("\"{}\" needs at least {} numbers", Words, index + 1));
    }
    return Numbers[index];
}

double Phrase::NumberOr(size_t index, double fallback) const {
    return index < Numbers.size() ? Numbers[index] : fallback;
}

Path Phrase::Points(size_t first) const {
    Path points;
    // The test for an empty path forces one round, so a phrase without numbers throws in Number
    // instead of giving an empty path. An odd count throws as well: with three numbers, the second
    // round asks for a fourth.
    for (size_t i = first; i < Numbers.size() || points.empty(); i += 2) {
        points.emplace_back(Number(i), Number(i + 1));
    }
    return points;
}

std::vector<std::string> Statement::Items() const {
    // Split drops empty pieces, so a trailing comma adds no item.
    return Split(Body, ',');
}

Recipe Recipe::Load(const std::filesystem::path& file) {
    std::ifstream stream(file);
    if (!stream) {
        throw std::runtime_error("cannot read " + file.string());
    }
    std::ostringstream text;
    text << stream.rdbuf();
    // Parse needs the path as well as the text: its file name goes into messages and its folder is
    // where includes are looked up.
    return Parse(text.str(), file);
}

Recipe Recipe::Parse(std::string_view text, const std::filesystem::path& file) {
    std::vector<std::pair<int, std::string>> lines;
    std::istringstream stream{std::string(text)};
    int number = 1;
    for (std::string line; std::getline(stream, line); ++number) {
        // A line that starts with a space continues the last statement kept, even across blank
        // lines and comments in between. An indented "#" is therefore text, not a comment.
        if (line.starts_with(' ') && !lines.empty()) {
            lines.back().second += line;
        } else if (!line.empty() && !line.starts_with('#')) {
            // A continued statement keeps the number of its first line.
            lines.emplace_back(number, line);
        }
    }

    Recipe recipe;
    for (const auto& [lineNumber, line] : lines) {
        Statement statement = ParseStatement(line, fmt::format("{}:{}", file.filename().string(), lineNumber));
        if (statement.Keyword == "include") {
            // Included statements land exactly where the include stands. That matters to Find,
            // where a later statement overrides an earlier one.
            std::ranges::move(Load(file.parent_path() / statement.Head)._statements,
                              std::back_inserter(recipe._statements));
        } else if (std::ranges::count(kKeywords, statement.Keyword) == 0) {
            // ForEach is not involved yet, so the place has to be put into the message here.
            throw std::runtime_error(fmt::format("{}: unknown statement \"{}\"", statement.Source, statement.Keyword));
        } else {
            recipe._statements.push_back(std::move(statement));
        }
    }
    return recipe;
}

void Recipe::ForEach(std::initializer_list<std::string_view> keywords,
                     const std::function<void(const Statement&)>& visit) const {
    // The order is that of the recipe, not of `keywords`: with two kinds, their statements come
    // mixed as written.
    for (const Statement& statement : _statements) {
        try {
            if (std::ranges::count(keywords, statement.Keyword) > 0) {
                visit(statement);
            }
        } catch (const std::exception& error) {
            throw std::runtime_error(fmt::format("{}: {}", statement.Source, error.what()));
        }
    }
}

const Statement* Recipe::Find(std::string_view keyword) const {
    // Each match overwrites the one before, so the last wins, and null means there was none. The
    // pointer leads into _statements and is good only as long as the recipe lives.
    const Statement* last = nullptr;
    ForEach({keyword}, [&](const Statement& statement) { last = &statement; });
    return last;
}

const Statement& Recipe::Require(std::string_view keyword) const {
    if (const Statement* statement = Find(keyword)) {
        return *statement;
    }
    throw std::runtime_error(fmt::format("the recipe needs a \"{}\" statement", keyword));
}

std::vector<std::string> Recipe::ItemsOf(std::string_view keyword) const {
    std::vector<std::string> items;
    ForEach({keyword},
            [&](const Statement& statement) { std::ranges::move(statement.Items(), std::back_inserter(items)); });
    return items;
}

std::string Trim(std::string_view text) {
    // Only spaces are trimmed. Text of nothing but spaces becomes empty.
    const size_t first = text.find_first_not_of(' ');
    return first == std::string_view::npos ? ""
                                           : std::string(text.substr(first, text.find_last_not_of(' ') + 1 - first));
}

std::vector<std::string> Split(std::string_view text, char separator) {
    std::vector<std::string> pieces;
    std::istringstream stream{std::string(text)};
    for (std::string piece; std::getline(stream, piece, separator);) {
        // Dropping empty pieces makes a run of separators count as one.
        if (piece = Trim(piece); !piece.empty()) {
            pieces.push_back(piece);
        }
    }
    return pieces;
}

std::optional<std::pair<std::string, std::string>> SplitOnce(std::string_view text, std::string_view separator) {
    const size_t at = text.find(separator);
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    return std::pair(Trim(text.substr(0, at)), Trim(text.substr(at + separator.size())));
}

std::string FillPattern(std::string pattern, std::string_view word) {
    // Only the first star is replaced; later ones stay in the name.
    const size_t star = pattern.find('*');
    if (star == std::string::npos) {
        throw std::runtime_error(fmt::format("the pattern \"{}\" has no star", pattern));
    }
    return pattern.replace(star, 1, word);
}

std::vector<int> ParseIds(std::string_view text) {
    // Both sides go through this function again, so the exceptions may hold ranges and an "except"
    // of their own: "1-9 except 3-5 except 4" removes 3 and 5 but keeps 4.
    if (const auto sides = SplitOnce(text, "except")) {
        std::vector<int> ids = ParseIds(sides->first);
        for (const int unwanted : ParseIds(sides->second)) {
            std::erase(ids, unwanted);
        }
        return ids;
    }
    std::vector<int> ids;
    for (const std::string& range : Split(text, ' ')) {
        // A single id is treated as a range from itself to itself. A range must be written without
        // spaces, since the text was already split at them.
        const auto [from, to] = SplitOnce(range, "-").value_or(std::pair(range, range));
        const auto first = ParseNumber<int>(from);
        const auto last = ParseNumber<int>(to);
        if (!first || !last) {
            throw std::runtime_error(fmt::format("\"{}\" is not an id or a range of ids", range));
        }
        // A range that runs backwards, such as "9-7" or "1-0", gives no ids and no error.
        for (int id = *first; id <= *last; ++id) {
            ids.push_back(id);
        }
    }
    return ids;
}

}  // namespace quorvel::mapmaker
