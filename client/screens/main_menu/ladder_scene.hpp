#pragma once

#include "client/ui/navigation/screen.hpp"
#include "shared/protocol/ladders/ladder_page.hpp"

namespace quorvel {

/// One ladder: the season played, where the player stands and how many games at once they play, with the buttons
/// to join and leave, then the rankings and the latest games.
class LadderScene final : public Screen {
public:
    LadderScene(StackRef stack, LadderPage page);

    /// Loads the ladder and pushes its screen once it is in.
    static void Open(StackRef stack, LadderIDType ladder);

    engine::LabelRef SeasonLabel, StandingLabel, RankLabel, RatingLabel, BestRankLabel;
    engine::ObjectRef StandingStats, TeamsContainer, GamesContainer, JoinContainer;
    engine::ButtonRef JoinBtn, LeaveBtn;
    engine::Handle<engine::TabStrip> GamesAtOnce;

    const LadderPage& Page() const { return _page; }
    /// What the player's card says beside their rank and rating: why they have none, or nothing.
    static std::string StandingText(const LadderPage& page);
    /// "Season III, until 28 January 2027 · played on Strategic 1v1".
    static std::string SeasonText(const LadderPage& page);

    void JoinClicked();
    void LeaveClicked();
    void Reload();

private:
    void Build() override;
    void Show();
    /// The page again, without a wait: for news that came on its own.
    void ReloadQuietly();

    LadderPage _page;
};

}  // namespace quorvel
