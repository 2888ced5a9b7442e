/*
 * Checks the notices that stand over the client: toasts, level-up windows, announcements, the
 * rules and the end of the surrender tutorial. The tests feed notices in through the managers and
 * view models or show a dialog directly, let time pass, and read the open dialogs back from the
 * controller. What the client reports goes to a scripted server, where each Take yields the next
 * request of its kind, so the order of the takes is part of what is checked. Toast tests that
 * depend on the layout run at both a desktop and a phone size.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/platform/application/app_state.hpp"
#include "client/shell/notices/announcement_dialog.hpp"
#include "client/shell/notices/level_up_dialog.hpp"
#include "client/shell/notices/rules_dialog.hpp"
#include "client/shell/notices/surrender_tutorial.hpp"
#include "client/shell/notices/toast_manager.hpp"
#include "client/ui/navigation/screen.hpp"
#include "client/ui/utility/image_utility.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/ui/theme.hpp"
#include "engine/ui/ui.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/markup/rich_text.hpp"
#include "shared/protocol/requests/account_requests.hpp"
#include "shared/protocol/requests/notification_requests.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "shared/viewmodels/notices/announcement_vm.hpp"
#include "shared/viewmodels/notices/rules_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"
#include "tests/support/client/test_client.hpp"

namespace quorvel {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

Toast Award(std::int64_t id, std::optional<GameIDType> gameID = std::nullopt) {
    return {.Data = ToastDataPointAward{.Award = {.NumPoints = 50}}, .GameID = gameID, .ID = id};
}

Toast LevelUp(std::int64_t id, int level) {
    return {.Data = ToastDataLevelUp{.NewLevel = level}, .ID = id};
}

const LevelUnlockable kEmergency{
    .Description = "Give up a territory", .Image = LevelUnlockableImage::AbandonCard, .Name = "Emergency Blockade"};

struct Notices : testing::Test, test::TestClient {
    Notices() {
        SignInAs(7);
        ToastManager::Init();
        AnnouncementDialog::Init();
        RulesDialog::Init();
        // The announcement state is reached through static calls and so is not made anew with the
        // fixture; it is reset here for each test.
        AnnouncementVM::Reset();
    }

    // Looks the dialogs up afresh at each call, because a toast that has closed drops out of the
    // list. Call it again after time has passed rather than keep the pointers.
    std::vector<ToastDialog*> Toasts() const {
        return Controller().PersistantDialogs().GetAllInChildren<ToastDialog>();
    }

    // Takes one acknowledgement off the server, so a second call reads the following request and
    // not the same one again.
    std::vector<std::int64_t> Acknowledged() {
        return std::get<1>(Server.Take(Message::AcknowledgeToastAsync).Arguments);
    }
};

TEST_F(Notices, ToastsStackFromTheTopAndGoBackToItOnceAllHaveClosed) {
    ToastManager::ShowToasts({Award(1), Award(2)});
    ASSERT_EQ(Toasts().size(), 2u);
    const float first = Toasts()[0]->RectTransform().Size().y;
    // Positions count downward as negative y. The first toast sits InitialOffset below the title
    // bar, and the second lies lower by the first one's height and a gap of 5.
    const float top = -engine::Theme::kBarHeight - ToastManager::InitialOffset;
    EXPECT_FLOAT_EQ(Toasts()[0]->RectTransform().AnchoredPosition().y, top);
    EXPECT_FLOAT_EQ(Toasts()[1]->RectTransform().AnchoredPosition().y, top - first - 5);
    // Toasts given in one call share one request and one sound, however many awards there are.
    EXPECT_THAT(Acknowledged(), ElementsAre(1, 2));
    EXPECT_THAT(Sounds, ElementsAre(AudioVM::Sound::PlayPointGain));

    // The time beyond the showing period leaves room for the toasts to finish closing.
    Advance(ToastDialog::kShowForMilliseconds + 1200);
    EXPECT_TRUE(Toasts().empty());
    // The running offset has to return to its start, or the next toast would open lower down with
    // nothing above it.
    EXPECT_FLOAT_EQ(Controller().ToastOffset, ToastManager::InitialOffset);
}

// A fixture of its own, because the screen size has to reach the TestClient constructor. It starts
// only the toast manager, as its tests show neither announcements nor rules.
struct NoticesAtSize : testing::TestWithParam<engine::ScreenInfo>, test::TestClient {
    NoticesAtSize() : test::TestClient(GetParam()) {
        SignInAs(7);
        ToastManager::Init();
    }

    std::vector<ToastDialog*> Toasts() const {
        return Controller().PersistantDialogs().GetAllInChildren<ToastDialog>();
    }
};

// A first game can earn a level and several awards at once: the awards take turns beneath the title bar, leaving
// the level-up's buttons clear, and every one is still shown and acknowledged.
TEST_P(NoticesAtSize, AwardsThatArriveTogetherTakeTurnsAndLeaveTheDialogClear) {
    // One level-up with ID 1 and awards with IDs 2 to 11 make ten toasts to count, but eleven IDs
    // to acknowledge.
    std::vector<Toast> burst{LevelUp(1, 2)};
    for (std::int64_t id = 2; id <= 11; ++id) {
        burst.push_back(Award(id));
    }
    ToastManager::ShowToasts(burst);
    Settle();
    // The reference is used through all the turns below, so the level-up has to stay open while
    // the awards come and go. If no such dialog had opened, at(0) would throw.
    LevelUpDialog& levelUp = *Controller().PersistantDialogs().GetAllInChildren<LevelUpDialog>().at(0);
    // Each turn's notices close before the next turn's open, so the turns add up to every notice shown.
    std::size_t shown = 0;
    // A turn without toasts fails the test, so each pass adds at least one to the count. Ten
    // passes are therefore enough even at one award a turn, and the limit of twelve is never what
    // ends the loop.
    for (int turn = 0; turn < 12 && shown < 10; ++turn) {
        SCOPED_TRACE(turn);
        const auto showing = Toasts();
        ASSERT_FALSE(showing.empty());
        EXPECT_LE(showing.size(), static_cast<std::size_t>(ToastManager::MostShownAtOnce));
        for (const ToastDialog* toast : showing) {
            const engine::Rect area = toast->RectTransform().ScreenRect();
            for (const engine::ButtonRef& button : {levelUp.CloseBtn, levelUp.FooterCloseBtn}) {
                EXPECT_FALSE(area.Overlaps(button->RectTransform().ScreenRect()));
            }
        }
        shown += showing.size();
        Advance(ToastDialog::kShowForMilliseconds + 1200);
    }
    EXPECT_EQ(shown, 10u);
    EXPECT_TRUE(Toasts().empty());
    // A single request carries all the IDs in the order given, although the awards themselves were
    // spread over several turns.
    EXPECT_THAT(std::get<1>(Server.Take(Message::AcknowledgeToastAsync).Arguments),
                ElementsAre(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11));
}

// A level earned while an award shows opens its window beneath the award, which makes way for it rather than stay
// over the window's title, and shows again once the window has closed.
TEST_P(NoticesAtSize, AnAwardShowingMakesWayForALevelUpOpenedBeneathIt) {
    ToastManager::ShowToasts({Award(1)});
    Settle();
    ASSERT_EQ(Toasts().size(), 1u);
    // The place is copied while the award still stands there, to be compared with the window that
    // opens later.
    const engine::Rect awardAt = Toasts()[0]->RectTransform().ScreenRect();
    ToastManager::ShowToasts({{.Data = ToastDataLevelUp{.MapsUnlocked = {{.CreatorName = "Ann", .Name = "Earth"},
                                                                         {.CreatorName = "Bo", .Name = "Mars"}},
                                                        .NewLevel = 21,
                                                        .Unlocked = {kEmergency}},
                               .ID = 2}});
    Settle();
    LevelUpDialog& levelUp = Shown<LevelUpDialog>();
    const engine::Rect window = levelUp.RectTransform().ScreenRect();
    // Without this overlap the check below would prove nothing, as the award would have no reason
    // to make way.
    ASSERT_TRUE(window.Overlaps(awardAt)) << "the window reaches the award's place";

    Advance(300);
    // The award may make way by being hidden, by closing or by moving elsewhere. Only a toast that
    // is active and open is therefore held against the window, and an empty list passes too.
    for (const ToastDialog* toast : Toasts()) {
        if (toast->Owner().IsActiveInHierarchy() && toast->IsOpenOrOpening()) {
            EXPECT_FALSE(toast->RectTransform().ScreenRect().Overlaps(window)) << "the award stays over the window";
        }
    }
    Click(levelUp.FooterCloseBtn);
    Settle();
    Advance(1000);
    // Exactly one toast is expected: the award has to come back, and not twice.
    const auto shown = Toasts();
    ASSERT_EQ(shown.size(), 1u) << "the award shows again";
    EXPECT_TRUE(shown[0]->Owner().IsActiveInHierarchy() && shown[0]->IsOpenOrOpening());
}

INSTANTIATE_TEST_SUITE_P(BothSizes, NoticesAtSize, testing::Values(test::kDesktopScreen, test::kPhoneScreen),
                         [](const auto& info) {
                             // Test names must be unique within a suite, so the two sizes have to
                             // differ in orientation: one wider than tall, the other not.
                             return std::string(info.param.Size.x > info.param.Size.y ? "Desktop" : "Phone");
                         });

TEST_F(Notices, AToastIsShownOnceButAlwaysAcknowledged) {
    ToastManager::ShowToasts({Award(1)});
    // Neither toast of this call opens a dialog: ID 1 was shown already, and ID 2 belongs to game
    // 99, which this test has not opened. The second request holds just ID 2, since ID 1 went out
    // with the first call.
    ToastManager::ShowToasts({Award(1), Award(2, GameIDType(99))});
    EXPECT_EQ(Toasts().size(), 1u);
    EXPECT_THAT(Acknowledged(), ElementsAre(1));
    EXPECT_THAT(Acknowledged(), ElementsAre(2));
}

TEST_F(Notices, AToastOfAnUnknownKindIsSkippedAndTheRestGoOn) {
    // The first toast sets nothing but its ID, so its data keeps the default and gives no kind to
    // show. Its ID is still acknowledged together with the award's.
    ToastManager::ShowToasts({{.ID = 1}, Award(2)});
    EXPECT_EQ(Toasts().size(), 1u);
    EXPECT_THAT(Acknowledged(), ElementsAre(1, 2));
}

TEST_F(Notices, LevelUpsOpenHighestFirstWithTheirOwnSound) {
    // The levels are given in rising order with an award between them, so finding 13 before 12
    // shows that they were sorted. The level-up sound plays once for the whole call and replaces
    // the award's sound.
    ToastManager::ShowToasts({LevelUp(1, 12), Award(2), LevelUp(3, 13)});
    Settle();
    const auto dialogs = Controller().PersistantDialogs().GetAllInChildren<LevelUpDialog>();
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0]->VM.Max().NewLevel, 13);
    EXPECT_EQ(dialogs[1]->VM.Max().NewLevel, 12);
    EXPECT_THAT(Sounds, ElementsAre(AudioVM::Sound::PlayLevelUp));
    EXPECT_THAT(Acknowledged(), ElementsAre(1, 2, 3));
}

TEST_F(Notices, ALevelUpClosesByItsButtonAsByItsX) {
    // Each round opens a dialog of its own, so the second way of closing is not tried on one that
    // the first has already closed.
    for (const bool byX : {false, true}) {
        auto& dialog = Show<LevelUpDialog>(LevelUp(1, 20));
        Click(byX ? dialog.CloseBtn : dialog.FooterCloseBtn);
        Settle();
        EXPECT_EQ(Showing<LevelUpDialog>(), nullptr) << (byX ? "the X" : "the button");
    }
}

TEST_F(Notices, ALevelUpListsWhatItUnlocked) {
    // With nothing unlocked, the maps section is switched off and a label explains the empty list
    // of features.
    auto& none = Show<LevelUpDialog>(LevelUp(1, 20));
    EXPECT_FALSE(none.MapsSection->IsActiveSelf());
    EXPECT_EQ(Ui.Find("NoFeaturesLabel").Require<engine::Label>().Text(),
              "You already had the feature that this level unlocked.");
    none.CloseDialog();

    auto& some = Show<LevelUpDialog>(
        Toast{.Data = ToastDataLevelUp{
                  .MapsUnlocked = {{.Name = "Earth"}, {.Name = "Mars"}}, .NewLevel = 21, .Unlocked = {kEmergency}}});
    EXPECT_TRUE(some.MapsSection->IsActiveSelf());
    EXPECT_EQ(some.MapInstructionsLabel->Text(),
              "You may use these maps when creating multi-player or single-player games");
    // The wording follows the number of maps: one gives "this map", while the two above gave
    // "these maps".
    EXPECT_EQ(LevelUpDialog::MapInstructions(1),
              "You may use this map when creating multi-player or single-player games");
    EXPECT_EQ(LevelUpDialog::SpriteFor(LevelUnlockableImage::AbandonCard), "EmergencyBlockade");
    EXPECT_FALSE(Ui.Has("Wiki"));
}

TEST_F(Notices, ALevelUpFetchesTheThumbnailsOfMapsThatAreNotBuiltIn) {
    std::vector<std::string> fetched;
    // The fetcher is shared by the whole program, so the former one is kept to be put back. The
    // replacement records the address and never calls back, which leaves the thumbnail unloaded.
    const auto kept =
        std::exchange(ImageUtility::Fetcher(), [&](const std::string& url, std::size_t, std::function<void(Bytes)>,
                                                   HttpVM::Failure) { fetched.push_back(url); });
    Show<LevelUpDialog>(Toast{
        .Data = ToastDataLevelUp{.MapsUnlocked = {{.MapID = MapIDType(987654), .Name = "Isles"}}, .NewLevel = 22}});
    // Put back before the assertions: a failing ASSERT returns at once, and the replacement refers
    // to a local vector that would then be gone.
    ImageUtility::Fetcher() = kept;
    ASSERT_EQ(fetched.size(), 1u);
    EXPECT_THAT(fetched[0], HasSubstr("987654"));
}

TEST_F(Notices, AnnouncementsBecomeRichTextWithTheirLinks) {
    const auto [text, links] =
        AnnouncementDialog::ConvertFromHTMLToRichText("One<br/>two\r\n <a href=\"/Forum/5\">three</a><b>four</b>");
    using RichTextUtility::Literal;
    // The break becomes a newline, while the line ending in the source is dropped, so "two\\r\\n "
    // turns into "two ". The bold tag goes but its text stays. A link's target is left out of the
    // text and returned in the list. Literal wraps the plain pieces so that they are not read as
    // rich text tags.
    EXPECT_EQ(text, Literal("One") + "\n" + Literal("two ") + "<color=#9999FF><u><link>" + Literal("three") +
                        "</link></u></color>" + Literal("four"));
    EXPECT_THAT(links, ElementsAre("/Forum/5"));
    // Only a font with a numeric size gives a size tag. With the size absent, or with a value that
    // is not a number, neither the opening nor the closing tag is written and the text stands
    // alone.
    EXPECT_EQ(AnnouncementDialog::ConvertFromHTMLToRichText(
                  "<i>a</i><font size=\"20\">b</font><font>c</font><font size=\"2><x\">d</font>")
                  .first,
              "<i>" + Literal("a") + "</i><size=20>" + Literal("b") + "</size>" + Literal("c") + Literal("d"));
    // The bare "&" and "<" make this malformed as markup, so the whole input is kept as literal
    // text.
    EXPECT_EQ(AnnouncementDialog::ConvertFromHTMLToRichText("Tom & Jerry <3").first, Literal("Tom & Jerry <3"));
}

TEST_F(Notices, AnAnnouncementOfBadMarkupIsStillShownAndMarkedViewed) {
    // The number before the bar is the announcement's ID and the rest its text. Checking the same
    // ID again while it is pending must not open a second dialog.
    AnnouncementVM::Check("5|Half a <b>tag");
    AnnouncementVM::Check("5|Half a <b>tag");
    Settle();
    ASSERT_EQ(Controller().PersistantDialogs().GetAllInChildren<AnnouncementDialog>().size(), 1u);
    EXPECT_EQ(Showing<AnnouncementDialog>()->MainLabel->PlainText(), "Half a <b>tag");

    Click("Close");
    EXPECT_EQ(Showing<AnnouncementDialog>(), nullptr);
    // Closing the dialog is what records the ID, in the storage of the signed-in player. That is
    // why the next check with the same ID shows nothing.
    EXPECT_EQ(LocalStorageVM::PlayerSpecificBucket()->Get<std::int32_t>("AnnouncementID"), 5);
    AnnouncementVM::Check("5|Half a <b>tag");
    EXPECT_EQ(Showing<AnnouncementDialog>(), nullptr);

    // What has been viewed is remembered per player, so ID 5 is new again for player 8. The change
    // of player is announced by hand before the check.
    SignInAs(8, "Bo");
    App().SignInChanged.Raise(false);
    AnnouncementVM::Check("5|Half a <b>tag");
    Settle();
    EXPECT_NE(Showing<AnnouncementDialog>(), nullptr);
}

TEST_F(Notices, AnAnnouncementsLinksOpenOnlyWebAddresses) {
    Show<AnnouncementDialog>(
        "<a href=\"file:///etc/passwd\">one</a> <a href=\"https://news.example/a\">two</a> <a>three</a>", 6);
    auto& links = Showing<AnnouncementDialog>()->MainLabel->Owner().Require<engine::LinkHandler>().Clicked;
    // There are three anchors, with indexes 0 to 2, so index 3 lies past the last one. That click,
    // the file address and the anchor without a target must all open nothing.
    for (std::size_t link = 0; link < 4; ++link) {
        links.Raise("", link);
    }
    EXPECT_THAT(OpenedUrls, ElementsAre("https://news.example/a"));
}

/// A screen for the rules to stand over.
class BeneathTheRules final : public Screen {
public:
    explicit BeneathTheRules(StackRef stack) : Screen(stack, "Beneath the rules") {}

private:
    void Build() override { ScreenPage(engine::Paragraph("The rules stand over this.")); }
};

// Only the agreement ends the rules: the back key neither closes them nor takes the screen beneath them away, which
// would leave them over the next.
TEST_F(Notices, TheRulesStayUntilTheServerTakesTheAgreement) {
    int continued = 0;
    SignIn::CurrentPlayer().AgreedToRules = 3;
    Push<BeneathTheRules>();
    // The two callbacks add different amounts so that the total tells them apart: 1 means that
    // only the first ran, 10 only the second and 11 both. The second check comes while the first
    // is unanswered and must not add its callback.
    RulesVM::Check(Stack(), [&] { ++continued; });
    RulesVM::Check(Stack(), [&] { continued += 10; });
    Settle();
    // The same open dialog is tried at both sizes, with Escape and with Alt and the left arrow.
    // The scene's name shows that neither key reached the screen beneath.
    for (const engine::ScreenInfo& size : {test::kDesktopScreen, test::kPhoneScreen}) {
        Ui.Resize(size);
        Press(engine::KeyCode::Escape);
        Press(engine::KeyCode::LeftArrow, {.Alt = true});
        ASSERT_NE(Showing<RulesDialog>(), nullptr) << size.Size.x;
        EXPECT_EQ(SceneName(), "Beneath the rules") << size.Size.x;
    }

    Click("I agree");
    EXPECT_EQ(WaitText(), "Accepting...");
    // The click by itself only brings up the wait dialog. The rules close, and the player's
    // agreement is read, after the server has answered.
    const auto call = Server.Take(Message::AcceptRulesAsync);
    EXPECT_EQ(std::get<1>(call.Arguments), RulesVM::RulesID);
    call.Answer();
    Settle();
    EXPECT_EQ(Showing<RulesDialog>(), nullptr);
    EXPECT_EQ(WaitText(), std::nullopt);
    EXPECT_EQ(SignIn::CurrentPlayer().AgreedToRules, RulesVM::RulesID);
    EXPECT_EQ(continued, 1);
}

TEST_F(Notices, FinishingTheSurrenderTutorialOfflineStillClosesTheGame) {
    // The number sent follows from logturns: 0 sends 2 here, and 3 sends 1 at the end of the test.
    SignIn::CurrentPlayer().PendingSurrenderTutorial = R"({"logturns":0,"rt":false})";
    int closed = 0;
    SurrenderTutorial::Finish(Stack(), [&] { ++closed; });
    const auto call = Server.Take(Message::CompletedSurrenderTutorialAsync);
    EXPECT_EQ(std::get<1>(call.Arguments), 2);
    // A failed call raises an alert but still clears the pending tutorial and runs the callback
    // once, so the player is not kept in the game.
    call.Fail(ErrorTypes::CouldNotConnect);
    Settle();
    EXPECT_THAT(AlertText().value_or(""), HasSubstr("could not connect to the Quorvel servers"));
    EXPECT_EQ(SignIn::CurrentPlayer().PendingSurrenderTutorial, std::nullopt);
    EXPECT_EQ(closed, 1);

    SignIn::CurrentPlayer().PendingSurrenderTutorial = R"({"logturns":3,"rt":false})";
    SurrenderTutorial::Finish(Stack(), [&] { ++closed; });
    EXPECT_EQ(std::get<1>(Server.Take(Message::CompletedSurrenderTutorialAsync).Arguments), 1);
}

}  // namespace
}  // namespace quorvel
