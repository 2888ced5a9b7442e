/*
 * Sends account, friend, profile, photo, coin, achievement and notification requests to a test
 * server and checks the replies. Each test makes its own accounts, acts as one or more of them,
 * and reads the outcome back with further requests, so an expectation covers what was stored and
 * not just the first answer. States that requests alone would not bring about quickly, such as old
 * sign-ins or a wheel spin that is due, are written straight into the database through Core().Db.
 * Steps within a test build on each other, so moving one changes what the later expectations mean.
 */
#include <algorithm>
#include <utility>
#include <variant>

#include <gmock/gmock.h>

#include "server/accounts/accounts.hpp"
#include "server/accounts/coins.hpp"
#include "server/accounts/image_check.hpp"
#include "server/net/server_core.hpp"
#include "server/store/store.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/progress/points_awarded.hpp"
#include "shared/protocol/progress/toasts.hpp"
#include "shared/protocol/requests/account_requests.hpp"
#include "shared/protocol/requests/achievement_requests.hpp"
#include "shared/protocol/requests/coin_requests.hpp"
#include "shared/protocol/requests/friend_requests.hpp"
#include "shared/protocol/requests/notification_requests.hpp"
#include "shared/protocol/requests/profile_requests.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "tests/server/server_fixture.hpp"
#include "tests/support/binary.hpp"

namespace quorvel::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Adds helpers but no state to ServerTest. Both helpers go through Client, so they show what a
// player would be sent, not what a table row holds.
class Players : public ServerTest {
protected:
    // Signs the account in again and copies the player out of the reply, so two calls around an
    // action give independent before and after snapshots. Neither Value nor PlayerInstance is
    // checked before it is dereferenced, so call it only for an account whose sign-in must
    // succeed. Each call is itself a request by that player, which matters wherever a test depends
    // on when the player was last seen.
    Player Record(const Account& account) {
        return *Client
                    ->Ask(Message::SignInAsync, account.Login(), false, false, false, Platform::VantorStandalone,
                          std::optional<PlayerIDType>())
                    .Value->PlayerInstance;
    }
    // Keeps the names in the order of the reply, so comparing with ElementsAre checks the ranking
    // as well as the matches. A search that finds no one gives an empty vector.
    std::vector<std::string> Found(const Account& who, const std::string& text) {
        std::vector<std::string> names;
        // Held in a named local so that the reply outlives the loop over its results.
        auto reply = Client->Ask(Message::PlayerSearchAsync, who.Login(), text);
        for (const PlayerSearchResult& result : reply.Require().Results) {
            names.push_back(result.Name);
        }
        return names;
    }
};

