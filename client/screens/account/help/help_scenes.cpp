#include "client/screens/account/help/help_scenes.hpp"

#include <fmt/format.h>

#include "client/platform/account/sign_in_utility.hpp"
#include "client/platform/logging/error_handler.hpp"
#include "client/platform/openers/community.hpp"
#include "client/ui/dialogs/pointer_dialogs.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/links.hpp"
#include "shared/foundation/app/constants.hpp"
#include "shared/foundation/app/version.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/markup/rich_text.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/foundation/web/links.hpp"
#include "shared/protocol/messaging/client_platform.hpp"
#include "shared/protocol/requests/account_requests.hpp"
#include "shared/protocol/requests/profile_requests.hpp"
#include "shared/protocol/requests/report_requests.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/deployment.hpp"
#include "shared/viewmodels/session/error_handler_vm.hpp"
#include "shared/viewmodels/session/privacy_policy.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {
namespace {

using namespace engine;

bool IsKelvApp() {
    return App().Profile.IsKelv;
}

void LinkTo(Button& button, std::string url) {
    button.Owner().Add<ExternalLinkButton>().Init(std::move(url));
}

/// A row that opens a page outside the game.
Node LinkRow(ButtonRef& member, std::string icon, TextSource title, TextSource subtitle = {}) {
    return NavigationRow(member, std::move(icon), std::move(title), std::move(subtitle));
}

/// Where a server keeps no wiki page on reporting, the game says it itself.
constexpr std::string_view kHowToReport =
    "To report a player who breaks the rules, open their profile with a click on their name and choose Report. In a "
    "game, the players panel has a Report for each of the other players, and every post of the forums or of mail "
    "has a flag beside its votes. Reports are read by the server's operator and the players they trust to sort "
    "them, and the player is not told who sent one.";

/// Without an address to write to, the button is the only way.
std::string ContactText(const std::string& supportEmail) {
    const std::string text = "For anything else, you can contact the Quorvel creator with this button, or e-mail ";
    return supportEmail.empty() ? text.substr(0, text.find(", or")) : text + supportEmail;
}

/// The forum for suggestions by its name, or by what it is for where the settings give the page without one.
std::string SuggestionsForum(const DeploymentSettings& deployment) {
    return deployment.SuggestionsName.empty() ? "suggestions" : deployment.SuggestionsName;
}

/// Without a forum for suggestions, the page does not send the player to one.
std::string ReportBugHeader(const DeploymentSettings& deployment) {
    std::string header =
        "Use this page to report any bugs or issues you experience with Quorvel. This should not be used for new "
        "features or changes / enhancements to existing functionality.";
    if (!deployment.SuggestionsPage.empty()) {
        header += " Instead, please submit those to the " + SuggestionsForum(deployment) + " forum.";
    }
    return header + "\r\n\r\n    Please describe the issue in detail:";
}

}  // namespace

HelpScene::HelpScene(StackRef stack) : Screen(stack, "Help") {}

std::string HelpScene::WikiSearchAddress(std::string_view typed) {
    return ZkUtility::WikiURL("Special:Search", "?search=" + UrlEncode(typed));
}

