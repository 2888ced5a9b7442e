/*
 * Follows links from the text of an address to where they end: an action inside the game, recorded
 * in InGame, or an address opened outside, recorded in OpenedUrls. The fixture names one own
 * domain and stands in for the shell's parser, so the host check and the parser together decide
 * the way taken. Clicks on rich text links and link buttons end in these records, and an address
 * that may not be opened leaves no trace there.
 */
#include "client/ui/utility/links.hpp"

#include <gmock/gmock.h>

#include "client/ui/navigation/shell_hooks.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/text.hpp"
#include "engine/controls/button.hpp"
#include "shared/foundation/web/links.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/deployment.hpp"
#include "tests/support/client/test_client.hpp"

namespace quorvel {
namespace {

using namespace engine;
using testing::ElementsAre;

struct LinksTest : testing::Test, test::TestClient {
    std::vector<std::string> InGame;

    LinksTest() {
        Deployment().OwnDomains = {"play.example"};
        Shell().ParseUrl = [this](StackRef, const std::string& url, bool) {
            std::vector<Action> actions;
            // An empty list tells the caller that the game has no place for the address; here that
            // is any address without Forum/.
            if (url.find("Forum/") != std::string::npos) {
                actions.push_back([this, url] { InGame.push_back(url); });
            }
            return actions;
        };
    }
};

TEST_F(LinksTest, OwnAndRelativeAddressesStayInTheGameAndOthersOpenOutside) {
    const auto create = [&](const std::string& url) { return ExternalRichTextLink::Link::Create(Stack(), url); };
    create("/Forum/123").Callback();
    create("https://www.play.example/Forum/9").Callback();
    EXPECT_THAT(InGame, ElementsAre("/Forum/123", "https://www.play.example/Forum/9"));
    // The domain is the game's own, but the parser returns no action, so the address stays an
    // outside link.
    EXPECT_EQ(create("https://play.example/").AbsoluteUrl, "https://play.example/");
    // The host counts, not the text.
    EXPECT_EQ(create("https://evil.test/?Forum/1&play.example").AbsoluteUrl, "https://evil.test/?Forum/1&play.example");
    EXPECT_EQ(create("https://play.example.evil.test/Forum/1").AbsoluteUrl, "https://play.example.evil.test/Forum/1");
    // User name and port are left out of the comparison, and a host that merely begins with
    // play.example is not enough.
    EXPECT_FALSE(Utility::IsOwnAddress("https://someone@play.example.evil.test:80/"));
    EXPECT_TRUE(Utility::IsOwnAddress("HTTPS://user@PLAY.example:8080/x"));
    // A link takes either a callback or an address: both or neither throws.
    EXPECT_THROW(ExternalRichTextLink::Link([] {}, "https://x.test"), std::exception);
    EXPECT_THROW(ExternalRichTextLink::Link({}, std::nullopt), std::exception);
}

TEST_F(LinksTest, ALinkOfTheLabelOpensItsTargetOnlyIfItHasOne) {
    Object& label = Ui.Show(Column(Paragraph("See <link=a>this</link> and <link=b>that</link>."))).Child(0);
    auto& links = label.Add<ExternalRichTextLink>();
    links.Links.push_back(ExternalRichTextLink::Link::Create(Stack(), "https://elsewhere.test/page"));
    links.LinkClicked(0);
    // No target exists for index 1 yet, so the click does nothing; later it has one, but a file
    // address is not opened either.
    links.LinkClicked(1);
    links.Links.push_back(ExternalRichTextLink::Link::Create(Stack(), "file:///etc/passwd"));
    links.LinkClicked(1);
    EXPECT_THAT(OpenedUrls, ElementsAre("https://elsewhere.test/page"));
}

TEST_F(LinksTest, AButtonLinkIsOnTheSiteUnlessItNamesAScheme) {
    ButtonRef button;
    Ui.Show(Column(SecondaryButton(button, "Open")));
    auto& link = button->Owner().Add<ExternalLinkButton>();
    const std::string root = ConfigurationVM::Settings().HttpRoot;
    link.Init("Forum/5");
    EXPECT_EQ(link.ActualUrl(), root + "Forum/5");
    link.Init("///x");
    EXPECT_EQ(link.ActualUrl(), root + "x");
    link.Init("https://elsewhere.test");
    Ui.Click("Open");
    button->SetInteractable(false);
    // Raising Clicked directly bypasses the pointer, so it is the link itself that must respect
    // the disabled button.
    button->Clicked.Raise();
    EXPECT_THAT(OpenedUrls, ElementsAre("https://elsewhere.test"));
}

TEST_F(LinksTest, AButtonToAPageOfAWikiThatIsNotSetIsNotShown) {
    ConfigurationVM::Settings().HttpRoot.clear();
    ZkUtility::SetWebSiteRoot("");
    const auto buttons = [&] {
        ButtonRef help;
        ButtonRef wiki;
        Ui.Show(Column(IconButton(help, "help_outline"), SecondaryButton(wiki, "Wiki")));
        help->Owner().Add<ExternalLinkButton>().Init(ZkUtility::WikiURL("Army cap"));
        Utility::MakeLink(*wiki, Stack(), ZkUtility::WikiURL("Teams", ""));
        return std::pair(help, wiki);
    };
    const auto [helpNowhere, wikiNowhere] = buttons();
    EXPECT_FALSE(helpNowhere->Owner().IsActiveSelf()) << "no wiki is set";
    EXPECT_FALSE(wikiNowhere->Owner().IsActiveSelf());

    // New buttons are built after the root is set, since the address is worked out while a button
    // is being made.
    ZkUtility::SetWikiRoot("https://wiki.play.example/");
    const auto [help, wiki] = buttons();
    ASSERT_TRUE(help->Owner().IsActiveSelf());
    ASSERT_TRUE(wiki->Owner().IsActiveSelf());
    Ui.Click(help);
    Ui.Click(wiki);
    EXPECT_THAT(OpenedUrls, ElementsAre("https://wiki.play.example/Army_cap", "https://wiki.play.example/Teams"));
}

}  // namespace
}  // namespace quorvel
