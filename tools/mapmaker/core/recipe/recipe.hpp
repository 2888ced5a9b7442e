#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/mapmaker/core/geometry/shape.hpp"

namespace quorvel::mapmaker {

/// Some words and the numbers that follow them, as in "Great Britain -2 53".
struct Phrase {
    std::string Words;
    std::vector<double> Numbers;

    explicit Phrase(std::string_view text);

    double Number(size_t index) const;
    double NumberOr(size_t index, double fallback) const;
    /// The numbers from `first` on, in pairs.
    Path Points(size_t first = 0) const;
};

/// One line of a recipe: `keyword head: item, item, ...`.
struct Statement {
    std::string Keyword;
    std::string Head;
    /// Everything after the colon.
    std::string Body;
    /// File name and line, for messages.
    std::string Source;

    std::vector<std::string> Items() const;
};

/// The description of one map; docs/maps.md explains the statements.
class Recipe {
public:
    static Recipe Load(const std::filesystem::path& file);
    /// Included files are looked for in `file`'s folder.
    static Recipe Parse(std::string_view text, const std::filesystem::path& file);

    /// Visits the statements of these kinds in order. What `visit` throws is passed on with the statement's place.
    void ForEach(std::initializer_list<std::string_view> keywords,
                 const std::function<void(const Statement&)>& visit) const;
    /// The last statement of a kind.
    const Statement* Find(std::string_view keyword) const;
    const Statement& Require(std::string_view keyword) const;
    /// The items of all statements of a kind.
    std::vector<std::string> ItemsOf(std::string_view keyword) const;

private:
    std::vector<Statement> _statements;
};

std::string Trim(std::string_view text);
std::vector<std::string> Split(std::string_view text, char separator);
/// The texts before and after the first `separator`, trimmed.
std::optional<std::pair<std::string, std::string>> SplitOnce(std::string_view text, std::string_view separator);
/// Puts `word` in the place of the pattern's star: "Port *" and "Ash" make "Port Ash".
std::string FillPattern(std::string pattern, std::string_view word);
/// Reads ids and ranges, as in "1-43 60 except 2 7-9".
std::vector<int> ParseIds(std::string_view text);

}  // namespace quorvel::mapmaker
