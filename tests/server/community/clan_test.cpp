#include <gmock/gmock.h>

#include "server/accounts/accounts.hpp"
#include "server/accounts/coins.hpp"
#include "server/accounts/image_check.hpp"
#include "shared/foundation/app/constants.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/messages/pushed_message_types.hpp"
#include "shared/protocol/requests/chat_room_requests.hpp"
#include "shared/protocol/requests/clan_requests.hpp"
#include "shared/protocol/requests/coin_requests.hpp"
#include "shared/protocol/requests/connection_requests.hpp"
#include "shared/protocol/requests/forum_requests.hpp"
#include "shared/protocol/requests/friend_requests.hpp"
#include "shared/protocol/requests/idle_requests.hpp"
#include "shared/protocol/requests/notification_requests.hpp"
#include "tests/server/server_fixture.hpp"
#include "tests/support/binary.hpp"
#include "tests/support/game_server/server_process.hpp"
#include "tests/support/game_server/test_database.hpp"

namespace quorvel::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

class Clans : public ServerTest {
protected:
    void GiveCoins(const Account& who, int coins) {
        Core().Db.Write(
            [&](server::Transaction& db) { server::Coins(db).Grant(who.ID, coins, server::CoinMovement::FreeGift); });
    }

    /// Buys a clan at its price and founds it.
    ClanIDType Found(const Account& who, const std::string& name) {
        GiveCoins(who, 1000);
        EXPECT_FALSE(Client->Ask(Message::CanCreateClanAsync, who.Login()).Value);
        EXPECT_FALSE(Client
                         ->Ask(Message::PurchaseWithCoinsAsync, who.Login(), Product::ClanID, 1000,
                               std::string("ForSelf"), std::optional<std::string>())
                         .Error);
        EXPECT_TRUE(Client->Ask(Message::CanCreateClanAsync, who.Login()).Value);
        const auto made = Client->Ask(Message::CreateClanAsync, who.Login(), name, std::optional<std::string>());
        EXPECT_FALSE(made.Error);
        return made.Value;
    }

    ClanForClient Page(const Auth& login, ClanIDType clan) {
        return Client->Ask(Message::GetClanAsync, login, clan).Value.value();
    }

    std::optional<ClanIDType> ClanOf(const Account& who) {
        return Core().Db.Read([&](server::Transaction& db) { return server::Accounts(db).Get(who.ID).Player.ClanID; });
    }

    void Join(const Account& manager, const Account& player, ClanIDType clan) {
        ASSERT_FALSE(Client->Ask(Message::InviteToClanAsync, manager.Login(), player.ID).Error);
        ASSERT_FALSE(Client->Ask(Message::AcceptClanInviteAsync, player.Login(), clan).Error);
    }
};

TEST_F(Clans, AClanIsBoughtFoundedAndShownToAnyone) {
    const Account ann = MakeAccount("ann@example.org", "Ann");
    EXPECT_TRUE(Client->Ask(Message::CreateClanAsync, ann.Login(), std::string("Free"), std::optional<std::string>())
                    .Is(ErrorTypes::PermissionDenied));  // not paid for
    const ClanIDType clan = Found(ann, "  <b>Wolves</b>  ");
    EXPECT_FALSE(Client->Ask(Message::CanCreateClanAsync, ann.Login()).Value);  // the clan bought is used up
    EXPECT_EQ(Client->Ask(Message::GetCoinsAvailableAsync, ann.Login()).Value, 0);
    EXPECT_EQ(ClanOf(ann), clan);

    const ClanForClient page = Page(Auth(), clan);
    EXPECT_EQ(page.Clan.Name, "<b>Wolves</b>");  // trimmed, and kept as typed
    EXPECT_EQ(page.Clan.CreatedBy, ann.ID);
    EXPECT_THAT(page.PlayerIDs, ElementsAre(ann.ID));
    EXPECT_THAT(page.ClanData.Managers, ElementsAre(ann.ID));
    EXPECT_EQ(page.PlayerMetadata.at(ann.ID).Name, "Ann");
    EXPECT_FALSE(Client->Ask(Message::GetClanAsync, Auth(), ClanIDType(999)).Value);

    const Account bob = MakeAccount("bob@example.org", "Bob");
    GiveCoins(bob, 1000);
    ASSERT_FALSE(Client
                     ->Ask(Message::PurchaseWithCoinsAsync, bob.Login(), Product::ClanID, 1000, std::string("ForSelf"),
                           std::optional<std::string>())
                     .Error);
    for (const auto& [name, error] : std::vector<std::pair<std::string, ErrorTypes>>{
             {"<B>WOLVES</B>", ErrorTypes::ArgumentError},       // another clan's name, in other case
             {"<b>W\u043Elves</b>", ErrorTypes::ArgumentError},  // and with a Cyrillic o that looks like it
             {"   ", ErrorTypes::ArgumentError},
             {std::string(31, 'x'), ErrorTypes::StringTooLong}}) {
        EXPECT_TRUE(Client->Ask(Message::CreateClanAsync, bob.Login(), name, std::optional<std::string>()).Is(error))
            << name;
    }
    // Characters that would let a name pass for another's are refused by the players' names' rule, saying which.
    for (const auto& [name, said] : std::vector<std::pair<std::string, std::string>>{
             {"Fo\u200Dxes", "invisible characters"},              // a zero-width joiner
             {"Fox\u2060es", "invisible characters"},              // a word joiner
             {"Fox\u202Ees", "change the direction of the text"},  // a right-to-left override
             {"Fo\u0301\u0301\u0301\u0301\u0301xes", "more than 4 accents or marks"}}) {
        const auto refused = Client->Ask(Message::CreateClanAsync, bob.Login(), name, std::optional<std::string>());
        ASSERT_TRUE(refused.Is(ErrorTypes::ArgumentError)) << name;
        EXPECT_THAT(refused.Error->ExtraInfo.value_or(""), testing::HasSubstr(said)) << name;
    }
    EXPECT_TRUE(Client->Ask(Message::CanCreateClanAsync, bob.Login()).Value);  // a refused name costs nothing

    // Every clan is listed; the client leaves out those without points.
    const auto clans = Client->Ask(Message::GetClansAsync).Value.value();
    ASSERT_EQ(clans.size(), 1U);
    EXPECT_EQ(clans[0].TotalPointsInThousands, 0);
    EXPECT_FALSE(clans[0].Inactive);
}