TEST_F(Players, FriendsAndBlocksFollowTheirRules) {
    const Account ann = MakeAccount("ann@example.org", "Ann");
    const Account bob = MakeAccount("bob@example.org", "Bob");
    const Account cat = MakeAccount("cat@example.org", "Cat");
    // Adding a friend is one-sided: Bob and Cat send nothing in return, yet both are on Ann's list
    // below.
    EXPECT_FALSE(Client->Ask(Message::AddToInviteListAsync, ann.Login(), bob.ID).Error);
    EXPECT_FALSE(Client->Ask(Message::AddToInviteListAsync, ann.Login(), cat.ID).Error);
    const auto friends = Client->Ask(Message::GetFriendsAsync, ann.Login()).Require().Players;
    // An ASSERT, since the lines after it index into the list. Bob comes first both by order of
    // adding and by name, so the index holds under either ordering.
    ASSERT_EQ(friends.size(), 2U);
    EXPECT_EQ(friends[0].Name, "Bob");
    EXPECT_TRUE(friends[0].HasSignedUp);

    // Blocking takes a friend off the list, and neither side can then befriend the other.
    EXPECT_FALSE(Client->Ask(Message::AddToBlackListAsync, ann.Login(), bob.ID).Error);
    // Two friends less the blocked Bob leaves Cat.
    EXPECT_EQ(Client->Ask(Message::GetFriendsAsync, ann.Login()).Require().Players.size(), 1U);
    EXPECT_TRUE(
        Client->Ask(Message::AddToInviteListAsync, ann.Login(), bob.ID).Is(ErrorTypes::CannotAddFriendDueToBlacklist));
    // Bob has blocked no one himself, so this refusal shows that a block is looked up in both
    // directions.
    EXPECT_TRUE(
        Client->Ask(Message::AddToInviteListAsync, bob.Login(), ann.ID).Is(ErrorTypes::CannotAddFriendDueToBlacklist));
    // The reply to a sign-in carries the blocked players as bare IDs, which makes it a second way
    // to see that the block was stored.
    const auto signedIn = Client->Ask(Message::SignInAsync, ann.Login(), false, true, false, Platform::VantorStandalone,
                                      std::optional<PlayerIDType>());
    EXPECT_THAT(signedIn.Value->BlackList, ElementsAre(bob.ID));

    EXPECT_TRUE(Client->Ask(Message::AddToInviteListAsync, ann.Login(), ann.ID).Is(ErrorTypes::ArgumentError));
    // An ID that none of the accounts made here has. It gets an error of its own, apart from the
    // argument error for naming oneself.
    EXPECT_TRUE(Client->Ask(Message::AddToBlackListAsync, ann.Login(), PlayerIDType(99'999))
                    .Is(ErrorTypes::ServerPlayerKeyNotFound));
    // Once Ann lifts the block, the same request from Bob that was refused above goes through.
    EXPECT_FALSE(Client->Ask(Message::RemoveFromBlackListAsync, ann.Login(), bob.ID).Error);
    EXPECT_FALSE(Client->Ask(Message::AddToInviteListAsync, bob.Login(), ann.ID).Error);
}

TEST_F(Players, SearchFindsNamesHoldingTheTextPrefixesFirst) {
    const Account ann = MakeAccount("ann@example.org", "Ann");
    MakeAccount("jo@example.org", "Joanna");
    MakeAccount("an@example.org", "Anton");
    const Account gone = MakeAccount("gone@example.org", "Annette");
    // Annette would match the search for "an" as a prefix, so her absence from the results below
    // shows that deleted accounts are left out.
    EXPECT_FALSE(Client->Ask(Message::DeleteAccountAsync, gone.Login(), std::optional(gone.Password)).Error);

    // The blanks around the text are dropped and case is ignored. Ann and Anton begin with "an",
    // while Joanna only holds it in the middle and so comes last, although her account was made
    // before Anton's. Ann also finds herself.
    EXPECT_THAT(Found(ann, " an "), ElementsAre("Ann", "Anton", "Joanna"));
    // Read as a LIKE wildcard, this would match every name instead of none.
    EXPECT_THAT(Found(ann, "%"), IsEmpty()) << "the pattern's own characters are plain text";
    EXPECT_THAT(Found(ann, "  "), IsEmpty()) << "a blank search is answered, with no one";
    EXPECT_THAT(Found(ann, ""), IsEmpty());

    // A deleted account and an unknown ID are passed over without failing the request, so a caller
    // may get fewer results than the IDs it sent and can't pair them up by position.
    const auto byID = Client->Ask(Message::PlayerSearchByIDAsync, ann.Login(),
                                  std::vector<PlayerIDType>{gone.ID, ann.ID, PlayerIDType(5)});
    ASSERT_EQ(byID.Value->Results.size(), 1U);
    EXPECT_EQ(byID.Value->Results[0].Name, "Ann");
}

TEST_F(Players, PlayersOfOneNameAreToldApartByTheirTags) {
    const Account ann = MakeAccount("ann@example.org", "Ann");
    const Account other = MakeAccount("ann2@example.org", "ann");
    const Account bob = MakeAccount("bob@example.org", "Bob");
    EXPECT_EQ(Record(ann).NameTag, 1);
    EXPECT_EQ(Record(other).NameTag, 2) << "names differing only in case are one name";
    EXPECT_EQ(Record(bob).NameTag, 1);

    // A new name takes its smallest free tag, and the old one is free for the next.
    EXPECT_FALSE(Client->Ask(Message::ChangeUsernameAsync, ann.Login(), std::string("Bob")).Error);
    // Bob already holds tag 1 of that name, so Ann, renamed to Bob, gets 2.
    EXPECT_EQ(Record(ann).NameTag, 2);
    const Account third = MakeAccount("ann3@example.org", "Ann");
    // The player named "ann" still holds tag 2, so the gap at 1 is filled. Counting the holders
    // and adding one would give 2 again, and two players would share a name and tag.
    EXPECT_EQ(Record(third).NameTag, 1);
}

TEST_F(Players, AProfileListsTheNamesGivenUpTheLatestFirst) {
    const Account ann = MakeAccount("ann@example.org", "Ann");
    // Whole seconds, which the wire carries as they are.
    const std::int64_t day = TimeSpan::FromDays(1).Ticks();
    // Integer division drops the part of the day already gone: 2.6 days of ticks become exactly 2
    // days. The times then have no fraction of a second to lose, which lets the ticks be compared
    // for equality below.
    const std::int64_t today = TimeZk::UtcNow().Ticks() / day * day;
    const DateTime first(today - 2 * day, DateTimeKind::Utc);
    const DateTime second(today - day, DateTimeKind::Utc);
    Core().Db.Write([&](server::Transaction& db) {
        // The later date is inserted first, so a list ordered by newest row instead of by date
        // would put Anna on top and fail.
        for (const auto& [name, at] : {std::pair{"Annie", second}, std::pair{"Anna", first}}) {
            db.Execute("INSERT INTO past_names (account, name, abandoned) VALUES (?, ?, ?)",
                       {std::int64_t{ann.ID.GetValue()}, std::string(name), at.Ticks()});
        }
    });
    // Asked with an empty Auth(), so the past names are shown to a reader who is not signed in.
    const FullProfileData profile = Client->Ask(Message::GetFullProfileAsync, Auth(), ann.ID).Require();
    ASSERT_EQ(profile.PastNames.size(), 2U);
    EXPECT_EQ(profile.PastNames[0].Name, "Annie");
    EXPECT_EQ(profile.PastNames[0].DateAbandoned.Ticks(), second.Ticks());
    EXPECT_EQ(profile.PastNames[1].Name, "Anna");
    EXPECT_EQ(profile.PastNames[1].DateAbandoned.Ticks(), first.Ticks());
}

TEST_F(Players, AProfileShowsWhatItsOwnerStoredAndOnlyThem) {
    const Account ann = MakeAccount("ann@example.org", "Ann");
    const Account bob = MakeAccount("bob@example.org", "Bob");
    // The tagline is sent with blanks around it and is expected back without them.
    EXPECT_FALSE(Client
                     ->Ask(Message::StoreProfileDataAsync, ann.Login(), std::optional<std::string>("I plan ahead."),
                           std::optional<std::string>(" Careful "),
                           std::optional<std::string>("https://example.org/ann"), false, true)
                     .Error);
    EXPECT_FALSE(Client->Ask(Message::AddToInviteListAsync, bob.Login(), ann.ID).Error);

    const auto seen = Client->Ask(Message::GetFullProfileAsync, bob.Login(), ann.ID);
    // Refers into the reply, so seen has to stay a named local for as long as profile is used.
    const FullProfileData& profile = *seen.Value;
    EXPECT_EQ(profile.Bio, "I plan ahead.");
    EXPECT_EQ(profile.Tagline, "Careful");
    EXPECT_EQ(profile.PlayerSuppliedLink, "https://example.org/ann");
    EXPECT_EQ(profile.NameOpt, "Ann");
    EXPECT_FALSE(profile.ShowWinStats);
    // These two fields are optional. Comparing with true or false demands that a value is present,
    // whereas the bare EXPECT_FALSE further down passes only when there is none.
    EXPECT_EQ(profile.IsOnInviteList, true);
    EXPECT_EQ(profile.IsOnBlackList, false);
    // Read signed out, the reader's lists are not there, nor on the owner's own profile; another reader's lists are
    // their own, and blocking takes the player off the invite list.
    EXPECT_FALSE(Client->Ask(Message::GetFullProfileAsync, Auth(), ann.ID).Value->IsOnInviteList);
    EXPECT_FALSE(Client->Ask(Message::GetFullProfileAsync, ann.Login(), ann.ID).Value->IsOnBlackList);
    const Account cat = MakeAccount("cat@example.org", "Cat");
    EXPECT_FALSE(Client->Ask(Message::AddToBlackListAsync, cat.Login(), ann.ID).Error);
    const FullProfileData byCat = *Client->Ask(Message::GetFullProfileAsync, cat.Login(), ann.ID).Value;
    EXPECT_EQ(byCat.IsOnBlackList, true);
    EXPECT_EQ(byCat.IsOnInviteList, false);
    EXPECT_EQ(byCat.Bio, "I plan ahead.");
    // Present and false, not absent: Bob is signed in and has not blocked Ann, and Cat's block
    // does not show in his view.
    EXPECT_EQ(Client->Ask(Message::GetFullProfileAsync, bob.Login(), ann.ID).Value->IsOnBlackList, false);
    // This request takes only the player's ID and no login, and still gives the stored tagline.
    EXPECT_EQ(Client->Ask(Message::GetProfileAsync, ann.ID).Value->Tagline, "Careful");

    for (const auto& [link, error] : std::vector<std::pair<std::string, ErrorTypes>>{
             {"javascript:alert(1)", ErrorTypes::LinkInvalid},
             {"https://example.org/a b", ErrorTypes::LinkInvalid},
             {"https://" + std::string(600, 'a'), ErrorTypes::StringTooLong}}) {
        EXPECT_TRUE(Client
                        ->Ask(Message::StoreProfileDataAsync, ann.Login(), std::optional<std::string>(),
                              std::optional<std::string>(), std::optional(link), true, true)
                        .Is(error))
            << link;
    }
    EXPECT_TRUE(Client->Ask(Message::GetCommonGamesAsync, ann.Login(), ann.ID).Is(ErrorTypes::CommonGamesWithSelf));
    EXPECT_EQ(Client->Ask(Message::GetCommonGamesAsync, ann.Login(), bob.ID).Value->PlayerName, "Bob");
}

TEST_F(Players, AProfileAndAFriendsListTellWhenThePlayerWasLastSeen) {
    const Account ann = MakeAccount("ann@example.org", "Ann");
    const Account bob = MakeAccount("bob@example.org", "Bob");
    EXPECT_FALSE(Client->Ask(Message::AddToInviteListAsync, bob.Login(), ann.ID).Error);
    // Both lambdas ask afresh on each call, and both ask as Bob. Signing in or reading as Ann
    // would count as activity of hers, so Record(ann) must not be used here before the three-hour
    // checks are done.
    const auto idleFor = [&] { return Client->Ask(Message::GetFullProfileAsync, bob.Login(), ann.ID).Value->IdleFor; };
    const auto annOnBobsList = [&] {
        return Client->Ask(Message::GetFriendsAsync, bob.Login()).Require().Players.at(0).LastSeen;
    };
    // What the server noted of both so far is written as it stops; then Ann is taken to have made no request since
    // she last signed in, three hours ago.
    Restart();
    const std::int64_t threeHours = TimeSpan::FromHours(3).Ticks();
    Core().Db.Write([&](server::Transaction& db) {
        // With last_seen cleared, the times on her login tokens are all that is left to tell when
        // she was there.
        db.Execute("UPDATE accounts SET last_seen = NULL WHERE id = ?", {std::int64_t{ann.ID.GetValue()}});
        // Both right-hand sides read the row as it was before the update. A token created at 12:00
        // and never used therefore gets 9:00 in both columns, not 6:00 in last_used. The three
        // hours are passed twice, once for each column, before the account's ID.
        db.Execute(
            "UPDATE login_tokens SET created = created - ?, last_used = COALESCE(last_used, created) - ? "
            "WHERE account = ?",
            {threeHours, threeHours, std::int64_t{ann.ID.GetValue()}});
    });
    ASSERT_TRUE(idleFor().has_value()) << "the last sign-in stands for the last time she was seen";
    // The tolerance of 0.05 hours is three minutes, room for the time the test itself takes.
    EXPECT_NEAR(idleFor()->TotalHours(), 3, 0.05);
    // The friends list has no such fallback: at the same moment as the profile answers three
    // hours, it gives no time at all.
    EXPECT_FALSE(annOnBobsList().has_value());

    // Her next request is noted, and written within the minute or as the server stops.
    EXPECT_TRUE(Works(ann.Login()));
    Restart();
    ASSERT_TRUE(idleFor().has_value());
    EXPECT_LT(idleFor()->TotalMinutes(), 1);
    // Now that a request has been noted, the friends list has a time too. It is a point in time,
    // while the profile gives a span, hence the subtraction below.
    const std::optional<DateTime> seen = annOnBobsList();
    ASSERT_TRUE(seen.has_value());
    EXPECT_LT((TimeZk::UtcNow() - *seen).TotalMinutes(), 1);
}

// A photo is decoded whole and served as the JPEG that the server made of it, never as it was sent: what only looks
// like a picture in its first bytes is refused, and what follows a picture's end is not passed on.
TEST_F(Players, APhotoIsDecodedKeptUnderANewNumberAndServedAsTheServerEncodedIt) {
    const Account ann = MakeAccount("ann@example.org");
    Bytes png = PngOf(300, 200);
    const std::string trailer = "<script>alert(1)</script>";
    // Appended after the end of a complete PNG, so the picture still decodes and the extra bytes
    // would survive only if the upload were stored as sent.
    png.insert(png.end(), trailer.begin(), trailer.end());
    EXPECT_FALSE(Client->Ask(Message::StoreProfileImageAsync, ann.Login(), std::optional(png)).Error);
    // The first photo gets number 1. The number is part of the photo's address, so the path below
    // has to be built with the same one.
    EXPECT_EQ(Record(ann).ProfileIncre, 1);
    const std::string path = Profile::PhotoUrlFromIncre("/s3/", ann.ID, 1, ProfilePhotoSize::ProfileSize);
    const Bytes served = Client->Get(path).Body;
    // Guards the three-byte range taken on the next line.
    ASSERT_GE(served.size(), 3U);
    EXPECT_EQ(Bytes(served.begin(), served.begin() + 3), Hex("FF D8 FF")) << "a JPEG, as its address says";
    // Decodes the served bytes once more to show that they are a whole picture and that its size
    // is still 300 by 200.
    const server::CheckedImage again = server::ReencodeImage(served, 4096, 4096);
    EXPECT_EQ(std::pair(again.Width, again.Height), std::pair(300, 200));
    // std::search returns the end of the range when nothing matches, so equality means the
    // appended text is nowhere in the served file.
    EXPECT_EQ(std::search(served.begin(), served.end(), trailer.begin(), trailer.end()), served.end());

    // An upload without an image removes the photo: the number goes back to 0, and the address
    // that worked a moment ago answers 404.
    EXPECT_FALSE(Client->Ask(Message::StoreProfileImageAsync, ann.Login(), std::optional<Bytes>()).Error);
    EXPECT_EQ(Record(ann).ProfileIncre, 0);
    EXPECT_EQ(Client->Get(path).Status, 404);

    // A PNG's signature and the start of its header chunk, 300 by 200 pixels, and nothing that decodes.
    const Bytes header = Hex("89 50 4E 47 0D 0A 1A 0A 00 00 00 0D 49 48 44 52 00 00 01 2C 00 00 00 C8 08 02 00 00 00");
    // A real PNG cut in half: unlike the bare header, it has some picture data, but not all of it.
    Bytes damaged = PngOf(300, 200);
    damaged.resize(damaged.size() / 2);
    // 4097 pixels is one over the 4096 used above, and is refused even with a height of 1. The
    // 3,000,001 zero bytes are no picture at all, yet the error is ImageTooBig, so the length must
    // be judged before decoding is tried.
    for (const auto& [image, error] :
         std::vector<std::pair<Bytes, ErrorTypes>>{{Hex("47 49 46 38 39 61"), ErrorTypes::ImageFailedToParse},
                                                   {Hex("FF D8 FF E0 00 10"), ErrorTypes::ImageFailedToParse},
                                                   {header, ErrorTypes::ImageFailedToParse},
                                                   {damaged, ErrorTypes::ImageFailedToParse},
                                                   {PngOf(4097, 1), ErrorTypes::ImageTooBig},
                                                   {Bytes(3'000'001, 0), ErrorTypes::ImageTooBig}}) {
        EXPECT_TRUE(Client->Ask(Message::StoreProfileImageAsync, ann.Login(), std::optional(image)).Is(error))
            << image.size();
    }
    EXPECT_EQ(Record(ann).ProfileIncre, 0) << "refused photos change nothing";
}

TEST_F(Players, CoinsComeFromTheWheelAndGoOnWhatTheServerPrices) {
    const Account ann = MakeAccount("ann@example.org");
    // A new account waits for its first spin.
    EXPECT_TRUE(Client->Ask(Message::SpinWheelAsync, ann.Login(), false).Is(ErrorTypes::CannotSpinWheel));
    auto account = Core().Db.Read([&](server::Transaction& db) { return server::Accounts(db).Get(ann.ID); });
    // The earliest time there is, so the spin is due whatever the clock says.
    account.Player.NextPossibleWheelSpin = DateTime::MinValue;
    Core().Db.Write([&](server::Transaction& db) { server::Accounts(db).Save(account); });

    const SpinWheelReturn prize = *Client->Ask(Message::SpinWheelAsync, ann.Login(), true).Value;
    EXPECT_TRUE(prize.CoinsWon > 0);
    // The balance equals the prize, so a new account starts with no coins. The prize isn't fixed,
    // which is why the amounts further down are compared with a balance read just before.
    EXPECT_EQ(Client->Ask(Message::GetCoinsAvailableAsync, ann.Login()).Value, prize.CoinsWon);
    // Spinning starts the wait again, so a second spin right after the first is refused.
    EXPECT_TRUE(Client->Ask(Message::SpinWheelAsync, ann.Login(), true).Is(ErrorTypes::CannotSpinWheel));
    EXPECT_FALSE(Record(ann).CanSpinWheel);

    // The cost is what the client believes the price to be. It does not set the price: a wrong
    // figure gets the purchase refused.
    const auto buyNameChange = [&](int cost) {
        return Client->Ask(Message::PurchaseWithCoinsAsync, ann.Login(), 5, cost, std::string("ForSelf"),
                           std::optional<std::string>());
    };
    const auto products = Client->Ask(Message::GetProductsAsync).Require().Products;
    const Product& nameChange = products.at(Product::NameChangeID);
    EXPECT_EQ(nameChange.Type, PurchaseItem::NameChange);
    // A product has a list of prices, each for one platform and either active or not, so all three
    // conditions must hold for the same entry.
    EXPECT_TRUE(std::ranges::any_of(nameChange.Prices, [](const ProductPrice& price) {
        return price.ForPlatform == Platform::VantorStandalone && price.Active && price.PriceCoins == 250;
    }));
    EXPECT_TRUE(buyNameChange(1).Is(ErrorTypes::ExpectedCostInaccurate));
    // 300 coins cover the price of 250 whatever the wheel gave. With a prize of 20 the balance
    // goes from 320 to 70.
    Core().Db.Write(
        [&](server::Transaction& db) { server::Coins(db).Grant(ann.ID, 300, server::CoinMovement::FreeGift); });
    const int before = Client->Ask(Message::GetCoinsAvailableAsync, ann.Login()).Value;
    // The reply to a purchase is the balance left after it, and the player record fetched below
    // must agree with it.
    EXPECT_EQ(buyNameChange(250).Value, before - 250);
    EXPECT_EQ(Record(ann).LevelElligibleForNameChange, 0);
    EXPECT_EQ(Record(ann).CachedAvailableCoins, before - 250);

    // The balance is now the prize plus 50, far below the million offered here.
    EXPECT_TRUE(Client
                    ->Ask(Message::PurchaseWithCoinsAsync, ann.Login(), 1, 1'000'000, std::string("ForSelf"),
                          std::optional<std::string>("KelvPower"))
                    .Is(ErrorTypes::InsufficientCoins));
    EXPECT_TRUE(Client
                    ->Ask(Message::PurchaseWithCoinsAsync, ann.Login(), 77, 1, std::string("ForSelf"),
                          std::optional<std::string>())
                    .Is(ErrorTypes::ArgumentError));
}

TEST_F(Players, TheClientReportsOnlyTheIdleModesAchievements) {
    const Account ann = MakeAccount("ann@example.org", "Ann");
    const auto report = [&] {
        return Client->Ask(Message::ClientSideAchievementAsync, ann.Login(),
                           std::vector<AchievementEnum>{AchievementEnum::KelvSuperAscended});
    };
    const Player before = Record(ann);
    const auto awarded = report();
    EXPECT_TRUE(awarded.Value->Awarded.contains(AchievementEnum::KelvSuperAscended));
    // Earned with the points of its reward, and told of in the reply.
    const Player after = Record(ann);
    // Pairs compare by level first and by points only when the levels are equal. Going from level
    // 1 with 90 points to level 2 with 10 still counts as a gain, which comparing the points alone
    // would miss.
    EXPECT_GT(std::pair(after.Level, after.PointsThisLevel), std::pair(before.Level, before.PointsThisLevel));
    // Counts the waiting toasts that award points for this achievement. A reply without toasts
    // counts as 0, and toasts with no data or with another kind of data are passed over, because
    // get_if gives null for them.
    const auto told = [](const std::optional<Toasts>& toasts) {
        return toasts
                   ? std::ranges::count_if(
                         toasts->UnseenToasts,
                         [](const Toast& toast) {
                             const auto* award = toast.Data ? std::get_if<ToastDataPointAward>(&*toast.Data) : nullptr;
                             return award && award->Award.NumPoints > 0 &&
                                    std::ranges::any_of(award->Award.Metadata, [](const PointsAwardedMetadata& data) {
                                        const auto* of = std::get_if<PointsAwardedMetadataAchievement>(&data);
                                        return of && of->Achievement == AchievementEnum::KelvSuperAscended;
                                    });
                         })
                   : 0;
    };
    EXPECT_EQ(told(awarded.Value->Toasts), 1);
    // Reported again, it is still the player's, but earns nothing more.
    const auto again = report();
    EXPECT_TRUE(again.Value->Awarded.contains(AchievementEnum::KelvSuperAscended));
    EXPECT_EQ(told(again.Value->Toasts), 1) << "the first notice, which still waits, and no other";
    EXPECT_EQ(Record(ann).PointsThisLevel, after.PointsThisLevel);
    EXPECT_EQ(Record(ann).Level, after.Level);
    // An achievement for winning a game is not one that a client may claim for itself.
    EXPECT_TRUE(Client
                    ->Ask(Message::ClientSideAchievementAsync, ann.Login(),
                          std::vector<AchievementEnum>{AchievementEnum::Win1Game})
                    .Is(ErrorTypes::ArgumentError));
    EXPECT_TRUE(Client
                    ->Ask(Message::ClientSideAchievementAsync, ann.Login(),
                          std::vector<AchievementEnum>{static_cast<AchievementEnum>(0)})
                    .Is(ErrorTypes::ArgumentError));
    const auto shown = Client->Ask(Message::GetAchievementsAsync, ann.ID);
    // Exactly one entry: the second report did not add a duplicate, and the refused ones left
    // nothing behind.
    EXPECT_THAT(shown.Value->Achievements, ElementsAre(AchievementEnum::KelvSuperAscended));
    EXPECT_EQ(shown.Value->Name, "Ann");
}

TEST_F(Players, NotificationChoicesAndNoticesAreThePlayersOwn) {
    const Account ann = MakeAccount("ann@example.org");
    const Account bob = MakeAccount("bob@example.org");
    EXPECT_FALSE(Client
                     ->Ask(Message::SetNotificationSettingsAsync, ann.Login(), std::string("YourTurn"), false, false,
                           EmailSetting::After60, std::optional<std::string>())
                     .Error);
    // The player record carries all the choices in one field, and NotificationSettings is built
    // from it to look them up by type.
    const NotificationSettings settings(Record(ann).NotificationSettings);
    EXPECT_EQ(settings.Get(NotificationType::GetByID("YourTurn")).Email, EmailSetting::After60);
    EXPECT_FALSE(settings.Get(NotificationType::GetByID("YourTurn")).Push);
    // The first pair names an unknown type, the second a known type with a number that is not
    // accepted as an email setting, so each half of the request is checked separately.
    for (const auto& [type, email] : std::vector<std::pair<std::string, int>>{{"NoSuchKind", 0}, {"YourTurn", 7}}) {
        EXPECT_TRUE(Client
                        ->Ask(Message::SetNotificationSettingsAsync, ann.Login(), type, true, true,
                              static_cast<EmailSetting>(email), std::optional<std::string>())
                        .Is(ErrorTypes::ArgumentError));
    }

    // The notice is put into the table directly, so the test controls exactly how many Ann has.
    Core().Db.Write([&](server::Transaction& db) {
        db.Execute("INSERT INTO in_app_notifications (account, created, subject) VALUES (?, 0, 'Welcome')",
                   {std::int64_t{ann.ID.GetValue()}});
    });
    const auto notices = Client->Ask(Message::GetInAppNotificationsAsync, ann.Login(), 0, 10).Require();
    ASSERT_EQ(notices.Total, 1);
    const std::int64_t id = notices.Notifications.at(0).ID;
    EXPECT_TRUE(notices.Notifications[0].Unread);
    EXPECT_EQ(Client->Ask(Message::GetInAppNotificationsAsync, bob.Login(), 0, 10).Require().Total, 0);
    // Bob sends an ID that does exist, and is told the same as if it did not. Ann can still
    // acknowledge and delete the notice afterwards, so his attempt left it in place.
    EXPECT_TRUE(Client->Ask(Message::DeleteInAppNotificationAsync, bob.Login(), id)
                    .Is(ErrorTypes::InAppNotificationKeyNotFound));
    EXPECT_FALSE(
        Client->Ask(Message::AcknowledgeInAppNotificationsAsync, ann.Login(), std::vector<std::int64_t>{id}).Error);
    // Asked for again because notices is a copy from before the acknowledgement. Acknowledging
    // marks a notice as read but keeps it in the list until it is deleted.
    EXPECT_FALSE(
        Client->Ask(Message::GetInAppNotificationsAsync, ann.Login(), 0, 10).Require().Notifications[0].Unread);
    EXPECT_FALSE(Client->Ask(Message::DeleteInAppNotificationAsync, ann.Login(), id).Error);
    // 1000 is refused outright where 10 was accepted, not quietly cut down to a smaller number.
    EXPECT_TRUE(Client->Ask(Message::GetInAppNotificationsAsync, ann.Login(), 0, 1000).Is(ErrorTypes::ArgumentError));
}

}  // namespace
}  // namespace quorvel::test
