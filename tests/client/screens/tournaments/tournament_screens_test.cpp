#include <climits>
#include <cstdlib>
#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/chat/messages/chat_message.hpp"
#include "client/chat/profile/mini_profile.hpp"
#include "client/screens/tournaments/create_tournament_scene.hpp"
#include "client/screens/tournaments/tournament_bracket_scene.hpp"
#include "client/screens/tournaments/tournament_info_control.hpp"
#include "client/screens/tournaments/tournament_scene.hpp"
#include "client/ui/notifications/banner_notification.hpp"
#include "client/ui/utility/colors.hpp"
#include "client/ui/utility/links.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/controls/slider.hpp"
#include "engine/controls/toggle.hpp"
#include "engine/services/clipboard.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/markup/rich_text.hpp"
#include "shared/foundation/messages/quickmatch_message_types.hpp"
#include "shared/foundation/messages/tournament_message_types.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/mods/mod.hpp"
#include "shared/model/mods/mod_game.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/settings/pure_skill.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/clans/clan.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/protocol/players/player_summaries.hpp"
#include "shared/protocol/quickmatch/quickmatch_records.hpp"
#include "shared/protocol/requests/clan_requests.hpp"
#include "shared/protocol/requests/coin_requests.hpp"
#include "shared/protocol/requests/connection_requests.hpp"
#include "shared/protocol/requests/friend_requests.hpp"
#include "shared/protocol/requests/mod_requests.hpp"
#include "shared/protocol/requests/quickmatch_requests.hpp"
#include "shared/protocol/requests/template_requests.hpp"
#include "shared/protocol/requests/tournament_requests.hpp"
#include "shared/viewmodels/caches/map_details_cache.hpp"
#include "shared/viewmodels/create/create_vm.hpp"
#include "shared/viewmodels/create/main_screen_vm.hpp"
#include "shared/viewmodels/create/tournaments/tournament_steps.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/storage/stored_options.hpp"
#include "shared/viewmodels/toasts/toast_vm.hpp"
#include "tests/support/app/screenshots.hpp"
#include "tests/support/client/test_client.hpp"
#include "tests/support/maps/packaged_maps.hpp"
#include "tests/support/model/builders.hpp"