TEST_F(Clans, InvitationsAreAnsweredOnlyByTheInvitedAndManagedOnlyByManagers) {
    const Account ann = MakeAccount("ann@example.org", "Ann");
    const Account bob = MakeAccount("bob@example.org", "Bob");
    const Account eve = MakeAccount("eve@example.org", "Eve");
    const ClanIDType clan = Found(ann, "Wolves");

    EXPECT_TRUE(Client->Ask(Message::InviteToClanAsync, bob.Login(), eve.ID).Is(ErrorTypes::NotInClan));
    EXPECT_TRUE(Client->Ask(Message::AcceptClanInviteAsync, bob.Login(), clan).Is(ErrorTypes::NotInvitedToClan));
    ASSERT_FALSE(Client->Ask(Message::InviteToClanAsync, ann.Login(), bob.ID).Error);
    EXPECT_TRUE(Client->Ask(Message::InviteToClanAsync, ann.Login(), bob.ID).Is(ErrorTypes::PlayerAlreadyInvited));
    EXPECT_TRUE(
        Client->Ask(Message::InviteToClanAsync, ann.Login(), ann.ID).Is(ErrorTypes::CannotInvitePlayerAlreadyInClan));
    EXPECT_TRUE(Client->Ask(Message::InviteToClanAsync, ann.Login(), PlayerIDType(99999))
                    .Is(ErrorTypes::ServerPlayerKeyNotFound));
    ASSERT_FALSE(Client->Ask(Message::InviteToClanAsync, ann.Login(), eve.ID).Error);

    // Only members see the whole list of invitations; an invited player sees their own.
    EXPECT_THAT(Page(ann.Login(), clan).PendingInvites, ElementsAre(bob.ID, eve.ID));
    EXPECT_THAT(Page(bob.Login(), clan).PendingInvites, ElementsAre(bob.ID));
    EXPECT_THAT(Page(Auth(), clan).PendingInvites, IsEmpty());
    EXPECT_EQ(Page(ann.Login(), clan).PlayerMetadata.at(eve.ID).Name, "Eve");

    EXPECT_TRUE(Client->Ask(Message::RevokeClanInviteAsync, bob.Login(), eve.ID).Is(ErrorTypes::NotInClan));
    ASSERT_FALSE(Client->Ask(Message::RevokeClanInviteAsync, ann.Login(), eve.ID).Error);
    EXPECT_TRUE(Client->Ask(Message::RevokeClanInviteAsync, ann.Login(), eve.ID).Is(ErrorTypes::NotInvitedToClan));
    EXPECT_TRUE(Client->Ask(Message::AcceptClanInviteAsync, eve.Login(), clan).Is(ErrorTypes::NotInvitedToClan));

    ASSERT_FALSE(Client->Ask(Message::AcceptClanInviteAsync, bob.Login(), clan).Error);
    EXPECT_EQ(ClanOf(bob), clan);
    EXPECT_THAT(Page(ann.Login(), clan).PlayerIDs, ElementsAre(ann.ID, bob.ID));
    EXPECT_THAT(Page(ann.Login(), clan).PendingInvites, IsEmpty());

    // A plain member manages nothing.
    EXPECT_TRUE(Client->Ask(Message::InviteToClanAsync, bob.Login(), eve.ID).Is(ErrorTypes::MustBeClanManager));
    EXPECT_TRUE(Client->Ask(Message::RemoveFromClanAsync, bob.Login(), ann.ID).Is(ErrorTypes::MustBeClanManager));
    EXPECT_TRUE(Client->Ask(Message::SetClanManagerAsync, bob.Login(), bob.ID, true).Is(ErrorTypes::MustBeClanManager));
    EXPECT_TRUE(Client->Ask(Message::SetClanTitleAsync, bob.Login(), bob.ID, std::string("King"))
                    .Is(ErrorTypes::MustBeClanManager));
    EXPECT_TRUE(Client->Ask(Message::UpdateClanAsync, bob.Login(), std::string(), std::string(), std::string())
                    .Is(ErrorTypes::MustBeClanManager));
    EXPECT_TRUE(Client->Ask(Message::SetClanOpenAsync, bob.Login(), clan, true).Is(ErrorTypes::MustBeClanManager));
    EXPECT_TRUE(Client->Ask(Message::StoreClanIconAsync, bob.Login(), std::optional<Bytes>())
                    .Is(ErrorTypes::MustBeClanManager));

    // A declined invitation is gone.
    ASSERT_FALSE(Client->Ask(Message::InviteToClanAsync, ann.Login(), eve.ID).Error);
    ASSERT_FALSE(Client->Ask(Message::RejectClanInviteAsync, eve.Login(), clan).Error);
    EXPECT_TRUE(Client->Ask(Message::RejectClanInviteAsync, eve.Login(), clan).Is(ErrorTypes::NotInvitedToClan));
}

