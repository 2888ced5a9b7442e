/*
 * Decides when to ask the player for a star rating, shows the dialog and leads on to one of two
 * others: a store invitation after five stars, a feedback form after fewer. The decision rests on
 * the RatingAsk flag and the GameMidTurn hook, which share one RatingState. Submitting the stars
 * reports nothing by itself; the next dialog is given the count and reports how it ended.
 */
#include "client/screens/rating/rating_ask_dialog.hpp"

#include <fmt/format.h>

#include "client/platform/account/sign_in_utility.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/ui/screen_kit.hpp"
#include "engine/services/browser.hpp"
#include "shared/foundation/app/version.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/protocol/community/feedback.hpp"
#include "shared/protocol/messaging/client_platform.hpp"
#include "shared/protocol/requests/report_requests.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/deployment.hpp"
#include "shared/viewmodels/session/error_handler_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {
namespace {

using namespace engine;

constexpr auto kRatingLogArea = "RatingAskDialog";

struct RatingState {
    bool RatingAsk = false;
    // May be unset, in which case CheckLaunch skips this test. An empty result means that no turn
    // is under way.
    std::function<std::optional<std::string>(StackRef)> GameMidTurn;
};

RatingState& State() {
    return RunState<RatingState>();
}

std::string AppName() {
    return App().Profile.IsKelv ? "Quorvel Idle" : "Quorvel";
}

}  // namespace

// Returns a reference, so callers both read and assign the flag through it, as CheckLaunch does
// when it clears it.
bool& RatingAskDialog::RatingAsk() {
    return State().RatingAsk;
}

std::function<std::optional<std::string>(StackRef)>& RatingAskDialog::GameMidTurn() {
    return State().GameMidTurn;
}

void RatingAskDialog::Report(RatingAskResult result, std::optional<int> stars) {
    Message::RatingAskAsync(SignIn::AuthOpt(), ZkUtility::ClientPlatform(), result, stars);
}

// Returns true only if the dialog was shown. Being signed in and having started are required even
// when forced; the flag, other open dialogs, the time since the start and a turn under way count
// only when not forced. A refusal leaves RatingAsk set, so a later call can try again.
bool RatingAskDialog::CheckLaunch(StackRef stack, bool force) {
    ErrorHandlerVM::SetMarker1("RatingAskDialog.CheckLaunch");
    if (!SignIn::IsSignedIn() || (!force && !RatingAsk())) {
        return false;
    }
    // Has to come before the elapsed-time check, which dereferences SinceStarted.
    if (!App().Started()) {
        Logging::Log(kRatingLogArea, "No launch since not started");
        return false;
    }
    Object& dialogs = ControllerOf(stack).PersistantDialogs();
    if (!force) {
        if (!dialogs.GetAllInChildren<Dialog>().empty()) {
            Logging::Log(kRatingLogArea, "Not launching since there are already dialogs up");
            return false;
        }
        // The limit itself passes: at 9 seconds the launch is refused, at 10 it goes ahead.
        if (App().SinceStarted->Elapsed() < TimeSpan::FromSeconds(10)) {
            Logging::Log(kRatingLogArea, "No launch since app just started up");
            return false;
        }
        if (const auto& midTurn = GameMidTurn()) {
            if (const auto game = midTurn(stack)) {
                Logging::Log(kRatingLogArea, "No launch since we're in the middle of playing game " + *game);
                return false;
            }
        }
    }
    Logging::Log(kRatingLogArea, "Launching");
    // Cleared before the dialog appears, so that later unforced calls do not open it again until
    // the flag is set anew.
    RatingAsk() = false;
    ShowDialog<RatingAskDialog>(dialogs, stack);
    return true;
}

void RatingAskDialog::CheckLaunchNow(StackRef stack) {
    if (!SignIn::IsSignedIn()) {
        return;
    }
    SignInUtility::RefreshPlayer({}, [stack] {
        // Forcing makes CheckLaunch ignore the flag, so it is tested here, after the refresh has
        // had its chance to set it. The stack is captured by value because the callback may
        // outlive this call.
        if (RatingAsk()) {
            CheckLaunch(stack, true);
        }
    });
}

void RatingAskDialog::Build() {
    Node stars = Row().Align(Alignment::MiddleCenter);
    // Stars count from 1 for the player and from 0 in the array. Each handler copies its own
    // `star`; a reference would be left dangling once the loop ends.
    for (int star = 1; star <= 5; ++star) {
        Append(stars, {IconButton(Stars[star - 1], "star")
                           .Size(Theme::kFeatureIconSize)
                           .FontSize(Theme::kFeatureIconSize - Theme::kItemGap)
                           .Tint(Theme::kUnlit)
                           .Named(fmt::format("Star{}", star))});
        Stars[star - 1]->Clicked.Add(*this, [this, star] { SelectStars(star); });
    }
    DialogWindow("Rate the game",
                 Paragraph({MainQuestionLabel, fmt::format("How are you enjoying {}?", AppName())}).Centered(), stars,
                 Actions(PrimaryButton(SubmitBtn, "Submit").Hidden()));
    SubmitBtn->Clicked.Add(*this, [this] { Submit(); });
}

