#include "client/ui/dialogs/tags_dialog.hpp"

#include <gmock/gmock.h>

#include "client/ui/dialogs/mod_info_dialog.hpp"
#include "client/ui/screen_kit.hpp"
#include "engine/controls/toggle.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/protocol/community/feedback.hpp"
#include "shared/protocol/requests/community_requests.hpp"
#include "tests/support/client/test_client.hpp"

namespace quorvel {
namespace {

using namespace engine;
using testing::ElementsAre;
using testing::HasSubstr;

const std::vector<std::string> kAllTags = {"Fun", "Strategy", "Cards", "Funny", "Balance"};

struct TagsDialogTest : testing::Test, test::TestClient {
    ObjectRef Row;
    int Refreshed = 0;

    void ShowRow(const std::vector<std::string>& tags) {
        Ui.Show(Column(Wrap().As(Row)));
        TagsDialog::AddTags(Stack(), *Row, GenericContainerOf(Stack()), tags, "Mod_12", "Pick up to three.",
                            [this] { ++Refreshed; });
        Settle();
    }

    std::vector<std::string> RowTexts() const {
        std::vector<std::string> texts;
        for (const Object* child : Row->Children()) {
            texts.push_back(child->Name() == "EditBtn" ? "[edit]" : child->RequireInChildren<Label>().Text());
        }
        return texts;
    }

    TagsDialog& OpenEditor(std::vector<std::string> myVotes) {
        Click("EditBtn");
        EXPECT_EQ(WaitText(), "Getting votes...");
        Server.Take(Message::GetTagVotesAsync)
            .Answer(GetTagVotesReturn{.AllTags = kAllTags, .ExistingTags = {}, .MyVotes = std::move(myVotes)});
        Settle();
        return *Showing<TagsDialog>();
    }

    std::vector<std::string> Ticked(TagsDialog& dialog) const {
        std::vector<std::string> ticked;
        for (const Toggle* toggle : dialog.TogglesContainer->GetAllInChildren<Toggle>()) {
            if (toggle->IsOn()) {
                ticked.push_back(toggle->Owner().RequireInChildren<Label>().Text());
            }
        }
        return ticked;
    }
};

TEST_F(TagsDialogTest, ASignedOutPlayerSeesTheTagsButCannotEditThem) {
    ShowRow({"Fun", "Cards"});
    EXPECT_THAT(RowTexts(), ElementsAre("#Fun", "#Cards"));
}

TEST_F(TagsDialogTest, TheEditorTicksMyVotesOrElseThePublicTags) {
    SignInAs(100);
    ShowRow({"Fun", "Cards"});
    EXPECT_THAT(RowTexts(), ElementsAre("#Fun", "#Cards", "[edit]"));
    EXPECT_EQ(Ui.Find("EditBtn").RequireInChildren<Label>().Text(), "Vote on tags") << "the player's vote, not an edit";
    EXPECT_THAT(Ticked(OpenEditor({})), ElementsAre("#Fun", "#Cards"));
    EXPECT_THAT(Ticked(OpenEditor({"Balance"})), ElementsAre("#Balance"));
    Settle();
    EXPECT_EQ(Controller().Owner().GetAllInChildren<TagsDialog>().size(), 1u);
}

TEST_F(TagsDialogTest, AtMostThreeTagsAreSentAndAnInvalidOneKeepsTheDialog) {
    SignInAs(100);
    ShowRow({});
    TagsDialog& dialog = OpenEditor({"Fun", "Strategy", "Cards"});
    Click("#Balance");
    Click("Save");
    EXPECT_THAT(AlertText().value_or(""), HasSubstr("You have 4 tags checked."));
    EXPECT_TRUE(Server.Pending().empty());
    Click("Okay");

    Click("#Fun");
    Click("Save");
    auto vote = Server.Take(Message::TagVoteAsync);
    EXPECT_THAT(std::get<2>(vote.Arguments), ElementsAre("Strategy", "Cards", "Balance"));
    vote.Fail(ErrorTypes::InvalidTag, "Balance");
    Settle();
    EXPECT_EQ(AlertText(), "Invalid tag. Balance");
    Click("Okay");
    EXPECT_TRUE(dialog.IsOpenOrOpening());

    Click("Save");
    Server.Take(Message::TagVoteAsync).Answer();
    Settle();
    EXPECT_FALSE(Showing<TagsDialog>());
    EXPECT_EQ(Refreshed, 1);

    TagsDialog::RefreshTags(*Row, {"Strategy", "Cards"});
    Settle();
    EXPECT_THAT(RowTexts(), ElementsAre("#Strategy", "#Cards", "[edit]"));
    TagsDialog::RefreshTags(*Row, {});
    Settle();
    EXPECT_THAT(RowTexts(), ElementsAre("[edit]"));
}

TEST_F(TagsDialogTest, AfterARefreshTheEditorTicksTheTagsTheRowNowShows) {
    SignInAs(100);
    ShowRow({"Fun", "Cards"});
    TagsDialog::RefreshTags(*Row, {"Strategy"});
    Settle();
    EXPECT_THAT(Ticked(OpenEditor({})), ElementsAre("#Strategy"));
}

TEST_F(TagsDialogTest, APickerHandsOverTheChoiceWithoutAVote) {
    std::vector<std::string> picked;
    auto& dialog = MakeDialog<TagsDialog>(GenericContainerOf(Stack()), Stack());
    dialog.Init(kAllTags, {}, {"Cards"}, "Tags for your mod",
                [&](std::vector<std::string> tags) { picked = std::move(tags); });
    Settle();
    Click("#Fun");
    Click("Save");
    EXPECT_THAT(picked, ElementsAre("Fun", "Cards"));
    EXPECT_TRUE(Server.Pending().empty());
}

TEST_F(TagsDialogTest, TheModDialogNamesItsSourceAuthorAndCategory) {
    ModInfo mod{.ID = ModIDType(12), .Name = "Fog <b>Lifter</b>", .CreatedBy = PlayerIDType(100)};
    ModInfoDialog::Init(Stack(), mod, GenericContainerOf(Stack()));
    Settle();
    EXPECT_TRUE(Ui.Has("Fog <b>Lifter</b> (12)"));
    EXPECT_TRUE(Ui.Has("Local development mod"));
    EXPECT_TRUE(Ui.Has("(unknown author)"));
    EXPECT_FALSE(Ui.Has("Source code"));
    EXPECT_FALSE(Ui.Has("Can be used in tournaments/quickmatch"));
    Click("Close");

    SignInAs(100, "Ada");
    mod.GithubLink = "https://example.org/fog";
    mod.Category = ModCategory::Standard;
    mod.IsTrusted = true;
    mod.DescriptionOpt = "Lifts the fog.";
    ModInfoDialog::Init(Stack(), mod, GenericContainerOf(Stack()));
    Settle();
    EXPECT_TRUE(Ui.Has("Category: Standard"));
    EXPECT_TRUE(Ui.Has("Ada"));
    EXPECT_TRUE(Ui.Has("Can be used in tournaments/quickmatch"));
    Click("Source code");
    EXPECT_THAT(OpenedUrls, ElementsAre("https://example.org/fog"));
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
}

}  // namespace
}  // namespace quorvel
