#include "shared/mods/proxies/game_proxies.hpp"

#include <fmt/format.h>

#include "shared/authority/game/server_game.hpp"
#include "shared/model/game/game_turn.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/mods/mod.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/mods/proxies/order_proxies.hpp"
#include "shared/mods/proxies/proxy_keys.hpp"
#include "shared/mods/proxies/settings_proxies.hpp"
#include "shared/mods/proxies/state_proxies.hpp"

namespace quorvel::mods {
namespace {

template <class T>
void ListAll(ProxyKeys<T>& keys, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        keys = std::move(keys).ListWritable(name);
    }
}

LuaValue DateTable(LuaScript& script, std::shared_ptr<const Dictionary<PlayerIDType, DateTime>> dates) {
    return ExportToLua_DictionaryViaMetatable(
        script, std::move(dates), IntegerKey<PlayerIDType>, [](PlayerIDType id) { return ToLua(id); },
        [](const DateTime& date) { return ToLua(date); });
}

LuaValue PlayerIDs(const std::vector<PlayerIDType>& ids) {
    return ExportToLua_List(ids, [](PlayerIDType id) { return ToLua(id); });
}

const ProxyKeys<ClanPlayerInfo>& ClanKeys() {
    static const auto keys = [] {
        auto built = ProxyKeys<ClanPlayerInfo>("ClanPlayerInfo").Field("ClanID").Field("Name").Field("IconIncre");
        ListAll(built, {"ClanID", "Name", "IconIncre"});
        return built;
    }();
    return keys;
}

const ProxyKeys<GameOpenSeat>& OpenSeatKeys() {
    static const auto keys = [] {
        auto built = ProxyKeys<GameOpenSeat>("GameOpenSeat").Field("Team").Field("Slot").Field("OpenSeatID");
        ListAll(built, {"Team", "Slot", "OpenSeatID"});
        return built;
    }();
    return keys;
}

const ProxyKeys<GameColor>& ColorKeys() {
    using C = GameColor;
    static const auto keys = [] {
        const auto read = [](auto get) { return [get](C& color, ProxyContext&) { return ToLua(get(color)); }; };
        auto built = ProxyKeys<C>("GameColor")
                         .Read("A", read([](const C& color) { return static_cast<int>(color.A()); }))
                         .Read("R", read([](const C& color) { return static_cast<int>(color.R()); }))
                         .Read("G", read([](const C& color) { return static_cast<int>(color.G()); }))
                         .Read("B", read([](const C& color) { return static_cast<int>(color.B()); }))
                         .Read("HtmlColor", read([](const C& color) { return std::string(color.HtmlColor()); }))
                         .Read("IntColor", read([](const C& color) { return color.IntColor(); }))
                         .Read("Name", read([](const C& color) { return color.Name(); }))
                         .Read("Texture", read([](const C& color) { return color.Texture(); }))
                         .Read("OrderBy", read([](const C& color) { return color.OrderBy(); }))
                         .Read("IsReservedColor", read([](const C& color) { return color.IsReservedColor(); }))
                         .Read("IsBaseColor", read([](const C& color) { return color.IsBaseColor(); }))
                         .Field("Index")
                         .ListWritable("Index");
        return built;
    }();
    return keys;
}

const ProxyKeys<PlayerIncome>& IncomeKeys() {
    static const auto keys =
        ProxyKeys<PlayerIncome>("PlayerIncome")
            .Read("Total", [](PlayerIncome& income, ProxyContext&) { return ToLua(income.Total()); })
            .Read("ArmyCapInEffect",
                  [](PlayerIncome& income, ProxyContext&) { return ToLua(income.ArmyCapInEffect()); })
            .Field("FreeArmies", &PlayerIncome::FreeArmies)
            .Read("BonusRestrictions",
                  [](PlayerIncome& income, ProxyContext& context) {
                      return ExportToLua_DictionaryViaMetatable(
                          context.Script,
                          std::shared_ptr<const Dictionary<BonusIDType, int>>(context.SelfAs<PlayerIncome>(),
                                                                              &income.BonusRestrictions),
                          IntegerKey<BonusIDType>, [](BonusIDType id) { return ToLua(id); },
                          [](int armies) { return ToLua(armies); });
                  })
            .ListWritable("FreeArmies")
            .ListWritable("BonusRestrictions");
    return keys;
}

std::shared_ptr<const GameStanding> StandingArg(LuaScript& script, const LuaValue& value) {
    return ProxyObject<GameStanding>(script, value);
}

const ProxyKeys<GamePlayer>& PlayerKeys() {
    using P = GamePlayer;
    static const auto keys = [] {
        auto built =
            ProxyKeys<P>("GamePlayer")
                .Read("IsAI", [](P& player, ProxyContext&) { return ToLua(player.IsAI()); })
                .Read("IsAIOrHumanTurnedIntoAI",
                      [](P& player, ProxyContext&) { return ToLua(player.IsAIOrHumanTurnedIntoAI()); })
                .Read("ID", [](P& player, ProxyContext&) { return ToLua(player.ID()); })
                .Field("GamePlayerID")
                .Field("PlayerID")
                .Field("GameID")
                .Read("SpeedSamplesForBoot",
                      [](P& player, ProxyContext&) {
                          return ExportToLua_List(player.SpeedSamplesForBoot, [](int sample) { return ToLua(sample); });
                      })
                .Field("TimeBanked")
                .Field("AIPlayerID")
                .Field("State")
                .Field("DateInvited")
                .Field("OrdersRevision")
                .Field("Team")
                .Read("PlayersAcceptedMySurrender",
                      [](P& player, ProxyContext& context) {
                          return DateTable(context.Script,
                                           std::shared_ptr<const Dictionary<PlayerIDType, DateTime>>(
                                               context.SelfAs<P>(), &player.PlayersAcceptedMySurrender));
                      })
                .Read("Color",
                      [](P& player, ProxyContext& context) -> LuaValue {
                          return player.Color ? ModProxyRO(*player.Color, context.Script) : LuaValue();
                      })
                .Read("ScenarioID", [](P& player, ProxyContext&) { return ToLua(static_cast<int>(player.ScenarioID)); })
                .Field("SpeedRecordBase")
                .Field("TurnSince")
                .Field("BootedBy")
                .Field("HasCommittedOrders")
                .Field("Surrendered")
                .Field("ColorLockedIn")
                .Field("WasOpenSeat")
                .Field("HumanTurnedIntoAI")
                .Field("SeenEndGameWindow")
                .Field("MutePublicChat")
                .Field("MuteTeamChat")
                .Field("BootedDuration")
                .Field("Slot")
                .Field("LastGameSpeed")
                .Field("TimesBooted")
                .Field("TimesComeBackFromAI")
                .Field("HighestTurnWatched")
                .Field("BegunFirstTurn")
                .Field("EndedFirstTurn")
                .Field("AutopilotUsedForNLCFirstTurn")
                .Field("HasUnCommitttedThisTurn")
                .Function("DisplayName",
                          [](P&, ProxyContext& context) {
                              const auto player = context.SelfAs<P>();
                              LuaScript& script = context.Script;
                              return LuaValue(MakeHostFunction<2>(
                                  [player, &script](const LuaValue& standing, const LuaValue& includeAIWas) {
                                      const auto shown = StandingArg(script, standing);
                                      return ToLua(player->DisplayName(shown.get(), FromLua<bool>(includeAIWas)));
                                  }));
                          })
                .Function("Income", [](P&, ProxyContext& context) {
                    const auto player = context.SelfAs<P>();
                    LuaScript& script = context.Script;
                    return LuaValue(MakeHostFunction<4>(
                        [player, &script](const LuaValue& armies, const LuaValue& standing, const LuaValue& bypassCap,
                                          const LuaValue& ignoreSanctions) {
                            const int fromCards = FromLua<int>(armies);
                            const auto shown = StandingArg(script, standing);
                            const bool bypass = FromLua<bool>(bypassCap);
                            const bool ignore = FromLua<bool>(ignoreSanctions);
                            Assert::Fatal(shown != nullptr, "standing is null");
                            return ModProxyRO(player->Income(fromCards, *shown, bypass, ignore), script);
                        }));
                });
        ListAll(built, {"GamePlayerID",
                        "PlayerID",
                        "GameID",
                        "SpeedSamplesForBoot",
                        "TimeBanked",
                        "AIPlayerID",
                        "State",
                        "DateInvited",
                        "OrdersRevision",
                        "Team",
                        "PlayersAcceptedMySurrender",
                        "Color",
                        "ScenarioID",
                        "SpeedRecordBase",
                        "TurnSince",
                        "BootedBy",
                        "HasCommittedOrders",
                        "Surrendered",
                        "ColorLockedIn",
                        "WasOpenSeat",
                        "HumanTurnedIntoAI",
                        "SeenEndGameWindow",
                        "MutePublicChat",
                        "MuteTeamChat",
                        "BootedDuration",
                        "Slot",
                        "LastGameSpeed",
                        "TimesBooted",
                        "TimesComeBackFromAI",
                        "HighestTurnWatched",
                        "BegunFirstTurn",
                        "EndedFirstTurn",
                        "AutopilotUsedForNLCFirstTurn",
                        "HasUnCommitttedThisTurn"});
        return built;
    }();
    return keys;
}

LuaValue PlayerTable(LuaScript& script, std::shared_ptr<const Dictionary<PlayerIDType, GamePlayer>> players) {
    return ExportToLua_DictionaryViaMetatable(
        script, players, IntegerKey<PlayerIDType>, [](PlayerIDType id) { return ToLua(id); },
        [players, &script](const GamePlayer& player) {
            return PlayerKeys().RO(std::shared_ptr<const GamePlayer>(players, &player), script);
        });
}

const ProxyKeys<GameZk>& GameKeys() {
    using G = GameZk;
    static const auto keys = [] {
        auto built =
            ProxyKeys<G>("GameZk")
                .Read("TurnNumber", [](G& game, ProxyContext&) { return ToLua(game.TurnNumber()); })
                .Read("PlayingPlayers",
                      [](G& game, ProxyContext& context) {
                          // A snapshot of who plays now, unlike `Players`.
                          auto playing = std::make_shared<Dictionary<PlayerIDType, GamePlayer>>();
                          for (const auto& [id, player] : game.Players) {
                              if (player.State == GamePlayerState::Playing) {
                                  playing->emplace(id, player);
                              }
                          }
                          return PlayerTable(context.Script, std::move(playing));
                      })
                .Read("IsUnevenTeamGame", [](G& game, ProxyContext&) { return ToLua(game.IsUnevenTeamGame()); })
                .Read("NumberOfLogicalTurns", [](G& game, ProxyContext&) { return ToLua(game.NumberOfLogicalTurns()); })
                .Read("CanBeExportedToYouTube",
                      [](G& game, ProxyContext&) { return ToLua(game.CanBeExportedToYouTube()); })
                .Field("ID", &G::ID)
                .Read("VotedToEndGame",
                      [](G& game, ProxyContext& context) {
                          return DateTable(context.Script, std::shared_ptr<const Dictionary<PlayerIDType, DateTime>>(
                                                               context.SelfAs<G>(), &game.VotedToEndGame));
                      })
                .Field("State", &G::State)
                .Field("Started", &G::Started)
                .Field("StartedDistribution", &G::StartedDistribution)
                .Field("LastTurnTime", &G::LastTurnTime)
                .Field("NumberOfTurns", &G::NumberOfTurns)
                .Field("OpenSeatExpirationDate", &G::OpenSeatExpirationDate)
                .Field("LastTurnRevision", &G::LastTurnRevision)
                .Read("Players",
                      [](G& game, ProxyContext& context) {
                          return PlayerTable(context.Script,
                                             std::shared_ptr<const Dictionary<PlayerIDType, GamePlayer>>(
                                                 context.SelfAs<G>(), &game.Players));
                      })
                .Field("ServerTime", &G::ServerTime)
                .Read("OpenSeats",
                      [](G& game, ProxyContext& context) {
                          const auto self = context.SelfAs<G>();
                          return ExportToLua_List(game.OpenSeats, [&](const GameOpenSeat& seat) {
                              return OpenSeatKeys().RO(std::shared_ptr<const GameOpenSeat>(self, &seat),
                                                       context.Script);
                          });
                      })
                .Read("MoveOrderOpt", [](G& game, ProxyContext&) -> LuaValue {
                    return game.MoveOrderOpt ? PlayerIDs(*game.MoveOrderOpt) : LuaValue();
                });
        ListAll(built,
                {"VotedToEndGame", "State", "Started", "StartedDistribution", "LastTurnTime", "NumberOfTurns",
                 "OpenSeatExpirationDate", "LastTurnRevision", "Players", "ServerTime", "OpenSeats", "MoveOrderOpt"});
        return built;
    }();
    return keys;
}

LuaValue OrderTable(LuaScript& script, const std::vector<OrderPtr>& orders) {
    return ExportToLua_List(
        orders, [&](const OrderPtr& order) { return ModProxyRO(std::shared_ptr<const GameOrder>(order), script); });
}

const ProxyKeys<PendingStateTransition>& TransitionKeys() {
    using T = PendingStateTransition;
    static const auto keys = [] {
        auto built = ProxyKeys<T>("PendingStateTransition")
                         .Field("PlayerID")
                         .Field("NewState")
                         .Field("TurningIntoAI")
                         .Field("TakingOverForAI");
        ListAll(built, {"PlayerID", "NewState", "TurningIntoAI", "TakingOverForAI"});
        return built;
    }();
    return keys;
}

const ProxyKeys<GameTurn>& TurnKeys() {
    static const auto keys = [] {
        auto built = ProxyKeys<GameTurn>("GameTurn")
                         .Read("Orders", [](GameTurn& turn,
                                            ProxyContext& context) { return OrderTable(context.Script, turn.Orders); })
                         .Read("MoveOrder", [](GameTurn& turn, ProxyContext&) { return PlayerIDs(turn.MoveOrder); })
                         .Field("TurnNumber", &GameTurn::TurnNumber)
                         .Field("TurnTime", &GameTurn::TurnTime);
        ListAll(built, {"Orders", "MoveOrder", "TurnNumber", "TurnTime"});
        return built;
    }();
    return keys;
}

LuaValue Standing(LuaScript& script, std::shared_ptr<const GameStanding> standing) {
    return ModProxyRO(std::move(standing), script);
}

const ProxyKeys<ServerGame>& ServerGameKeys() {
    using S = ServerGame;
    static const auto keys = [] {
        auto built =
            ProxyKeys<S>("ServerGame")
                .Read("Settings",
                      [](S& game, ProxyContext& context) {
                          return ModProxyRO(game.Game.SharedSettings(), context.Script);
                      })
                .Read("Game",
                      [](S& game, ProxyContext& context) {
                          return ModProxyRO(std::shared_ptr<const GameZk>(context.SelfAs<S>(), &game.Game),
                                            context.Script);
                      })
                .Read("TurnZeroStanding",
                      [](S& game, ProxyContext& context) { return Standing(context.Script, game.TurnZeroStanding); })
                .Read("LatestTurnStanding",
                      [](S& game, ProxyContext& context) {
                          return Standing(context.Script, game.LatestTurnStanding.Share());
                      })
                .Read(
                    "DistributionStanding",
                    [](S& game, ProxyContext& context) { return Standing(context.Script, game.DistributionStanding); })
                .Read("ActiveTurnOrders",
                      [](S& game, ProxyContext& context) -> LuaValue {
                          if (!game.ActiveTurnOrders) {
                              return {};
                          }
                          LuaScript& script = context.Script;
                          return ExportToLua_DictionaryViaMetatable(
                              script,
                              std::shared_ptr<const Dictionary<PlayerIDType, OrderList>>(context.SelfAs<S>(),
                                                                                         &*game.ActiveTurnOrders),
                              IntegerKey<PlayerIDType>, [](PlayerIDType id) { return ToLua(id); },
                              [&script](const OrderList& orders) { return OrderTable(script, orders); });
                      })
                .Read("PendingStateTransitions",
                      [](S& game, ProxyContext& context) -> LuaValue {
                          if (!game.PendingStateTransitions) {
                              return {};
                          }
                          const auto self = context.SelfAs<S>();
                          return ExportToLua_List(
                              *game.PendingStateTransitions, [&](const PendingStateTransition& transition) {
                                  return TransitionKeys().RO(
                                      std::shared_ptr<const PendingStateTransition>(self, &transition), context.Script);
                              });
                      })
                .Read("PendingOrdersOpt",
                      [](S& game, ProxyContext& context) -> LuaValue {
                          return game.PendingOrdersOpt ? OrderTable(context.Script, *game.PendingOrdersOpt)
                                                       : LuaValue();
                      })
                .Read("ActiveTerritoryPicks",
                      [](S& game, ProxyContext& context) -> LuaValue {
                          if (!game.ActiveTerritoryPicks) {
                              return {};
                          }
                          return ExportToLua_DictionaryViaMetatable(
                              context.Script,
                              std::shared_ptr<const Dictionary<PlayerIDType, TerritoryPicks>>(
                                  context.SelfAs<S>(), &*game.ActiveTerritoryPicks),
                              IntegerKey<PlayerIDType>, [](PlayerIDType id) { return ToLua(id); },
                              [](const TerritoryPicks& picks) {
                                  return ExportToLua_List(picks, [](TerritoryIDType id) { return ToLua(id); });
                              });
                      })
                .Read(
                    "PreviousTurnStanding",
                    [](S& game, ProxyContext& context) { return Standing(context.Script, game.PreviousTurnStanding); })
                .Read("PickOrder",
                      [](S& game, ProxyContext&) -> LuaValue {
                          return game.PickOrder ? PlayerIDs(*game.PickOrder) : LuaValue();
                      })
                .Field("CreatedByAPI", &S::CreatedByAPI)
                .Read("CyclicMoveOrder",
                      [](S& game, ProxyContext&) -> LuaValue {
                          return game.CyclicMoveOrder ? PlayerIDs(*game.CyclicMoveOrder) : LuaValue();
                      })
                .Field("CoinPrize", &S::CoinPrize)
                .Field("CoinCreationFee", &S::CoinCreationFee)
                .Field("RequiredPlayerCount", &S::RequiredPlayerCount)
                .Field("ModTimeouts", &S::ModTimeouts)
                .Field("MegaGame", &S::MegaGame)
                .Function("SetPlayerResource", [](S&, ProxyContext& context) {
                    const auto game = context.SelfAs<S>();
                    LuaScript& script = context.Script;
                    return LuaValue(MakeHostFunction<3>(
                        [game, &script](const LuaValue& player, const LuaValue& type, const LuaValue& amount) {
                            const auto playerID = FromLua<PlayerIDType>(player);
                            const auto resource = FromLua<ResourceType>(type);
                            const int newValue = FromLua<int>(amount);
                            if (!game->Game.Players.contains(playerID)) {
                                Throw(fmt::format("{} is not a player in the game", playerID));
                            }
                            const Mod* running = script.Token().ModExecuting;
                            if (!running) {
                                throw std::runtime_error("SetPlayerResource called from outside mod");
                            }
                            game->SetPlayerResource(*running, playerID, resource, newValue);
                        }));
                });
        ListAll(built, {"Settings", "Game", "TurnZeroStanding", "LatestTurnStanding", "DistributionStanding",
                        "ActiveTurnOrders", "PendingStateTransitions", "PendingOrdersOpt", "ActiveTerritoryPicks",
                        "PreviousTurnStanding", "PickOrder", "CreatedByAPI", "CyclicMoveOrder", "CoinPrize",
                        "CoinCreationFee", "RequiredPlayerCount", "ModTimeouts", "MegaGame"});
        return built;
    }();
    return keys;
}

}  // namespace

