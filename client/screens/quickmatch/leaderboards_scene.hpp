#pragma once

#include <string>
#include <vector>

#include "client/ui/navigation/screen.hpp"
#include "client/ui/tables/paging.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/protocol/quickmatch/quickmatch_records.hpp"

namespace quorvel {

/// The quick-match ladder of one rating category, fifty players to a page, with the player's own rating in it and
/// a choice of the categories in which the player has one.
class LeaderboardsScene final : public Screen {
public:
    static constexpr int NumPerPage = 50;

    LeaderboardsScene(StackRef stack, QuickmatchPlayerSettings settings, const std::vector<GameTemplateInfo>& templates,
                      QuickmatchLeaderboard first);

    engine::ButtonRef CategoryBtn;
    engine::LabelRef HeaderLabel;
    engine::ObjectRef PlayersContainer;
    engine::Handle<Paging> PagingContainer;

    /// Loads the global leaderboard and pushes the screen once it is in.
    static void Open(StackRef stack, QuickmatchPlayerSettings settings, std::vector<GameTemplateInfo> templates);

    void Refresh(const std::string& category, int offset);
    void CategoryClicked();
    /// The template's name, or "Template " and its number for one the player has not unlocked.
    std::string TemplateName(TemplateIDType templateID) const;
    /// The categories the chooser offers: the player's, but those of templates not unlocked.
    std::vector<std::string> Categories() const;
    const std::string& Category() const { return _category; }

    /// "1234" in the header, "1234.0" in a row.
    static std::string HeaderRating(double rating);
    static std::string RowRating(double rating);

private:
    void Build() override;
    void Show(const std::string& category, const QuickmatchLeaderboard& board);

    QuickmatchPlayerSettings _settings;
    Dictionary<TemplateIDType, GameTemplateInfo> _templates;
    std::string _category = "Global";
    QuickmatchLeaderboard _first;
    bool _pagerShown = false;
};

}  // namespace quorvel
