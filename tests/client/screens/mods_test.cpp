#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/platform/logging/logging.hpp"
#include "client/screens/community/chat/chat_room_numbers.hpp"
#include "client/screens/mods/mod_cache.hpp"
#include "client/screens/mods/mod_error_dialog.hpp"
#include "client/screens/mods/mod_log_dialog.hpp"
#include "client/screens/mods/mod_reports_dialogs.hpp"
#include "client/screens/rating/rating_ask_dialog.hpp"
#include "client/ui/screen_kit.hpp"
#include "engine/canvas/graphic.hpp"
#include "shared/authority/local/local_host.hpp"
#include "shared/foundation/bytes/bytes.hpp"
#include "shared/foundation/messages/report_message_types.hpp"
#include "shared/model/mods/mod.hpp"
#include "shared/model/mods/mod_files.hpp"
#include "shared/protocol/community/chat_room.hpp"
#include "shared/protocol/requests/report_requests.hpp"
#include "shared/viewmodels/messaging/message_extras_vm.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"
#include "tests/support/app/screenshots.hpp"
#include "tests/support/client/test_client.hpp"
#include "tests/support/protocol/fake_server.hpp"

namespace quorvel {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

std::shared_ptr<const Mod> MakeMod(int id, std::optional<std::string> githubLink = std::nullopt) {
    Mod mod = Mod::Create(ModIDType(id), PlayerIDType(77), fmt::format("Mod {}", id), std::move(githubLink));
    mod.SetCodeFiles({{"Client_PresentSettingsUI.lua", {.Code = "print('hi')"}}});
    return std::make_shared<const Mod>(std::move(mod));
}

struct Mods : testing::Test, test::TestClient {
    static auto Shared() { return LocalStorageVM::SharedBucket(); }
    Dictionary<ModIDType, std::shared_ptr<const Mod>>& Table() { return LocalHost::Current().ModCache; }
};

TEST_F(Mods, StoresDevelopmentModsInTheirOwnFormAndReadsThemBack) {
    Mod mod = *MakeMod(5);
    mod.LocalDirectory = "";
    const std::string xml = ModCache::Serialize(mod);
    EXPECT_THAT(xml, HasSubstr("<Mod Name=\"Mod 5\" CreatedBy=\"77\" CodeFilesCompressed=\""));
    EXPECT_THAT(xml, HasSubstr("LocalDirectory=\"\""));

    const auto back = ModCache::Deserialize(ModIDType(5), xml);
    EXPECT_EQ(back->CodeFiles().at("Client_PresentSettingsUI.lua").Code, "print('hi')");
    EXPECT_EQ(back->LocalDirectory, std::optional<std::string>(""));

    // A copy stored before other files were kept has an empty list of them.
    const auto old = ModCache::Deserialize(
        ModIDType(6), fmt::format("<Mod Name=\"Old\" CreatedBy=\"1\" CodeFilesCompressed=\"{}\" />",
                                  SharedUtility::ByteArrayToHexString(mod.CodeFilesCompressed())));
    EXPECT_TRUE(old->OtherFiles().empty());
    EXPECT_EQ(old->OtherFilesCompressed(), PackOtherFiles({}));
}

TEST_F(Mods, SkipsADamagedCopyAndLoadsTheRestButKeepsWhatIsInMemory) {
    Shared()->SetValue("ModCache_1", ModCache::Serialize(*MakeMod(1)));
    Shared()->SetValue("ModCache_x", ModCache::Serialize(*MakeMod(2)));
    Shared()->SetValue("ModCache_3", std::string("<Mod Name=\"Broken\" CodeFilesCompressed=\"ABC\"/>"));
    Shared()->SetValue("ModCache_4", ModCache::Serialize(*MakeMod(4)));
    const auto inMemory = MakeMod(4);
    Table().insert_or_assign(ModIDType(4), inMemory);

    ModCache::CheckInit();
    EXPECT_TRUE(Table().contains(ModIDType(1)));
    EXPECT_FALSE(Table().contains(ModIDType(3)));
    EXPECT_EQ(Table().at(ModIDType(4)), inMemory);
    EXPECT_THAT(Logging::GetBuffer(), HasSubstr("Failed to deserialize mods with"));
}

TEST_F(Mods, NeverStoresADeletedModOrOneFromARepositoryAgain) {
    Table().insert_or_assign(ModIDType(8), MakeMod(8));
    ModCache::Persist();
    ASSERT_TRUE(Shared()->ValueExists("ModCache_8"));

    ModCache::ModDeleted(ModIDType(8));
    EXPECT_FALSE(Shared()->ValueExists("ModCache_8"));
    EXPECT_TRUE(Table().contains(ModIDType(8)));
    ModCache::UpdatedMod(MakeMod(9, "https://code.example/a/b"));
    EXPECT_FALSE(Shared()->ValueExists("ModCache_8"));
    EXPECT_FALSE(Shared()->ValueExists("ModCache_9"));
}

TEST_F(Mods, ReportsEachFailureOnceAndNoMoreThanTenOfThem) {
    for (int i = 0; i < 3; ++i) {
        ModErrorDialog::Show(Stack(), "boom", GameIDType(5), ModIDType(1), false);
    }
    EXPECT_EQ(Server.Pending(), std::vector{MessageTypes::ReportModFailure});
    EXPECT_NE(Showing<ModErrorDialog>(), nullptr);

    ModErrorDialog::Show(Stack(), "boom", GameIDType(6), ModIDType(1), false);
    ModErrorDialog::Show(Stack(), "from the server", std::nullopt, ModIDType(1), true);
    ModErrorDialog::Show(Stack(), "no mod", std::nullopt, std::nullopt, false);
    EXPECT_EQ(Server.Pending().size(), 2u);
    for (int i = 0; i < 12; ++i) {
        ModErrorDialog::ReportErrorToServer(fmt::format("failure {}", i), std::nullopt, ModIDType(2));
    }
    EXPECT_EQ(Server.Pending().size(), 10u);

    Click("Show details");
    EXPECT_EQ(Showing<ModErrorDialog>()->DetailsInput->Text(), "no mod");
}

TEST_F(Mods, NamesTheModThatFailed) {
    EXPECT_EQ(ModErrorDialog::ErrorText("Zombies", std::runtime_error("nil value")),
              "Sorry, the mod \"Zombies\" has failed.  Error: \nnil value");
    EXPECT_EQ(ModErrorDialog::ErrorText(std::nullopt, std::runtime_error("x")),
              "Sorry, the mod has failed.  Error: \nx");
}

TEST_F(Mods, ShowsLinesPrintedOnAnyThreadOnlyFromTheMainThread) {
    ModLogDialog& dialog = ModLogDialog::Open(Stack());
    Settle();
    std::thread printer([] {
        for (int line = 1; line <= 10; ++line) {
            LocalHost::Current().ModLogHandlerOpt(ModIDType(3), fmt::format("line {}", line));
        }
    });
    printer.join();
    EXPECT_EQ(dialog.LogBox->Text(), "");
    Ui.Step();
    EXPECT_THAT(dialog.LogBox->Text(), HasSubstr("3: line 10"));

    Fill(dialog.MaxLinesBox, "3");
    EXPECT_THAT(dialog.Lines(), ElementsAre("3: line 8", "3: line 9", "3: line 10"));
    Fill(dialog.MaxLinesBox, "0");
    dialog.LinePrinted(ModIDType(3), "line 11");
    EXPECT_THAT(dialog.Lines(), ElementsAre("3: line 9", "3: line 10", "3: line 11"));

    // A closed log takes lines without touching what is gone.
    dialog.CloseDialog();
    Settle();
    LocalHost::Current().ModLogHandlerOpt(ModIDType(3), "after");
    Ui.Step();
}

TEST(ViewReportsDialogRow, PutsTheMessageOnOneShortLine) {
    EXPECT_EQ(ViewReportsDialogRow::LabelText(std::string(150, 'a')), std::string(150, 'a'));
    EXPECT_EQ(ViewReportsDialogRow::LabelText(std::string(151, 'a')), std::string(147, 'a') + "...");
    EXPECT_EQ(ViewReportsDialogRow::LabelText("one\ntwo"), "one two");
}

struct ChatCounts : testing::Test, test::TestClient {};

TEST_F(ChatCounts, KeepsTheHighestSeenMessageOfEachRoom) {
    ChatRoomIDStorage::Init();
    for (const int id : {5, 3, 7}) {
        ChatRoomIDStorage::RegisterSeenMessage(ChatRoomMessage{.ChatRoomID = 0, .ID = id});
    }
    Advance(20);
    EXPECT_EQ(LocalStorageVM::SharedBucket()->Get<std::string>("ChatRoomIDStorage"), "0=7");
    EXPECT_EQ(ChatRoomIDStorage::HighestSeenID(0), 7);
    EXPECT_TRUE(ChatRoomIDStorage::Deserialize("0=12,x").empty());
    EXPECT_TRUE(ChatRoomIDStorage::Deserialize("0=1,0=2").empty());
    EXPECT_EQ(ChatRoomIDStorage::Deserialize("0=81234,17=993").at(17), 993);
}

TEST_F(ChatCounts, CountsUpToAHundredAndThenStopsAsking) {
    ChatRoomIDStorage::Init();
    ChatRoomNumber::Init();
    EXPECT_EQ(ChatRoomNumber::ClanChatNumber(), 0);
    EXPECT_EQ(ChatRoomNumber::GlobalChatNumber(), ChatRoomNumber::kUncounted);

    auto& known = MessageExtrasVM::Up().HighestKnownGlobalChatRoomMessageID;
    known = 0;
    std::vector<std::int64_t> ids;
    for (int id = 1; id <= 99; ++id) {
        ids.push_back(id);
    }
    ChatRoomNumber::GlobalChatRoomMessagesReceivedFromExtras(ids);
    EXPECT_EQ(ChatRoomNumber::GlobalChatNumber(), 99);
    ChatRoomNumber::GlobalChatRoomMessagesReceivedFromExtras({100});
    EXPECT_EQ(ChatRoomNumber::GlobalChatNumber(), 100);
    EXPECT_FALSE(known.has_value());
}

TEST_F(ChatCounts, ASignedInPlayerHasTheGlobalRoomCountedFromTheStart) {
    ChatRoomIDStorage::Init();
    ChatRoomNumber::Init();
    ChatRoomIDStorage::RegisterSeenMessage(ChatRoomMessage{.ChatRoomID = 0, .ID = 40});
    SignInAs(7);
    ChatRoomIDStorage::SignInChanged();
    EXPECT_EQ(MessageExtrasVM::Up().HighestKnownGlobalChatRoomMessageID, 40);
    // An empty room, or none newer than the last seen, shows no badge at all.
    EXPECT_EQ(ChatRoomNumber::GlobalChatNumber(), 0);
    ChatRoomNumber::GlobalChatRoomMessagesReceivedFromExtras({41, 42});
    EXPECT_EQ(ChatRoomNumber::GlobalChatNumber(), 2);
}

}  // namespace
}  // namespace quorvel

