#include "client/screens/account/profile/report_player_scene.hpp"

#include <fmt/format.h>

#include "client/ui/screen_kit.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "shared/foundation/markup/rich_text.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/protocol/requests/report_requests.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

using namespace engine;

namespace {

/// As long as the server takes a reason.
constexpr int kLongestReportReason = 1000;

std::string PlaceText(const Open::ReportedPlace& place) {
    const std::string described = RichTextUtility::Literal(place.Description);
    if (place.Game) {
        return place.Description.empty() ? "About the game you play together." : "About the game " + described + ".";
    }
    if (place.Thread) {
        return place.Description.empty() ? fmt::format("About their post {}.", *place.Post)
                                         : fmt::format("About their post {} in {}.", *place.Post, described);
    }
    return {};
}

}  // namespace

ReportPlayerScene::ReportPlayerScene(StackRef stack, PlayerIDType player, std::string name, Open::ReportedPlace place)
    : Screen(stack, "Report Player", "Report " + RichTextUtility::Literal(name)),
      _player(player),
      _name(std::move(name)),
      _place(std::move(place)) {}

void ReportPlayerScene::Open(StackRef stack, PlayerIDType player, std::string name, Open::ReportedPlace place) {
    // The server knows the reporter by the account, so a player who has none signs in first.
    if (!SignIn::IsSignedInFull()) {
        Open::SignInScreen(stack, [stack, player, name, place] {
            if (SignIn::IsSignedInFull()) {
                PushScreen<ReportPlayerScene>(stack, player, name, place);
            }
        });
        return;
    }
    PushScreen<ReportPlayerScene>(stack, player, std::move(name), std::move(place));
}

void ReportPlayerScene::Build() {
    const std::string place = PlaceText(_place);
    ScreenPage(Column(Paragraph(fmt::format("Tell the server's operator what {} did. Reports are read by the operator "
                                            "and the players they trust to sort them, and {} is not told who sent "
                                            "one.",
                                            RichTextUtility::Literal(_name), RichTextUtility::Literal(_name))),
                      Caption(place).Hidden(place.empty()), TextArea(ReasonBox, "What happened, and where?", 6),
                      Footer(PrimaryButton(SendBtn, "Send report").WithIcon("flag")))
                   .Gap(Theme::kGroupGap));
    SetPageWidth(Theme::kDialogWidth);
    ReasonBox->SetCharacterLimit(kLongestReportReason);
    SendBtn->Clicked.Add(*this, [this] { SendClicked(); });
}

void ReportPlayerScene::SendClicked() {
    const std::string reason = Trim(ReasonBox->Text());
    if (reason.empty()) {
        AlertVM::DoPopup(Stack(), "Please say what happened, so that the operator knows what to look for.");
        return;
    }
    Message::ReportPlayerAsync(
        SignIn::AuthOpt(), _player, _place.Game, _place.Thread, _place.Post, reason,
        WaitDialogVM::During(Stack(), "Sending report...", "ReportPlayer", Bind([this](const Reply<>& reply) {
                                 // Too many reports in a day are refused with the wait, which the error handler
                                 // tells the player.
                                 reply.ThrowIfError();
                                 AlertVM::DoPopup(Stack(),
                                                  "Thank you. The operator, or a player they trust to sort "
                                                  "reports, will look at your report.");
                                 Close();
                             })));
}

}  // namespace quorvel