LuaValue ModProxyRO(std::shared_ptr<const GameZk> real, LuaScript& script) {
    return GameKeys().RO(std::move(real), script);
}

LuaValue ModProxyRO(std::shared_ptr<const GamePlayer> real, LuaScript& script) {
    return PlayerKeys().RO(std::move(real), script);
}

LuaValue ModProxyRO(std::shared_ptr<const ClanPlayerInfo> real, LuaScript& script) {
    return ClanKeys().RO(std::move(real), script);
}

LuaValue ModProxyRO(const GameColor& real, LuaScript& script) {
    return ColorKeys().RO(std::make_shared<const GameColor>(real), script);
}

LuaValue ModProxyRO(const PlayerIncome& real, LuaScript& script) {
    return IncomeKeys().RO(std::make_shared<const PlayerIncome>(real), script);
}

LuaValue ModProxyRO(ServerGame& real, LuaScript& script) {
    return ServerGameKeys().RO(std::shared_ptr<const ServerGame>(&real, [](const ServerGame*) {}), script);
}

LuaValue ModProxyRO(std::shared_ptr<const GameTurn> real, LuaScript& script) {
    return TurnKeys().RO(std::move(real), script);
}

LuaValue ModProxyRO(std::shared_ptr<const PendingStateTransition> real, LuaScript& script) {
    return TransitionKeys().RO(std::move(real), script);
}

}  // namespace quorvel::mods
