#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "client/ui/dialogs/dialog.hpp"
#include "shared/model/units/armies.hpp"
#include "shared/viewmodels/live/cards/specific/card_pickers.hpp"

// The panels in which the target of a card is picked: on the map, from players or from a list. The picker behind each
// holds the rules; a panel shows, collects and submits. However a panel closes, it tells the playing state once.

namespace quorvel {

class PromptFromList;

/// What every panel of a card shares: its picker, and the close that tells the playing state.
class CardPlayPanel : public Dialog {
public:
    engine::ButtonRef SubmitBtn;
    engine::ButtonRef CancelBtn;

    /// Closing a closed panel does nothing.
    void ClosePanel() { CloseDialog(); }

protected:
    CardPlayPanel(StackRef stack, LiveVM& root, Action closed);

    /// The frame of every panel, beside the map and out of the way of what is picked on it.
    engine::Node Frame(std::string title, engine::Node body, std::string submit);
    void Wire(std::function<void()> submit);
    void OnDestroy() override;

    LiveVM& _root;

private:
    void DialogClosing();

    Action _close;
};

/// One territory of the map: either blockade, the bomb, the reconnaissance.
template <class Picker>
class TerritoryCardPanel : public CardPlayPanel {
public:
    engine::LabelRef SelectedTerritoryLabel;

    Picker& VM() const { return *_picker; }

protected:
    TerritoryCardPanel(StackRef stack, LiveVM& root, std::function<void(TerritoryIDType)> done, Action closed,
                       std::string title, std::string explanation)
        : CardPlayPanel(stack, root, std::move(closed)),
          _done(std::move(done)),
          _title(std::move(title)),
          _explanation(std::move(explanation)) {}

private:
    void Build() override;

    std::function<void(TerritoryIDType)> _done;
    std::string _title;
    std::string _explanation;
    std::unique_ptr<Picker> _picker;
};

class PlayBlockadeCard final : public TerritoryCardPanel<PickBlockadeSpotVM> {
public:
    PlayBlockadeCard(StackRef stack, LiveVM& root, std::function<void(TerritoryIDType)> done, Action closed);
};

class PlayEmergencyBlockadeCard final : public TerritoryCardPanel<PickAbandonSpotVM> {
public:
    PlayEmergencyBlockadeCard(StackRef stack, LiveVM& root, std::function<void(TerritoryIDType)> done, Action closed);
};

class PlayBombCard final : public TerritoryCardPanel<PickBombSpotVM> {
public:
    PlayBombCard(StackRef stack, LiveVM& root, std::function<void(TerritoryIDType)> done, Action closed);
};

class PlayReconCard final : public TerritoryCardPanel<PickReconSpotVM> {
public:
    PlayReconCard(StackRef stack, LiveVM& root, std::function<void(TerritoryIDType)> done, Action closed);
};

/// A source and a destination on the map, then how many armies and which special units.
class PlayAirliftCard final : public CardPlayPanel {
public:
    static constexpr std::string_view Step1Text =
        "Please select the territory you wish to airlift from.  You may drag this window out of the way.";
    static constexpr std::string_view Step2Text = "Now, please select the territory you wish to airlift to.";

    PlayAirliftCard(StackRef stack, LiveVM& root, std::function<void(TerritoryIDType, TerritoryIDType, Armies)> done,
                    Action closed);

    engine::LabelRef InfoLine;
    engine::ButtonRef SelectSourceBtn;
    engine::ButtonRef SelectDestinationBtn;
    engine::ImageRef FromTerritoryImage;
    engine::ImageRef ToTerritoryImage;
    engine::LabelRef FromTerritoryName;
    engine::LabelRef FromTerritoryArmies;
    engine::LabelRef ToTerritoryName;
    engine::LabelRef ToTerritoryArmies;
    engine::ObjectRef SliderContainer;
    engine::SliderRef Slider;
    engine::InputFieldRef ArmiesBox;
    engine::ObjectRef SpecialUnitsContainer;

    PickAirliftSpotsVM& VM() const { return *_picker; }

private:
    struct UnitBox {
        SpecialUnitPtr Unit;
        engine::ToggleRef Box;
    };