namespace quorvel {
namespace {

using test::Pid;

constexpr int kID = 40;

Tournament Waiting(int players, bool realTime = false) {
    auto settings = std::make_shared<TournamentSettings>();
    static_cast<GameStartSettings&>(*settings) = GameStartSettings::CreateFromTemplate(
        BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Default).Template(), false);
    settings->Name = "Cup";
    settings->RealTimeGame = realTime;
    settings->StartedBy = Pid(9);
    Tournament t{.ID = kID,
                 .NumberOfRoundsOrNumberOfTeams = 2,
                 .Settings = settings,
                 .StartDate = TimeZk::UtcNow() + TimeSpan::FromMinutes(20),
                 .State = TournamentState::WaitingForPlayers,
                 .TeamSize = 1,
                 .TeamsPerGame = 2,
                 .Type = TournamentType::SingleElimination};
    for (int id = 1; id <= players; ++id) {
        TournamentPlayer player{.Player = {.Name = fmt::format("P{}", id)}, .PlayerID = Pid(id), .TournamentID = kID};
        player.State = TournamentPlayerState::Playing;
        t.Players.emplace(Pid(id), player);
    }
    return t;
}

class TournamentScreens : public testing::Test, public test::TestClient {
protected:
    TournamentScene& Open(Tournament t) {
        TournamentScene::Init(Stack(), t.ID);
        Server.Take(Message::GetTournamentDetailsAsync)
            .Answer(std::optional(GetTournamentDetailsReturn{.Tournament = std::move(t)}));
        Settle();
        return Shown<TournamentScene>();
    }
};

TEST_F(TournamentScreens, JoinAndDeclineFollowThePlayersOwnRecord) {
    const struct {
        std::optional<TournamentPlayerState> Mine;
        OpenTournamentEnum Open;
        bool Join, Decline;
    } cases[] = {
        {std::nullopt, OpenTournamentEnum::Closed, false, false},
        {std::nullopt, OpenTournamentEnum::OpenSecret, true, false},
        {TournamentPlayerState::Invited, OpenTournamentEnum::Closed, true, true},
        {TournamentPlayerState::Playing, OpenTournamentEnum::Closed, false, true},
        {TournamentPlayerState::Declined, OpenTournamentEnum::Closed, true, false},
    };
    SignInAs(5, "Eve");
    for (const auto& c : cases) {
        Tournament t = Waiting(2);
        t.IsOpenTournament = c.Open;
        if (c.Mine) {
            TournamentPlayer me{.PlayerID = Pid(5), .TournamentID = kID};
            me.State = *c.Mine;
            t.Players.emplace(Pid(5), me);
        }
        TournamentScene& page = Open(t);
        EXPECT_EQ(page.JoinBtn->IsInteractable(), c.Join) << static_cast<int>(c.Open);
        EXPECT_EQ(page.DeclineBtn->IsInteractable(), c.Decline);
        EXPECT_FALSE(page.StartTournamentBtn->Owner().IsActiveSelf());
        EXPECT_FALSE(page.DeleteTournamentBtn->Owner().IsActiveSelf());
        page.Close();
        Settle();
    }
}

TEST_F(TournamentScreens, TheHostOfAMultiDayTournamentMayStartItButNotOfARealTimeOne) {
    SignInAs(9, "Host");
    EXPECT_TRUE(Open(Waiting(2)).StartTournamentBtn->Owner().IsActiveSelf());
    EXPECT_TRUE(Shown<TournamentScene>().DeleteTournamentBtn->Owner().IsActiveSelf());
    Shown<TournamentScene>().Close();
    Settle();
    EXPECT_FALSE(Open(Waiting(2, true)).StartTournamentBtn->Owner().IsActiveSelf());
}

TEST_F(TournamentScreens, OnlyAJoinThatSucceedsStartsTheCountdown) {
    SignInAs(5, "Eve");
    Tournament t = Waiting(2, true);
    t.IsOpenTournament = OpenTournamentEnum::Open;
    ServerTimeVM::GotServerTime(TimeZk::UtcNow(), Stopwatch());
    t.StartDate = ServerTimeVM::Now() + TimeSpan::FromMinutes(20);
    TournamentScene& page = Open(t);
    Click(page.JoinBtn);
    Server.Take(Message::JoinTournamentAsync).Fail(ErrorTypes::TournamentIsFull);
    Settle();
    EXPECT_EQ(AlertText(), "Sorry, you can't join because the tournament is full.");
    Server.Take(Message::GetTournamentDetailsAsync).Answer(std::optional(GetTournamentDetailsReturn{.Tournament = t}));
    Settle();
    EXPECT_EQ(BannerNotification::ActiveOpt(), nullptr);
    EXPECT_EQ(BannerNotification::QueuedCount(), 0U);
    Click("Okay");
    Settle();

    Click(Shown<TournamentScene>().JoinBtn);
    Server.Take(Message::JoinTournamentAsync).Answer();
    Settle();
    Server.Take(Message::GetTournamentDetailsAsync).Answer(std::optional(GetTournamentDetailsReturn{.Tournament = t}));
    Settle();
    EXPECT_TRUE(BannerNotification::ActiveOpt() != nullptr || BannerNotification::QueuedCount() > 0);
}

TEST_F(TournamentScreens, NamesAreShownAsTheyAreTyped) {
    SignInAs(5, "Eve");
    const std::string name = "Cup </noparse><b>bold</b>";
    TournamentInfo info{.CreatedByInfoOpt = PlayerInfo2{.Name = "<i>Ada</i></noparse>"},
                        .Name = name,
                        .TeamSize = 1,
                        .TeamsPerGame = 2};
    info.Settings = GameInfoSettings::Create(*Waiting(1).Settings, nullptr);
    auto& row = engine::CreateView<TournamentInfoControl>(nullptr, Stack(), info, false);
    EXPECT_EQ(row.TournamentNameLabel->PlainText(), name + " by <i>Ada</i></noparse>");
    Tournament t = Waiting(2);
    auto settings = std::make_shared<TournamentSettings>(*t.Settings);
    settings->Name = name;
    t.Settings = settings;
    EXPECT_EQ(Open(t).HeaderLabel->PlainText(), name);
}

TEST_F(TournamentScreens, ThePagesIconsNeedNoLinkToItselfAndTellPureSkillOnceTheMapIsAtHand) {
    test::InstallPackagedMaps();
    Tournament t = Waiting(2);
    auto settings = std::make_shared<TournamentSettings>(*t.Settings);
    const auto map = test::PackagedMap(settings->MapID);
    MakePureSkill(*settings, *map).MakeChanges(*settings);
    ASSERT_TRUE(IsPureSkill(*settings, *map));
    t.Settings = settings;
    const auto iconNames = [](const TournamentScene& page) {
        std::vector<std::string> names;
        for (const engine::Object* icon : page.SettingsIconsContainer->Subtree()) {
            names.push_back(icon->Name());
        }
        return names;
    };

    for (const engine::ScreenInfo& screen : {test::kDesktopScreen, test::kPhoneScreen}) {
        Ui.Resize(screen);
        MapDetailsCacheManager::ClearCache(settings->MapID, false);
        TournamentScene& before = Open(t);
        EXPECT_THAT(iconNames(before), testing::Not(testing::Contains("Icon_Tournament")));
        EXPECT_THAT(iconNames(before), testing::Not(testing::Contains("Icon_AllSkill")));
        before.Close();
        Settle();

        MapDetailsCacheManager::GetMap(settings->MapID, [](std::shared_ptr<const MapDetails>) {});
        Ui.WaitUntil([&] { return MapDetailsCacheManager::TryGetSynchronous(settings->MapID) != nullptr; });
        TournamentScene& after = Open(t);
        EXPECT_THAT(iconNames(after), testing::Contains("Icon_AllSkill")) << screen.Size.x;
        EXPECT_THAT(iconNames(after), testing::Not(testing::Contains("Icon_Tournament")));
        after.Close();
        Settle();
    }
}

TEST_F(TournamentScreens, TheEliminationBracketDrawsEachSlotItsLinesAndWhoWentOn) {
    // Three players: 1 beat 2, 3 had a free pass, and the final has no game yet.
    SignInAs(3, "P3");
    Tournament t = Waiting(3);
    t.State = TournamentState::Playing;
    TournamentGame played{.GameID = GameIDType(101), .ID = 1, .PositionFromTop = 0, .RoundNumber = 0};
    played.GameInfo = TournamentGameInfo{.State = GameState::Finished};
    played.GameInfo->Players.emplace(Pid(1), GamePlayerState::Won);
    played.GameInfo->Players.emplace(Pid(2), GamePlayerState::Eliminated);
    TournamentGame bye{.ByeID = 1, .ID = 2, .PositionFromTop = 1, .RoundNumber = 0};
    bye.GameInfo = TournamentGameInfo{.State = GameState::Finished};
    bye.GameInfo->Players.emplace(Pid(3), GamePlayerState::Won);
    t.Games = {played, bye};
    for (const auto& screen : {test::kDesktopScreen, test::kPhoneScreen}) {
        Ui.Resize(screen);
        TournamentBracketScene::Init(t, Stack());
        Settle();
        TournamentBracketScene& bracket = Shown<TournamentBracketScene>();
        VisualizeSEDE& sede = *bracket.Sede;
        ASSERT_EQ(sede.Boxes.size(), 3U) << screen.Size.x;
        const auto rowColours = [](const VisualizeSEDE::GameBox& box) {
            std::vector<engine::Color> colours;
            for (const auto& row : box.Teams) {
                colours.push_back(row.Image->GetColor());
            }
            return colours;
        };
        const auto labels = [](const VisualizeSEDE::GameBox& box, std::string_view name) {
            return std::ranges::count_if(box.Box->GetAllInChildren<engine::Label>(),
                                         [&](const engine::Label* l) { return l->Owner().Name() == name; });
        };
        for (const auto& box : sede.Boxes) {
            // Two sides of one player each: the narrow box of a single player's game, 25 a line.
            EXPECT_EQ(box->Box->RectTransform().Size(), engine::Vector2(145, 50)) << box->Box->Name();
            ASSERT_EQ(box->Teams.size(), 2U);
            // The two sides read as one box, rounded at its top and its bottom only.
            constexpr float r = engine::Theme::kControlRadius;
            EXPECT_EQ(box->Teams[0].Image->Style().Radius, engine::Corners(r, r, 0, 0));
            EXPECT_EQ(box->Teams[1].Image->Style().Radius, engine::Corners(0, 0, r, r));
        }
        const VisualizeSEDE::GameBox& first = *sede.Games.at(Pid(1)).front();
        EXPECT_EQ(first.Box->Name(), "GameBox_101");
        namespace Theme = engine::Theme;
        EXPECT_EQ(rowColours(first), (std::vector{Theme::kBracketWinner, Theme::kBracketTeam}));
        // The viewer's own slot is marked on every side, over the winner's green.
        const VisualizeSEDE::GameBox& passed = *sede.Games.at(Pid(3)).front();
        EXPECT_EQ(rowColours(passed), (std::vector{Theme::kBracketHighlight, Theme::kBracketHighlight}));
        EXPECT_EQ(labels(passed, "ByeLabel"), 1);
        const auto empty = std::ranges::find_if(sede.Boxes, [](const auto& box) { return !box->Game->GameOpt; });
        ASSERT_NE(empty, sede.Boxes.end());
        EXPECT_EQ((*empty)->Box->Name(), "GameBox_");
        EXPECT_EQ(labels(**empty, "Spacer"), 2);
        EXPECT_EQ(rowColours(**empty), (std::vector{Theme::kBracketTeam, Theme::kBracketTeam}));
        Click(*(*empty)->Box);
        Settle();
        EXPECT_EQ(&Shown<TournamentBracketScene>(), &bracket) << "a slot without its game opens nothing";

        // Each connector is 2 wide, lying left of its x or above its y, so that a corner's two lines meet.
        std::vector<engine::Object*> lines;
        for (engine::Object* child : sede.Owner().Children().front()->Children()) {
            if (child->Name() == "Line") {
                lines.push_back(child);
            }
        }
        ASSERT_EQ(lines.size(), sede.Layout().Lines.size());
        ASSERT_FALSE(lines.empty());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const LineVM& line = sede.Layout().Lines[i];
            const engine::RectTransform& rect = lines[i]->RectTransform();
            const engine::Vector2 topLeft(rect.AnchoredPosition().x, -rect.AnchoredPosition().y);
            if (line.X1 == line.X2) {
                EXPECT_EQ(topLeft, engine::Vector2(line.X1 - 2, std::min(line.Y1, line.Y2))) << i;
                EXPECT_EQ(rect.Size(), engine::Vector2(2, std::abs(line.Y2 - line.Y1))) << i;
            } else {
                EXPECT_EQ(topLeft, engine::Vector2(std::min(line.X1, line.X2), line.Y1 - 2)) << i;
                EXPECT_EQ(rect.Size(), engine::Vector2(std::abs(line.X2 - line.X1), 2)) << i;
            }
        }
        bracket.Close();
        Settle();
    }
}

