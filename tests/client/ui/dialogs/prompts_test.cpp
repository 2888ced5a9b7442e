#include "client/ui/dialogs/prompts.hpp"

#include <gmock/gmock.h>

#include "client/ui/screen_kit.hpp"
#include "shared/model/game/game_player.hpp"
#include "tests/support/client/test_client.hpp"

namespace quorvel {
namespace {

using namespace engine;
using testing::Contains;
using testing::ElementsAre;

struct PromptsTest : testing::Test, test::TestClient {
    std::vector<std::string> Calls;

    PromptFromList& OpenList(bool singleton, std::string name) {
        auto& list = PromptFromList::Create(GenericContainerOf(Stack()), Stack(), singleton);
        list.Init(name,
                  {PromptFromList::CreateButton("Red", Color::FromRgb(0xff0000), [this] { Calls.push_back("red"); }),
                   PromptFromList::CreateButton("Green", {}, [this] { Calls.push_back("green"); }),
                   PromptFromList::CreateButton("Blue")},
                  [this, name] { Calls.push_back("closed " + name); });
        Settle();
        return list;
    }
};

TEST_F(PromptsTest, OptionsKeepTheirOrderAndTheirActionRunsBeforeTheListCloses) {
    const Handle<PromptFromList> list = OpenList(false, "Colour");
    const Object& content = *list->Content;
    ASSERT_EQ(content.ChildCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(content.Child(i).RectTransform().Height(), PromptFromList::kOptionHeight);
    }
    EXPECT_GT(content.Child(0).RectTransform().ScreenRect().Y, content.Child(2).RectTransform().ScreenRect().Y);

    Ui.Click("Green");
    // The on-close action runs when the closing starts, not at its end.
    EXPECT_THAT(Calls, ElementsAre("green", "closed Colour"));
    EXPECT_TRUE(list->IsClosing());
    Settle();
    EXPECT_FALSE(list);
}

TEST_F(PromptsTest, ASingletonListClosesTheOneBeforeItAndCancelStillRunsOnClose) {
    OpenList(true, "First");
    const Handle<PromptFromList> second = OpenList(true, "Second");
    EXPECT_THAT(Calls, ElementsAre("closed First"));
    EXPECT_EQ(Controller().Owner().GetAllInChildren<PromptFromList>().size(), 1u);

    Ui.Click("Cancel");
    EXPECT_TRUE(second->IsClosing());
    EXPECT_THAT(Calls, ElementsAre("closed First", "closed Second"));
}

TEST_F(PromptsTest, APlayerOptionShowsASquareInTheirColour) {
    GamePlayer player;
    player.Color = GameColor::AllColors().front();
    auto& list = PromptFromList::Create(GenericContainerOf(Stack()), Stack());
    list.Init("Pick a player", {PromptFromList::CreatePlayerButton(player, [] {})});
    Settle();
    const Object& square = Ui.Find("ColorRect");
    EXPECT_EQ(square.RectTransform().Size(), Vector2(PromptFromList::kColorSquare));
    EXPECT_LT(square.RectTransform().ScreenRect().X, list.Content->Child(0).RectTransform().ScreenRect().Center().x);
}

TEST_F(PromptsTest, ALongHeaderKeepsItsFirstSentenceAsTheTitleAndShowsTheRestWhole) {
    struct Case {
        std::string Header, Title, Instruction;
    };
    const std::vector<Case> cases{
        {"Pick a colour", "Pick a colour", ""},
        {"Please choose the player you wish to spy on.  Next turn, you will be able to see their entire empire.",
         "Please choose the player you wish to spy on.", "Next turn, you will be able to see their entire empire."},
        {"One very long sentence without any stop that runs on and on past what a title holds", "",
         "One very long sentence without any stop that runs on and on past what a title holds"},
    };
    for (const Case& each : cases) {
        const Handle<PromptFromList> list = OpenList(false, each.Header);
        const std::vector<std::string> texts = Ui.Texts();
        for (const std::string& shown : {each.Title, each.Instruction}) {
            if (!shown.empty()) {
                EXPECT_THAT(texts, Contains(shown));
            }
        }
        EXPECT_EQ(list->Instruction->Owner().IsActiveInHierarchy(), !each.Instruction.empty()) << each.Header;
        list->Close();
        Settle();
    }
}

TEST_F(PromptsTest, AStringPromptKeepsToItsLimitAndEnterAndOkayBothSubmit) {
    std::vector<std::string> submitted;
    bool accept = false;
    const auto check = [&](const std::string& text) {
        submitted.push_back(text);
        return accept;
    };
    const Handle<PromptForStringDialog> dialog =
        PromptForStringDialog::Init(Stack(), "Enter the title:", 20, "Captain", check);
    Settle();
    EXPECT_EQ(dialog->Box->Text(), "Captain");
    Fill(dialog->Box, "A title that is far too long to keep");
    EXPECT_EQ(dialog->Box->Text().size(), 20u);

    Press(KeyCode::Return);
    EXPECT_TRUE(dialog && dialog->IsOpenOrOpening());
    accept = true;
    Click("OK");
    EXPECT_FALSE(dialog);
    EXPECT_THAT(submitted, ElementsAre("A title that is far ", "A title that is far "));
}

TEST_F(PromptsTest, ALongTextScrollsInsideTheWindowOnAPhone) {
    std::string text;
    for (int i = 0; i < 120; ++i) {
        text += "Every player must have played at least 10 ranked games to join. ";
    }
    ScrollableTextDialog::Init(Stack(), text);
    Ui.Resize(test::kPhoneScreen);
    Settle();
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
    Click("Close");
    EXPECT_FALSE(Showing<ScrollableTextDialog>());
}

}  // namespace
}  // namespace quorvel
