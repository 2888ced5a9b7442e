#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "client/ui/dialogs/dialog.hpp"

namespace quorvel {

enum class RatingAskResult : std::uint8_t;

/// Asks a signed-in player, when the server wants it, to rate the game with stars. Every way out is reported.
class RatingAskDialog final : public Dialog {
public:
    explicit RatingAskDialog(StackRef stack) : Dialog(stack) {}

    engine::LabelRef MainQuestionLabel;
    std::array<engine::ButtonRef, 5> Stars;
    engine::ButtonRef SubmitBtn;

    /// The server wants a rating; every sign-in reply sets it, and opening the dialog clears it.
    static bool& RatingAsk();
    /// The game on that stack whose turn the player is in the middle of, by its description; the live game fills it.
    static std::function<std::optional<std::string>(StackRef)>& GameMidTurn();

    /// Opens the dialog when it is due. Forcing skips the checks that only spare the player a bad moment.
    static bool CheckLaunch(StackRef stack, bool force);
    /// Reads the player again, and opens the dialog when the server now asks for a rating.
    static void CheckLaunchNow(StackRef stack);
    static void Report(RatingAskResult result, std::optional<int> stars);

    void SelectStars(int stars);
    std::optional<int> SelectedStars() const { return _selectedStars; }

private:
    void Build() override;
    void Close() override;
    void Submit();

    std::optional<int> _selectedStars;
};

/// Five stars: an invitation to rate the application in its store.
class RateUsDialog final : public Dialog {
public:
    RateUsDialog(StackRef stack, int stars) : Dialog(stack), _stars(stars) {}

    engine::ButtonRef RateNowBtn, RemindMeLaterBtn, NoBtn;

    /// The store page of this edition of the application.
    static std::string StoreUrl();

private:
    void Build() override;

    int _stars;
};

/// Fewer stars: what the player would like better goes to us as a report.
class GiveFeedbakDialog final : public Dialog {
public:
    GiveFeedbakDialog(StackRef stack, int stars) : Dialog(stack), _stars(stars) {}

    engine::LabelRef HeaderText;
    engine::InputFieldRef Input;
    engine::ButtonRef SubmitBtn;

    static std::string Header(int stars, bool isKelv);
    static std::string ReportText(int stars, std::string_view text);

private:
    void Build() override;
    void Close() override;
    void Submit();

    int _stars;
};

}  // namespace quorvel
