#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shared/model/cards/player_cards.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"

namespace quorvel {

struct CardType;

/// One stack of whole cards of one kind, and of one value for reinforcement cards. The marks name the very cards of
/// `Cards`: a card is available while it is in none of them.
class CardStackVM {
public:
    using SetPlayable = std::function<void(const std::string& status, bool playButtonDisabled)>;

    /// The cards must not be empty. `setLabel` hears the main label at once; the first status comes with the first
    /// `RefreshPlayed`.
    CardStackVM(StackRef stack, std::shared_ptr<void> implementor, std::vector<CardInstance> cards,
                const std::function<void(const std::string&)>& setLabel, SetPlayable setPlayable);

    const std::vector<CardInstance> Cards;
    /// The screen object that shows the stack, which lives as long as this.
    const std::shared_ptr<void> VMImplementor;
    std::string PlayableMessage;
    std::string MainLabel;
    /// How many faces the screen draws: at most three.
    int NumCardsToShow = 0;

    // Indexes into `Cards`.
    const std::vector<int>& Played() const { return _played; }
    const std::vector<int>& TeammatePlayed() const { return _teammatePlayed; }
    const std::vector<int>& Discarded() const { return _discarded; }

    /// "1 Bomb Card", "3 Bomb Cards".
    static std::string GetMainLabel(const std::vector<CardInstance>& cards, const CardType& type);

    /// Whether the card, which must be of this stack, may still be used. A teammate's use or a discard is told,
    /// unless `silent`; an own play is refused without a word.
    bool CheckUsed(const CardInstance& card, bool silent) const;
    bool Play(const CardInstance& card, bool silent);
    bool Discard(const CardInstance& card, bool silent);
    void RefreshPlayed();
    void ClearTeammatePlayed();
    void RecordTeammatePlayed(const CardInstance& card);
    /// The first card that is in no mark, or null.
    const CardInstance* TryFirstAvailableCard() const;
    bool IsPlayable() const;
    /// Frees a card that an order held. False when no such card was marked.
    bool RemovePlayedOrderIfPresent(CardInstanceIDType id);
    bool RemoveDiscardedOrderIfPresent(CardInstanceIDType id);

    std::string ToString() const;

private:
    /// Identity, not value: two reinforcement cards of one value are still two cards.
    int IndexOf(const CardInstance& card) const;
    static bool RemoveByID(std::vector<int>& marks, const std::vector<CardInstance>& cards, CardInstanceIDType id);

    StackRef _stack;
    SetPlayable _setPlayable;
    std::vector<int> _played;
    std::vector<int> _teammatePlayed;
    std::vector<int> _discarded;
};

}  // namespace quorvel