TEST_F(Clans, AnInvitationReachesTheInvitedAsANoticeUnlessTheyTurnedSuchNoticesOff) {
    const Account ann = MakeAccount("ann@example.org", "Ann");
    const Account bob = MakeAccount("bob@example.org", "Bob");
    const Account eve = MakeAccount("eve@example.org", "Eve");
    const ClanIDType clan = Found(ann, "Wolves");
    ASSERT_FALSE(Client
                     ->Ask(Message::SetNotificationSettingsAsync, eve.Login(), std::string("ClanInvite"), true, false,
                           EmailSetting::On, std::optional<std::string>())
                     .Error);
    SocketClient bobsDevice(Port(), bob.Cookie());
    ASSERT_FALSE(Client->Ask(Message::InviteToClanAsync, ann.Login(), bob.ID).Error);
    ASSERT_FALSE(Client->Ask(Message::InviteToClanAsync, ann.Login(), eve.ID).Error);

    EXPECT_THAT(NoticeSubjects(bob), ElementsAre("Ann invited you to join the clan Wolves"));
    const std::optional<nlohmann::json> pushed = NextNotice(bobsDevice);
    ASSERT_TRUE(pushed);
    EXPECT_EQ(pushed->at("Data").at("ClanID"), clan.GetValue());
    EXPECT_THAT(NoticeSubjects(eve), IsEmpty());
    EXPECT_THAT(NoticeSubjects(ann), IsEmpty());
}

TEST_F(Clans, TheLastManagerCannotLeaveOthersUnmanaged) {
    const Account ann = MakeAccount("ann@example.org", "Ann");
    const Account bob = MakeAccount("bob@example.org", "Bob");
    const Account eve = MakeAccount("eve@example.org", "Eve");
    const ClanIDType clan = Found(ann, "Wolves");
    Join(ann, bob, clan);

    EXPECT_TRUE(
        Client->Ask(Message::RemoveFromClanAsync, ann.Login(), ann.ID).Is(ErrorTypes::CannotRemoveLastClanManager));
    EXPECT_TRUE(Client->Ask(Message::SetClanManagerAsync, ann.Login(), ann.ID, false)
                    .Is(ErrorTypes::CannotRemoveLastClanManager));
    EXPECT_TRUE(Client->Ask(Message::SetClanManagerAsync, ann.Login(), eve.ID, true).Is(ErrorTypes::NotInClan));
    EXPECT_EQ(ClanOf(ann), clan);

    ASSERT_FALSE(Client->Ask(Message::SetClanManagerAsync, ann.Login(), bob.ID, true).Error);
    ASSERT_FALSE(Client->Ask(Message::SetClanTitleAsync, bob.Login(), ann.ID, std::string("[b]Founder[/b]")).Error);
    EXPECT_TRUE(Client->Ask(Message::SetClanTitleAsync, bob.Login(), ann.ID, std::string(21, 't'))
                    .Is(ErrorTypes::StringTooLong));
    ASSERT_FALSE(Client->Ask(Message::RemoveFromClanAsync, ann.Login(), ann.ID).Error);  // Bob manages it now
    EXPECT_FALSE(ClanOf(ann));
    EXPECT_TRUE(Client->Ask(Message::RemoveFromClanAsync, ann.Login(), ann.ID).Is(ErrorTypes::NotInClan));
    ClanForClient page = Page(bob.Login(), clan);
    EXPECT_THAT(page.PlayerIDs, ElementsAre(bob.ID));
    EXPECT_THAT(page.ClanData.Managers, ElementsAre(bob.ID));
    EXPECT_FALSE(page.ClanData.PlayerTitles.contains(ann.ID));  // the title went with the member

    // Alone, a manager may leave, and the clan lies dormant until its creator recovers it.
    ASSERT_FALSE(Client->Ask(Message::RemoveFromClanAsync, bob.Login(), bob.ID).Error);
    page = Page(Auth(), clan);
    EXPECT_THAT(page.PlayerIDs, IsEmpty());
    EXPECT_TRUE(page.Clan.Inactive);
    EXPECT_TRUE(Client->Ask(Message::RecoverClanAsync, bob.Login(), clan).Is(ErrorTypes::NotClanCreator));
    ASSERT_FALSE(Client->Ask(Message::RecoverClanAsync, ann.Login(), clan).Error);
    EXPECT_EQ(ClanOf(ann), clan);
    page = Page(ann.Login(), clan);
    EXPECT_THAT(page.ClanData.Managers, ElementsAre(ann.ID));
    EXPECT_FALSE(page.Clan.Inactive);
}

