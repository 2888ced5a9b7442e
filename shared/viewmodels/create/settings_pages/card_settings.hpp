#pragma once

#include <functional>
#include <memory>

#include "shared/model/cards/card_game.hpp"
#include "shared/viewmodels/create/settings_pages/setting_vm.hpp"

namespace quorvel {

class CustomizeSettingsScreenVM;

/// The setting of one kind of card: absent from the game, or present with its numbers. Switching cards on and off
/// keeps the pieces received each turn at least as many as the cards guarantee.
class CardSettingsVM : public SettingVM {
public:
    CardSettingsVM(const CreateSettingInfo& info, CustomizeSettingsScreenVM& page, const CardType& cardType)
        : SettingVM(info), Type(&cardType), _page(&page) {}

    const CardType* Type;

    /// `getState` answers null while the card is off.
    void InitVMI(std::function<std::unique_ptr<CardGame>()> getState, std::function<void(const CardGame*)> setState,
                 std::function<bool(StackRef, const GameTemplate&, bool showAlerts)> validate);
    void Populate(const GameTemplate& settings) override;
    bool ValidateAndSubmit(StackRef stack, GameTemplate& settings, bool showAlerts) override;
    /// The control calls it when the player switches the card on or off.
    void CardAddedOrRemoved(bool removed);
    /// What the control shows now, or null while the card is off.
    std::unique_ptr<CardGame> GetState() const { return _getState(); }

    static std::unique_ptr<CardGame> CreateDefault(CardIDType cardID);

private:
    bool CheckOwnValues(StackRef stack, const CardGame& card, bool showAlerts) const;

    CustomizeSettingsScreenVM* _page;
    std::function<std::unique_ptr<CardGame>()> _getState;
    std::function<void(const CardGame*)> _setState;
    std::function<bool(StackRef, const GameTemplate&, bool)> _validate;
};

}  // namespace quorvel
