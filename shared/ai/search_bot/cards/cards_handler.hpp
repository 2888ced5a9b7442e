#pragma once

#include <vector>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"

namespace quorvel::Veduridevev {

class BotMain;

/// The card kinds that the bot knows, numbered as the game's catalogue numbers them.
enum class CardTypes {
    Reinforcement = 1,
    Spy = 2,
    EmergencyBlockade = 3,
    OrderPriority = 4,
    OrderDelay = 5,
    Airlift = 6,
    Gift = 7,
    Diplomacy = 8,
    Sanctions = 9,
    Reconnaissance = 10,
    Surveilance = 11,
    Blockade = 12,
    Bomb = 13,
};

struct Card {
    CardTypes CardType;
    CardInstanceIDType CardInstanceId;
    /// A teammate plays or discards this very card this turn.
    bool PlayedByTeammate = false;
    /// What a Reinforcement card gives; 0 for the other kinds.
    int Armies = 0;
};

/// The bot's hand, read once as the decision starts.
class CardsHandler {
public:
    explicit CardsHandler(BotMain& botState) : _botState(botState) {}

    void initCards();
    /// Those of the kind that no teammate uses this turn, in hand order.
    std::vector<Card> GetCards(CardTypes cardType) const;

private:
    BotMain& _botState;
    std::vector<Card> _cards;
};

/// How many armies each opponent was seen to deploy last turn.
class HistoryTracker {
public:
    explicit HistoryTracker(BotMain& state) : _botState(state) {}

    void ReadOpponentDeployment();
    /// The visible deployments of the previous turn.
    int GetOpponentDeployment(PlayerIDType opponentID) const;
    void Update(PlayerIDType opponentID, int opponentDeployment);
    const Dictionary<PlayerIDType, int>& OpponentDeployments() const { return _opponentDeployments; }

private:
    BotMain& _botState;
    Dictionary<PlayerIDType, int> _opponentDeployments;
};

}  // namespace quorvel::Veduridevev