// The clan is its creator's whatever its managers do: demoted, she manages it again; removed, she comes back to it as a
// manager from the clan she is in. Nobody else may recover it, nor anyone signed out.
TEST_F(Clans, ItsCreatorTakesTheClanBackWhateverItsManagersDid) {
    const Account ann = MakeAccount("ann@example.org", "Ann");
    const Account bob = MakeAccount("bob@example.org", "Bob");
    const Account eve = MakeAccount("eve@example.org", "Eve");
    const ClanIDType clan = Found(ann, "Wolves");
    Join(ann, bob, clan);
    ASSERT_FALSE(Client->Ask(Message::SetClanManagerAsync, ann.Login(), bob.ID, true).Error);
    ASSERT_FALSE(Client->Ask(Message::SetClanManagerAsync, bob.Login(), ann.ID, false).Error);
    EXPECT_TRUE(Client->Ask(Message::RecoverClanAsync, bob.Login(), clan).Is(ErrorTypes::NotClanCreator));
    EXPECT_TRUE(Client->Ask(Message::RecoverClanAsync, Auth(), clan).Is(ErrorTypes::AuthFailed));
    EXPECT_TRUE(Client->Ask(Message::RecoverClanAsync, ann.Login(), ClanIDType(999)).Is(ErrorTypes::ClanKeyNotFound));
    EXPECT_THAT(Page(bob.Login(), clan).ClanData.Managers, ElementsAre(bob.ID));

    ASSERT_FALSE(Client->Ask(Message::RecoverClanAsync, ann.Login(), clan).Error);
    ClanForClient page = Page(bob.Login(), clan);
    EXPECT_THAT(page.PlayerIDs, ElementsAre(ann.ID, bob.ID));  // still the member she was, not joined twice
    EXPECT_THAT(page.ClanData.Managers, ElementsAre(ann.ID, bob.ID));
    // A creator who manages it already changes nothing by it.
    ASSERT_FALSE(Client->Ask(Message::RecoverClanAsync, ann.Login(), clan).Error);
    EXPECT_THAT(Page(bob.Login(), clan).ClanData.Managers, ElementsAre(ann.ID, bob.ID));

    ASSERT_FALSE(Client->Ask(Message::RemoveFromClanAsync, bob.Login(), ann.ID).Error);
    const ClanIDType bears = Found(eve, "Bears");
    Join(eve, ann, bears);
    ASSERT_FALSE(Client->Ask(Message::RecoverClanAsync, ann.Login(), clan).Error);
    EXPECT_EQ(ClanOf(ann), clan);
    const auto joinedBy = [&](server::Transaction& db) {
        return server::Accounts(db).Get(ann.ID).Player.ClanJoinMethod;
    };
    EXPECT_EQ(Core().Db.Read(joinedBy), ClanJoinMethod::RecoverClan);
    page = Page(bob.Login(), clan);
    EXPECT_THAT(page.PlayerIDs, UnorderedElementsAre(ann.ID, bob.ID));
    EXPECT_THAT(page.ClanData.Managers, UnorderedElementsAre(ann.ID, bob.ID));
    EXPECT_THAT(Page(eve.Login(), bears).PlayerIDs, ElementsAre(eve.ID));
}

TEST_F(Clans, AnOpenClanIsJoinedByAnyoneTheCreatorHasNotBlocked) {
    const Account ann = MakeAccount("ann@example.org", "Ann");
    const Account bob = MakeAccount("bob@example.org", "Bob");
    const Account eve = MakeAccount("eve@example.org", "Eve");
    const ClanIDType clan = Found(ann, "Wolves");
    EXPECT_TRUE(Client->Ask(Message::JoinOpenClanAsync, bob.Login(), clan).Is(ErrorTypes::ClanNotOpen));
    EXPECT_THAT(Client->Ask(Message::GetOpenClansAsync).Value.value(), IsEmpty());

    ASSERT_FALSE(Client->Ask(Message::SetClanOpenAsync, ann.Login(), clan, true).Error);
    EXPECT_TRUE(Page(Auth(), clan).Clan.OpenUntil.has_value());
    const auto open = Client->Ask(Message::GetOpenClansAsync).Value.value();
    ASSERT_EQ(open.size(), 1U);
    EXPECT_EQ(open[0].NumPlayers, 1);

    ASSERT_FALSE(Client->Ask(Message::AddToBlackListAsync, ann.Login(), eve.ID).Error);
    EXPECT_TRUE(Client->Ask(Message::JoinOpenClanAsync, eve.Login(), clan).Is(ErrorTypes::Blacklisted));
    ASSERT_FALSE(Client->Ask(Message::JoinOpenClanAsync, bob.Login(), clan).Error);
    EXPECT_EQ(ClanOf(bob), clan);
    EXPECT_TRUE(Client->Ask(Message::JoinOpenClanAsync, bob.Login(), ClanIDType(77)).Is(ErrorTypes::ClanKeyNotFound));

    ASSERT_FALSE(Client->Ask(Message::SetClanOpenAsync, ann.Login(), clan, false).Error);
    EXPECT_FALSE(Page(Auth(), clan).Clan.OpenUntil.has_value());
    EXPECT_TRUE(
        Client->Ask(Message::SetClanOpenAsync, ann.Login(), ClanIDType(77), true).Is(ErrorTypes::MustBeClanManager));
}