TEST_F(TournamentScreens, ARoundRobinShowsEachTeamsPlayersAndLinesItsGamesFromTheWinner) {
    // Teams of six, two and five; the six lost to the two, and the five have played nobody yet.
    SignInAs(7, "P7");
    Tournament t = Waiting(13);
    t.State = TournamentState::Playing;
    t.Type = TournamentType::RoundRobin;
    t.TeamSize = 6;
    for (auto it = t.Players.begin(); it != t.Players.end(); ++it) {
        const int id = it->first.GetValue();
        it.value().TeamID = TeamIDType(id <= 6 ? 0 : id <= 8 ? 1 : 2);
    }
    TournamentGame played{.GameID = GameIDType(301), .ID = 1};
    played.GameInfo = TournamentGameInfo{.State = GameState::Finished};
    for (int id = 1; id <= 8; ++id) {
        played.GameInfo->Players.emplace(Pid(id), id <= 6 ? GamePlayerState::Eliminated : GamePlayerState::Won);
    }
    t.Games = {played};
    for (const auto& screen : {test::kDesktopScreen, test::kPhoneScreen}) {
        Ui.Resize(screen);
        TournamentBracketScene::Init(t, Stack());
        Settle();
        TournamentBracketScene& bracket = Shown<TournamentBracketScene>();
        std::vector<engine::Object*> boxes, lines;
        const std::function<void(engine::Object&)> walk = [&](engine::Object& object) {
            if (object.Name() == "TeamRow") {
                boxes.push_back(&object);
            } else if (object.Name().starts_with("Line ")) {
                lines.push_back(&object);
            }
            for (engine::Object* child : object.Children()) {
                walk(*child);
            }
        };
        ASSERT_TRUE(bracket.RR);
        walk(bracket.RR->Owner());
        ASSERT_EQ(boxes.size(), 3U) << screen.Size.x;
        const auto rows = [](engine::Object& box) {
            return std::ranges::count_if(box.Children(), [](auto* c) { return c->Name() == "PlayerRow"; });
        };
        // Four names and "..." for six, all five for five, a row a player below that.
        EXPECT_EQ(boxes[0]->RectTransform().Height(), 150);
        EXPECT_EQ(rows(*boxes[0]), 5);
        EXPECT_TRUE(Ui.Has("TooManyPlayers"));
        EXPECT_EQ(boxes[1]->RectTransform().Height(), 60);
        EXPECT_EQ(boxes[2]->RectTransform().Height(), 150);
        EXPECT_EQ(rows(*boxes[2]), 5);
        EXPECT_EQ(boxes[1]->Get<engine::Panel>()->GetColor(), engine::Theme::kBracketHighlight);
        EXPECT_EQ(boxes[0]->Get<engine::Panel>()->GetColor(), engine::Theme::kBracketTeam);
        for (engine::Object* box : boxes) {
            const engine::Rect inside = box->RectTransform().ScreenRect();
            for (engine::Object* row : box->Children()) {
                const engine::Rect shown = row->RectTransform().ScreenRect();
                EXPECT_GE(shown.Y, inside.Y - 0.5f) << row->Name();
                EXPECT_LE(shown.Y + shown.Height, inside.Y + inside.Height + 0.5f) << "a name hangs below its box";
            }
        }

        // One line, for the one game; it shades from the winner's end, which lies at the winner's box.
        ASSERT_EQ(lines.size(), 1U);
        EXPECT_TRUE(lines[0]->Name().starts_with("Line P1->P2")) << lines[0]->Name();
        const engine::RectTransform& bar = lines[0]->RectTransform();
        const engine::Vector2 winnerEnd = bar.FlatToScreen().Apply({bar.LocalRect().X, 0});
        const auto distanceTo = [&](engine::Object* box) {
            return glm::distance(winnerEnd, box->RectTransform().ScreenRect().Center());
        };
        EXPECT_LT(distanceTo(boxes[1]), distanceTo(boxes[0])) << screen.Size.x;
        bracket.Close();
        Settle();
    }
}

TEST_F(TournamentScreens, TheBracketFindsAPlayersGamesAndStepsThroughThem) {
    SignInAs(1, "P1");
    Tournament t = Waiting(4);
    t.State = TournamentState::Playing;
    const auto game = [](int id, int round, int position, int a, int b, bool aWon) {
        TournamentGame g{.GameID = GameIDType(id), .ID = id, .PositionFromTop = position, .RoundNumber = round};
        g.GameInfo = TournamentGameInfo{.State = GameState::Finished};
        g.GameInfo->Players.emplace(Pid(a), aWon ? GamePlayerState::Won : GamePlayerState::Eliminated);
        g.GameInfo->Players.emplace(Pid(b), aWon ? GamePlayerState::Eliminated : GamePlayerState::Won);
        return g;
    };
    t.Games = {game(101, 0, 0, 1, 3, true), game(102, 0, 1, 2, 4, true), game(103, 1, 0, 1, 2, false)};
    TournamentBracketScene::Init(t, Stack());
    Settle();
    TournamentBracketScene& bracket = Shown<TournamentBracketScene>();
    // Opening finds the player's games and rests on the last; next goes round them in order.
    ASSERT_EQ(bracket.Sede->Games.at(Pid(1)).size(), 2U);
    EXPECT_EQ(bracket.CycleIndex(), 1);
    EXPECT_TRUE(bracket.NextBtn->IsInteractable());
    bracket.NextClicked();
    EXPECT_EQ(bracket.CycleIndex(), 0);
    bracket.NextClicked();
    EXPECT_EQ(bracket.CycleIndex(), 1);
    // The finder lists the viewer first, the others by name; choosing one finds them.
    Click(bracket.FindBtn);
    Settle();
    Click("P4");
    Settle();
    ASSERT_TRUE(bracket.Sede->HighlightingPlayerID);
    EXPECT_EQ(*bracket.Sede->HighlightingPlayerID, Pid(4));
    // A player with one game: next is off.
    bracket.FindPlayer(Pid(3));
    EXPECT_FALSE(bracket.NextBtn->IsInteractable());
    EXPECT_EQ(bracket.CycleIndex(), 0);

    // Each decided game marks who went on, and only a finished tournament names its champion.
    const auto wonMarks = [&] {
        return std::ranges::count_if(bracket.Owner().GetAllInChildren<engine::Label>(),
                                     [](const engine::Label* label) { return label->PlainText() == "won"; });
    };
    EXPECT_EQ(wonMarks(), 3);
    EXPECT_FALSE(bracket.ResultNotice->IsActiveSelf());
    t.State = TournamentState::Finished;
    t.Players.at(Pid(2)).WinningRank = 1;
    bracket.Show(t);
    EXPECT_TRUE(bracket.ResultNotice->IsActiveSelf());
    EXPECT_EQ(bracket.ResultLabel->PlainText(), "Champion: P2");

    // Scroll positions at the edges and in the middle.
    const engine::Vector2 view(400, 300), content(1000, 900);
    EXPECT_EQ(TournamentBracketScene::ScrollPositionForGame(view, content, {100, -50}), engine::Vector2(0, 1));
    EXPECT_EQ(TournamentBracketScene::ScrollPositionForGame(view, content, {950, -880}), engine::Vector2(1, 0));
    EXPECT_EQ(TournamentBracketScene::ScrollPositionForGame(view, content, {500, -450}), engine::Vector2(0.5f, 0.5f));
}

TEST_F(TournamentScreens, AClansMembersAreOfferedForInvitationButNotThoseInvitedAlready) {
    SignInAs(1, "P1");
    auto t = std::make_shared<Tournament>(Waiting(2));
    Push<TournamentForwardInvitesScene>(t);
    Click("AddClanBtn");
    Server.Take(Message::GetClansAsync).Answer(std::optional(std::vector<Clan>{{.ID = ClanIDType(3), .Name = "Owls"}}));
    Settle();
    Click("Invite from Clan");
    ClanForClient owls{.Clan = {.ID = ClanIDType(3), .Name = "Owls"}, .PlayerIDs = {Pid(2), Pid(7), Pid(1)}};
    owls.PlayerMetadata.emplace(Pid(2), PlayerMetadataForClan{.CanJoinTournaments = true, .Name = "P2"});
    owls.PlayerMetadata.emplace(Pid(7), PlayerMetadataForClan{.CanJoinTournaments = true, .Name = "Gus"});
    owls.PlayerMetadata.emplace(Pid(1), PlayerMetadataForClan{.CanJoinTournaments = true, .Name = "P1"});
    Server.Take(Message::GetClanAsync).Answer(std::optional(owls));
    Settle();
    // P2 has joined and P1 is the one inviting; only Gus may be invited.
    EXPECT_TRUE(Ui.HasTextContaining("(already invited)"));
    EXPECT_FALSE(Ui.HasTextContaining("P1"));
    Click("InviteBtn");
    const auto invited = Server.Take(Message::InvitePlayerToTournamentAsync);
    EXPECT_THAT(std::get<2>(invited.Arguments), testing::ElementsAre(Pid(7)));
    invited.Answer();
    Settle();
    EXPECT_TRUE(Ui.HasTextContaining("Invited"));
    EXPECT_EQ(t->Players.at(Pid(7)).State, TournamentPlayerState::Invited);
}

