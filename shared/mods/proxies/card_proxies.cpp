#include "shared/mods/proxies/card_proxies.hpp"

#include "shared/authority/game/server_game.hpp"
#include "shared/model/cards/player_cards.hpp"
#include "shared/model/orders/card_plays.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/mods/proxies/order_proxies.hpp"
#include "shared/mods/proxies/proxy_keys.hpp"

namespace quorvel::mods {
namespace {

bool IsReinforcement(const CardInstance& card) {
    return card.Armies.has_value();
}

const ProxyKeys<CardInstance>& ReinforcementKeys() {
    static const auto keys =
        ProxyKeys<CardInstance>("ReinforcementCardInstance")
            .Read("Armies", [](CardInstance& card, ProxyContext&) { return ToLua(card.Armies.value_or(0)); })
            .Field("ID", &CardInstance::ID)
            .Field("CardID", &CardInstance::CardID)
            .Write("Armies", [](CardInstance& card, const LuaValue& value, ProxyContext&) {
                const int armies = FromLua<int>(value);
                ReinforcementCardInstance::ValidateModSet_Armies(armies);
                card.Armies = armies;
            });
    return keys;
}

const ProxyKeys<CardInstance>& NoParameterKeys() {
    static const auto keys = ProxyKeys<CardInstance>("NoParameterCardInstance")
                                 .Field("ID", &CardInstance::ID)
                                 .Field("CardID", &CardInstance::CardID);
    return keys;
}

const ProxyKeys<CardInstance>& CardKeys(const CardInstance& card) {
    return IsReinforcement(card) ? ReinforcementKeys() : NoParameterKeys();
}

const ProxyKeys<PlayerCards>& PlayerCardsKeys() {
    using P = PlayerCards;
    static const auto keys =
        ProxyKeys<P>("PlayerCards")
            .Read("Pieces",
                  [](P& cards, ProxyContext& context) {
                      return ExportToLua_DictionaryViaMetatable(
                          context.Script,
                          std::shared_ptr<const Dictionary<CardIDType, int>>(context.SelfAs<P>(), &cards.Pieces),
                          IntegerKey<CardIDType>, [](CardIDType id) { return ToLua(id); },
                          [](int count) { return ToLua(count); });
                  })
            .Read("WholeCards",
                  [](P& cards, ProxyContext& context) {
                      const auto self = context.SelfAs<P>();
                      LuaScript& script = context.Script;
                      const bool readWrite = context.ReadWrite;
                      return ExportToLua_DictionaryViaMetatable(
                          script,
                          std::shared_ptr<const Dictionary<CardInstanceIDType, CardInstance>>(self, &cards.WholeCards),
                          [](const LuaValue& key) { return CardInstanceIDType(FromLua<Guid>(key)); },
                          [](CardInstanceIDType id) { return ToLua(id); },
                          [self, &script, readWrite](const CardInstance& card) {
                              const std::shared_ptr<CardInstance> child(self, const_cast<CardInstance*>(&card));
                              return readWrite ? ModProxyRW(child, script)
                                               : ModProxyRO(std::shared_ptr<const CardInstance>(child), script);
                          });
                  })
            .FieldAs("PlayerID", "ID")
            .Read("IsEmpty", [](P& cards, ProxyContext&) { return ToLua(cards.IsEmpty()); })
            .Field("ID")
            .Write("Pieces",
                   [](P& cards, const LuaValue& value, ProxyContext& context) {
                       if (IsNil(value)) {
                           throw std::invalid_argument("Pieces cannot be nil");
                       }
                       auto pieces =
                           ImportFromLua_Dictionary<CardIDType, int>(value, IntegerKey<CardIDType>, FromLua<int>);
                       P::ValidateModSet_Pieces(GameOf(context), pieces);
                       ReplaceContainer(context, cards.Pieces, std::move(pieces));
                   })
            .Write("WholeCards", [](P& cards, const LuaValue& value, ProxyContext& context) {
                if (IsNil(value)) {
                    throw std::invalid_argument("WholeCards cannot be nil");
                }
                ProxyCopies copies(context.Script, "CardInstance");
                auto whole = ImportFromLua_Dictionary<CardInstanceIDType, CardInstance>(
                    value, [](const LuaValue& key) { return CardInstanceIDType(FromLua<Guid>(key)); },
                    [&](const LuaValue& card) { return *copies.Take<CardInstance>(card); });
                P::ValidateModSet_WholeCards(GameOf(context), whole);
                ReplaceContainer(context, cards.WholeCards, std::move(whole));
            });
    return keys;
}

const ProxyKeys<ActiveCard>& ActiveCardKeys() {
    static const auto keys =
        ProxyKeys<ActiveCard>("ActiveCard")
            .Field("ExpiresAfterTurn", &ActiveCard::ExpiresAfterTurn)
            .Read("Card",
                  [](ActiveCard& card, ProxyContext& context) { return CardPlayProxyRO(card.Card, context.Script); })
            .ListWritable("ExpiresAfterTurn")
            .ListWritable("Card");
    return keys;
}

}  // namespace

LuaValue ModProxyRO(std::shared_ptr<const CardInstance> real, LuaScript& script) {
    return real ? CardKeys(*real).RO(std::move(real), script) : LuaValue();
}

LuaValue ModProxyRW(std::shared_ptr<CardInstance> real, LuaScript& script) {
    return real ? CardKeys(*real).RW(std::move(real), script) : LuaValue();
}

LuaValue ModProxyRO(std::shared_ptr<const PlayerCards> real, LuaScript& script) {
    return PlayerCardsKeys().RO(std::move(real), script);
}

LuaValue ModProxyRW(std::shared_ptr<PlayerCards> real, LuaScript& script) {
    return PlayerCardsKeys().RW(std::move(real), script);
}

LuaValue ModProxyRO(std::shared_ptr<const ActiveCard> real, LuaScript& script) {
    return ActiveCardKeys().RO(std::move(real), script);
}

}  // namespace quorvel::mods
