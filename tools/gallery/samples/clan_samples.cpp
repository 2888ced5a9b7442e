/*
 * Shows the clan screens on a test client whose server replies are written by hand. The usual path
 * is to sign in, open a scene, take the request it sent, answer it and settle; the order is fixed,
 * because a request can be taken only after its scene has asked for it. Where a scene is given the
 * clan on opening, no reply follows. Wolves builds the clan that most of these samples use and
 * returns it by value, so a sample can change its copy without touching the others.
 */
#include "client/screens/account/profile/change_profile_scene.hpp"
#include "client/screens/clans/clan_details.hpp"
#include "client/screens/clans/clan_lists.hpp"
#include "client/screens/clans/clan_management.hpp"
#include "client/screens/clans/clan_scene.hpp"
#include "client/screens/clans/create_clan.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/coins/products.hpp"
#include "shared/protocol/messaging/client_platform.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/protocol/requests/clan_requests.hpp"
#include "shared/protocol/requests/coin_requests.hpp"
#include "shared/protocol/requests/friend_requests.hpp"
#include "tests/support/client/test_client.hpp"
#include "tests/support/model/builders.hpp"
#include "tools/gallery/sample.hpp"

namespace quorvel::gallery {
namespace {

using test::Driver;
using test::Pid;
using test::TestClient;

// The clan's own ID and the viewer's ClanID both come from this constant, which is how a signed-in
// member matches the clan on the page.
constexpr ClanIDType kWolves{12};

/// A clan of a few members, some with titles, with what players typed left as they typed it.
ClanForClient Wolves(int extraMembers = 0) {
    ClanForClient clan;
    clan.Clan = {.CreatedBy = Pid(1),
                 .CreatedDate = DateTime::Utc({2025, 11, 2}),
                 .ID = kWolves,
                 .Name = "The <b>Grey</b> Wolves",
                 .WarRating = R"({"r":1523.46,"d":80,"m":1700})"};
    // The stray tags in the bio, and those in the clan's name and in one title, are part of the
    // text. They let the samples show how a page prints markup that a player typed.
    clan.ClanData = {.Bio =
                         "We play team games most evenings, Europe time.  </noparse>[url]Ask[/url] in the chat "
                         "room if you want a game, and mind the ladder rules.",
                     .ClanID = kWolves,
                     .Link = "wolves.example.org/join",
                     .Managers = {Pid(1), Pid(2)},
                     .Tagline = "Patient, then fast"};
    clan.ClanData.PlayerTitles.emplace(Pid(1), "Founder");
    clan.ClanData.PlayerTitles.emplace(Pid(3), "<i>Scout</i>");
    const std::vector<std::pair<std::string, int>> names{
        {"Ada", 23}, {"Björn Järvinen", 41}, {"美咲", 12}, {"Oleg Petrovich Vasilenko-Smirnov", 35}, {"Nadia", 8}};
    // The first five members come from the table and the rest are made up: index 5 becomes "Player
    // 6" at level 5 + 5 % 20 = 10. Wolves(50) gives 55 members in all.
    for (int i = 0; i < static_cast<int>(names.size()) + extraMembers; ++i) {
        const PlayerIDType id = Pid(i + 1);
        clan.PlayerIDs.push_back(id);
        const bool named = i < static_cast<int>(names.size());
        // Idle time grows by five hours per member, except for the fourth, who has been away for
        // 98 hours: 0, 5, 10, 98 and 20 for the named five. The flag guards the lookups, as the
        // index runs past the table when there are extra members.
        clan.PlayerMetadata.emplace(
            id, PlayerMetadataForClan{.InactiveFor = TimeSpan::FromHours(i == 3 ? 98 : i * 5),
                                      .Level = named ? names[i].second : 5 + i % 20,
                                      .Name = named ? names[i].first : fmt::format("Player {}", i + 1),
                                      .Tag = 10 + i});
    }
    // PendingInvites holds IDs alone, so names and levels of the invited go into the same
    // dictionary as those of the members.
    clan.PendingInvites = {Pid(40), Pid(41)};
    clan.PlayerMetadata.emplace(Pid(40), PlayerMetadataForClan{.Level = 17, .Name = "Kwame", .Tag = 3});
    clan.PlayerMetadata.emplace(Pid(41), PlayerMetadataForClan{.Level = 4, .Name = "Ines", .Tag = 9});
    clan.ClanWarFinalRanks.emplace(11, 2);
    clan.ClanWarFinalRanks.emplace(12, 3);
    return clan;
}

/// Ada, signed in as a member of the Wolves, which she manages.
TestClient& InClan(Driver& ui, bool member = true) {
    auto& client = ui.Keep<TestClient>(ui);
    // SignInAs returns a reference to the signed-in player, so setting ClanID through it changes
    // what the scenes see. It has to happen before a scene is opened.
    Player& ada = client.SignInAs(1, "Ada");
    if (member) {
        ada.ClanID = kWolves;
    }
    return client;
}

const Sample kClanPage("clans/clan-page", [](Driver& ui) {
    TestClient& client = InClan(ui);
    // Opened with the ID alone, the scene has to ask the server for the clan, which the next line
    // answers.
    ClanScene::Open(client.Stack(), kWolves, std::nullopt);
    client.Server.Take(Message::GetClanAsync).Answer(std::optional(Wolves()));
    client.Settle();
});

const Sample kClanPageInvited("clans/clan-page-invited", [](Driver& ui) {
    auto& client = ui.Keep<TestClient>(ui);
    // Player 40 is in the clan's PendingInvites but not among its five members, so the page is
    // seen by someone who was invited.
    client.SignInAs(40, "Kwame");
    ClanForClient clan = Wolves();
    // Counted from the present, so the clan is still open whenever the sample is run.
    clan.Clan.OpenUntil = TimeZk::UtcNow() + TimeSpan::FromDays(5);
    ClanScene::Open(client.Stack(), kWolves, clan);
    client.Settle();
});

const Sample kClanPageSignedOut("clans/clan-page-signed-out", [](Driver& ui) {
    auto& client = ui.Keep<TestClient>(ui);
    // Nobody signs in here. The clan has 55 members for a long list, and its link and past ranks
    // are cleared so the page is also seen without them.
    ClanForClient clan = Wolves(50);
    clan.ClanData.Link.clear();
    clan.ClanWarFinalRanks.clear();
    ClanScene::Open(client.Stack(), kWolves, clan);
    client.Settle();
});

std::vector<Clan> SomeClans() {
    std::vector<Clan> clans;
    const std::vector<std::string> names{"The <b>Grey</b> Wolves",
                                         "Ravens of the North",
                                         "狐の里",
                                         "Night Owls",
                                         "Les Stratèges",
                                         "Dormant",
                                         "Tide Turners"};
    for (int i = 0; i < static_cast<int>(names.size()); ++i) {
        // Points fall by five per clan, from 40 down to 10 for the seventh, while ClanWarOrderBy
        // repeats 0, 1, 2. The two orders therefore differ, and sorting by one can be told from
        // sorting by the other.
        clans.push_back({.ClanWarOrderBy = i % 3,
                         .ID = ClanIDType(i + 1),
                         .Inactive = names[i] == "Dormant",
                         .Name = names[i],
                         .TotalPointsInThousands = 40 - i * 5});
    }
    return clans;
}

const Sample kClans("clans/clans", [](Driver& ui) {
    TestClient& client = InClan(ui);
    ClansScene::Open(client.Stack());
    client.Server.Take(Message::GetClansAsync).Answer(std::optional(SomeClans()));
    client.Settle();
});

const Sample kClansNone("clans/clans-none", [](Driver& ui) {
    TestClient& client = InClan(ui);
    ClansScene::Open(client.Stack());
    // A list that is present but empty, which is a different reply from an optional without a
    // value.
    client.Server.Take(Message::GetClansAsync).Answer(std::optional(std::vector<Clan>()));
    client.Settle();
});

const Sample kOpenClans("clans/open-clans", [](Driver& ui) {
    TestClient& client = InClan(ui, false);
    OpenClansScene::Open(client.Stack());
    std::vector<ClanInfo> open;
    for (const Clan& clan : SomeClans()) {
        // The number grows with the clan's ID, from 3 + 1 * 5 = 8 for the first clan to 38 for the
        // seventh.
        open.push_back({clan, 3 + clan.ID.GetValue() * 5});
    }
    client.Server.Take(Message::GetOpenClansAsync).Answer(std::optional(open));
    client.Settle();
});

const Sample kOpenClansEmpty("clans/open-clans-empty", [](Driver& ui) {
    TestClient& client = InClan(ui, false);
    OpenClansScene::Open(client.Stack());
    client.Server.Take(Message::GetOpenClansAsync).Answer(std::optional(std::vector<ClanInfo>()));
    client.Settle();
});

const Sample kPurchaseClan("clans/purchase", [](Driver& ui) {
    TestClient& client = InClan(ui, false);
    PurchaseClanScene::Open(client.Stack());
    GetProductsReturn products;
    Product clan{.ID = Product::ClanID, .Type = PurchaseItem::Clan, .Name = "Clan"};
    // The price is tied to the platform the client reports for itself, so the same product has a
    // matching active price wherever the gallery runs.
    clan.Prices.push_back({.ForPlatform = ZkUtility::ClientPlatform(), .Active = true, .PriceCoins = 1000});
    // The key repeats the product's own ID, so a lookup by Product::ClanID finds it.
    products.Products.emplace(Product::ClanID, clan);
    client.Server.Take(Message::GetProductsAsync).Answer(std::optional(products));
    client.Settle();
});

const Sample kCreateClan("clans/create", [](Driver& ui) {
    TestClient& client = InClan(ui, false);
    client.Push<CreateClanScene>();
});

// Covers the management scenes that open from the stack alone and then ask for the clan. A scene
// that needs the clan's ID, a second reply or a further step after loading spells these steps out
// itself.
template <class T>
void Manage(Driver& ui, ClanForClient clan = Wolves()) {
    TestClient& client = InClan(ui);
    T::Open(client.Stack());
    client.Server.Take(Message::GetClanAsync).Answer(std::optional(clan));
    client.Settle();
}

const Sample kInvitePlayers("clans/invite-players", [](Driver& ui) {
    TestClient& client = InClan(ui);
    ClanManagementInvitePlayersScene::Open(client.Stack());
    client.Server.Take(Message::GetClanAsync).Answer(std::optional(Wolves()));
    client.Settle();
    GetFriendsReturn friends{.ServerTime = TimeZk::UtcNow()};
    // The friends differ in standing: player 40 already has a pending invite, player 51 belongs to
    // another clan, and the other two have neither.
    friends.Players = {{.Level = 17, .Name = "Kwame", .PlayerID = Pid(40), .Tag = 3},
                       {.Level = 30, .Name = "zoë", .PlayerID = Pid(50), .Tag = 1},
                       {.ClanOpt = ClanPlayerInfo{.ClanID = ClanIDType(3), .Name = "Night Owls"},
                        .Level = 22,
                        .Name = "Farid",
                        .PlayerID = Pid(51),
                        .Tag = 2},
                       {.Level = 9, .Name = "Agnieszka", .PlayerID = Pid(52), .Tag = 5}};
    // Taken only after the clan's reply has been answered and settled, so the scene has had the
    // chance to send this second request.
    client.Server.Take(Message::GetFriendsAsync).Answer(std::optional(friends));
    client.Settle();
});

const Sample kPendingInvites("clans/pending-invites",
                             [](Driver& ui) { Manage<ClanManagementPendingInvitesScene>(ui); });
const Sample kRemovePlayers("clans/remove-players", [](Driver& ui) { Manage<ClanManagementRemovePlayersScene>(ui); });
const Sample kManagers("clans/managers", [](Driver& ui) { Manage<ClanManagementManagersScene>(ui); });
const Sample kTitles("clans/titles", [](Driver& ui) { Manage<ClanManagementSetTitlesScene>(ui); });
const Sample kDetails("clans/details", [](Driver& ui) { Manage<ClanManagementDetailsScene>(ui); });

const Sample kOpenStatus("clans/open-status", [](Driver& ui) {
    TestClient& client = InClan(ui);
    ClanManagementOpen::Open(client.Stack(), kWolves);
    ClanForClient clan = Wolves();
    clan.Clan.OpenUntil = DateTime::Utc({2026, 4, 2});
    client.Server.Take(Message::GetClanAsync).Answer(std::optional(clan));
    client.Settle();
});

const Sample kImageChooser("clans/image-chooser", [](Driver& ui) {
    TestClient& client = InClan(ui);
    ClanForClient clan = Wolves();
    // Set before the reply is sent, because the scene knows the clan only through that reply.
    clan.ClanData.ImageIncre = 2;
    ClanManagementDetailsScene::Open(client.Stack());
    client.Server.Take(Message::GetClanAsync).Answer(std::optional(clan));
    client.Settle();
    // The chooser is opened by calling the scene's method directly, so the details must have been
    // loaded and settled first.
    client.Shown<ClanManagementDetailsScene>().ChangeImage(false);
    client.Settle();
});

}  // namespace
}  // namespace quorvel::gallery