// The invitation screens work on the page's own tournament: a friend invited there is invited on the page too, in
// its list of those invited and in every invitation screen opened from it later, before the server says so.
TEST_F(TournamentScreens, APlayerInvitedFromThePageIsInvitedOnThePageItself) {
    SignInAs(9, "Host");
    TournamentScene& page = Open(Waiting(2));
    const auto inviteFriends = [&] {
        Click(page.ForwardInvitesBtn);
        Click("AddFriendsBtn");
        Server.Take(Message::GetFriendsAsync)
            .Answer(std::optional(
                GetFriendsReturn{.Players = {PlayerInfo{.CanJoinTournaments = true, .Name = "Gus", .PlayerID = Pid(7)}},
                                 .ServerTime = TimeZk::UtcNow()}));
        Settle();
    };
    inviteFriends();
    Click("InviteBtn");
    Server.Take(Message::InvitePlayerToTournamentAsync).Answer();
    Settle();
    ASSERT_TRUE(Ui.HasTextContaining("Invited"));
    ASSERT_TRUE(page.Tourn().Players.contains(Pid(7)));
    EXPECT_EQ(page.Tourn().Players.at(Pid(7)).State, TournamentPlayerState::Invited);
    EXPECT_EQ(page.Tourn().Players.at(Pid(7)).InvitedBy, Pid(9));

    Press(engine::KeyCode::Escape);
    Press(engine::KeyCode::Escape);
    Settle();
    ASSERT_EQ(&Shown<TournamentScene>(), &page);
    inviteFriends();
    EXPECT_TRUE(Ui.HasTextContaining("(already invited)"));
    EXPECT_FALSE(Ui.Has("InviteBtn"));

    Press(engine::KeyCode::Escape);
    Press(engine::KeyCode::Escape);
    Settle();
    Click(page.PlayersBtn);
    Click("ShowInvitedBtn");
    EXPECT_TRUE(Ui.HasTextContaining("Gus"));
}

TEST_F(TournamentScreens, AnInvitationThatTheServerRefusesSaysWhyAndIsNotOfferedAgain) {
    const struct {
        ErrorTypes Refusal;
        std::string_view Popup;
    } cases[] = {
        {ErrorTypes::PlayerAlreadyInvited, "That player has already been invited to this tournament."},
        {ErrorTypes::TournamentKeyNotFound, "Sorry, the tournament has been deleted."},
        {ErrorTypes::TooManyPlayersInvitedToTournament,
         "Sorry, this tournament has reached its limit on the number of players that can be invited."},
    };
    SignInAs(1, "P1");
    for (const auto& refused : cases) {
        SCOPED_TRACE(refused.Popup);
        auto t = std::make_shared<Tournament>(Waiting(1));
        Push<TournamentForwardInvitesScene>(t);
        Click("AddClanBtn");
        Server.Take(Message::GetClansAsync)
            .Answer(std::optional(std::vector<Clan>{{.ID = ClanIDType(3), .Name = "Owls"}}));
        Settle();
        Click("Invite from Clan");
        ClanForClient owls{.Clan = {.ID = ClanIDType(3), .Name = "Owls"}, .PlayerIDs = {Pid(7)}};
        owls.PlayerMetadata.emplace(Pid(7), PlayerMetadataForClan{.CanJoinTournaments = true, .Name = "Gus"});
        Server.Take(Message::GetClanAsync).Answer(std::optional(owls));
        Settle();
        Click("InviteBtn");
        Server.Take(Message::InvitePlayerToTournamentAsync).Fail(refused.Refusal);
        Settle();
        EXPECT_EQ(AlertText(), refused.Popup);
        EXPECT_FALSE(Ui.HasTextContaining("....."));
        EXPECT_FALSE(Ui.Has("InviteBtn"));
        EXPECT_FALSE(t->Players.contains(Pid(7)));
        Click("Okay");
    }
}

// Another's change reads the tournament again without a wait dialog; the host's own deletion is not raced by the word
// of it, which would tell twice that the tournament is gone.
TEST_F(TournamentScreens, AnOpenPageReadsItsTournamentAgainWhenTheServerSaysItChanged) {
    SignInAs(9, "Host");
    TournamentScene& page = Open(Waiting(2));
    EXPECT_FALSE(TournamentScene::RefreshOpen(kID + 1));
    EXPECT_TRUE(Server.Pending().empty());
    ASSERT_TRUE(TournamentScene::RefreshOpen(kID));
    Settle();
    EXPECT_FALSE(WaitText()) << *WaitText();
    Tournament joined = Waiting(3);
    Server.Take(Message::GetTournamentDetailsAsync)
        .Answer(std::optional(GetTournamentDetailsReturn{.Tournament = joined}));
    Settle();
    EXPECT_EQ(page.Tourn().PlayingPlayers().size(), 3U);

    Click(page.DeleteTournamentBtn);
    Click("Yes, delete it permanently");
    EXPECT_TRUE(TournamentScene::RefreshOpen(kID));
    EXPECT_THAT(Server.Pending(), testing::ElementsAre(MessageTypes::DeleteTournament));
    Server.Take(Message::DeleteTournamentAsync).Answer();
    Settle();
    EXPECT_EQ(AlertText(), "The tournament has been deleted.");
}

// Deleting a tournament gives its coins back, and the coins that the menus show follow.
TEST_F(TournamentScreens, DeletingATournamentReadsTheCoinsAgain) {
    int redrawn = 0;
    ToastVM::Init([](const std::vector<Toast>&) {}, [&redrawn] { ++redrawn; });
    SignInAs(9, "Host");
    TournamentScene& page = Open(Waiting(2));
    Click(page.DeleteTournamentBtn);
    Click("Yes, delete it permanently");
    Server.Take(Message::DeleteTournamentAsync).Answer();
    Settle();
    Server.Take(Message::GetCoinsAvailableAsync).Answer(900);
    Settle();
    EXPECT_EQ(SignIn::CurrentPlayer().CachedAvailableCoins, 900);
    EXPECT_EQ(redrawn, 1);
}

TEST_F(TournamentScreens, TheChatOfADeletedTournamentIsNotShown) {
    SignInAs(1, "P1");
    TournamentChatScene::Init(Waiting(2), Stack());
    Server.Take(Message::GetTournamentChatAsync).Fail(ErrorTypes::TournamentKeyNotFound);
    Settle();
    EXPECT_EQ(AlertText(), "This tournamnet has been deleted");
    EXPECT_EQ(Showing<TournamentChatScene>(), nullptr);
}

GameMessage TournamentLine(std::int64_t id, int from, std::string text) {
    return GameMessage{
        .Date = TimeZk::UtcNow(), .FromPlayerID = Pid(from), .ID = id, .Message = std::move(text), .TournamentID = kID};
}