namespace quorvel {
namespace {

struct Rating : testing::Test, test::TestClient {
    test::FakeServer Server;

    std::pair<RatingAskResult, std::optional<int>> Outcome() {
        const auto call = Server.Take(Message::RatingAskAsync);
        return {std::get<2>(call.Arguments), std::get<3>(call.Arguments)};
    }
    void ChooseStars(int stars) {
        ASSERT_TRUE(RatingAskDialog::CheckLaunch(Stack(), true));
        Settle();
        Click(Shown<RatingAskDialog>().Stars[stars - 1]);
        Click(Shown<RatingAskDialog>().SubmitBtn);
    }
};

TEST_F(Rating, AsksOnlyASignedInPlayerWhenTheServerWantsItAndNotRightAfterStartUp) {
    EXPECT_FALSE(RatingAskDialog::CheckLaunch(Stack(), true));
    SignInAs(1000, "Ada");
    EXPECT_FALSE(RatingAskDialog::CheckLaunch(Stack(), false));
    RatingAskDialog::RatingAsk() = true;
    EXPECT_FALSE(RatingAskDialog::CheckLaunch(Stack(), false));
    EXPECT_THAT(Logging::GetBuffer(), HasSubstr("No launch since app just started up"));

    Skip(TimeSpan::FromSeconds(11));
    EXPECT_TRUE(RatingAskDialog::CheckLaunch(Stack(), false));
    EXPECT_FALSE(RatingAskDialog::RatingAsk());
    Settle();
    RatingAskDialog& dialog = *Showing<RatingAskDialog>();
    EXPECT_FALSE(dialog.SubmitBtn->Owner().IsActiveSelf());
    const auto fillOf = [](const engine::Object& object) { return object.Require<engine::Panel>().Style().Fill; };
    for (const auto& [stars, text, fill] : {std::tuple{4, "It's okay", engine::Theme::kDangerFill},
                                            {5, "It's great!", engine::Theme::kSuccess},
                                            {2, "I'm not happy", engine::Theme::kDangerFill}}) {
        Click(dialog.Stars[stars - 1]);
        EXPECT_EQ(dialog.SubmitBtn->Text(), text);
        EXPECT_EQ(fillOf(dialog.SubmitBtn->Owner()), fill) << stars;
        for (int star = 1; star <= 5; ++star) {
            const engine::Icon& icon = *dialog.Stars[star - 1]->Owner().GetAllInChildren<engine::Icon>().at(0);
            EXPECT_EQ(icon.GetColor() == engine::Theme::kPrize, star <= stars) << stars;
        }
    }
    const test::LookSteps rest{.Rest = [this] { Settle(); }};
    test::LookAtEachSize(*this, test::kBothSizes, "The stars", "rating-stars", rest);
    Click(dialog.SubmitBtn);
    EXPECT_NE(Showing<GiveFeedbakDialog>(), nullptr);
    test::LookAtEachSize(*this, test::kBothSizes, "The feedback", "rating-feedback", rest);
    Click("Send");
    EXPECT_THAT(AlertText().value_or(""), HasSubstr("Please enter the reason why you're not happy"));
}

TEST_F(Rating, ReportsEveryWayOutOfTheDialogs) {
    SignInAs(1000, "Ada");
    Skip(TimeSpan::FromSeconds(11));
    ASSERT_TRUE(RatingAskDialog::CheckLaunch(Stack(), true));
    Settle();
    Press(engine::KeyCode::Escape);
    EXPECT_EQ(Outcome(), std::pair(RatingAskResult::ClosedOnFirstPage, std::optional<int>()));

    for (const auto& [button, outcome] : {std::pair{"No, thanks", RatingAskResult::Selected5StarsButDeclinedToRate},
                                          {"Remind me later", RatingAskResult::Submitted5StarsClickedRemindLater},
                                          {"Rate now", RatingAskResult::Submitted5StarsClickedRateButton}}) {
        ChooseStars(5);
        EXPECT_EQ(Showing<RatingAskDialog>(), nullptr);
        Click(button);
        EXPECT_EQ(Showing<RateUsDialog>(), nullptr) << button;
        EXPECT_EQ(Outcome(), std::pair(outcome, std::optional(5))) << button;
    }

    ChooseStars(3);
    Click("Cancel");
    EXPECT_EQ(Outcome(), std::pair(RatingAskResult::SubmittedStarsButClosedContact, std::optional(3)));

    ChooseStars(1);
    Fill(Shown<GiveFeedbakDialog>().Input, "  Too slow.  ");
    Click("Send");
    const auto report = Server.Take(Message::ReportBugAsync);
    EXPECT_EQ(std::get<1>(report.Arguments), PlayerIDType(1000));
    EXPECT_THAT(std::get<3>(report.Arguments), testing::StartsWith("GiveFeedbakDialog "));
    EXPECT_EQ(std::get<4>(report.Arguments), "Feedback (1 star): Too slow.");
    EXPECT_TRUE(Server.Pending().empty()) << "nothing is reported before the server has the feedback";
    report.Answer();
    Settle();
    EXPECT_EQ(AlertText(), "Thank you!");
    EXPECT_EQ(Showing<GiveFeedbakDialog>(), nullptr);
    EXPECT_EQ(Outcome(), std::pair(RatingAskResult::SubmittedStarsAndContact, std::optional(1)));
}

/// A screen for the dialogs to stand over, which the back key must leave where it is.
class RatedScreen final : public Screen {
public:
    explicit RatedScreen(StackRef stack) : Screen(stack, "Rated") {}

private:
    void Build() override { ScreenPage(engine::Paragraph("Beneath the dialogs")); }
};

// The back key is a way out of each dialog too: it closes the dialog on top and reports it as the dialog's gentlest
// button would, and the screen beneath stays.
TEST_F(Rating, TheBackKeyClosesTheDialogOnTopAndReportsItButNotTheScreenBeneath) {
    SignInAs(1000, "Ada");
    Skip(TimeSpan::FromSeconds(11));
    Push<RatedScreen>();
    for (const auto& [stars, outcome] : {std::pair{5, RatingAskResult::Submitted5StarsClickedRemindLater},
                                         {2, RatingAskResult::SubmittedStarsButClosedContact}}) {
        ChooseStars(stars);
        Settle();
        Press(engine::KeyCode::Escape);
        Settle();
        EXPECT_EQ(Showing<RateUsDialog>(), nullptr) << stars;
        EXPECT_EQ(Showing<GiveFeedbakDialog>(), nullptr) << stars;
        EXPECT_EQ(Outcome(), std::pair(outcome, std::optional(stars))) << stars;
        EXPECT_NE(Showing<RatedScreen>(), nullptr) << stars;
    }
}

TEST(GiveFeedbakDialog, ApologisesForFewStarsAndCountsThem) {
    EXPECT_EQ(GiveFeedbakDialog::Header(1, false),
              "I'm sorry to hear that. I'd love to hear from you.  How could Quorvel be better?");
    EXPECT_EQ(GiveFeedbakDialog::Header(3, true), "I'd love to hear from you.  How could Quorvel Idle be better?");
    EXPECT_EQ(GiveFeedbakDialog::ReportText(1, "slow"), "Feedback (1 star): slow");
    EXPECT_EQ(GiveFeedbakDialog::ReportText(2, "slow"), "Feedback (2 stars): slow");
}

}  // namespace
}  // namespace quorvel
