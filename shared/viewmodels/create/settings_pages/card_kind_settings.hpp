#pragma once

#include <functional>
#include <memory>

#include "shared/model/cards/card_game.hpp"

// What a card's control edits: the numbers that every card has, and those of its kind. The control makes the one
// that fits the card and reads and writes the card through it.
namespace quorvel {

template <class T>
struct CardValue {
    std::function<void(T)> Set;
    std::function<T()> Get;
};

class GenericCardSettingsVM {
public:
    struct Common {
        CardValue<int> NumPieces;
        CardValue<double> Weight;
        CardValue<int> MinPieces;
        CardValue<int> InitialPieces;
    };

    explicit GenericCardSettingsVM(Common common) : _common(std::move(common)) {}
    virtual ~GenericCardSettingsVM() = default;

    CardIDType CardID;

    /// A new card from what the control shows.
    virtual std::unique_ptr<CardGame> CreateCardGame() const;
    virtual void SetValues(const CardGame& card);
    /// Shows the card, or the defaults of its kind.
    void SetValuesHelper(const CardGame* existingOpt);

protected:
    void FillCommon(CardGame& card) const;

private:
    Common _common;
};

class DurationCardSettingsVM : public GenericCardSettingsVM {
public:
    DurationCardSettingsVM(Common common, CardValue<int> duration)
        : GenericCardSettingsVM(std::move(common)), _duration(std::move(duration)) {}
    std::unique_ptr<CardGame> CreateCardGame() const override;
    void SetValues(const CardGame& card) override;

protected:
    int Duration() const { return _duration.Get(); }

private:
    CardValue<int> _duration;
};

class SpyCardSettingsVM : public DurationCardSettingsVM {
public:
    SpyCardSettingsVM(Common common, CardValue<int> duration, CardValue<bool> spyOnNeutral)
        : DurationCardSettingsVM(std::move(common), std::move(duration)), _spyOnNeutral(std::move(spyOnNeutral)) {}
    std::unique_ptr<CardGame> CreateCardGame() const override;
    void SetValues(const CardGame& card) override;

private:
    CardValue<bool> _spyOnNeutral;
};

/// The emergency blockade and the blockade.
class MultiplierCardSettingsVM : public GenericCardSettingsVM {
public:
    MultiplierCardSettingsVM(Common common, CardValue<double> multiplier)
        : GenericCardSettingsVM(std::move(common)), _multiplier(std::move(multiplier)) {}
    std::unique_ptr<CardGame> CreateCardGame() const override;
    void SetValues(const CardGame& card) override;

private:
    CardValue<double> _multiplier;
};

/// Its percentage goes through the multiplier's control.
class SanctionsCardSettingVM : public DurationCardSettingsVM {
public:
    SanctionsCardSettingVM(Common common, CardValue<int> duration, CardValue<double> multiplier)
        : DurationCardSettingsVM(std::move(common), std::move(duration)), _multiplier(std::move(multiplier)) {}
    std::unique_ptr<CardGame> CreateCardGame() const override;
    void SetValues(const CardGame& card) override;

private:
    CardValue<double> _multiplier;
};

class ReinforcementCardSettingsVM : public GenericCardSettingsVM {
public:
    static constexpr int DefaultFixedArmies = 10;

    ReinforcementCardSettingsVM(Common common, CardValue<ReinforcementCardMode> mode,
                                CardValue<double> progressivePercentage, CardValue<int> fixedArmies)
        : GenericCardSettingsVM(std::move(common)),
          _mode(std::move(mode)),
          _progressivePercentage(std::move(progressivePercentage)),
          _fixedArmies(std::move(fixedArmies)) {}
    std::unique_ptr<CardGame> CreateCardGame() const override;
    void SetValues(const CardGame& card) override;

private:
    CardValue<ReinforcementCardMode> _mode;
    CardValue<double> _progressivePercentage;
    CardValue<int> _fixedArmies;
};

/// Makes the card-kind view-model of a card through the factory of its kind.
std::unique_ptr<GenericCardSettingsVM> CreateSpecificCardSettingsVM(
    CardIDType cardID, const std::function<std::unique_ptr<GenericCardSettingsVM>()>& createGeneric,
    const std::function<std::unique_ptr<GenericCardSettingsVM>()>& createDuration,
    const std::function<std::unique_ptr<GenericCardSettingsVM>()>& createMultiplier,
    const std::function<std::unique_ptr<GenericCardSettingsVM>()>& createSpy,
    const std::function<std::unique_ptr<GenericCardSettingsVM>()>& createSanctions,
    const std::function<std::unique_ptr<GenericCardSettingsVM>()>& createReinforcement);

}  // namespace quorvel
