#pragma once

#include "client/ui/navigation/screen.hpp"
#include "shared/protocol/games/game_lists.hpp"

namespace quorvel {

/// The games that the signed-in player and another have played together, with the record in one-against-one games.
class CommonGamesScene final : public Screen {
public:
    CommonGamesScene(StackRef stack, CommonGamesReturn games);

    static constexpr int kPageSize = 50;

    engine::LabelRef SummaryLabel;
    engine::ObjectRef GamesContainer, PagingContainer;

    /// Asks the server and pushes the screen; a refusal is explained and shows nothing.
    static void Open(StackRef stack, PlayerIDType otherID);
    /// "Won 2 / 3 1v1 games (67%)", or nothing without a one-against-one game.
    static std::optional<std::string> SummaryText(const std::vector<CommonGame>& games);

    void CreateRow(const CommonGame& game);

private:
    void Build() override;

    std::vector<CommonGame> _games;
};

/// Finds players by name and shows each in one line, with the button that opens their card.
class PlayerSearchScene final : public Screen {
public:
    explicit PlayerSearchScene(StackRef stack);

    engine::InputFieldRef NameBox;
    engine::ButtonRef SearchBtn;
    engine::ObjectRef ResultsContainer;
    engine::LabelRef ResultsLabel;

    /// Signed out, it asks for a sign-in first.
    static void Open(StackRef stack);

    void SearchClicked();

private:
    void Build() override;
};

}  // namespace quorvel