void HelpScene::Build() {
    ScreenPage(
        HeaderTools(TopRightControlPlaceholder()),
        Column(Section("Quorvel Idle",
                       Paragraph({IdleHeaderLabel,
                                  "Quorvel Idle is a calm strategy game that plays itself while you "
                                  "are away: build mines and army camps, research techs, and conquer "
                                  "map after map."}),
                       List(LinkRow(KelvFAQBtn, "quiz", {IdleFAQLabel, "Quorvel Idle FAQ"},
                                    {PleaseReadFAQLabel,
                                     "For help playing Quorvel Idle, please read the FAQ as it "
                                     "answers a lot of common questions!"}),
                            NavigationRow(QuorvelClassicBtn, "public",
                                          {WantToPlayClassicLabel, "Want to play Quorvel Classic?"})))
                   .As(KelvAppContainer1),
               Section({AboutClassicLabel, "About Quorvel Classic"},
                       Paragraph({ClassicHeaderLabel,
                                  "Quorvel is a turn-based strategy game of territories, armies "
                                  "and bonuses. Play the single-player levels, or take on players "
                                  "from all over the world."}),
                       List(LinkRow(WikiBtn1, "menu_book", {WikiLabel1, "Quorvel Wiki"},
                                    "Rules, strategy and every setting")))
                   .As(QuorcAppContainer1),
               Section("Search the wiki", Row(SearchField(SearchWikiBox, "Search the wiki").Grow(),
                                              SecondaryButton(SearchWikiBtn, "Search").WithIcon("search")))
                   .As(KelvAccessContainer),
               Section("Quorvel Wiki", List(LinkRow(WikiBtn2, "menu_book", {WikiLabel2, "Quorvel Wiki"})))
                   .As(KelvAppContainer2),
               Section("Need a hand?", List(NavigationRow(ContactBtn, "mail", "Contact us",
                                                          "Suggestions, reports, bugs and everything else")))
                   .As(QuorcAppContainer2),
               Section("Legal", List(LinkRow(TermsOfServiceBtn, "gavel", "Terms of service"),
                                     NavigationRow(PrivacyPolicyBtn, "privacy_tip", "Privacy policy"))),
               Caption({VersionLabel, fmt::format("App version: {}", Version::Current)}),
               Caption({FooterLabel, "Quorvel and its logo are trademarks of their owner. All rights reserved."}))
            .Gap(Theme::kGroupGap));
    const bool kelv = IsKelvApp();
    KelvAppContainer1->SetActive(kelv);
    // The section holds nothing but the wiki's link.
    KelvAppContainer2->SetActive(kelv && Utility::CanOpen(ZkUtility::WikiURL(std::nullopt)));
    QuorcAppContainer1->SetActive(!kelv);
    QuorcAppContainer2->SetActive(!kelv);
    // Without a wiki there is nothing to search, and its links are left out.
    KelvAccessContainer->SetActive(Utility::CanOpen(WikiSearchAddress("")));

    QuorvelClassicBtn->Clicked.Add(*this, [this] {
        QuorvelClassicDialog::Show(Stack(), GenericContainer(),
                                   "You're currently playing Quorvel Idle.  Quorvel Idle is a spin-off of Quorvel "
                                   "Classic, which is the game you may have seen in the Arenas.  If you want to play "
                                   "more Quorvel Classic, this explains how to install the Quorvel Classic app and "
                                   "synchronize your account between the two apps.");
    });
    PrivacyPolicyBtn->Clicked.Add(*this, [this] {
        AlertVM::DoPopup(Stack(), PrivacyPolicy::Text(Deployment().SupportEmail, Deployment().ServerSendsMail));
    });
    LinkTo(*TermsOfServiceBtn, "/TermsOfService");
    LinkTo(*KelvFAQBtn, ZkUtility::WikiURL("Quorvel Idle FAQ"));
    LinkTo(*WikiBtn1, ZkUtility::WikiURL(std::nullopt));
    LinkTo(*WikiBtn2, ZkUtility::WikiURL(std::nullopt));
    ContactBtn->Clicked.Add(*this, [this] { PushScreen<ContactScene>(Stack()); });
    ExternalLinkButton& search = SearchWikiBtn->Owner().Add<ExternalLinkButton>();
    search.Init(WikiSearchAddress(""));
    SearchWikiBox->ValueChanged.Add(*this,
                                    [&search](const std::string& typed) { search.Init(WikiSearchAddress(typed)); });
}

ContactScene::ContactScene(StackRef stack) : Screen(stack, "Contact") {}

void ContactScene::Build() {
    const DeploymentSettings& deployment = Deployment();
    ScreenPage(
        HeaderTools(TopRightControlPlaceholder()),
        Column(List(NavigationRow(SuggestionsBtn, "lightbulb", "Suggest a feature",
                                  {SuggestionsLabel,
                                   "To suggest new features or changes to existing features, write "
                                   "up your idea on Quorvel's " +
                                       SuggestionsForum(deployment) + " forum"})
                        .Hidden(deployment.SuggestionsPage.empty()),
                    NavigationRow(ReportPlayersHelpBtn, "report", "Report a player",
                                  "How to tell us about a player who breaks the rules"),
                    NavigationRow(ForumBtn, "forum", "Ask the forum",
                                  {ForumLabel,
                                   "If you're looking for help beating a level, improving your strategy, "
                                   "or just have a general question about the game, post it to the "
                                   "Quorvel Forum"}),
                    NavigationRow(ReportBugBtn, "bug_report", "Report a bug", "Something does not work as it should"),
                    NavigationRow(MailTobrinBtn, "mail", "Mail the creator",
                                  {ContactLabel, ContactText(deployment.SupportEmail)})
                        .As(MailCreatorRow)
                        .Hidden()))
            .Gap(Theme::kGroupGap));
    // The entry shows once the server has an account behind the creator's number, and the mail is written to that
    // account's name; one whose operator named none leaves it out, as does a game without a server.
    if (ConfigurationVM::HasServer()) {
        Message::GetFullProfileAsync(SignIn::AuthOpt(), Constants::RootPlayerID,
                                     Bind([this](const Reply<std::optional<FullProfileData>>& reply) {
                                         const bool found = !reply.Error && reply.Value && reply.Value->NameOpt;
                                         if (found) {
                                             _creatorName = *reply.Value->NameOpt;
                                         }
                                         MailCreatorRow->SetActive(found);
                                     }));
    }
    if (!deployment.SuggestionsPage.empty()) {
        LinkTo(*SuggestionsBtn, deployment.SuggestionsPage);
    }
    if (const std::string wiki = ZkUtility::WikiURL("Report"); !wiki.empty()) {
        LinkTo(*ReportPlayersHelpBtn, wiki);
    } else {
        ReportPlayersHelpBtn->Clicked.Add(*this, [this] { AlertVM::DoPopup(Stack(), std::string(kHowToReport)); });
    }
    ForumBtn->Clicked.Add(*this, [this] { Open::Forums(Stack()); });
    ReportBugBtn->Clicked.Add(*this, [this] { ReportBugClicked(); });
    MailTobrinBtn->Clicked.Add(*this, [this] {
        SignInUtility::CheckSilentSignup(Stack(), [stack = StackRef(Stack()), name = _creatorName] {
            Open::SendMail(stack, Constants::RootPlayerID, name);
        });
    });
}

