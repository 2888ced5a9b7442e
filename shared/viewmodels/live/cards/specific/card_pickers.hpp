#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/ids.hpp"
#include "shared/model/units/armies.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"

// What a card that needs a target is played on. Each picker stands behind one panel of the screen: it tells the panel
// what to offer, takes the map's selection and checks a pick before the card's order is made. A refused pick says why
// in a popup and leaves the picker open for another try.

namespace quorvel {

class LiveVM;
class TerritorySvgObjectVM;
struct BonusDetails;
struct GamePlayer;

using PlayersCallback = std::function<void(const std::vector<const GamePlayer*>&)>;

/// A card played on one territory that the map's selection names: either blockade, the bomb, the reconnaissance.
class TerritoryPickerVM {
public:
    virtual ~TerritoryPickerVM() = default;

    std::optional<TerritoryIDType> SelectedTerritory;
    /// Closes the panel, which tells the playing state.
    Action Close;

    void SelectionChanged(bool isStartup);
    /// Answers whether the selection was the picker's, which it always is.
    virtual bool SetTerritorySelection(TerritorySvgObjectVM& territory);
    /// Completes the card and closes the picker, or says why not.
    bool Submit();

protected:
    TerritoryPickerVM(LiveVM& root, std::function<void(TerritoryIDType)> onDone,
                      std::function<void(const std::string&)> setSelectedText, Action selectionSet, Action close,
                      std::string prompt, std::string noTerritory);
    /// False once it has said why the territory will not do.
    virtual bool Check(TerritoryIDType territory) = 0;

    LiveVM& Root;
    std::function<void(TerritoryIDType)> _onDone;
    std::function<void(const std::string&)> _setSelectedText;
    Action _selectionSet;

private:
    std::string _prompt;
    std::string _noTerritory;
};

/// The emergency blockade.
class PickAbandonSpotVM final : public TerritoryPickerVM {
public:
    PickAbandonSpotVM(LiveVM& root, std::function<void(TerritoryIDType)> onDone,
                      std::function<void(const std::string&)> setSelectedText, Action selectionSet, Action close);

private:
    bool Check(TerritoryIDType territory) override;
};

class PickBlockadeSpotVM final : public TerritoryPickerVM {
public:
    PickBlockadeSpotVM(LiveVM& root, std::function<void(TerritoryIDType)> onDone,
                       std::function<void(const std::string&)> setSelectedText, Action selectionSet, Action close);

private:
    bool Check(TerritoryIDType territory) override;
};

class PickBombSpotVM final : public TerritoryPickerVM {
public:
    PickBombSpotVM(LiveVM& root, std::function<void(TerritoryIDType)> onDone,
                   std::function<void(const std::string&)> setSelectedText, Action selectionSet, Action close);

    /// Marks only a territory beside one of the viewer's.
    bool SetTerritorySelection(TerritorySvgObjectVM& territory) override;

private:
    bool Check(TerritoryIDType territory) override;
};

class PickReconSpotVM final : public TerritoryPickerVM {
public:
    PickReconSpotVM(LiveVM& root, std::function<void(TerritoryIDType)> onDone,
                    std::function<void(const std::string&)> setSelectedText, Action selectionSet, Action close);

    /// Marks nothing: lights up the territory and its neighbours for a moment.
    bool SetTerritorySelection(TerritorySvgObjectVM& territory) override;

private:
    bool Check(TerritoryIDType) override { return true; }
};

class GiftVM {
public:
    GiftVM() = default;

    std::optional<TerritoryIDType> SelectedTerritory;
    Action Close;

    /// Offers every playing player but the viewer, then takes the selection that there is.
    void Init(LiveVM& root, std::function<void(TerritoryIDType, PlayerIDType)> done, const PlayersCallback& initPlayers,
              std::function<void(const std::optional<std::string>&)> setSelectedText, Action close);
    void SelectionChanged();
    bool SetTerritorySelection(TerritorySvgObjectVM& territory);
    bool Submit(PlayerIDType receiver);

private:
    LiveVM* Root = nullptr;
    std::function<void(TerritoryIDType, PlayerIDType)> _done;
    std::function<void(const std::optional<std::string>&)> _setSelectedText;
};

class PickAirliftSpotsVM {
public:
    Action Close;

    /// What may fly from one territory to another: the armies free to use there, and the special units that may go.
    struct Offer {
        int Armies = 0;
        std::vector<SpecialUnitPtr> Units;
    };

    PickAirliftSpotsVM(LiveVM& root, std::function<void(std::optional<TerritoryIDType>)> selectionChanged,
                       std::function<void(TerritoryIDType, TerritoryIDType, Armies)> onDone, Action close);

    void SelectionChanged();
    bool SetTerritorySelection(TerritorySvgObjectVM& territory);
    bool Submit(TerritoryIDType source, TerritoryIDType destination, const Armies& armies);
    Offer Offered(TerritoryIDType source, TerritoryIDType destination) const;

private:
    LiveVM& Root;
    std::function<void(TerritoryIDType, TerritoryIDType, Armies)> _onDone;
    std::function<void(std::optional<TerritoryIDType>)> _selectionChanged;
};

class DiplomacyVM {
public:
    Action Close;

    /// Offers every playing player, and names the viewer, who may have no seat.
    DiplomacyVM(LiveVM& root, std::function<void(PlayerIDType, PlayerIDType)> done,
                const std::function<void(const std::vector<const GamePlayer*>&, const GamePlayer*)>& initPlayers,
                Action close);

    bool Submit(PlayerIDType first, PlayerIDType second);

private:
    LiveVM& Root;
    std::function<void(PlayerIDType, PlayerIDType)> _done;
};

class PickSanctionsVM {
public:
    Action Close;

    /// Offers every playing player, the viewer included: a negative sanction helps.
    PickSanctionsVM(LiveVM& root, std::function<void(PlayerIDType)> onDone, const PlayersCallback& setPlayers,
                    Action close);

    void Submit(PlayerIDType player);

private:
    LiveVM& Root;
    std::function<void(PlayerIDType)> _onDone;
};

class PickSpyOnVM {
public:
    Action Close;

    /// Offers the playing players outside the viewer's team whom no spy card of this turn is on yet, and whether the
    /// neutral player may be spied on too.
    PickSpyOnVM(LiveVM& root, std::function<void(PlayerIDType)> onDone,
                const std::function<void(const std::vector<const GamePlayer*>&, bool neutralAllowed)>& setPlayers,
                Action close);

    void Submit(PlayerIDType player);

private:
    LiveVM& Root;
    std::function<void(PlayerIDType)> _onDone;
};

class PickSurveillanceVM {
public:
    Action Close;

    /// Offers the bonuses that are worth anything in this game, by name.
    PickSurveillanceVM(LiveVM& root, std::function<void(BonusIDType)> onDone,
                       const std::function<void(const std::vector<const BonusDetails*>&)>& initBonuses,
                       std::function<void(const BonusDetails*)> selectionChanged, Action close);

    void SelectionChanged();
    /// Takes no territory: the turn goes on as if the picker were not there.
    bool SetTerritorySelection(TerritorySvgObjectVM&) { return false; }
    bool Submit(const BonusDetails* bonus);

private:
    LiveVM& Root;
    std::function<void(BonusIDType)> _onDone;
    std::function<void(const BonusDetails*)> _selectionChanged;
};

}  // namespace quorvel
