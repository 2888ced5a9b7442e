/*
 * Words and orders what the quick-match screens show. The functions keep no state: texts are built
 * from the records passed in, and the sorts rearrange the caller's vector in place. The sorts are
 * stable, so entries that tie on every criterion keep their incoming order.
 */
#include "shared/viewmodels/quickmatch/quickmatch_texts.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/protocol/quickmatch/quickmatch.hpp"

namespace quorvel::QuickmatchTexts {
namespace {

std::string Games(int count) {
    return fmt::format("{} more game{}", count, count == 1 ? "" : "s");
}

}  // namespace

// Builds up to three lines. The win count and rank goal need at least one win, but the vote goal
// is tested separately and so can appear without any.
std::string WinsText(const QuickmatchPlayerSettings& settings) {
    const int wins = settings.CachedNumWins;
    std::string text;
    if (wins > 0) {
        text = fmt::format("You've won {} quickmatch game{}", wins, wins == 1 ? "" : "s");
        // Rank 1 is left unmentioned; the rank is shown from 2 upwards.
        if (settings.TemplateRankUnlocked > 1) {
            text += fmt::format(" (rank {})", settings.TemplateRankUnlocked);
        }
        if (settings.TemplateRankUnlocked < Quickmatch::MaxTemplateRank) {
            // The threshold is a total, so wins already made are subtracted: if the next rank
            // takes 20 wins and 17 are made, the text asks for 3 more games.
            const int toRank = Quickmatch::NumWinsToUnlockRank(settings.TemplateRankUnlocked + 1) - wins;
            text += "\nWin " + Games(toRank) + " to unlock a new template.";
        }
    }
    if (settings.VotesUnlocked < Quickmatch::MaxVotes) {
        const int toVote = Quickmatch::NumWinsToUnlockVote(settings.VotesUnlocked + 1) - wins;
        // Before the first vote is unlocked, the goal is shown only when it is at most 14 wins
        // away; afterwards it is shown at any distance.
        if (settings.VotesUnlocked >= 1 || toVote <= 14) {
            text += "\nWin " + Games(toVote) + " to unlock a new vote.";
        }
    }
    return text;
}

std::string Votes(int count) {
    return fmt::format("{} vote{}", count, count == 1 ? "" : "s");
}

std::string VotingHeader(int unlocked, int used) {
    // With 3 unlocked and 2 used, 1 remains, which selects "is" instead of "are".
    const int available = unlocked - used;
    std::string text = fmt::format("You've unlocked {}, {} of which {} currently available.", Votes(unlocked),
                                   available, available == 1 ? "is" : "are");
    if (used > 0) {
        // The leading "vote" is completed by the argument, so one vote reads "1 vote is" and two
        // read "2 votes are".
        text += fmt::format("\nYour {} vote{} being used in the following template{}:", used,
                            used == 1 ? " is" : "s are", used == 1 ? "" : "s");
    }
    return text;
}

std::string VotingInfo(const QuickmatchTemplate& qmTemplate, const std::optional<QuickmatchTemplateVote>& vote) {
    std::string text;
    if (qmTemplate.Rank) {
        text += fmt::format("Rank: {}{}  ", *qmTemplate.Rank, qmTemplate.RankFixed ? " (fixed)" : "");
    }
    // A fixed rank does not show the vote count, only the rank and the player's own votes, if any.
    if (!qmTemplate.RankFixed) {
        text += Votes(qmTemplate.CachedNumVotes);
    }
    if (vote && vote->NumVotes > 0) {
        text += fmt::format("\nYour votes: {}", vote->NumVotes);
    }
    return text;
}

void SortVotingTemplates(std::vector<QuickmatchTemplate>& templates, bool byNewest) {
    if (byNewest) {
        // Takes a higher template id as newer, and ignores rank and votes altogether.
        std::ranges::stable_sort(templates, std::greater<>(),
                                 [](const QuickmatchTemplate& t) { return t.TemplateID.GetValue(); });
        return;
    }
    std::ranges::stable_sort(templates, [](const QuickmatchTemplate& a, const QuickmatchTemplate& b) {
        // Settles pairs where just one side has a rank, so that below this point both have one or
        // neither does and dereferencing both is valid.
        if (a.Rank.has_value() != b.Rank.has_value()) {
            return a.Rank.has_value();
        }
        if (a.Rank) {
            // A lower rank number comes first, whereas among unranked templates the higher vote
            // count does.
            return *a.Rank < *b.Rank;
        }
        return a.CachedNumVotes > b.CachedNumVotes;
    });
}

std::string SelectionHeader(std::size_t unlocked) {
    return fmt::format("You've unlocked {} template{}.  Check the ones you'd like to play.", unlocked,
                       unlocked == 1 ? "" : "s");
}

// Every line ends in a newline, including the last. Without any rating to show, the result is
// empty.
std::string RatingsText(const Dictionary<std::string, TrueSkillRating>& ratings) {
    std::string text;
    for (const auto& [category, rating] : ratings) {
        if (!QuickmatchRatingCategory::IsTemplateRating(category)) {
            text += fmt::format("Your {} rating: {}\n", QuickmatchRatingCategory::ReadableString(category),
                                ZkUtility::FormatFloat(rating.Rating, 2));
        }
    }
    return text;
}

// Uses find because indexing would need a mutable dictionary and would insert missing categories.
double RatingIn(const Dictionary<std::string, TrueSkillRating>& ratings, const std::string& category) {
    const auto found = ratings.find(category);
    return found == ratings.end() ? 0 : found->second.Rating;
}

void SortSelection(std::vector<GameTemplateInfo>& templates,
                   const Dictionary<TemplateIDType, QuickmatchPlayerTemplateSetting>& settings,
                   const Dictionary<std::string, TrueSkillRating>& ratings) {
    // A template missing from the settings counts as off, and one enabled for a single pace counts
    // as on, the same as one enabled for both.
    const auto isOn = [&](const GameTemplateInfo& t) {
        const auto found = settings.find(t.ID);
        return found != settings.end() && found->second != QuickmatchPlayerTemplateSetting::Off;
    };
    // Unrated templates compare as 0, so they fall behind those with a positive rating and are
    // ordered by name among themselves.
    const auto rating = [&](const GameTemplateInfo& t) {
        return RatingIn(ratings, QuickmatchRatingCategory::Template(t.ID));
    };
    std::ranges::stable_sort(templates, [&](const GameTemplateInfo& a, const GameTemplateInfo& b) {
        if (isOn(a) != isOn(b)) {
            return isOn(a);
        }
        if (rating(a) != rating(b)) {
            return rating(a) > rating(b);
        }
        return SharedUtility::CompareStrings(a.Name, b.Name) < 0;
    });
}

QuickmatchPlayerTemplateSetting FromPaces(bool realTime, bool multiDay) {
    using enum QuickmatchPlayerTemplateSetting;
    // Read as a chain: both paces give On, one alone gives its own setting, and neither gives Off.
    return realTime && multiDay ? On : realTime ? RealTimeOnly : multiDay ? MultiDayOnly : Off;
}

std::string YourRating(double rating, int decimals) {
    return "Your rating: " + ZkUtility::FormatFloat(rating, decimals);
}

float SecondsUntilNextCheck(double waitedSeconds) {
    // Dividing by 60 and then 3 gives the share of three minutes that has passed. After 90 seconds
    // it is 0.5, so the wait is 0.5 * 27 + 3 = 16.5 seconds. The clamp keeps the result between 3
    // and 30.
    const float fraction = std::clamp(static_cast<float>(waitedSeconds / 60 / 3), 0.0f, 1.0f);
    return fraction * 27 + 3;
}

}  // namespace quorvel::QuickmatchTexts