void ContactScene::ReportBugClicked() {
    SignInUtility::CheckForName(Stack(), "ReportBugClicked", "Please choose a name so that we can get back to you.",
                                [stack = StackRef(Stack())] { PushScreen<ReportBugScene>(stack); });
}

ReportBugScene::ReportBugScene(StackRef stack) : Screen(stack, "Report Bug") {}

void ReportBugScene::Build() {
    ScreenPage(Column(Paragraph({HeaderLabel, RichTextUtility::Literal(ReportBugHeader(Deployment()))}),
                      TextArea(DescriptionBox, "What happened, and what did you expect?", 6),
                      Footer(PrimaryButton(SubmitBtn, "Send report").WithIcon("send")))
                   .Gap(Theme::kGroupGap));
    SubmitBtn->Clicked.Add(*this, [this] { SubmitClicked(); });
}

void ReportBugScene::SubmitClicked() {
    const std::string message = Trim(DescriptionBox->Text());
    if (message.empty()) {
        AlertVM::DoPopup(Stack(), "Please enter details of the bug you found");
        return;
    }
    const auto& gameOn = ErrorHandler::Installed().GameOnStack;
    const std::string diagnostics = ErrorHandlerVM::DebugInfo(gameOn ? gameOn(Stack()) : std::nullopt, "");
    Message::ReportBugAsync(SignIn::Email(), SignIn::PlayerIDOrNull(), ZkUtility::ClientPlatform(),
                            fmt::format("VantorReportBug {}", Version::Current), message, diagnostics,
                            WaitDialogVM::During(Stack(), "Sending...", "ReportBug", Bind([this](const Reply<>& reply) {
                                                     reply.ThrowIfError();
                                                     AlertVM::DoPopup(Stack(),
                                                                      "Thank you.  We will investigate your issue and "
                                                                      "get back to you as soon as possible.");
                                                     Close();
                                                 })));
}

DeleteAccountScene::DeleteAccountScene(StackRef stack, std::function<void()> deleted)
    : Screen(stack, "Delete Account"), _deleted(std::move(deleted)) {}

bool DeleteAccountScene::Confirms(std::string_view typed) {
    return ToUpper(Trim(typed)) == kPhrase;
}

void DeleteAccountScene::Build() {
    ScreenPage(Column(Notice("Deleting your account removes your games, progress, coins and everything else, for "
                             "good. It cannot be undone.",
                             Tone::Danger),
                      FormRow("Password", PasswordField(PasswordBox), "Leave it empty if your account has none."),
                      FormRow("To confirm, type YES DELETE PERMANENTLY", TextField(ConfirmBox)),
                      Footer(DangerButton(SubmitBtn, "Delete my account").WithIcon("delete_forever")))
                   .Gap(Theme::kGroupGap));
    SetPageWidth(Theme::kDialogWidth);
    SubmitBtn->Clicked.Add(*this, [this] { SubmitClicked(); });
}

void DeleteAccountScene::SubmitClicked() {
    if (!Confirms(ConfirmBox->Text())) {
        AlertVM::DoPopup(Stack(), "Please read the page and enter the correct text in the box");
        return;
    }
    AlertVM::DoPrompt(
        Stack(), "Are you absolutely sure you want to delete your Quorvel account? It CANNOT be recovered.",
        {"Yes, Delete", "Cancel"}, Bind([this](int button) {
            if (button != 0) {
                return;
            }
            const std::string password = Trim(PasswordBox->Text());
            Message::DeleteAccountAsync(
                SignIn::AuthOpt(), password.empty() ? std::nullopt : std::optional(password),
                WaitDialogVM::During(Stack(), "Deleting...", "DeleteAccount", Bind([this](const Reply<>& reply) {
                                         if (reply.Is(ErrorTypes::BadPassword)) {
                                             AlertVM::DoPopup(Stack(), "Password is incorrect.  You may try again");
                                             return;
                                         }
                                         if (!reply.Is(ErrorTypes::PlayerDeleted)) {
                                             reply.ThrowIfError();
                                         }
                                         if (_deleted) {
                                             _deleted();
                                             return;
                                         }
                                         SignInUtility::SignOut(Stack());
                                     })));
        }));
}

}  // namespace quorvel