// Anyone looking at a clan's page follows it, and hears when someone joins or leaves it or its managers change it.
TEST_F(Clans, ItsPageIsToldOfWhoJoinsAndLeaves) {
    const Account ann = MakeAccount("ann@example.org", "Ann");
    const Account bob = MakeAccount("bob@example.org", "Bob");
    const Account eve = MakeAccount("eve@example.org", "Eve");
    const ClanIDType clan = Found(ann, "Wolves");
    SocketClient onlooker(Port(), eve.Cookie());
    ASSERT_TRUE(onlooker.Ask(Message::SubscribeAsync, std::vector{fmt::format("Clan_{}", clan)}).Value->empty());
    EXPECT_TRUE(onlooker.Ask(Message::SubscribeAsync, std::vector<std::string>{"Clan_77"}).Value->contains("Clan_77"))
        << "no such clan";
    const auto toldOfIt = [&] {
        const std::optional<nlohmann::json> pushed = NextGenericDown(onlooker);
        return pushed && pushed->at("command") == "ClanChanged" && pushed->at("ClanID") == clan.GetValue();
    };
    ASSERT_FALSE(Client->Ask(Message::SetClanOpenAsync, ann.Login(), clan, true).Error);
    EXPECT_TRUE(toldOfIt()) << "opened";
    ASSERT_FALSE(Client->Ask(Message::JoinOpenClanAsync, bob.Login(), clan).Error);
    EXPECT_TRUE(toldOfIt()) << "joined";
    ASSERT_FALSE(Client->Ask(Message::SetClanTitleAsync, ann.Login(), bob.ID, std::string("Scout")).Error);
    EXPECT_TRUE(toldOfIt()) << "titled";
    ASSERT_FALSE(Client->Ask(Message::RemoveFromClanAsync, bob.Login(), bob.ID).Error);
    EXPECT_TRUE(toldOfIt()) << "left";
    // A member who goes over to another clan leaves this one by it, however they go.
    const Account cy = MakeAccount("cy@example.org", "Cy");
    const ClanIDType bears = Found(cy, "Bears");
    ASSERT_FALSE(Client->Ask(Message::SetClanOpenAsync, cy.Login(), bears, true).Error);
    ASSERT_FALSE(Client->Ask(Message::InviteToClanAsync, cy.Login(), bob.ID).Error);
    for (const auto* goes : {&Message::JoinOpenClanAsync, &Message::AcceptClanInviteAsync}) {
        SCOPED_TRACE(goes == &Message::JoinOpenClanAsync ? "by an open clan" : "by an invitation");
        ASSERT_FALSE(Client->Ask(Message::JoinOpenClanAsync, bob.Login(), clan).Error);
        EXPECT_TRUE(toldOfIt()) << "joined";
        ASSERT_FALSE(Client->Ask(*goes, bob.Login(), bears).Error);
        EXPECT_TRUE(toldOfIt()) << "left for another";
        EXPECT_EQ(ClanOf(bob), bears);
    }
    // Its creator who left Bears and recovers it from here.
    ASSERT_FALSE(Client->Ask(Message::SetClanManagerAsync, cy.Login(), bob.ID, true).Error);
    ASSERT_FALSE(Client->Ask(Message::RemoveFromClanAsync, cy.Login(), cy.ID).Error);
    ASSERT_FALSE(Client->Ask(Message::JoinOpenClanAsync, cy.Login(), clan).Error);
    EXPECT_TRUE(toldOfIt()) << "joined";
    ASSERT_FALSE(Client->Ask(Message::RecoverClanAsync, cy.Login(), bears).Error);
    EXPECT_TRUE(toldOfIt()) << "left to recover another";
    EXPECT_EQ(ClanOf(cy), bears);
    EXPECT_FALSE(NextGenericDown(onlooker, std::chrono::milliseconds(300))) << "nothing more";
}

// A clan's forum is for its members: those who follow the public forums hear nothing of its threads.
TEST_F(Clans, ItsForumIsNotToldToThoseWhoFollowThePublicForums) {
    const Account ann = MakeAccount("ann@example.org", "Ann");
    Found(ann, "Wolves");
    SocketClient onlooker(Port());
    ASSERT_TRUE(onlooker.Ask(Message::SubscribeAsync, std::vector<std::string>{"Forums"}).Value->empty());
    const DiscussionIDType thread =
        Client->Ask(Message::CreateClanForumThreadAsync, ann.Login(), std::string("Plans"), std::string("Attack"))
            .Require();
    ASSERT_FALSE(Client->Ask(Message::CreatePostAsync, ann.Login(), thread, std::string("At dawn")).Error);
    EXPECT_FALSE(NextGenericDown(onlooker, std::chrono::milliseconds(300)));
}

TEST_F(Clans, AFullClanTakesNobodyAndCannotBeOpened) {
    // Forty accounts from one address, more than the limit on new accounts lets through.
    Settings.Limits = server::RateLimits::Off();
    Restart();
    const Account ann = MakeAccount("ann@example.org", "Ann");
    const ClanIDType clan = Found(ann, "Wolves");
    // Fill it to the brim behind the server's back, as forty players would have.
    std::vector<PlayerIDType> members;
    for (int i = 1; i < Constants::MaxPlayersInClan; ++i) {
        members.push_back(MakeSilent().ID);
    }
    Core().Db.Write([&](server::Transaction& db) {
        for (const PlayerIDType member : members) {
            db.Execute("INSERT INTO clan_members (account, clan, manager, joined) VALUES (?, ?, 0, 0)",
                       {std::int64_t{member.GetValue()}, std::int64_t{clan.GetValue()}});
        }
    });
    const Account bob = MakeAccount("bob@example.org", "Bob");
    ASSERT_FALSE(Client->Ask(Message::InviteToClanAsync, ann.Login(), bob.ID).Error);
    EXPECT_TRUE(Client->Ask(Message::AcceptClanInviteAsync, bob.Login(), clan).Is(ErrorTypes::ClanFull));
    EXPECT_TRUE(Client->Ask(Message::SetClanOpenAsync, ann.Login(), clan, true).Is(ErrorTypes::ClanFull));
    EXPECT_FALSE(ClanOf(bob));

    // Not even its creator comes back to it while it is full.
    Core().Db.Write([&](server::Transaction& db) {
        db.Execute("UPDATE clan_members SET manager = 1 WHERE account = ?", {std::int64_t{members[0].GetValue()}});
    });
    ASSERT_FALSE(Client->Ask(Message::RemoveFromClanAsync, ann.Login(), ann.ID).Error);
    ASSERT_FALSE(Client->Ask(Message::AcceptClanInviteAsync, bob.Login(), clan).Error);
    EXPECT_TRUE(Client->Ask(Message::RecoverClanAsync, ann.Login(), clan).Is(ErrorTypes::ClanFull));
    EXPECT_FALSE(ClanOf(ann));
}

