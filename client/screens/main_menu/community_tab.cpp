#include "client/screens/main_menu/community_tab.hpp"

#include "client/platform/openers/account.hpp"
#include "client/platform/openers/community.hpp"
#include "client/platform/openers/tournaments.hpp"
#include "client/ui/screen_kit.hpp"

namespace quorvel {

using namespace engine;

void CommunityTab::Build() {
    Content(Scroll(Column().Gap(Theme::kGroupGap).Padding(Theme::kGroupGap).As(_body)));
}

void CommunityTab::CheckInit() {
    if (std::exchange(_initialized, true)) {
        return;
    }
    ButtonRef chat, clanWars, tournaments, players;
    Append(*_body,
           {CardPanel(Row(IconTile("forum", Tone::Accent, Theme::kFeatureIconSize),
                          Titled("Meet other players", "Talk, team up in clans, and take part in events.").Grow())),
            List(NavigationRow(chat, "chat", "Chat rooms", "Talk with players from all over the world"),
                 NavigationRow(clanWars, "shield", "Clan wars", "Fight for your clan, season by season"),
                 NavigationRow(tournaments, "emoji_events", "Tournaments", "Join a bracket and play for glory"),
                 NavigationRow(players, "person_search", "Find players", "Look somebody up by name"))});
    chat->Clicked.Add(*this, [this] { Open::ChatRoom(_stack); });
    clanWars->Clicked.Add(*this, [this] { Open::ClanWars(_stack); });
    tournaments->Clicked.Add(*this, [this] { Open::Tournaments(_stack); });
    players->Clicked.Add(*this, [this] { Open::PlayerSearch(_stack); });
}

}  // namespace quorvel
