#include "server/games/lobby/arranged_game.hpp"

#include <algorithm>

#include "server/accounts/accounts.hpp"
#include "server/games/end/game_results.hpp"
#include "server/games/game_access.hpp"
#include "server/games/lobby/lobby_rules.hpp"
#include "server/games/store/game_store.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/settings/player_invite.hpp"

namespace quorvel::server {

void EarnColoursDenied(Transaction& db, const HostedGame& game) {
    Accounts accounts(db);
    Dictionary<PlayerIDType, std::optional<GameColor>> wanted;
    for (const GamePlayer& seat : Values(game.Game.Players)) {
        if (seat.PlayerID) {
            wanted[seat.ID()] = accounts.Get(seat.ID()).Player.DefaultColor;
        }
    }
    for (const GamePlayer& seat : Values(game.Game.Players)) {
        if (!seat.PlayerID || !seat.Color || wanted.at(seat.ID()) != seat.Color) {
            continue;
        }
        const bool denied = std::ranges::any_of(Values(game.Game.Players), [&](const GamePlayer& other) {
            return other.PlayerID && other.ID() != seat.ID() && wanted.at(other.ID()) == seat.Color &&
                   other.Color != seat.Color;
        });
        Account account = accounts.Get(seat.ID());
        if (denied && EarnAchievement(db, account, AchievementEnum::ColorSuperiority, game.Game.ID)) {
            accounts.Save(account);
        }
    }
}

GameIDType MakeArrangedGame(ServerCore& core, Transaction& db, AfterCommitActions& after,
                            const GameStartSettings& settings, const std::vector<std::vector<PlayerIDType>>& sides,
                            const std::function<void(GameSettings&)>& link) {
    const bool withTeams = std::ranges::any_of(sides, [](const auto& side) { return side.size() > 1; });
    std::vector<PlayerInvite> invites;
    for (std::size_t team = 0; team < sides.size(); ++team) {
        for (const PlayerIDType player : sides[team]) {
            invites.push_back({.InviteString = std::to_string(player.GetValue()),
                               .Team = withTeams ? TeamIDType(static_cast<int>(team)) : NoTeam});
        }
    }
    GameStore store(core, db);
    db.Execute("SAVEPOINT arranged_game");
    try {
        // The settings were chosen, and checked, where the sides signed up: the first player did not choose them.
        HostedGame game = CreateHostedGame(store, Accounts(db).Get(sides.front().front()), invites, 0, settings,
                                           std::nullopt, {.CheckedBefore = true});
        if (link) {
            auto linked = std::make_shared<GameSettings>(game.Settings());
            link(*linked);
            game.Game.LinkSettings(linked);
            game.SetCachedSettingsString();
        }
        for (GamePlayer& seat : Values(game.Game.Players)) {
            if (seat.State == GamePlayerState::Invited) {
                seat.State = GamePlayerState::Playing;
                ChooseColor(game, seat, std::nullopt, Accounts(db).Get(seat.ID()).Player.DefaultColor);
            }
        }
        StartIfFull(db, game);
        store.Save(game);
        EarnColoursDenied(db, game);
        db.Execute("RELEASE arranged_game");
        after.push_back([&core, id = game.Game.ID] { PushGameChanged(core, id, false, true); });
        return game.Game.ID;
    } catch (...) {
        db.Execute("ROLLBACK TO arranged_game");
        db.Execute("RELEASE arranged_game");
        throw;
    }
}

}  // namespace quorvel::server
