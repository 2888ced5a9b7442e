#pragma once

#include <functional>

#include "client/ui/navigation/screen.hpp"

namespace quorvel {

/// About the game, its wiki, terms and privacy, and the way to the contact screen.
class HelpScene final : public Screen {
public:
    explicit HelpScene(StackRef stack);

    engine::ObjectRef KelvAppContainer1, KelvAppContainer2, QuorcAppContainer1, QuorcAppContainer2;
    engine::ObjectRef KelvAccessContainer;
    engine::ButtonRef TermsOfServiceBtn, PrivacyPolicyBtn, WikiBtn1, WikiBtn2, KelvFAQBtn, ContactBtn, SearchWikiBtn;
    engine::ButtonRef QuorvelClassicBtn;
    engine::InputFieldRef SearchWikiBox;
    engine::LabelRef VersionLabel;
    engine::LabelRef IdleHeaderLabel, ClassicHeaderLabel, FooterLabel, WantToPlayClassicLabel, AboutClassicLabel,
        WikiLabel1, WikiLabel2, IdleFAQLabel, PleaseReadFAQLabel;

    /// The address that the search button opens for what is typed.
    static std::string WikiSearchAddress(std::string_view typed);

private:
    void Build() override;
};

/// Where to suggest a feature, report a player, ask the forums, mail the creator or report a bug.
class ContactScene final : public Screen {
public:
    explicit ContactScene(StackRef stack);

    engine::ButtonRef SuggestionsBtn, ReportPlayersHelpBtn, ForumBtn, ReportBugBtn, MailTobrinBtn;
    engine::LabelRef ContactLabel, SuggestionsLabel, ForumLabel;
    engine::ObjectRef MailCreatorRow;

    void ReportBugClicked();

private:
    void Build() override;

    /// The name of the account that the operator named the creator's, as the server gives it.
    std::string _creatorName;
};

/// Sends a description of a problem, with what the client knows of the game that is open.
class ReportBugScene final : public Screen {
public:
    explicit ReportBugScene(StackRef stack);

    engine::LabelRef HeaderLabel;
    engine::InputFieldRef DescriptionBox;
    engine::ButtonRef SubmitBtn;

    void SubmitClicked();

private:
    void Build() override;
};

/// Deletes the signed-in player's account, after the typed phrase, a prompt and, when given, the password.
class DeleteAccountScene final : public Screen {
public:
    /// `deleted` runs once the account is gone, in place of signing out here.
    explicit DeleteAccountScene(StackRef stack, std::function<void()> deleted = {});

    static constexpr const char* kPhrase = "YES DELETE PERMANENTLY";

    engine::InputFieldRef PasswordBox, ConfirmBox;
    engine::ButtonRef SubmitBtn;

    static bool Confirms(std::string_view typed);
    void SubmitClicked();

private:
    void Build() override;

    std::function<void()> _deleted;
};

}  // namespace quorvel