// A reader who has read the chat before and finds nothing new is told so, with the older messages on offer, rather
// than invited to write the first line of a chat that has lines.
TEST_F(TournamentScreens, AReaderWithNothingNewIsToldSoAndOfferedTheOlderMessages) {
    SignInAs(1, "P1");
    Tournament t = Waiting(2);
    t.Players.at(Pid(1)).HighestChatIDSeen = 7;
    for (const engine::ScreenInfo& screen : {test::kDesktopScreen, test::kPhoneScreen}) {
        Ui.Resize(screen);
        TournamentChatScene::Init(t, Stack());
        Server.Take(Message::GetTournamentChatAsync).Answer(std::optional(std::vector<GameMessage>{}));
        Settle();
        TournamentChatScene& chat = Shown<TournamentChatScene>();
        EXPECT_TRUE(chat.NoMessagesLabel->Owner().IsActiveInHierarchy());
        EXPECT_EQ(chat.NoMessagesLabel->PlainText(), "No new messages since you last read the chat.");
        EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
        if (const char* folder = std::getenv("QUORVEL_SCREENSHOTS")) {
            Ui.SaveScreenshot(std::filesystem::path(folder) /
                              fmt::format("tournament-chat-read-{}.png", screen.Size.x));
        }
        ASSERT_TRUE(chat.ShowOlderChatBtn->Owner().IsActiveInHierarchy());
        Click(chat.ShowOlderChatBtn);
        Server.Take(Message::GetTournamentChatAsync)
            .Answer(std::optional(std::vector<GameMessage>{TournamentLine(6, 2, "gl"), TournamentLine(7, 1, "ty")}));
        Settle();
        EXPECT_EQ(chat.ChatContainer->GetAllInChildren<ChatMessage>().size(), 2U);
        EXPECT_FALSE(chat.NoMessagesLabel->Owner().IsActiveInHierarchy());
        Click(chat.CloseBtn);
        Settle();
    }

    // A first-time reader of a quiet chat is asked to begin it.
    TournamentChatScene::Init(Waiting(2), Stack());
    Server.Take(Message::GetTournamentChatAsync).Answer(std::optional(std::vector<GameMessage>{}));
    Settle();
    EXPECT_EQ(Shown<TournamentChatScene>().NoMessagesLabel->PlainText(), "No messages yet.  Say hello!");
    EXPECT_FALSE(Shown<TournamentChatScene>().ShowOlderChatBtn->Owner().IsActiveInHierarchy());
}

// The tournament's chat shows the same row as a game's: the sender named and coloured from the tournament's players,
// addresses as links, censored words, a blocked sender behind "Show", and a long press that copies. At both sizes
// nothing is clipped, and Enter sends the trimmed line.
TEST_F(TournamentScreens, TheChatShowsTheGamesMessageRowForTheTournamentsPlayers) {
    SignInAs(1, "P1");
    ConfigurationVM::CensorInappropriateWords.Set(true);
    ConfigurationVM::Settings().AddToBlackList(Pid(2));
    Tournament t = Waiting(2);
    t.Players.at(Pid(1)).Player.ColorOpt = GameColor::FromIndex(3);
    for (const engine::ScreenInfo& screen : {test::kDesktopScreen, test::kPhoneScreen}) {
        Ui.Resize(screen);
        TournamentChatScene::Init(t, Stack());
        Server.Take(Message::GetTournamentChatAsync)
            .Answer(std::optional(std::vector<GameMessage>{
                TournamentLine(1, 1, "Rules at https://cup.example/rules, good luck"),
                TournamentLine(2, 2, "psst"),
                TournamentLine(3, 77, "shit <a t=2>"),
            }));
        Settle();
        TournamentChatScene& chat = Shown<TournamentChatScene>();
        const auto rows = chat.ChatContainer->GetAllInChildren<ChatMessage>();
        ASSERT_EQ(rows.size(), 3U);
        EXPECT_EQ(rows[0]->PlayerName->PlainText(), "P1");
        EXPECT_EQ(rows[1]->PlayerName->PlainText(), "P2");
        EXPECT_EQ(rows[2]->PlayerName->PlainText(), "(deleted)");
        EXPECT_EQ(rows[0]->BubbleImage->GetColor(), Utility::ColorFromGameColor(GameColor::FromIndex(3)));
        const auto* links = rows[0]->Message->Owner().Get<ExternalRichTextLink>();
        ASSERT_NE(links, nullptr);
        ASSERT_EQ(links->Links.size(), 1U);
        EXPECT_EQ(links->Links[0].AbsoluteUrl, "https://cup.example/rules");
        EXPECT_EQ(rows[2]->Message->PlainText(), "**** (?\?\?)");
        EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());

        EXPECT_FALSE(rows[1]->Message->Owner().IsActiveSelf());
        Click(rows[1]->ShowBlacklistedMessageBtn);
        EXPECT_TRUE(rows[1]->Message->Owner().IsActiveInHierarchy());
        EXPECT_EQ(rows[1]->Message->PlainText(), "psst");
        Ui.LongPress(*rows[0]->Message);
        Settle();
        EXPECT_EQ(engine::Clipboard::Text(), "Rules at https://cup.example/rules, good luck");

        Ui.Fill(chat.SendChatMessage, "  hi  ");
        Ui.Press(engine::KeyCode::Return);
        auto sent = Server.Take(Message::SendTournamentChatAsync);
        EXPECT_EQ(std::get<2>(sent.Arguments), "hi");
        EXPECT_EQ(std::get<3>(sent.Arguments), 3);
        sent.Answer(std::optional(std::vector<GameMessage>{TournamentLine(4, 1, "hi")}));
        Settle();
        EXPECT_EQ(chat.ChatContainer->GetAllInChildren<ChatMessage>().size(), 4U);
        EXPECT_EQ(chat.SendChatMessage->Text(), "");
        Click(chat.CloseBtn);
        Settle();
    }
}

Mod SettingsMod(int id, const std::string& name, const std::string& code) {
    Mod mod = Mod::Create(ModIDType(id), Pid(9), name, std::nullopt);
    mod.SetCodeFiles({{"Client_PresentSettingsUI.lua", {.Code = code}}});
    return mod;
}

// Each mod shows its own settings, from its entry in the tournament's settings; one whose code fails says so in its
// own block, and the view goes on past it. At both sizes nothing is clipped.
TEST_F(TournamentScreens, TheSettingsShowWhatEachModSaysOfItsSettings) {
    test::InstallPackagedMaps();
    for (const engine::ScreenInfo& screen : {test::kDesktopScreen, test::kPhoneScreen}) {
        Ui.Resize(screen);
        Tournament t = Waiting(2);
        auto settings = std::make_shared<TournamentSettings>(*t.Settings);
        settings->Mods[ModIDType(31)] = ModGame{.ModID = ModIDType(31), .SettingsSerialized = "<Root/>"};
        settings->Mods[ModIDType(32)] = ModGame{.ModID = ModIDType(32)};
        t.Settings = settings;
        TournamentSettingsScene::Init(t, Stack());
        Settle();
        EXPECT_EQ(Showing<TournamentSettingsScene>(), nullptr) << "shown before its mods are in";
        const auto request = Server.Take(Message::GetModsByIDAsync);
        EXPECT_THAT(std::get<1>(request.Arguments), testing::ElementsAre(ModIDType(31), ModIDType(32)));
        request.Answer(std::optional(
            std::vector<Mod>{SettingsMod(31, "Beacons",
                                         "function Client_PresentSettingsUI(rootParent)\n"
                                         "    UI.CreateLabel(rootParent).SetText('Beacons burn for 3 turns')\n"
                                         "end"),
                             SettingsMod(32, "Broken",
                                         "function Client_PresentSettingsUI(rootParent)\n"
                                         "    error('no settings here')\n"
                                         "end")}));
        Settle();
        ASSERT_NE(Showing<TournamentSettingsScene>(), nullptr);
        EXPECT_TRUE(Ui.HasTextContaining("Beacons burn for 3 turns"));
        EXPECT_TRUE(Ui.HasTextContaining("Sorry, the mod \"Broken\" failed.  Error: "));
        EXPECT_TRUE(Ui.HasTextContaining("no settings here"));
        EXPECT_EQ(AlertText(), std::nullopt);
        EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
        if (const char* folder = std::getenv("QUORVEL_SCREENSHOTS")) {
            Ui.Hover("ModSettings_32");
            Settle();
            Ui.SaveScreenshot(std::filesystem::path(folder) /
                              fmt::format("tournament-mod-settings-{}.png", screen.Size.x));
        }
        Click(Shown<TournamentSettingsScene>().CloseBtn);
        Settle();
    }
}

TEST_F(TournamentScreens, PlayersAreRankedThenByTeamThenByName) {
    std::vector<TournamentPlayer> players(4);
    players[0].Player.Name = "zed";
    players[1].Player.Name = "Amy";
    players[2].Player.Name = "bob";
    players[2].WinningRank = 2;
    players[3].Player.Name = "Cy";
    players[3].WinningRank = 1;
    TournamentPlayersScene::SortPlayers(players);
    std::vector<std::string> names;
    for (const TournamentPlayer& p : players) {
        names.push_back(p.Player.Name);
    }
    EXPECT_THAT(names, testing::ElementsAre("Cy", "bob", "Amy", "zed"));
}

