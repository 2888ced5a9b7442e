/*
 * Defines the fixed ladders, finds them by id or link name, and writes the texts of the ladder
 * records. Lookups cover the listed ladders and the real-time one, which is kept apart so that All
 * leaves it out. The season and profile texts resolve their ladder through FromID, so an unknown
 * ladder id fails there too.
 */
#include "shared/protocol/ladders/ladder.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/model/game/game_texts.hpp"
#include "shared/protocol/log_text.hpp"

namespace quorvel {
namespace {

// The order is that of the list, not of the ids. An id is the enumerator's value, so "3 v 3" has
// index 3 but id 4, and id 3 is the real-time ladder. Don't index this table by id.
constexpr Ladder kListed[] = {
    {LadderEnum::OneVersusOne, "1 v 1", 1},
    {LadderEnum::TwoVersusTwo, "2 v 2", 2},
    {LadderEnum::Seasonal, "Seasonal", 1},
    {LadderEnum::ThreeVersusThree, "3 v 3", 3},
};
constexpr Ladder kRealTime{LadderEnum::RealTime, "Real-Time", 1};

}  // namespace

std::span<const Ladder> Ladder::All() {
    return kListed;
}

Ladder Ladder::RealTimeLadder() {
    return kRealTime;
}

Ladder Ladder::FromID(LadderIDType id) {
    const std::optional<Ladder> ladder = TryFromID(id);
    Assert::Fatal(ladder, "Invalid ladder");
    return *ladder;
}

std::optional<Ladder> Ladder::TryFromID(LadderIDType id) {
    // Tested separately because the search below covers only the listed ladders.
    if (id == kRealTime.ID()) {
        return kRealTime;
    }
    const Ladder* found = std::ranges::find(kListed, id, &Ladder::ID);
    return found != std::end(kListed) ? std::optional(*found) : std::nullopt;
}

std::string Ladder::LinkToLadder(std::string_view root, LadderIDType id) {
    // The link carries the enumerator's name, not the display name. FromID runs first, so an
    // unknown id throws and yields no link.
    return fmt::format("{}Ladder?Ladder={}", root, EnumName(FromID(id).Type));
}

std::optional<Ladder> Ladder::TryFromLinkName(std::string_view name) {
    for (const Ladder& ladder : kListed) {
        // Compares with the same enumerator name that LinkToLadder writes, so the display name "1
        // v 1" finds nothing.
        if (EqualsIgnoreCase(EnumName(ladder.Type), name)) {
            return ladder;
        }
    }
    return EqualsIgnoreCase(EnumName(kRealTime.Type), name) ? std::optional(kRealTime) : std::nullopt;
}

std::string LadderSeason::ToString() const {
    return fmt::format("Ladder {}, Season {} (SeasonID={})", LadderInstance().Name, SeasonNumber, ID);
}

std::string LadderTeam::ToString() const {
    return fmt::format("ID={}, Rank={}, Rating={}, LadderSeasonID={}, GamesAtOnce={}", ID, CurrentRank, CurrentRating,
                       LadderSeasonID, DesiredGamesAtOnce);
}

std::string LadderTeamPlayer::ToString() const {
    return fmt::format("PlayerID={}, LadderTeamID={}", PlayerID, LadderTeamID);
}

std::string LadderGame::ToString() const {
    return fmt::format("{}, GameID={}, LadderSeasonID={}, Retired={}", ID, GameID, LadderSeasonID, LogText(Retired));
}

std::string LadderGameTeam::ToString() const {
    return fmt::format("LadderGameID={}, LadderTeamID={}, GotFirstPick={}", LadderGameID, LadderTeamID,
                       LogText(GotFirstPick));
}

std::string LadderStat::DescriptorText(bool writeBests) const {
    const Ladder ladder = Ladder::FromID(LadderID);
    std::string text = fmt::format("{} ladder", ladder.Name);
    // Season 4 reads "Seasonal ladder season IV".
    if (ladder.IsSeasonal()) {
        text += " season " + SharedUtility::RomanNumerals(SeasonNumber);
    }
    if (ladder.IsTeams()) {
        text += " with " + SharedUtility::AppendInEnglish(TeammateNames);
    }
    // A team at NotRanked gets no "Ranked " in front, and RankString supplies the wording for that
    // value.
    text += fmt::format(": \n{}{} with a rating of {}.", Team.CurrentRank != Ladder::NotRanked ? "Ranked " : "",
                        ZkUtility::RankString(Team.CurrentRank, true), Team.CurrentRating);
    // Both bests start at 0, which means none is recorded, so the sentence needs both above it.
    if (writeBests && Team.BestRating > 0 && Team.BestRank > 0) {
        text += fmt::format(" Best rating ever: {}, best rank ever: {}", Team.BestRating,
                            ZkUtility::RankString(Team.BestRank, true));
    }
    return text;
}

}  // namespace quorvel
