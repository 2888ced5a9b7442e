/*
 * Works out the armies a player receives for a turn from a given standing. GamePlayer::Income
 * passes its arguments on without an explanation callback, and IncomeWithExplanation builds a
 * short-lived IncomeCalculation whose Run carries one PlayerIncome through the steps. What the
 * player holds is counted once, before the first step, and the later steps read those counts. Base
 * armies, bonuses, cities and income mods build the figure up, while negative bonuses, the army
 * cap and sanctions usually cut it down. The same steps feed the explanation and the log, so both
 * follow the calculation itself.
 */
#include <algorithm>

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/orders/card_plays.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/standing/game_standing.hpp"

namespace quorvel {
namespace {

/// A Sanctions card with a negative percentage raises an income, but only so far.
constexpr int kMostIncomeAfterSanctions = 10000;

/// What a player has on the map.
struct Holdings {
    int Territories = 0;
    int Cities = 0;
    // Armies under fog that hides them are left out, and the army cap is measured against this
    // figure.
    int VisibleArmies = 0;
};

// One pass over the standing. A fogged territory still counts as a territory and for its cities;
// just its armies depend on the fog level.
Holdings CountHoldings(const GameStanding& standing, PlayerIDType playerID) {
    Holdings holdings;
    for (const auto& [id, territory] : standing.Territories) {
        if (territory.OwnerPlayerID != playerID) {
            continue;
        }
        ++holdings.Territories;
        holdings.Cities = SaturatingAdd(holdings.Cities, territory.NumStructures(StructureType::City));
        if (ZkUtility::AreArmiesVisible(territory.FogLevel)) {
            holdings.VisibleArmies = SaturatingAdd(holdings.VisibleArmies, territory.NumArmies.ArmiesOrZero());
        }
    }
    return holdings;
}

/// The steps of one player's income. Their order matters, since the later ones scale what came before.
class IncomeCalculation {
public:
    // _settings is fetched from _game, so _game must stay declared before it: members are
    // initialised in the order of their declaration, not of this list.
    IncomeCalculation(const GamePlayer& player, const GameStanding& standing, const IncomeExplanation& explanation)
        : _player(player),
          _game(player.LinkedGame()),
          _settings(_game.LinkedSettings()),
          _standing(standing),
          _explanation(explanation),
          _holdings(CountHoldings(standing, player.ID())) {}

    // Call it once per object, because it moves the result out. Negative bonuses wait until cities
    // and mods are in, so that they can be taken from the whole income. The cap multiplies the
    // total reached so far, and sanctions scale what the cap has left. Reinforcement cards come
    // last and are therefore neither capped nor sanctioned.
    PlayerIncome Run(int armiesFromReinforcementCards, bool bypassArmyCap, bool ignoreSanctionCards) {
        AddBaseArmies();
        AddBonuses();
        AddIfAny("From cities", _holdings.Cities);
        ApplyIncomeMods();
        AddOrSubtract(-_negativeBonusIncome);
        if (!bypassArmyCap) {
            ApplyArmyCap();
        }
        if (!ignoreSanctionCards) {
            ApplySanctions();
        }
        AddIfAny("Reinforcement Card", armiesFromReinforcementCards);

        LoggingVM::Log("GamePlayer",
                       "Income of {0} is {1} fromBonusArmiesPer={2} fromMinimum={3} negativeBonusIncome={4} "
                       "fromBonuses={5} fromCities={6} negativeBonusIncome={4} ignoreSanctionCards={7}",
                       _player.ID(), _income.ToString(), _fromTerritories, _fromMinimum, _negativeBonusIncome,
                       _fromBonuses, _holdings.Cities, LoggingVM::Bool(ignoreSanctionCards));
        // The log line above reads _income, so it has to come before this move empties it.
        return std::move(_income);
    }

private:
    /// The label is formatted only when somebody asked for the explanation.
    template <class... Args>
    void Explain(int value, fmt::format_string<const Args&...> label, const Args&... args) const {
        if (_explanation) {
            _explanation(fmt::format(label, args...), std::to_string(value));
        }
    }

    void AddOrSubtract(int armies) {
        if (armies < 0) {
            // The saturating negation keeps the lowest int from overflowing. SubtractArmies stops
            // at zero, so taking 8 from an income of 5 leaves 0.
            _income.SubtractArmies(SaturatingSubtract(0, armies));
        } else {
            _income.FreeArmies = SaturatingAdd(_income.FreeArmies, armies);
        }
    }

    // A zero amount adds no line to the explanation.
    void AddIfAny(std::string_view label, int armies) {
        if (armies != 0) {
            _income.FreeArmies = SaturatingAdd(_income.FreeArmies, armies);
            Explain(armies, "{}", label);
        }
    }

    // The larger of the territory armies and the minimum counts, not their sum. With 11
    // territories, one army per 3 and a minimum of 5, the division gives 3, FreeArmies becomes 5
    // and _fromMinimum 2. With 20 territories it gives 6 and _fromMinimum is 0.
    void AddBaseArmies() {
        // Also guards the division below against zero.
        if (_settings.BonusArmyPer > 0) {
            _fromTerritories = _holdings.Territories / _settings.BonusArmyPer;
            Explain(_fromTerritories, "Bonus armies for {} {} (if more than base armies)", _holdings.Territories,
                    _holdings.Territories == 1 ? "territory" : "territories");
        }
        // This assigns instead of adding, so the step has to run before any other that touches
        // FreeArmies.
        _income.FreeArmies = std::max(_fromTerritories, _settings.MinimumArmyBonus);
        _fromMinimum = _income.FreeArmies - _fromTerritories;
        if (_settings.MinimumArmyBonus > 0) {
            Explain(_settings.MinimumArmyBonus, "Base armies");
        }
    }

