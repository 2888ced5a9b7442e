#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/model/game/game_zk.hpp"
#include "tests/support/client/client_driver.hpp"

namespace quorvel {
struct BotView;
class GameStanding;
class Live;
class LiveVM;
class MapDetails;
}  // namespace quorvel

namespace quorvel::test {

/// Plays the game open on the live screen as a player would, by clicks on the drawn map and the panels.
class LevelPlayer {
public:
    explicit LevelPlayer(ClientDriver& app) : App(app) {}

    ClientDriver& App;

    Live& Screen() const;
    LiveVM& VM() const;
    const GameStanding& Standing() const;
    const MapDetails& Map() const;

    /// A level that explains itself opens with a balloon, which holds the game back until the player goes on.
    void PlayPastTheIntro();
    /// A real click in the middle of the territory, once the camera has brought it out from under the panels.
    void ClickOn(TerritoryIDType id);
    /// As a player would, clicks the territory where it shows: beside a balloon that covers its middle.
    void ClickOnShown(TerritoryIDType id);
    TerritoryIDType Named(std::string_view name) const;

    /// Waits for the balloon that says this, which waits in turn for the player.
    void Balloon(std::string_view says);
    /// Waits for the balloon that says this, and goes on from it with its Next button.
    void Next(std::string_view says);
    /// Okay on the attack or transfer dialog that is open.
    void ClickOkay();
    /// The orders entered for the turn, as the orders list words them.
    std::vector<std::string> OrdersEntered() const;

    bool Ours(TerritoryIDType id) const;
    int Income() const;
    int DeployedOn(TerritoryIDType id) const;
    /// Deploys on the territory until this many of the turn's armies are there, by clicks or with the slider.
    void DeployOn(TerritoryIDType id, int armies);

    /// Plays or discards a whole card from the hand by clicks, of this kind or of any: false when none can be.
    bool UseCard(std::optional<CardIDType> card, bool discard);

    /// Every territory that the player can see shows the armies that the engine says are there.
    void ExpectTheMapShowsTheStanding() const;
    /// Commits the turn and waits until the next one can be entered, or the game is over.
    void CommitAndWaitForTheNextTurn();

    /// Plays every whole card in hand, as reinforcements come, so that the hand never holds too many.
    void PlayWholeCards();
    /// Enters the orders, or while territories are dealt the picks, that the strongest production bot would give in
    /// the player's seat, and commits them.
    void PlayTurnAsABot();
    /// Plays turns as a bot would until the game is over or this many have been played.
    void PlayToWin(int mostTurns);

private:
    void PickAsABot(const BotView& view);
};

}  // namespace quorvel::test
