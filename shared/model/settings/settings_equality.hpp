#pragma once

#include <optional>
#include <string>

namespace quorvel {

class GameTemplate;

namespace GameTemplateSettingsEquality {

/// The first setting in which two templates differ, told for a log, or nothing when they are equal. Dates, cached
/// values, and what only some kinds of card, prerequisite or special unit carry do not count.
std::optional<std::string> FirstDifference(const GameTemplate& one, const GameTemplate& two);

inline bool AreEqual(const GameTemplate& one, const GameTemplate& two) {
    return !FirstDifference(one, two);
}

}  // namespace GameTemplateSettingsEquality

struct IgnoredSettings {
    bool NameAndPersonalMessage = false;
    bool BootTimeSettings = false;
    bool CoinSettings = false;
};

/// Whether two templates have the same rules, whatever their names, owners and invites.
bool TemplatesAreIdentical(const GameTemplate& one, const GameTemplate& two, IgnoredSettings ignored = {});

}  // namespace quorvel