    void Build() override;
    void SelectSourceClicked();
    void SelectDestinationClicked();
    void SelectionChanged(std::optional<TerritoryIDType> territory);
    void SetTerritory(const engine::LabelRef& armies, const engine::ImageRef& image, const engine::LabelRef& name,
                      TerritoryIDType territory);
    void SetStep3();
    void ArmiesBoxChanged(const std::string& text);
    void SliderChanged(float value);
    void PlayClicked();
    void Quietly(const std::function<void()>& write);

    std::function<void(TerritoryIDType, TerritoryIDType, Armies)> _done;
    std::unique_ptr<PickAirliftSpotsVM> _picker;
    std::optional<TerritoryIDType> _source;
    std::optional<TerritoryIDType> _destination;
    std::vector<UnitBox> _specialUnitBoxes;
    bool _updating = false;
};

/// One of the viewer's territories on the map, and the player who receives it.
class PlayGiftCard final : public CardPlayPanel {
public:
    PlayGiftCard(StackRef stack, LiveVM& root, std::function<void(TerritoryIDType, PlayerIDType)> done, Action closed);

    engine::LabelRef SelectedTerritoryLabel;
    engine::ObjectRef RadioButtonContainer;

    GiftVM& VM() { return _picker; }
    /// The player of each button, in order.
    std::vector<std::pair<PlayerIDType, engine::ToggleRef>> Receivers;

private:
    void Build() override;
    void SetPlayers(const std::vector<const GamePlayer*>& players);
    void SubmitClicked();

    std::function<void(TerritoryIDType, PlayerIDType)> _done;
    GiftVM _picker;
};

/// Two players, each in a column, who may not attack one another.
class PlayDiplomacyCard final : public CardPlayPanel {
public:
    PlayDiplomacyCard(StackRef stack, LiveVM& root, std::function<void(PlayerIDType, PlayerIDType)> done,
                      Action closed);

    engine::ObjectRef RadioButtonContainerLeft;
    engine::ObjectRef RadioButtonContainerRight;
    std::vector<std::pair<PlayerIDType, engine::ToggleRef>> Left;
    std::vector<std::pair<PlayerIDType, engine::ToggleRef>> Right;

    DiplomacyVM& VM() const { return *_picker; }

private:
    void Build() override;
    void InitPlayers(const std::vector<const GamePlayer*>& players, const GamePlayer* us);
    void SubmitClicked();

    std::function<void(PlayerIDType, PlayerIDType)> _done;
    std::unique_ptr<DiplomacyVM> _picker;
};

/// A bonus, by its link on the map or from a list.
class PlaySurvCard final : public CardPlayPanel {
public:
    PlaySurvCard(StackRef stack, LiveVM& root, std::function<void(BonusIDType)> done, Action closed);

    engine::LabelRef SelectedBonusLabel;
    engine::ButtonRef PickFromListBtn;

    PickSurveillanceVM& VM() const { return *_picker; }

private:
    void Build() override;
    void SelectionChanged(const BonusDetails* bonus);
    void PickFromListClicked();
    void SubmitClicked();

    std::function<void(BonusIDType)> _done;
    std::unique_ptr<PickSurveillanceVM> _picker;
    const BonusDetails* _selectedBonusOpt = nullptr;
    std::vector<const BonusDetails*> _bonuses;
    engine::Handle<PromptFromList> _dlg;
};

/// A player chosen from a list, which shows at once. Closing it, or choosing, ends the play.
class PlaySpyCard {
public:
    PlaySpyCard(LiveVM& root, std::function<void(PlayerIDType)> done, Action onClose);
    ~PlaySpyCard();

    PickSpyOnVM& VM() const { return *_picker; }

private:
    void SetPlayers(const std::vector<const GamePlayer*>& players, bool canSpyOnNeutral);
    void Close();

    LiveVM& _root;
    Action _onClose;
    std::unique_ptr<PickSpyOnVM> _picker;
    engine::Handle<PromptFromList> _list;
    Lifetime _lifetime;
};

class PlaySanctionsCard {
public:
    PlaySanctionsCard(LiveVM& root, std::function<void(PlayerIDType)> done, Action onClose);
    ~PlaySanctionsCard();

    PickSanctionsVM& VM() const { return *_picker; }

private:
    void SetPlayers(const std::vector<const GamePlayer*>& players);
    void Close();

    LiveVM& _root;
    Action _onClose;
    std::unique_ptr<PickSanctionsVM> _picker;
    engine::Handle<PromptFromList> _list;
    Lifetime _lifetime;
};

}  // namespace quorvel