// Every player's row, on the list of players and on the teams to join, has the button that opens their card.
TEST_F(TournamentScreens, EachPlayersRowOpensTheirCard) {
    SignInAs(7, "P7");
    Tournament t = Waiting(3);
    t.TeamSize = 3;
    for (auto it = t.Players.begin(); it != t.Players.end(); ++it) {
        it.value().TeamID = TeamIDType(it->first.GetValue() <= 2 ? 0 : 1);
    }
    const auto inspects = [](engine::Object& root) {
        std::vector<engine::Object*> found;
        const std::function<void(engine::Object&)> walk = [&](engine::Object& object) {
            if (object.Name() == "InspectImage") {
                found.push_back(&object);
            }
            for (engine::Object* child : object.Children()) {
                walk(*child);
            }
        };
        walk(root);
        return found;
    };
    PushScreen<TournamentPlayersScene>(Stack(), t);
    Settle();
    const std::vector<engine::Object*> rows = inspects(Shown<TournamentPlayersScene>().Owner());
    ASSERT_EQ(rows.size(), 3u);
    Click(*rows[0]);
    Settle();
    EXPECT_NE(Showing<MiniProfile>(), nullptr);

    PushScreen<SelectTournamentTeamScene>(Stack(), t, [](TeamIDType) {});
    Settle();
    EXPECT_EQ(inspects(Shown<SelectTournamentTeamScene>().Owner()).size(), 3u);

    // So does each player offered for invitation, to see who they are before inviting them.
    TournamentInviteSearchScene& search = Push<TournamentInviteSearchScene>(std::make_shared<Tournament>(t));
    Fill(search.PlayerNameInput, "Gus");
    Click(search.SearchBtn);
    Server.Take(Message::PlayerSearchAsync)
        .Answer(PlayerSearchReturn{.Results = {{.CanJoinTournaments = true, .Name = "Gus", .PlayerID = Pid(8)}}});
    Settle();
    const std::vector<engine::Object*> found = inspects(search.Owner());
    ASSERT_EQ(found.size(), 1u);
    Click(*found[0]);
    Settle();
    EXPECT_NE(Showing<MiniProfile>(), nullptr);
}

class TournamentWizard : public TournamentScreens {
protected:
    TournamentWizard() {
        SignInAs(1, "Ada").TournamentLimit = 3;
        CreateTournamentScene::Init(Stack());
        Server.Take(Message::GetServerTimeAsync).Answer(TimeZk::UtcNow());
        Settle();
    }
    CreateTournamentScene& Wizard() { return Shown<CreateTournamentScene>(); }
};

TEST_F(TournamentWizard, TheSizeStepCountsPlayersAndRefusesSizesBeyondItsRange) {
    Click("PublicBtn");
    Click("MultiDayBtn");
    EXPECT_FALSE(Wizard().RRButton->Owner().IsActiveSelf());  // public tournaments have no round robin
    Click("SEButton");
    CreateTournamentScene& w = Wizard();
    Click(w.TeamsToggle);
    Fill(w.NumberOfRoundsBox, "3");
    Fill(w.SEGameSizeBox, "4");
    Fill(w.TeamSizeBox, "2");
    EXPECT_EQ(w.NumPlayersLabel->PlainText(), "128 players");
    Click(w.TeamsToggle);
    Fill(w.SEGameSizeBox, "2");
    Fill(w.NumberOfRoundsBox, "10");
    EXPECT_EQ(w.NumPlayersLabel->PlainText(), "1,024 players");
    // Far beyond the slider: the count stops at the largest number rather than wrap round to a small one.
    Fill(w.SEGameSizeBox, "10");
    Fill(w.NumberOfRoundsBox, "40");
    EXPECT_EQ(w.NumPlayersLabel->PlainText(), "2,147,483,647 players");
    Click(w.SettingsNextBtn);
    EXPECT_EQ(AlertText(), "Tournament size cannot be greater than 512 players");
    Click("Okay");
    Settle();
    Fill(w.NumberOfRoundsBox, "");
    Click(w.SettingsNextBtn);
    EXPECT_EQ(AlertText(), "Number of rounds must be a valid number");
}

TEST_F(TournamentWizard, TheCoinStepWaivesTheMinimumFeeForEnoughExtraCoins) {
    Click("PublicBtn");
    Click("MultiDayBtn");
    Click("SEButton");
    Fill(Wizard().NumberOfRoundsBox, "3");
    Click(Wizard().SettingsNextBtn);
    Server.Take(Message::OpenTournamentsStatusAsync).Answer(10);
    Settle();
    CreateTournamentScene& w = Wizard();
    EXPECT_FALSE(w.FreeToggle->IsOn());
    EXPECT_FALSE(w.FreeToggle->IsInteractable());
    EXPECT_TRUE(w.AlreadyFreeTournamentMessage->IsActiveSelf());
    EXPECT_EQ(w.EntryFeeSlider->Min(), 10);
    EXPECT_GE(w.ExtraCoinsSlider->Max(), 100);
    Fill(w.ExtraCoinsBox, "499");
    EXPECT_FALSE(w.FreeToggle->IsInteractable());
    Fill(w.ExtraCoinsBox, "500");
    EXPECT_TRUE(w.FreeToggle->IsInteractable());
    EXPECT_FALSE(w.AlreadyFreeTournamentMessage->IsActiveSelf());
    // Eight players, a fee of 10: the status line is the coin terms of the worked example.
    Fill(w.ExtraCoinsBox, "0");
    Fill(w.EntryFeeBox, "10");
    EXPECT_THAT(w.CoinStatusLabel->PlainText(), testing::StartsWith("Creation cost: 12 coins."));
    EXPECT_THAT(w.CoinStatusLabel->PlainText(), testing::HasSubstr("1st place prize: up to 56 coins."));
}

TEST_F(TournamentWizard, AnEmptyListOfOwnTemplatesSaysSoAndTheBuiltInListIsKept) {
    Click("PrivateBtn");
    Server.Take(Message::CanCreateTournamentAsync).Answer(true);
    Settle();
    Click("MultiDayBtn");
    Click("SEButton");
    Click(Wizard().SettingsNextBtn);
    const GameTemplate played = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Default).Template();
    GetQuickmatchTemplatesReturn offered;
    offered.TemplateInfos.push_back(GameTemplateInfo::CreateFromExisting(
        played, GameInfoSettings::Create(played, nullptr), false, false, false, played.FogLevel, true));
    offered.Templates.push_back({.Rank = 1, .TemplateID = played.ID});
    Server.Take(Message::GetQuickmatchTemplatesAsync).Answer(std::optional(offered));
    Settle();
    EXPECT_EQ(Wizard().StepHeader->PlainText(), "Built-in Templates");
    EXPECT_TRUE(Ui.HasTextContaining(played.TemplateName));
    // Each row sums up its template's settings, on a phone as well.
    for (const engine::ScreenInfo& screen : {test::kPhoneScreen, test::kDesktopScreen}) {
        Ui.Resize(screen);
        EXPECT_TRUE(Ui.Has("Icon_Teams")) << screen.Size.x;
        EXPECT_TRUE(Ui.Has("Icon_AutoDist"));
    }
    Click("CategoryBtn");
    Server.Take(Message::GetTemplatesAsync).Answer(std::optional(std::vector<GameTemplateInfo>()));
    Settle();
    EXPECT_EQ(Wizard().StepHeader->PlainText(), "My Templates");
    EXPECT_TRUE(Ui.HasTextContaining("No templates to show"));
    Click("CategoryBtn");
    Settle();
    EXPECT_TRUE(Server.Pending().empty());
    EXPECT_TRUE(Ui.HasTextContaining(played.TemplateName));
}