// Can be called again to change the choice, as every star is tinted anew. For 3, stars 1 to 3
// light up, 4 and 5 go dark, and the button reads "It's okay". Only 5 gets the success colour; 4
// shares both text and style with 3. The submit button stays hidden until the first call.
void RatingAskDialog::SelectStars(int stars) {
    _selectedStars = stars;
    for (int star = 1; star <= 5; ++star) {
        Node(*Stars[star - 1]).Tint(star <= stars ? Theme::kPrize : Theme::kUnlit);
    }
    SubmitBtn->SetText(stars == 5 ? "It's great!" : stars >= 3 ? "It's okay" : "I'm not happy");
    Restyle(*SubmitBtn, stars == 5 ? ButtonKind{Theme::kSuccess, Theme::TextOn(Theme::kSuccess)} : DangerButton);
    SubmitBtn->Owner().SetActive(true);
}

void RatingAskDialog::Close() {
    // Reports no star count, even if the player had already picked some stars without submitting
    // them.
    Report(RatingAskResult::ClosedOnFirstPage, std::nullopt);
    CloseDialog();
}

void RatingAskDialog::Submit() {
    if (!_selectedStars) {
        return;
    }
    Object& dialogs = ControllerOf(Stack()).PersistantDialogs();
    if (*_selectedStars == 5) {
        ShowDialog<RateUsDialog>(dialogs, Stack(), 5);
    } else {
        ShowDialog<GiveFeedbakDialog>(dialogs, Stack(), *_selectedStars);
    }
    // CloseDialog is called and not Close, which would also report ClosedOnFirstPage for a player
    // who did submit.
    CloseDialog();
}

std::string RateUsDialog::StoreUrl() {
    const auto& stores = Deployment().Stores;
    // The Kindle test comes first, so IsKelv only decides between the two Android pages.
    if (App().Profile.IsKindle) {
        return stores.Kindle;
    }
    return App().Profile.IsKelv ? stores.IdleAndroid : stores.Android;
}

void RateUsDialog::Build() {
    DialogFrame(
        "Thank you!", {},
        Paragraph(fmt::format("We're glad you like {}! Would you rate it in the store? It helps other players "
                              "find the game.",
                              AppName())),
        // The back key asks again later, as the dialog has no X: it is reported like the button.
        Actions(GhostButton(NoBtn, "No, thanks"), SecondaryButton(RemindMeLaterBtn, "Remind me later").Cancels(),
                PrimaryButton(RateNowBtn, "Rate now")));
    NoBtn->Clicked.Add(*this, [this] {
        RatingAskDialog::Report(RatingAskResult::Selected5StarsButDeclinedToRate, _stars);
        CloseDialog();
    });
    RemindMeLaterBtn->Clicked.Add(*this, [this] {
        RatingAskDialog::Report(RatingAskResult::Submitted5StarsClickedRemindLater, _stars);
        CloseDialog();
    });
    RateNowBtn->Clicked.Add(*this, [this] {
        // An automated test goes through the same close and report, but does not open a browser.
        if (!ConfigurationVM::IsAutomatedTest()) {
            engine::Browser::Open(StoreUrl());
        }
        CloseDialog();
        RatingAskDialog::Report(RatingAskResult::Submitted5StarsClickedRateButton, _stars);
    });
}

std::string GiveFeedbakDialog::Header(int stars, bool isKelv) {
    // The apology is for 1 or 2 stars; from 3 on the text starts with the invitation.
    return fmt::format("{}I'd love to hear from you.  How could {} be better?",
                       stars < 3 ? "I'm sorry to hear that. " : "", isKelv ? "Quorvel Idle" : "Quorvel");
}

std::string GiveFeedbakDialog::ReportText(int stars, std::string_view text) {
    // One star gives "Feedback (1 star): ...", three give "Feedback (3 stars): ...".
    return fmt::format("Feedback ({} star{}): {}", stars, stars == 1 ? "" : "s", text);
}

void GiveFeedbakDialog::Build() {
    DialogWindow("Your feedback", Paragraph({HeaderText, Header(_stars, App().Profile.IsKelv)}),
                 TextArea(Input, "What would you change?").AutoFocus(),
                 Actions(CancelButton(), PrimaryButton(SubmitBtn, "Send")));
    SubmitBtn->Clicked.Add(*this, [this] { Submit(); });
}

void GiveFeedbakDialog::Close() {
    // The stars were submitted in the dialog before, so they are reported even though no feedback
    // text was sent.
    RatingAskDialog::Report(RatingAskResult::SubmittedStarsButClosedContact, _stars);
    CloseDialog();
}

void GiveFeedbakDialog::Submit() {
    // Text of nothing but blanks counts as empty: the player gets an alert and the form stays
    // open.
    const std::string text = Trim(Input->Text());
    if (text.empty()) {
        AlertVM::DoPopup(Stack(),
                         "Please enter the reason why you're not happy in the box.  I'd love to hear your thoughts.");
        return;
    }
    Message::ReportBugAsync(SignIn::Email(), SignIn::PlayerIDOrNull(), ZkUtility::ClientPlatform(),
                            fmt::format("GiveFeedbakDialog {}", Version::Current), ReportText(_stars, text),
                            ErrorHandlerVM::DebugInfo(std::nullopt, ""),
                            WaitDialogVM::During(Stack(), "Submitting feedback...", "GiveFeedbakDialog",
                                                 Bind([this](const Reply<void>& reply) {
                                                     // On an error this leaves the callback at once, so
                                                     // the thanks, the closing and the rating report
                                                     // below happen only after a successful reply, and
                                                     // the form keeps the typed text.
                                                     reply.ThrowIfError();
                                                     AlertVM::DoPopup(Stack(), "Thank you!");
                                                     CloseDialog();
                                                     RatingAskDialog::Report(RatingAskResult::SubmittedStarsAndContact,
                                                                             _stars);
                                                 })));
}

}  // namespace quorvel
