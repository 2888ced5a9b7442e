/*
 * Tracks which cards of one stack are used up, as three lists of indexes: played, played by a
 * teammate and discarded. Play and Discard first ask CheckUsed, then add a mark; the Remove
 * methods take one away again. Each change ends in RefreshPlayed, which rebuilds the status text
 * and tells the screen whether a card is left. Cards is const, so an index stays valid for the
 * life of the stack.
 */
#include "shared/viewmodels/live/cards/card_stack_vm.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/cards/card_type.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"

namespace quorvel {
namespace {

bool Holds(const std::vector<int>& marks, int index) {
    return std::ranges::find(marks, index) != marks.end();
}

}  // namespace

CardStackVM::CardStackVM(StackRef stack, std::shared_ptr<void> implementor, std::vector<CardInstance> cards,
                         const std::function<void(const std::string&)>& setLabel, SetPlayable setPlayable)
    : Cards(std::move(cards)),
      VMImplementor(std::move(implementor)),
      _stack(std::move(stack)),
      _setPlayable(std::move(setPlayable)) {
    // Must come before front(), which is undefined on an empty vector. The body reads the member
    // because the parameter has been moved from.
    Assert::Fatal(!Cards.empty(), "Assert failed");
    NumCardsToShow = std::min(3, static_cast<int>(Cards.size()));
    MainLabel = GetMainLabel(Cards, CardType::GetByID(Cards.front().CardID));
    if (setLabel) {
        setLabel(MainLabel);
    }
}

std::string CardStackVM::GetMainLabel(const std::vector<CardInstance>& cards, const CardType& type) {
    if (cards.size() == 1) {
        return fmt::format("1 {}", type.Name);
    }
    return fmt::format("{} {}s", cards.size(), type.Name);
}

int CardStackVM::IndexOf(const CardInstance& card) const {
    for (int index = 0; index < static_cast<int>(Cards.size()); ++index) {
        // Compares addresses, so the argument has to be a reference to an element of Cards. A copy
        // gives -1, even with the same ID.
        if (&Cards[index] == &card) {
            return index;
        }
    }
    return -1;
}

bool CardStackVM::CheckUsed(const CardInstance& card, bool silent) const {
    const int index = IndexOf(card);
    // The teammate's use is tested first, so a card that is also in another list is reported as
    // the teammate's.
    if (Holds(_teammatePlayed, index)) {
        return silent ? false : AlertVM::DoPopup(_stack, "Whoops, a teammate of yours just used that card!");
    }
    if (Holds(_discarded, index)) {
        return silent ? false : AlertVM::DoPopup(_stack, "Whoops, you've already discarded that card.");
    }
    if (Holds(_played, index)) {
        return false;
    }
    // A card from another stack has index -1, which is in none of the lists, so it gets past the
    // tests above and is caught here.
    Assert::Fatal(index >= 0, "cdd");
    return true;
}

bool CardStackVM::Play(const CardInstance& card, bool silent) {
    if (!CheckUsed(card, silent)) {
        return false;
    }
    // CheckUsed has passed, so the card is in no list yet and its index is a real one.
    _played.push_back(IndexOf(card));
    RefreshPlayed();
    return true;
}

bool CardStackVM::Discard(const CardInstance& card, bool silent) {
    if (!CheckUsed(card, silent)) {
        return false;
    }
    _discarded.push_back(IndexOf(card));
    RefreshPlayed();
    return true;
}

void CardStackVM::RefreshPlayed() {
    // A stack of one needs no numbers. With three cards, one played and one discarded, the parts
    // are "1 played" and "1 discarded"; for a single card it is just "Played". With no marks the
    // message is built from no parts.
    const bool single = Cards.size() == 1;
    std::vector<std::string> parts;
    if (!_played.empty()) {
        parts.push_back(single ? "Played" : fmt::format("{} played", _played.size()));
    }
    if (!_teammatePlayed.empty()) {
        parts.push_back(single ? "Teammate Played" : fmt::format("{} played by teammate", _teammatePlayed.size()));
    }
    if (!_discarded.empty()) {
        parts.push_back(single ? "Discarded" : fmt::format("{} discarded", _discarded.size()));
    }
    PlayableMessage = SharedUtility::AppendInEnglish(parts, "and");
    if (_setPlayable) {
        _setPlayable(PlayableMessage, !IsPlayable());
    }
}

void CardStackVM::ClearTeammatePlayed() {
    _teammatePlayed.clear();
    RefreshPlayed();
}

void CardStackVM::RecordTeammatePlayed(const CardInstance& card) {
    const int index = IndexOf(card);
    Assert::Fatal(index >= 0, "RecordTeammatePlayed non-existant card");
    // Hearing of the same card twice leaves one mark, which keeps the count in the status and in
    // IsPlayable from growing.
    if (!Holds(_teammatePlayed, index)) {
        _teammatePlayed.push_back(index);
    }
    RefreshPlayed();
}

const CardInstance* CardStackVM::TryFirstAvailableCard() const {
    const auto used = [&](CardInstanceIDType id) {
        const auto named = [&](int index) { return Cards[index].ID == id; };
        return std::ranges::any_of(_played, named) || std::ranges::any_of(_discarded, named) ||
               std::ranges::any_of(_teammatePlayed, named);
    };
    for (const CardInstance& card : Cards) {
        if (!used(card.ID)) {
            // Points into Cards, so the result can be handed straight to Play or Discard, which
            // find a card by its address. Here marks are matched by card ID.
            return &card;
        }
    }
    return nullptr;
}

bool CardStackVM::IsPlayable() const {
    // Weighs the number of marks against the number of cards: three cards with one played and one
    // discarded give 2 < 3, so one can still be played.
    return _played.size() + _teammatePlayed.size() + _discarded.size() < Cards.size();
}

bool CardStackVM::RemoveByID(std::vector<int>& marks, const std::vector<CardInstance>& cards, CardInstanceIDType id) {
    // Orders know a card by its ID while the marks hold indexes, so each mark is looked up in
    // `cards`. At most one mark is removed, and the others keep their order.
    const auto found = std::ranges::find_if(marks, [&](int index) { return cards[index].ID == id; });
    if (found == marks.end()) {
        return false;
    }
    marks.erase(found);
    return true;
}

bool CardStackVM::RemovePlayedOrderIfPresent(CardInstanceIDType id) {
    // The screen is refreshed only when a mark was removed; a false result has changed nothing.
    if (!RemoveByID(_played, Cards, id)) {
        return false;
    }
    RefreshPlayed();
    return true;
}

bool CardStackVM::RemoveDiscardedOrderIfPresent(CardInstanceIDType id) {
    if (!RemoveByID(_discarded, Cards, id)) {
        return false;
    }
    RefreshPlayed();
    return true;
}

std::string CardStackVM::ToString() const {
    return fmt::format("CardStackVM Cards.Count={} CardID={}", Cards.size(),
                       Cards.empty() ? std::string("none") : std::to_string(Cards.front().CardID.GetValue()));
}

}  // namespace quorvel