TEST_F(TournamentWizard, TurningPrivateAfterTheCoinStepDropsItsCoins) {
    Click("PublicBtn");
    Click("MultiDayBtn");
    Click("SEButton");
    Fill(Wizard().NumberOfRoundsBox, "3");
    Click(Wizard().SettingsNextBtn);
    Server.Take(Message::OpenTournamentsStatusAsync).Answer(0);
    Settle();
    Click(Wizard().FreeToggle);
    Fill(Wizard().EntryFeeBox, "25");
    ASSERT_EQ(Wizard().VM().TournamentCoinSettingsScreen()->EntryFee, 25);
    for (int step = Wizard().ActiveStep(); step > 0; --step) {
        Wizard().BackButton();
    }
    Settle();
    Click("PrivateBtn");
    Server.Take(Message::CanCreateTournamentAsync).Answer(true);
    Settle();
    Click("MultiDayBtn");
    EXPECT_TRUE(Wizard().RRButton->Owner().IsActiveSelf());
    Click("SEButton");
    Click(Wizard().SettingsNextBtn);
    Settle();
    EXPECT_EQ(Wizard().VM().TournamentCoinSettingsScreen(), nullptr);
    EXPECT_FALSE(Wizard().CoinStatusLabel);
    EXPECT_TRUE(Server.Pending() == std::vector<MessageType>{MessageTypes::GetQuickmatchTemplates});
}

TEST_F(TournamentWizard, TheCoinStepAsksTheLeastFeeAgainWhenThePaceChanges) {
    Click("PublicBtn");
    Click("MultiDayBtn");
    Click("SEButton");
    Fill(Wizard().NumberOfRoundsBox, "3");
    Click(Wizard().SettingsNextBtn);
    {
        const auto asked = Server.Take(Message::OpenTournamentsStatusAsync);
        EXPECT_FALSE(std::get<0>(asked.Arguments));
        asked.Answer(0);
    }
    Settle();
    EXPECT_TRUE(Wizard().FreeToggle->IsInteractable());
    // Back to the pace, which real-time tournaments ask a fee of, and on to the coins again.
    while (Wizard().ActiveStep() > 1) {
        Wizard().BackButton();
        Settle();
    }
    Click("RealTimeBtn");
    Click("SEButton");
    Click(Wizard().SettingsNextBtn);
    {
        const auto asked = Server.Take(Message::OpenTournamentsStatusAsync);
        EXPECT_TRUE(std::get<0>(asked.Arguments));
        asked.Answer(10);
    }
    Settle();
    EXPECT_EQ(Wizard().EntryFeeSlider->Min(), 10);
    EXPECT_FALSE(Wizard().FreeToggle->IsOn());
    EXPECT_FALSE(Wizard().FreeToggle->IsInteractable());
    EXPECT_EQ(Wizard().VM().TournamentCoinSettingsScreen()->MinEntryFee(), 10);
}

TEST_F(TournamentWizard, APrivateRealTimeCupTakesItsTemplateBootAndStartAndOpensInTheWizardsPlace) {
    test::InstallPackagedMaps();
    GameTemplate cup = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Default).Template().Clone();
    cup.TemplateName = "Quick cup";
    cup.DirectBootTime = TimeSpan::FromMinutes(30);
    Click("PrivateBtn");
    Server.Take(Message::CanCreateTournamentAsync).Answer(true);
    Settle();
    Click("RealTimeBtn");
    Click("SEButton");
    Fill(Wizard().NumberOfRoundsBox, "3");
    Click(Wizard().SettingsNextBtn);
    GetQuickmatchTemplatesReturn offered;
    offered.TemplateInfos.push_back(GameTemplateInfo::CreateFromExisting(cup, GameInfoSettings::Create(cup, nullptr),
                                                                         false, false, false, cup.FogLevel, true));
    offered.Templates.push_back({.Rank = 1, .TemplateID = cup.ID});
    Server.Take(Message::GetQuickmatchTemplatesAsync).Answer(std::optional(offered));
    Settle();
    Click("SelectBtn");
    Server.Take(Message::GetTemplateAsync).Answer(std::optional(cup.Clone()));
    Ui.WaitUntil([&] { return Wizard().DirectBootBox && Wizard().DirectBootBox->Owner().IsActiveInHierarchy(); });
    Settle();

    // The template's half hour is beyond a real-time game's boot: the box offers three minutes instead.
    CreateTournamentScene& w = Wizard();
    EXPECT_EQ(w.DirectBootBox->Text(), "3");
    EXPECT_EQ(w.BootMinutesOrDaysLabel->PlainText(), "minutes");
    Fill(w.DirectBootBox, "1");
    Click(w.BootNextBtn);
    EXPECT_EQ(AlertText(), "Boot time must be at least 2 minutes");
    Click("Okay");
    Fill(w.DirectBootBox, "4");
    Fill(w.InitialBankBox, "0");
    Click(w.BootNextBtn);

    EXPECT_EQ(w.StartBox->Text(), "30");
    EXPECT_FALSE(w.MDText->Owner().IsActiveInHierarchy()) << "a real-time cup starts when its time comes";
    Fill(w.StartBox, "5");
    Click(w.StartNextBtn);
    EXPECT_TRUE(Ui.HasTextContaining("Such a short start time"));
    Click("Yes");
    Ui.WaitUntil([&] { return w.SummaryLabel && w.SummaryLabel->Owner().IsActiveInHierarchy(); });
    Settle();
    EXPECT_THAT(w.SummaryLabel->PlainText(), testing::HasSubstr("Settings: Quick cup"));
    EXPECT_THAT(w.SummaryLabel->PlainText(), testing::HasSubstr("Boot time: 4 minutes"));

    Fill(w.NameBox, "  Ada's cup ");
    Click(w.CreateBtn);
    auto created = Server.Take(Message::CreateTournamentAsync);
    const GameStartSettings& sent = std::get<2>(created.Arguments);
    EXPECT_EQ(sent.Name, "Ada's cup");
    EXPECT_TRUE(sent.RealTimeGame);
    EXPECT_EQ(sent.DirectBootTime, TimeSpan::FromMinutes(4));
    EXPECT_EQ(sent.BankingBootTimes, std::nullopt) << "no bank, no banking";
    EXPECT_EQ(std::get<3>(created.Arguments), TournamentType::SingleElimination);
    EXPECT_EQ(std::get<4>(created.Arguments), 1) << "no teams";
    EXPECT_EQ(std::get<5>(created.Arguments), 2);
    EXPECT_EQ(std::get<6>(created.Arguments), 3);
    EXPECT_FALSE(std::get<9>(created.Arguments)) << "private";
    EXPECT_EQ(std::get<11>(created.Arguments), TimeSpan::FromMinutes(5));
    created.Answer(kID);
    Settle();
    Server.Take(Message::GetTournamentDetailsAsync)
        .Answer(std::optional(GetTournamentDetailsReturn{.Tournament = Waiting(1, true)}));
    Settle();
    EXPECT_NE(Showing<TournamentScene>(), nullptr);
    EXPECT_EQ(Showing<CreateTournamentScene>(), nullptr) << "the page took the wizard's place";
}

