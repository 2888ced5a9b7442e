#include <gmock/gmock.h>

#include "server/idle/kelv_saves.hpp"
#include "shared/foundation/codecs/compression_utility.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/protocol/requests/idle_requests.hpp"
#include "tests/server/server_fixture.hpp"

namespace quorvel::test {
namespace {

using CompressionUtility::CompressString;
using CompressionUtility::DecompressString;
using testing::ElementsAre;
using testing::IsEmpty;

KelvSessionCompressed Session(const std::string& id, const std::string& xml, bool finished = false) {
    KelvSessionCompressed session;
    session.SessionID = KelvSessionIDTypeNew(id);
    session.LevelID = KelvLevelIDType(7);
    session.NumTerrsConquered = 3;
    session.SessionCompressed = CompressString(xml);
    if (finished) {
        session.DateFinished = DateTime(638000000000000000, DateTimeKind::Utc);
    }
    return session;
}

class IdleSync : public ServerTest {
protected:
    Reply<std::optional<KelvUpdateReturn>> Upload(const Account& who, HashSet<std::string> current,
                                                  const std::string& token, const std::string& player,
                                                  std::vector<KelvSessionCompressed> sessions, bool checkGifts = false,
                                                  std::optional<PlayerIDType> playerID = std::nullopt) {
        return Client->Ask(Message::KelvUpdateAsync, who.Login(), current, token, CompressString(player), sessions,
                           std::optional(playerID.value_or(who.ID)), 12.5, std::string("Sync"), checkGifts,
                           std::optional<Bytes>(), false);
    }
    KelvGetRevisionsReturn Revisions(const Account& who) {
        return Client->Ask(Message::KelvGetRevisionsAsync, who.Login(), false).Value.value();
    }
    KelvRetrieveReturn Retrieve(const Account& who) {
        return Client->Ask(Message::KelvRetrieveAsync, who.Login()).Value.value();
    }
};

TEST_F(IdleSync, AnUploadIsTheSaveThatTheNextDeviceRetrieves) {
    const Account ann = MakeAccount("ann@example.com", "Ann");
    EXPECT_FALSE(Revisions(ann).RevToken.has_value());
    const KelvRetrieveReturn empty = Retrieve(ann);
    EXPECT_FALSE(empty.KelvPlayerCompressed.has_value());
    EXPECT_THAT(empty.SessionsCompressed, IsEmpty());

    // A first upload needs no token of the server: there is none yet.
    const auto first = Upload(ann, {"MigrateOnSignupRevToken"}, "t1", "<player a='1'/>",
                              {Session("s1", "<session one/>"), Session("s2", "<session two/>", true)});
    ASSERT_FALSE(first.Error) << first.Error->what();
    EXPECT_EQ(first.Value->PlayerRevision, 1);
    EXPECT_THAT(first.Value->FinishedSessions, ElementsAre(KelvSessionIDTypeNew("s2")));
    EXPECT_EQ(first.Value->RowRevisions.at(KelvSessionIDTypeNew("s1")), 1);
    EXPECT_FALSE(first.Value->GiftsOpt.has_value());

    // The finished session is named, but neither counted nor given back: a device would open a level that is over.
    const KelvRetrieveReturn got = Retrieve(ann);
    EXPECT_EQ(got.RevToken, "t1");
    EXPECT_EQ(DecompressString(got.KelvPlayerCompressed.value()), "<player a='1'/>");
    ASSERT_EQ(got.SessionsCompressed.size(), 1U);
    EXPECT_EQ(DecompressString(got.SessionsCompressed.at(KelvSessionIDTypeNew("s1")).value()), "<session one/>");
    EXPECT_THAT(Revisions(ann).SessionRevisions, ElementsAre(std::pair(KelvSessionIDTypeNew("s1"), 1)));
    // Sent again while the device still holds it, it is named again and keeps its revisions' count.
    const auto again = Upload(ann, {"t1"}, "t1b", "<player a='1'/>",
                              {Session("s1", "<session one/>"), Session("s2", "<session two/>", true)});
    ASSERT_FALSE(again.Error) << again.Error->what();
    EXPECT_THAT(again.Value->FinishedSessions, ElementsAre(KelvSessionIDTypeNew("s2")));
    EXPECT_EQ(again.Value->RowRevisions.at(KelvSessionIDTypeNew("s2")), 2);
    EXPECT_THAT(Retrieve(ann).SessionsCompressed, testing::SizeIs(1));

    // The device that made t1 continues from it; a session that it leaves out is over.
    const auto second = Upload(ann, {"t0", "t1b"}, "t2", "<player a='2'/>", {Session("s1", "<session one more/>")});
    ASSERT_FALSE(second.Error) << second.Error->what();
    EXPECT_EQ(second.Value->PlayerRevision, 3);
    EXPECT_EQ(second.Value->RowRevisions.at(KelvSessionIDTypeNew("s1")), 3);
    EXPECT_THAT(second.Value->FinishedSessions, IsEmpty());
    const KelvGetRevisionsReturn revisions = Revisions(ann);
    EXPECT_EQ(revisions.RevToken, "t2");
    EXPECT_EQ(revisions.PlayerRevision, 3);
    EXPECT_THAT(revisions.SessionRevisions, ElementsAre(std::pair(KelvSessionIDTypeNew("s1"), 3)));

    // Another account sees nothing of it.
    const Account bob = MakeAccount("bob@example.com", "Bob");
    EXPECT_FALSE(Retrieve(bob).KelvPlayerCompressed.has_value());
}

TEST_F(IdleSync, AnUploadThatWouldOverwriteAnotherDevicesSaveIsRefused) {
    const Account ann = MakeAccount("ann@example.com", "Ann");
    ASSERT_FALSE(Upload(ann, {}, "phone-1", "<phone/>", {Session("s1", "<phone session/>")}).Error);

    // A second device that has not seen the phone's save knows only its own tokens.
    EXPECT_TRUE(Upload(ann, {}, "tablet-1", "<tablet/>", {}).Is(ErrorTypes::RevTokenIncorrect));
    EXPECT_TRUE(Upload(ann, {"tablet-0"}, "tablet-1", "<tablet/>", {}).Is(ErrorTypes::RevTokenIncorrect));
    const KelvRetrieveReturn kept = Retrieve(ann);
    EXPECT_EQ(kept.RevToken, "phone-1");
    EXPECT_EQ(DecompressString(kept.KelvPlayerCompressed.value()), "<phone/>");
    EXPECT_EQ(kept.SessionsCompressed.size(), 1U);

    // Once it has retrieved, it knows the phone's token and may write.
    EXPECT_FALSE(Upload(ann, {"phone-1"}, "tablet-1", "<tablet/>", {}).Error);
    EXPECT_THAT(Retrieve(ann).SessionsCompressed, IsEmpty());
    EXPECT_TRUE(Upload(ann, {"phone-1"}, "phone-2", "<phone/>", {}).Is(ErrorTypes::RevTokenIncorrect));
}

TEST_F(IdleSync, MalformedUploadsAreRefusedAndChangeNothing) {
    const Account ann = MakeAccount("ann@example.com", "Ann");
    const Account bob = MakeAccount("bob@example.com", "Bob");
    ASSERT_FALSE(Upload(ann, {}, "t1", "<p/>", {Session("s1", "<s/>")}).Error);
    KelvSessionCompressed anonymous = Session("x", "<s/>");
    anonymous.SessionID.reset();
    const struct {
        const char* Name;
        HashSet<std::string> Current;
        std::string Token;
        std::vector<KelvSessionCompressed> Sessions;
        std::optional<PlayerIDType> PlayerID;
        ErrorTypes Error;
    } cases[] = {
        {"no token", {"t1"}, "", {}, {}, ErrorTypes::RevTokenNull},
        {"token too long", {"t1"}, std::string(51, 'x'), {}, {}, ErrorTypes::StringTooLong},
        {"the current token again", {"t1"}, "t1", {}, {}, ErrorTypes::RevTokenReused},
        {"one session twice", {"t1"}, "t2", {Session("s1", "a"), Session("s1", "b")}, {}, ErrorTypes::DupeSessionID},
        {"a session without an ID", {"t1"}, "t2", {anonymous}, {}, ErrorTypes::ServerKelvSessionKeyNotFound},
        {"another player's save", {"t1"}, "t2", {}, bob.ID, ErrorTypes::InvalidPlayer},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(Upload(ann, c.Current, c.Token, "<p2/>", c.Sessions, false, c.PlayerID).Is(c.Error)) << c.Name;
    }
    std::vector<KelvSessionCompressed> tooMany;
    for (int i = 0; i < 65; ++i) {
        tooMany.push_back(Session("s" + std::to_string(i), "<s/>"));
    }
    EXPECT_TRUE(Upload(ann, {"t1"}, "t2", "<p2/>", tooMany).Is(ErrorTypes::ServerKelvSessionKeyNotFound));
    EXPECT_TRUE(Client
                    ->Ask(Message::KelvUpdateAsync, ann.Login(), HashSet<std::string>{"t1"}, std::string("t2"), Bytes(),
                          std::vector<KelvSessionCompressed>(), std::optional(ann.ID), 0.0, std::string("Sync"), false,
                          std::optional<Bytes>(), false)
                    .Is(ErrorTypes::ServerKelvPlayerKeyNotFound));

    const KelvRetrieveReturn kept = Retrieve(ann);
    EXPECT_EQ(kept.RevToken, "t1");
    EXPECT_EQ(DecompressString(kept.KelvPlayerCompressed.value()), "<p/>");
    EXPECT_EQ(kept.SessionsCompressed.size(), 1U);
    // Without a login nothing is read or written.
    EXPECT_TRUE(Client->Ask(Message::KelvRetrieveAsync, Auth()).Error);
    EXPECT_TRUE(Client->Ask(Message::KelvGetRevisionsAsync, Auth(), false).Error);
}

TEST_F(IdleSync, GiftsWaitUntilTheirOwnerAcknowledgesThem) {
    const Account ann = MakeAccount("ann@example.com", "Ann");
    const Account bob = MakeAccount("bob@example.com", "Bob");
    KelvGift gift;
    gift.Money = 250;
    gift.Message = "Welcome back";
    gift.SessionID = KelvSessionIDTypeNew("s1");
    int id = 0;
    Core().Db.Write([&](server::Transaction& db) {
        id = server::GiveKelvGift(db, ann.ID, gift);
        server::GiveKelvGift(db, bob.ID, gift);
    });

    const auto waiting = Revisions(ann).GiftsOpt.value();
    ASSERT_EQ(waiting.size(), 1U);
    EXPECT_EQ(waiting[0].GiftID, id);
    EXPECT_EQ(waiting[0].Money, 250);
    EXPECT_EQ(waiting[0].Message, "Welcome back");
    EXPECT_EQ(waiting[0].SessionID, KelvSessionIDTypeNew("s1"));
    const auto uploaded = Upload(ann, {}, "t1", "<p/>", {}, true);
    ASSERT_FALSE(uploaded.Error);
    EXPECT_EQ(uploaded.Value->GiftsOpt.value().size(), 1U);

    // Another player cannot acknowledge Ann's gift; Ann can, and again after a lost reply.
    EXPECT_FALSE(Client->Ask(Message::KelvAcknowledgeGiftAsync, bob.Login(), std::vector<int>{id}).Error);
    EXPECT_EQ(Revisions(ann).GiftsOpt->size(), 1U);
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_FALSE(Client->Ask(Message::KelvAcknowledgeGiftAsync, ann.Login(), std::vector<int>{id, 999}).Error);
    }
    EXPECT_THAT(Revisions(ann).GiftsOpt.value(), IsEmpty());
    EXPECT_EQ(Revisions(bob).GiftsOpt->size(), 1U);
}

TEST_F(IdleSync, TheSaveOutlivesARestart) {
    const Account ann = MakeAccount("ann@example.com", "Ann");
    ASSERT_FALSE(Upload(ann, {}, "t1", "<p/>", {Session("s1", "<s/>")}).Error);
    Restart();
    EXPECT_EQ(Retrieve(ann).RevToken, "t1");
    EXPECT_TRUE(Upload(ann, {}, "t2", "<p/>", {}).Is(ErrorTypes::RevTokenIncorrect));
}

}  // namespace
}  // namespace quorvel::test
