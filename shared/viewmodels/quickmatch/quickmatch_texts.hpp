#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/containers.hpp"
#include "shared/protocol/quickmatch/quickmatch_records.hpp"

// What the quick-match screens say and in what order they list things, apart from drawing them.

namespace quorvel::QuickmatchTexts {

/// The wins, the rank and how far the next template and the next vote are; empty before the first win and when
/// nothing more is to be unlocked.
std::string WinsText(const QuickmatchPlayerSettings& settings);

/// "You've unlocked 3 votes, 2 of which are currently available." and, with votes in use, the line that leads to
/// the templates they are on.
std::string VotingHeader(int unlocked, int used);
/// A row of the voting list: its rank, its votes and the player's own.
std::string VotingInfo(const QuickmatchTemplate& qmTemplate, const std::optional<QuickmatchTemplateVote>& vote);
/// Newest first, or by rank and then by votes, with the ranked before the others.
void SortVotingTemplates(std::vector<QuickmatchTemplate>& templates, bool byNewest);

/// The selection screen's header.
std::string SelectionHeader(std::size_t unlocked);
/// One line for each rating but the templates' own, in the order the player has them.
std::string RatingsText(const Dictionary<std::string, TrueSkillRating>& ratings);
/// Templates turned on first, then the best rated, then by name.
void SortSelection(std::vector<GameTemplateInfo>& templates,
                   const Dictionary<TemplateIDType, QuickmatchPlayerTemplateSetting>& settings,
                   const Dictionary<std::string, TrueSkillRating>& ratings);
/// The setting that a template's check boxes of each pace make.
QuickmatchPlayerTemplateSetting FromPaces(bool realTime, bool multiDay);

/// The player's rating in the category, 0 without one.
double RatingIn(const Dictionary<std::string, TrueSkillRating>& ratings, const std::string& category);
/// "Your rating: " and the rating, with at most `decimals` decimals.
std::string YourRating(double rating, int decimals);

/// How long the waiting screen waits before asking again, from how long it has waited: 3 seconds at first, growing
/// evenly to 30 seconds at three minutes, and 30 after that.
float SecondsUntilNextCheck(double waitedSeconds);

/// "1 vote", "3 votes".
std::string Votes(int count);

}  // namespace quorvel::QuickmatchTexts