// Each step is looked at on a desktop and on a phone: nothing clipped or overlapping, the controls of a step in one
// column, a template's buttons beside its map however long its name, and the coin terms' card no taller than they are.
TEST_F(TournamentWizard, EveryStepOfAPublicCupFitsADesktopAndAPhone) {
    test::InstallPackagedMaps();
    const auto rectOf = [](const engine::Object& object) { return object.RectTransform().ScreenRect(); };
    const auto look = [this](const std::string& step, const std::function<void()>& check = {}) {
        Ui.WaitUntil([this] { return !Wizard().IsSliding(); });
        test::LookAtEachSize(*this, test::kBothSizes, step, "tournaments-create-" + step, {.Rest = [this, &check] {
            Settle();
            if (check) {
                check();
            }
        }});
    };
    look("public-or-private");
    Click("PublicBtn");
    look("pace");
    Click("MultiDayBtn");
    look("kind");
    Click("SEButton");
    Fill(Wizard().NumberOfRoundsBox, "3");
    look("size", [&] {
        EXPECT_EQ(rectOf(Wizard().SEGameSizeSlider->Owner()).X, rectOf(Wizard().NumberOfRoundsSlider->Owner()).X)
            << "the sliders of a step start at one edge, at " << Ui.Root().RectTransform().Size().x;
    });
    Click(Wizard().SettingsNextBtn);
    Server.Take(Message::OpenTournamentsStatusAsync).Answer(10);
    Settle();
    look("coins", [&] {
        // Creation cost, entry fee and two prizes, with no empty line after them.
        EXPECT_EQ(Wizard().CoinStatusLabel->Shown().LineCount(), 4) << Wizard().CoinStatusLabel->PlainText();
    });
    // Enough extra coins make it free to join, which takes the entry fee away.
    Fill(Wizard().ExtraCoinsBox, "500");
    Click(Wizard().FreeToggle);
    ASSERT_FALSE(Wizard().EntryFeeContainer->IsActiveSelf());
    look("coins-free");
    Click(Wizard().CoinNextBtn);
    Server.Take(Message::GetCoinsAvailableAsync).Answer(5000);
    Settle();
    GameTemplate league = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Default).Template().Clone();
    GameTemplate duel = league.Clone();
    league.TemplateName = "The long-running autumn league's standard rules, with teams, cards and a little fog";
    duel.TemplateName = "Duel";
    duel.ID = TemplateIDType(league.ID.GetValue() + 1);
    GetQuickmatchTemplatesReturn offered;
    for (const GameTemplate* each : {&league, &duel}) {
        offered.TemplateInfos.push_back(GameTemplateInfo::CreateFromExisting(
            *each, GameInfoSettings::Create(*each, nullptr), false, false, false, each->FogLevel, true));
        offered.Templates.push_back({.Rank = 1, .TemplateID = each->ID});
    }
    Server.Take(Message::GetQuickmatchTemplatesAsync).Answer(std::optional(offered));
    Settle();
    look("template", [&] {
        const auto rows = Wizard().TemplatesContainer->Children();
        ASSERT_EQ(rows.size(), 2U);
        for (const engine::Object* row : rows) {
            const engine::Rect map = rectOf(*row->Find("MapThumbnail"));
            for (const char* button : {"SelectBtn", "ViewEditBtn"}) {
                const engine::Rect placed = rectOf(*row->Find(button));
                EXPECT_GT(placed.X, map.XMax())
                    << button << " beside the map, at " << Ui.Root().RectTransform().Size().x;
            }
        }
    });
    Click("SelectBtn");
    Server.Take(Message::GetTemplateAsync).Answer(std::optional(league.Clone()));
    Ui.WaitUntil([&] { return Wizard().DirectBootBox && Wizard().DirectBootBox->Owner().IsActiveInHierarchy(); });
    Settle();
    // Days and hours: the boxes line up however wide their units are.
    look("boot-time",
         [&] { EXPECT_EQ(rectOf(Wizard().DirectBootBox->Owner()).X, rectOf(Wizard().InitialBankBox->Owner()).X); });
    Click(Wizard().BootNextBtn);
    Settle();
    look("start-time");
    Click(Wizard().StartNextBtn);
    Ui.WaitUntil([&] { return Wizard().SummaryLabel && Wizard().SummaryLabel->Owner().IsActiveInHierarchy(); });
    Settle();
    // The template's long name names the tournament as far as a name may go, so that the box holds all of what the
    // server is sent and the server takes it.
    EXPECT_EQ(Wizard().NameBox->Text(), "The long-running autumn league's standard rules...");
    EXPECT_EQ(Utf16Length(Wizard().NameBox->Text()), MainScreenVM::kLongestGameName);
    look("confirmation");
}

// The other arrangement of each step: a private real-time round robin of teams, with no templates of one's own.
TEST_F(TournamentWizard, EveryStepOfAPrivateRealTimeRoundRobinFitsADesktopAndAPhone) {
    test::InstallPackagedMaps();
    const auto look = [this](const std::string& step) {
        Ui.WaitUntil([this] { return !Wizard().IsSliding(); });
        test::LookAtEachSize(*this, test::kBothSizes, step, "tournaments-create-private-" + step,
                             {.Rest = [this] { Settle(); }});
    };
    Click("PrivateBtn");
    Server.Take(Message::CanCreateTournamentAsync).Answer(true);
    Settle();
    Click("RealTimeBtn");
    look("kind");
    Click("RRButton");
    Click(Wizard().TeamsToggle);
    look("size");
    Click(Wizard().SettingsNextBtn);
    const GameTemplate played = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Default).Template();
    GetQuickmatchTemplatesReturn offered;
    offered.TemplateInfos.push_back(GameTemplateInfo::CreateFromExisting(
        played, GameInfoSettings::Create(played, nullptr), false, false, false, played.FogLevel, true));
    offered.Templates.push_back({.Rank = 1, .TemplateID = played.ID});
    Server.Take(Message::GetQuickmatchTemplatesAsync).Answer(std::optional(offered));
    Settle();
    Click("CategoryBtn");
    Server.Take(Message::GetTemplatesAsync).Answer(std::optional(std::vector<GameTemplateInfo>()));
    Settle();
    look("no-templates");
    Click("CategoryBtn");
    Click("SelectBtn");
    Server.Take(Message::GetTemplateAsync).Answer(std::optional(played.Clone()));
    Ui.WaitUntil([&] { return Wizard().DirectBootBox && Wizard().DirectBootBox->Owner().IsActiveInHierarchy(); });
    Settle();
    look("boot-time");
    Click(Wizard().BootNextBtn);
    Settle();
    look("start-time");
}

TEST_F(TournamentWizard, FiftyOneTemplatesMakeAPageOfFiftyAndOneOfOne) {
    test::InstallPackagedMaps();
    Click("PrivateBtn");
    Server.Take(Message::CanCreateTournamentAsync).Answer(true);
    Settle();
    Click("MultiDayBtn");
    Click("SEButton");
    Click(Wizard().SettingsNextBtn);
    const GameTemplate played = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Default).Template();
    GetQuickmatchTemplatesReturn offered;
    for (int i = 1; i <= 51; ++i) {
        GameTemplate each = played.Clone();
        each.ID = TemplateIDType(played.ID.GetValue() + i);
        each.TemplateName = fmt::format("Ranked {:02}", i);
        offered.TemplateInfos.push_back(GameTemplateInfo::CreateFromExisting(
            each, GameInfoSettings::Create(each, nullptr), false, false, false, each.FogLevel, true));
        offered.Templates.push_back({.Rank = i, .TemplateID = each.ID});
    }
    Server.Take(Message::GetQuickmatchTemplatesAsync).Answer(std::optional(offered));
    Settle();
    EXPECT_EQ(Wizard().TemplatesContainer->ChildCount(), 50);
    Click("2");
    EXPECT_EQ(Wizard().TemplatesContainer->ChildCount(), 1);
    EXPECT_TRUE(Ui.HasTextContaining("Ranked 51"));
    test::LookAtEachSize(*this, test::kBothSizes, "template pages", "tournaments-create-template-pages",
                         {.Rest = [this] { Settle(); }});
}

TEST_F(TournamentWizard, StartTimesOutsideTheirRangeAreRefused) {
    EXPECT_EQ(CreateTournamentScene::StartTimeCheck(1.5, false, true), "Time cannot be longer than 1 days");
    EXPECT_EQ(CreateTournamentScene::StartTimeCheck(121, true, true), "Time cannot be longer than 120 minutes");
    EXPECT_EQ(CreateTournamentScene::StartTimeCheck(0.5, true, false),
              "Time cannot be shorter than 1 minute or people would not have time to join the tournament");
    EXPECT_EQ(CreateTournamentScene::StartTimeCheck(-1, true, false), "Time must be positive.");
    EXPECT_EQ(CreateTournamentScene::StartTimeCheck(1e300, false, false), "Time cannot be longer than 30 days");
    EXPECT_EQ(CreateTournamentScene::StartTimeCheck(30, true, false), "");
}

TEST_F(TournamentWizard, BackSlidesOneStepAndClosesAtTheFirst) {
    Click("PublicBtn");
    Click("MultiDayBtn");
    EXPECT_EQ(Wizard().ActiveStep(), 2);
    Wizard().BackButton();
    Settle();
    EXPECT_EQ(Wizard().ActiveStep(), 1);
    Wizard().BackButton();
    Wizard().BackButton();
    Settle();
    EXPECT_EQ(Showing<CreateTournamentScene>(), nullptr);
}

}  // namespace
}  // namespace quorvel