// A clan's picture and icon are decoded whole within the sizes that the page shows, and served as the server encoded
// them: the picture as a JPEG and the icon as a PNG, as their addresses say.
TEST_F(Clans, PicturesAreDecodedBeforeTheyAreKeptAndServedAsTheServerEncodedThem) {
    const Account ann = MakeAccount("ann@example.org", "Ann");
    const ClanIDType clan = Found(ann, "Wolves");
    const Bytes picture = PngOf(300, 200);
    const Bytes icon = PngOf(21, 15);
    ASSERT_FALSE(Client->Ask(Message::StoreClanImageAsync, ann.Login(), std::optional(picture)).Error);
    ASSERT_FALSE(Client->Ask(Message::StoreClanIconAsync, ann.Login(), std::optional(icon)).Error);
    ClanForClient page = Page(Auth(), clan);
    EXPECT_EQ(page.ClanData.ImageIncre, 1);
    EXPECT_EQ(page.Clan.IconIncre, 1);
    const Bytes servedPicture = Client->Get(page.ClanData.ImageUrl("/s3/")).Body;
    const Bytes servedIcon = Client->Get(page.Clan.IconUrl("/s3/")).Body;
    const server::CheckedImage pictureAgain = server::ReencodeImage(servedPicture, 4096, 4096);
    const server::CheckedImage iconAgain = server::ReencodeImage(servedIcon, 4096, 4096);
    EXPECT_EQ(pictureAgain.Format, server::ImageFormat::Jpeg);
    EXPECT_EQ(std::pair(pictureAgain.Width, pictureAgain.Height), std::pair(300, 200));
    EXPECT_EQ(iconAgain.Format, server::ImageFormat::Png);
    EXPECT_EQ(std::pair(iconAgain.Width, iconAgain.Height), std::pair(21, 15));

    // A new revision replaces the old file.
    ASSERT_FALSE(Client->Ask(Message::StoreClanImageAsync, ann.Login(), std::optional(picture)).Error);
    EXPECT_EQ(Client->Get(ClanData::ImageUrlFromIncre("/s3/", clan, 1)).Status, 404);
    EXPECT_EQ(Client->Get(ClanData::ImageUrlFromIncre("/s3/", clan, 2)).Status, 200);

    // A header that claims a picture, with nothing that decodes after it.
    const Bytes header = Hex("89 50 4E 47 0D 0A 1A 0A 00 00 00 0D 49 48 44 52 00 00 00 15 00 00 00 0F 08 02 00 00 00");
    Bytes truncated(picture.begin(), picture.begin() + 18);
    for (const auto& [image, isIcon, error] : std::vector<std::tuple<Bytes, bool, ErrorTypes>>{
             {picture, true, ErrorTypes::ImageTooBig},  // wider than an icon may be
             {Hex("89 50 4E 47 0D 0A 1A 0A 00 00 00 0D 49 48 44 52 7F FF FF FF 7F FF FF FF 08 02 00 00 00"), false,
              ErrorTypes::ImageFailedToParse},
             {Hex("47 49 46 38 39 61"), false, ErrorTypes::ImageFailedToParse},
             {truncated, false, ErrorTypes::ImageFailedToParse},
             {header, true, ErrorTypes::ImageFailedToParse},
             {Bytes(3'000'001, 0), false, ErrorTypes::ImageTooBig}}) {
        const auto& request = isIcon ? Message::StoreClanIconAsync : Message::StoreClanImageAsync;
        EXPECT_TRUE(Client->Ask(request, ann.Login(), std::optional(image)).Is(error)) << static_cast<int>(error);
    }
    EXPECT_EQ(Page(Auth(), clan).ClanData.ImageIncre, 2);  // refused images change nothing

    ASSERT_FALSE(Client->Ask(Message::StoreClanImageAsync, ann.Login(), std::optional<Bytes>()).Error);
    EXPECT_EQ(Page(Auth(), clan).ClanData.ImageIncre, 0);
    EXPECT_EQ(Client->Get(ClanData::ImageUrlFromIncre("/s3/", clan, 2)).Status, 404);
}

TEST_F(Clans, ThePageTextsAreLimitedAndKeptAsTyped) {
    const Account ann = MakeAccount("ann@example.org", "Ann");
    const ClanIDType clan = Found(ann, "Wolves");
    ASSERT_FALSE(Client
                     ->Ask(Message::UpdateClanAsync, ann.Login(), std::string("</noparse><b>bio</b>"),
                           std::string(" [url]x[/url] "), std::string("example.org"))
                     .Error);
    const ClanData data = Page(Auth(), clan).ClanData;
    EXPECT_EQ(data.Bio, "</noparse><b>bio</b>");
    EXPECT_EQ(data.Tagline, "[url]x[/url]");
    EXPECT_EQ(data.Link, "example.org");
    EXPECT_TRUE(Client->Ask(Message::UpdateClanAsync, ann.Login(), std::string(), std::string(101, 't'), std::string())
                    .Is(ErrorTypes::StringTooLong));
}

