/*
 * Builds the level path once and answers questions about it by position. Levels holds the order,
 * PositionOf turns a template into its index there, and NextLevel and IsUnlocked look one step
 * forward or back from that index. Gold stars come from the built-in template or from the
 * community level's data, and TallyText counts a player's results with the same rules.
 */
#include "shared/singleplayer/levels/level_progression.hpp"

#include <algorithm>
#include <vector>

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/levels/level_results.hpp"
#include "shared/singleplayer/levels/non_built_in_level_data.hpp"

namespace quorvel::LevelProgression {
namespace {

std::vector<TemplateIDType> LoadLevelProgression() {
    using namespace BuiltInTemplate;
    std::vector levels{Tutorial, First, Fog,   Rnf,  Wst,  Ebc,   Bc,   SIntro, Boss1,   Cmdr, Prior, Airc,
                       Trans,    Midd,  Bonus, Prog, Comm, Boss2, LD,   Oasg,   Nosplit, HFog, EFog,  Bomb,
                       Offens,   Rnd,   Boss3, Dly,  MA,   MAI,   Hops, Cap,    Gift,    Dip,  Snc,   Boss4};
    // Community levels go after the built-in ones, so adding one leaves the positions of the
    // campaign unchanged.
    for (const NonBuiltInLevelData& level : NonBuiltInLevelData::All()) {
        levels.push_back(level.ID);
    }
    return levels;
}

}  // namespace

std::span<const TemplateIDType> Levels() {
    // Built on the first call and kept until the program ends, so the returned span stays valid.
    static const std::vector<TemplateIDType> kLevels = LoadLevelProgression();
    return kLevels;
}

std::optional<int> PositionOf(TemplateIDType level) {
    static const auto kPositions = SharedUtility::ToDictionaryOfIndexes(Levels());
    const int* position = SharedUtility::GetValueOrNull(kPositions, level);
    return position ? std::optional(*position) : std::nullopt;
}

std::optional<TemplateIDType> NextLevel(TemplateIDType level) {
    const std::optional<int> position = PositionOf(level);
    // The last level has no successor, and this test keeps the index plus one inside the span.
    if (!position || level == Levels().back()) {
        return std::nullopt;
    }
    return Levels()[*position + 1];
}

bool IsUnlocked(TemplateIDType level, const std::function<bool(TemplateIDType)>& hasWonOrSkipped) {
    const std::optional<int> position = PositionOf(level);
    // The tutorial is optional, so the first level does not wait for it.
    if (!position || level == BuiltInTemplate::Tutorial || level == BuiltInTemplate::First) {
        return true;
    }
    // Fog, at position 2, opens once First, at position 1, is won or skipped. The level's own
    // result counts too, so one already beaten stays open. Tutorial has returned above, so the
    // index never falls below 0.
    return hasWonOrSkipped(Levels()[*position - 1]) || hasWonOrSkipped(level);
}

bool IsUnlocked(TemplateIDType level, const SPEData& data) {
    return IsUnlocked(level, [&](TemplateIDType other) { return data.HasWonOrSkipped(other); });
}

int GoldStar(TemplateIDType level) {
    if (GameTemplate::IsBuiltIn(level)) {
        const auto& levelData = BuiltInTemplate::GetBuiltInTemplate(level).Template().SinglePlayerLevelData;
        return levelData ? levelData->GoldStar.value_or(0) : 0;
    }
    const NonBuiltInLevelData* communityLevel = NonBuiltInLevelData::TryGet(level);
    return communityLevel ? communityLevel->GoldStar : 0;
}

bool IsGoldStar(const LevelResults& results) {
    // A level without a star has a limit of 0, so a win in 1 turn fails 1 <= 0 and earns none.
    return results.Won() && results.WonInTurns <= GoldStar(results.TemplateID);
}

std::string TallyText(const SPEData& data) {
    // Results for templates off the path are left out of each tally. std::invoke lets the test be
    // a member function, a free function or a lambda.
    const auto count = [&](auto matches) {
        return std::ranges::count_if(Values(data.Results), [&](const LevelResults& results) {
            return PositionOf(results.TemplateID) && std::invoke(matches, results);
        });
    };
    using SharedUtility::FormatWithNoun;
    std::string text = fmt::format("{} won, {}", FormatWithNoun(count(&LevelResults::Won), "level"),
                                   FormatWithNoun(count(IsGoldStar), "gold star"));
    // A level that was skipped and later won counts only as won, and the skipped part is dropped
    // when its count is 0.
    if (const auto skipped = count([](const LevelResults& results) { return results.Skipped && !results.Won(); })) {
        text += fmt::format(", {} skipped", FormatWithNoun(skipped, "level"));
    }
    return text;
}

}  // namespace quorvel::LevelProgression