    void AddBonuses() {
        for (const BonusDetails& bonus : Values(_game.LinkedMap().Bonuses)) {
            if (!_player.OwnsBonus(_standing, bonus)) {
                continue;
            }
            const int value = _game.BonusValue(bonus.ID);
            if (value < 0) {
                // Subtracting a negative value makes the sum grow: bonuses worth -3 and -2 leave 5
                // here, which Run later takes off the income.
                _negativeBonusIncome = SaturatingSubtract(_negativeBonusIncome, value);
            } else if (_settings.LocalDeployments) {
                // With local deployments the armies are tied to their bonus. AddBonusArmies
                // refuses negative amounts, which the branch above has already taken out.
                _income.AddBonusArmies(bonus.ID, value);
            } else {
                AddOrSubtract(value);
            }
            _fromBonuses = SaturatingAdd(_fromBonuses, value);
            Explain(value, "Controls bonus \"{}\"", bonus.Name);
        }
    }

    void ApplyIncomeMods() {
        for (const IncomeMod& mod : _standing.IncomeMods()) {
            if (mod.PlayerID != _player.ID()) {
                continue;
            }
            if (!mod.BonusID) {
                AddOrSubtract(mod.Mod);
            } else if (HasFootholdIn(*mod.BonusID)) {
                // The lookup creates an entry at zero if there is none, so a mod can restrict
                // armies to a bonus that the player holds only in part.
                int& restricted = _income.BonusRestrictions[*mod.BonusID];
                restricted = SaturatingAdd(restricted, mod.Mod);
                // A restriction of 3 with a mod of -5 comes to -2 and is dropped; the missing 2
                // are not taken from anywhere else. The reference is dead after the erase.
                if (restricted < 1) {
                    _income.BonusRestrictions.erase(*mod.BonusID);
                }
            }
            Explain(mod.Mod, "{}", mod.Message);
        }
    }

    // One owned territory in the bonus is enough. A bonus ID that the map doesn't have counts as
    // no foothold.
    bool HasFootholdIn(BonusIDType bonusID) const {
        const BonusDetails* bonus = SharedUtility::GetValueOrNull(_game.LinkedMap().Bonuses, bonusID);
        return bonus && std::ranges::any_of(bonus->Territories, [this](TerritoryIDType id) {
                   return _standing.Territory(id).OwnerPlayerID == _player.ID();
               });
    }

    // The setting is a multiple of the income. With a cap of 3, an income of 20 and 50 visible
    // armies, the most is 60, the room is 10 and the income falls by 10. With 70 visible armies
    // the room is 0 and nothing is left.
    void ApplyArmyCap() {
        if (!_settings.ArmyCap) {
            return;
        }
        const int mostArmies =
            SharedUtility::Round(*_settings.ArmyCap * _income.Total(), Halves::TowardZero, BeyondRange::Saturates);
        const int room = std::max(0, SaturatingSubtract(mostArmies, _holdings.VisibleArmies));
        // The cut happens while the argument is evaluated, so this call is needed even when nobody
        // wants an explanation.
        Explain(_income.ApplyArmyCap(room), "Apply army cap");
    }

    // Several cards against the same player compound, since the total is read afresh for each: at
    // 0.5, two cards turn 20 into 10 and then 5.
    void ApplySanctions() {
        for (const ActiveCard& active : _standing.ActiveCards) {
            const auto* sanctions = active.Card->TryAs<GameOrderPlayCardSanctions>();
            if (!sanctions || sanctions->SanctionedPlayerID != _player.ID()) {
                continue;
            }
            const int before = _income.Total();
            // The percentage is a fraction, and halves round away from zero: 5 at 0.5 gives 2.5,
            // hence 3.
            const int after = RoundHalfAway((1 - _settings.GetCard<CardGameSanctions>().Percentage) * before);
            if (after > kMostIncomeAfterSanctions && _explanation) {
                _explanation("Note: Sanctions Card caps income at 10k", "");
            }
            // An income of 9000 at -0.5 would become 13500; it is held to 10000, a change of 1000.
            // The lower bound covers fractions above 1.
            const int change = std::clamp(after, 0, kMostIncomeAfterSanctions) - before;
            AddOrSubtract(change);
            Explain(change, "Sanctions Card");
        }
    }

    const GamePlayer& _player;
    const GameZk& _game;
    const GameSettings& _settings;
    const GameStanding& _standing;
    const IncomeExplanation& _explanation;
    const Holdings _holdings;

    PlayerIncome _income;
    int _fromTerritories = 0;
    int _fromMinimum = 0;
    int _fromBonuses = 0;
    // Kept as a positive amount, which Run negates.
    int _negativeBonusIncome = 0;
};

}  // namespace

bool GamePlayer::OwnsBonus(const GameStanding& standing, const BonusDetails& bonus) const {
    return bonus.ControlsBonus(standing) == ID();
}

PlayerIncome GamePlayer::Income(int armiesFromReinforcementCards, const GameStanding& standing, bool bypassArmyCap,
                                bool ignoreSanctionCards) const {
    return IncomeWithExplanation(armiesFromReinforcementCards, standing, bypassArmyCap, ignoreSanctionCards, {});
}

PlayerIncome GamePlayer::IncomeWithExplanation(int armiesFromReinforcementCards, const GameStanding& standing,
                                               bool bypassArmyCap, bool ignoreSanctionCards,
                                               const IncomeExplanation& explanationOpt) const {
    return IncomeCalculation(*this, standing, explanationOpt)
        .Run(armiesFromReinforcementCards, bypassArmyCap, ignoreSanctionCards);
}

}  // namespace quorvel