TEST_F(Clans, TheClanForumAndChatRoomBelongToItsMembers) {
    const Account ann = MakeAccount("ann@example.org", "Ann");
    const Account eve = MakeAccount("eve@example.org", "Eve");
    const ClanIDType clan = Found(ann, "Wolves");
    const auto made = Client->Ask(Message::CreateClanForumThreadAsync, ann.Login(), std::string("Plans"),
                                  std::string("Attack at dawn"));
    ASSERT_FALSE(made.Error);
    const auto threads = Client->Ask(Message::GetClanForumThreadsAsync, ann.Login(), 0, 50).Value.value();
    ASSERT_EQ(threads.TotalDiscussions, 1);
    EXPECT_EQ(threads.Discussions.at(0).Subject, "Plans");
    EXPECT_TRUE(Client->Ask(Message::GetClanForumThreadsAsync, eve.Login(), 0, 50).Is(ErrorTypes::NotInClan));
    EXPECT_TRUE(Client->Ask(Message::GetDiscussionAsync, eve.Login(), made.Value, 0, 20, false)
                    .Is(ErrorTypes::PermissionDenied));
    // Its posts take the votes of its members but their authors, as the thread's screen offers them.
    const Account bob = MakeAccount("bob@example.org", "Bob");
    Join(ann, bob, clan);
    EXPECT_FALSE(Client->Ask(Message::ForumVoteAsync, bob.Login(), made.Value, 1, DiscussionVote::Up).Error);
    EXPECT_TRUE(Client->Ask(Message::ForumVoteAsync, ann.Login(), made.Value, 1, DiscussionVote::Up)
                    .Is(ErrorTypes::PermissionDenied));
    ASSERT_FALSE(Client->Ask(Message::RemoveFromClanAsync, ann.Login(), bob.ID).Error);
    EXPECT_TRUE(Client->Ask(Message::ForumVoteAsync, eve.Login(), made.Value, 1, DiscussionVote::Down)
                    .Is(ErrorTypes::PermissionDenied));
    // The public forums do not list it.
    EXPECT_EQ(Client->Ask(Message::GetForumThreadsAsync, Auth(), std::optional<int>(), 0, 50).Value->TotalDiscussions,
              0);

    EXPECT_FALSE(Client->Ask(Message::SendChatRoomMessageAsync, ann.Login(), clan.GetValue(), std::string("hi")).Error);
    EXPECT_TRUE(Client->Ask(Message::SendChatRoomMessageAsync, eve.Login(), clan.GetValue(), std::string("hi"))
                    .Is(ErrorTypes::PermissionDenied));
    // After leaving, the room is closed to its former member.
    ASSERT_FALSE(Client->Ask(Message::RemoveFromClanAsync, ann.Login(), ann.ID).Error);
    EXPECT_TRUE(Client->Ask(Message::GetChatRoomAsync, ann.Login(), clan.GetValue()).Is(ErrorTypes::PermissionDenied));
}

// A clan's own forum tells only its members, on a channel of the clan's, of each new thread and post there; the
// public forums' channel hears nothing of it.
TEST_F(Clans, TheClanForumTellsOnlyItsMembersOfItsPosts) {
    const Account ann = MakeAccount("ann@example.org", "Ann");
    const Account bob = MakeAccount("bob@example.org", "Bob");
    const Account eve = MakeAccount("eve@example.org", "Eve");
    const ClanIDType clan = Found(ann, "Wolves");
    Join(ann, bob, clan);
    const std::string channel = fmt::format("ClanForum_{}", clan.GetValue());
    SocketClient bobsDevice(Port(), bob.Cookie());
    SocketClient evesDevice(Port(), eve.Cookie());
    SocketClient guest(Port());
    SocketClient forums(Port());
    ASSERT_TRUE(bobsDevice.Ask(Message::SubscribeAsync, std::vector<std::string>{channel}).Value->empty());
    EXPECT_TRUE(evesDevice.Ask(Message::SubscribeAsync, std::vector<std::string>{channel}).Value->contains(channel));
    EXPECT_TRUE(guest.Ask(Message::SubscribeAsync, std::vector<std::string>{channel}).Value->contains(channel));
    ASSERT_TRUE(forums.Ask(Message::SubscribeAsync, std::vector<std::string>{"Forums"}).Value->empty());
    const auto told = [&] {
        const std::optional<nlohmann::json> pushed = NextGenericDown(bobsDevice);
        return pushed && pushed->at("command") == "ClanForumPosted" && pushed->at("ClanID") == clan.GetValue() &&
               pushed->size() == 2;
    };

    const auto made = Client->Ask(Message::CreateClanForumThreadAsync, ann.Login(), std::string("Plans"),
                                  std::string("Attack at dawn"));
    ASSERT_FALSE(made.Error);
    EXPECT_TRUE(told()) << "a new thread";
    ASSERT_FALSE(Client->Ask(Message::CreatePostAsync, ann.Login(), made.Value, std::string("Or at dusk")).Error);
    EXPECT_TRUE(told()) << "a reply";
    EXPECT_FALSE(NextGenericDown(forums, std::chrono::milliseconds(300))) << "the public forums hear nothing of it";
}

/// Whether a chat line of the room reaches the socket within a moment; a socket that closes hears none.
bool HearsChat(SocketClient& socket) {
    while (const std::optional<Bytes> pushed = socket.NextPush(std::chrono::milliseconds(1500))) {
        if (OpenedFrame(*pushed).Header.Type == MessageTypes::ChatRoomNewMessage) {
            return true;
        }
    }
    return false;
}

TEST_F(Clans, AMemberWhoLeavesOrIsRemovedHearsItsChatNoMoreOnSocketsOpenedBeforeOnAnyProcess) {
    const Account ann = MakeAccount("ann@example.org", "Ann");
    const Account bob = MakeAccount("bob@example.org", "Bob");
    const Account cy = MakeAccount("cy@example.org", "Cy");
    const ClanIDType clan = Found(ann, "Wolves");
    Join(ann, bob, clan);
    Join(ann, cy, clan);
    const std::vector<std::string> room{fmt::format("ChatRoom_{}", clan)};
    const auto say = [&](const std::string& text) {
        ASSERT_FALSE(Client->Ask(Message::SendChatRoomMessageAsync, ann.Login(), clan.GetValue(), text).Error);
    };
    std::vector<std::unique_ptr<SocketClient>> sockets;
    const auto opened = [&](int port, const Account& who) -> SocketClient& {
        sockets.push_back(std::make_unique<SocketClient>(port, who.Cookie()));
        EXPECT_TRUE(sockets.back()->Ask(Message::SubscribeAsync, room).Value->empty());
        return *sockets.back();
    };
    SocketClient& bobs = opened(Port(), bob);
    SocketClient& cys = opened(Port(), cy);
    std::optional<ServerProcess> other;
    SocketClient* bobsThere = nullptr;
    if (OnPostgres()) {
        other.emplace(Data.Path(), std::vector<std::string>{"--no-rate-limits", "--instance", "quorvel-2"});
        bobsThere = &opened(other->Port(), bob);
    }
    say("before");
    for (const auto& socket : sockets) {
        ASSERT_TRUE(HearsChat(*socket)) << "a member hears the room";
    }

    // Bob is removed by the manager; Cy leaves on the very socket that hears the room.
    ASSERT_FALSE(Client->Ask(Message::RemoveFromClanAsync, ann.Login(), bob.ID).Error);
    ASSERT_FALSE(cys.Ask(Message::RemoveFromClanAsync, cy.Login(), cy.ID).Error);
    say("after");
    EXPECT_FALSE(HearsChat(bobs)) << "removed";
    EXPECT_FALSE(HearsChat(cys)) << "left";
    if (bobsThere) {
        EXPECT_FALSE(HearsChat(*bobsThere)) << "removed, on the other process";
    }
    SocketClient again(Port(), bob.Cookie());
    EXPECT_FALSE(again.Ask(Message::SubscribeAsync, room).Value->empty());
}

