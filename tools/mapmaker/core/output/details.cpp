/*
 * Turns a draft into the text of a JSON file that is readable line by line. The Describe overloads
 * map a record to an ordered JSON value, OneLine prints it without breaks, and List and
 * WriteDetails put the line breaks and outer braces in by hand. Links, members and scenarios refer
 * to territories by position in the draft, and IdsOf replaces those positions with ids in rising
 * order.
 */
#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "tools/mapmaker/core/output/output.hpp"

namespace quorvel::mapmaker {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::pair<LinkKind, const char*> kLinkKeys[] = {
    {LinkKind::Border, "connections"}, {LinkKind::SeaRoute, "seaRoutes"}, {LinkKind::Wrap, "wrapsHorizontally"}};

std::vector<int> IdsOf(const Draft& draft, const std::vector<Index>& territories) {
    std::vector<int> ids;
    for (const Index territory : territories) {
        ids.push_back(draft.Territories[territory].Id);
    }
    std::ranges::sort(ids);
    return ids;
}

Json Describe(const Draft& draft, const Territory& territory) {
    Json json{{"id", territory.Id},
              {"name", territory.Name},
              {"center", {std::lround(territory.Center.x), std::lround(territory.Center.y)}}};
    // Splits the links by kind into separate keys, in the order of the table. A kind without
    // neighbors gets no key at all rather than an empty list.
    for (const auto& [wanted, key] : kLinkKeys) {
        std::vector<Index> neighbors;
        for (const auto& [neighbor, kind] : territory.Links) {
            if (kind == wanted) {
                neighbors.push_back(neighbor);
            }
        }
        if (!neighbors.empty()) {
            json[key] = IdsOf(draft, neighbors);
        }
    }
    return json;
}

Json Describe(const Draft& draft, const Bonus& bonus) {
    return {{"id", bonus.Id},
            {"name", bonus.Name},
            {"amount", bonus.Amount},
            {"color", fmt::format("#{:06x}", bonus.Color)},
            {"territories", IdsOf(draft, bonus.Members)}};
}

Json Describe(const Draft& draft, const Distribution& mode) {
    Json json{{"id", mode.Id}, {"name", mode.Name}, {"description", mode.Description}};
    // A mode with one scenario lists its territories directly and drops the scenario's name.
    // Without scenarios, neither key is written.
    if (mode.Scenarios.size() == 1) {
        json["territories"] = IdsOf(draft, mode.Scenarios.front().Members);
        return json;
    }
    for (const Scenario& scenario : mode.Scenarios) {
        json["scenarios"].push_back({{"name", scenario.Name}, {"territories", IdsOf(draft, scenario.Members)}});
    }
    return json;
}

/// JSON on one line, with a space after each comma and colon.
std::string OneLine(const Json& json) {
    if (json.is_primitive()) {
        return json.dump();
    }
    std::vector<std::string> entries;
    for (const auto& [key, value] : json.items()) {
        // The key goes through Json so that it is quoted and escaped like a value. For arrays,
        // items() yields positions as keys, which are left out: {"center":[3,4]} becomes
        // {"center": [3, 4]}.
        entries.push_back((json.is_object() ? Json(key).dump() + ": " : "") + OneLine(value));
    }
    const std::string joined = fmt::format("{}", fmt::join(entries, ", "));
    return json.is_object() ? "{" + joined + "}" : "[" + joined + "]";
}

template <class Record>
std::string List(const Draft& draft, const char* key, const std::vector<Record>& records) {
    std::vector<std::string> lines;
    for (const Record& record : records) {
        lines.push_back("\n    " + OneLine(Describe(draft, record)));
    }
    // An empty list stays on one line as []; otherwise the closing bracket goes on a line of its
    // own.
    return fmt::format("\"{}\": [{}{}]", key, fmt::join(lines, ","), lines.empty() ? "" : "\n  ");
}

}  // namespace

std::string WriteDetails(const Draft& draft) {
    Json header{{"id", draft.Id},
                {"revision", draft.Revision},
                {"name", draft.Name},
                {"description", draft.Description},
                {"family", {{"id", draft.Id}, {"name", draft.Name}}}};
    if (draft.IsHopscotch) {
        header["hopscotch"] = true;
    }
    std::vector<std::string> entries;
    for (const auto& [key, value] : header.items()) {
        entries.push_back(fmt::format("\"{}\": {}", key, OneLine(value)));
    }

    // Copies are sorted, because positions stored in links and members would point at other
    // territories if the draft itself were reordered.
    std::vector<Territory> territories = draft.Territories;
    std::ranges::sort(territories, {}, &Territory::Id);
    // A territory is outlined in the colour of its first bonus, so the enclosing ones come last.
    std::vector<Bonus> bonuses = draft.Bonuses;
    // False sorts before true, so bonus 9 that encloses nothing comes before enclosing bonus 7.
    std::ranges::sort(bonuses, {}, [](const Bonus& bonus) { return std::pair(bonus.Encloses, bonus.Id); });
    entries.push_back(List(draft, "territories", territories));
    entries.push_back(List(draft, "bonuses", bonuses));
    entries.push_back(List(draft, "distributions", draft.Distributions));
    return fmt::format("{{\n  {}\n}}\n", fmt::join(entries, ",\n  "));
}

}  // namespace quorvel::mapmaker