TEST_F(Clans, FriendsAndSearchesShowWhoIsInAClan) {
    const Account ann = MakeAccount("ann@example.org", "Ann");
    const Account bob = MakeAccount("bob@example.org", "Bob");
    const ClanIDType clan = Found(ann, "Wolves");
    ASSERT_FALSE(Client->Ask(Message::AddToInviteListAsync, bob.Login(), ann.ID).Error);
    const auto friends = Client->Ask(Message::GetFriendsAsync, bob.Login()).Value.value();
    ASSERT_EQ(friends.Players.size(), 1U);
    ASSERT_TRUE(friends.Players[0].ClanOpt);
    EXPECT_EQ(friends.Players[0].ClanOpt->ClanID, clan);
    EXPECT_EQ(friends.Players[0].ClanOpt->Name, "Wolves");
    const auto found = Client->Ask(Message::PlayerSearchAsync, bob.Login(), std::string("Ann")).Value.value();
    ASSERT_EQ(found.Results.size(), 1U);
    EXPECT_TRUE(found.Results[0].ClanOpt);
}

TEST_F(Clans, IdleRequestsAreFilledOnceByAClanmate) {
    const Account ann = MakeAccount("ann@example.org", "Ann");
    const Account bob = MakeAccount("bob@example.org", "Bob");
    const Account eve = MakeAccount("eve@example.org", "Eve");
    const ClanIDType clan = Found(ann, "Wolves");
    Join(ann, bob, clan);
    const auto ask = [&](const Account& who, double money, double armies, const std::string& message) {
        return Client->Ask(Message::KelvCreateClanRequestAsync, who.Login(), KelvSessionIDTypeNew("s1"), money, armies,
                           message);
    };
    EXPECT_TRUE(ask(eve, 10, 0, "").Is(ErrorTypes::NotInClan));
    EXPECT_TRUE(ask(ann, -1, 0, "").Is(ErrorTypes::BadClanRequest));
    EXPECT_TRUE(ask(ann, std::nan(""), 0, "").Is(ErrorTypes::BadClanRequest));
    EXPECT_TRUE(ask(ann, 10, 0, std::string(201, 'm')).Is(ErrorTypes::StringTooLong));
    const auto made = ask(ann, 10, 0, "<b>pls</b>");
    ASSERT_FALSE(made.Error);
    EXPECT_TRUE(ask(ann, 10, 0, "again").Is(ErrorTypes::CannotRequestFromClan));

    const auto forAnn = Client->Ask(Message::KelvGetClanRequestsAsync, ann.Login()).Value.value();
    EXPECT_TRUE(forAnn.CanRequestIn.has_value());
    EXPECT_THAT(forAnn.UnfulfilledRequests, IsEmpty());  // one's own are not offered to oneself
    const auto forBob = Client->Ask(Message::KelvGetClanRequestsAsync, bob.Login()).Value.value();
    ASSERT_EQ(forBob.UnfulfilledRequests.size(), 1U);
    EXPECT_EQ(forBob.UnfulfilledRequests[0].Message, "<b>pls</b>");
    EXPECT_EQ(forBob.PlayerInfos.at(ann.ID).Name, "Ann");

    EXPECT_TRUE(Client->Ask(Message::KelvFulfillClanRequestAsync, eve.Login(), made.Value)
                    .Is(ErrorTypes::CannotFillAnotherClan));
    EXPECT_TRUE(
        Client->Ask(Message::KelvFulfillClanRequestAsync, ann.Login(), made.Value).Is(ErrorTypes::BadClanRequest));
    EXPECT_TRUE(Client->Ask(Message::KelvFulfillClanRequestAsync, bob.Login(), std::int64_t{1} << 40)
                    .Is(ErrorTypes::KelvClanRequestKeyNotFound));
    ASSERT_FALSE(Client->Ask(Message::KelvFulfillClanRequestAsync, bob.Login(), made.Value).Error);
    EXPECT_TRUE(
        Client->Ask(Message::KelvFulfillClanRequestAsync, bob.Login(), made.Value).Is(ErrorTypes::AlreadyFulfilled));
    EXPECT_THAT(Client->Ask(Message::KelvGetClanRequestsAsync, bob.Login()).Value->UnfulfilledRequests, IsEmpty());

    // What Bob gave waits for Ann's session as a gift, once.
    const auto gifts = Client->Ask(Message::KelvGetRevisionsAsync, ann.Login(), false).Value->GiftsOpt.value();
    ASSERT_EQ(gifts.size(), 1U);
    EXPECT_EQ(gifts[0].Money, 10);
    EXPECT_EQ(gifts[0].SessionID, KelvSessionIDTypeNew("s1"));
    EXPECT_THAT(gifts[0].Message, testing::HasSubstr("Bob"));
}

}  // namespace
}  // namespace quorvel::test
