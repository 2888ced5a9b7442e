/*
 * Builds the small world of the order tests: a three by three map, four players, a standing and
 * settings that tests may change, plus the list of sample orders. Names such as T2, B3 and Ann are
 * fixed here and appear literally in expected texts, as do card and army counts. Shown turns a
 * territory into a short text to compare, and Fog hides one by hand.
 */
#include "tests/shared/model/orders/order_fixture.hpp"

#include <array>

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/units/custom_special_unit.hpp"

namespace quorvel::test::orders {
namespace {

// Indexed by player ID, so the neutral owner, 0, comes first.
constexpr std::array kNames{"-", "Ann", "Bob", "Cat", "Dan"};

MapDetails ThreeByThree() {
    // Three columns and bonuses three wide and one high make each row a bonus.
    MapDetails map = CreateGridMap({.Territories = 9, .Columns = 3, .BonusWidth = 3, .BonusHeight = 1});
    for (TerritoryDetails& territory : Values(map.Territories)) {
        territory.Name = fmt::format("T{}", territory.ID);
    }
    for (BonusDetails& bonus : Values(map.Bonuses)) {
        bonus.Name = fmt::format("B{}", bonus.ID);
    }
    return map;
}

}  // namespace

Guid NumberedGuid(int number) {
    Guid guid;
    // One byte holds the number, so it has to lie between 0 and 255; 257 would give the same ID as
    // 1.
    guid.Octets.back() = static_cast<std::uint8_t>(number);
    return guid;
}

CardInstanceIDType CardNumber(int number) {
    return CardInstanceIDType(NumberedGuid(number));
}

std::shared_ptr<GameOrderAttackTransfer> Move(PlayerIDType player, int from, int to, int armies,
                                              AttackTransferEnum mode) {
    return Make<GameOrderAttackTransfer>(player, Tid(from), Tid(to), mode, false, Armies(armies));
}

OrderPtr Resolved(OrderPtr order) {
    // An existing result is kept, so a test can fill one in and pass the order on to Apply, which
    // calls this again.
    if (!order->ResultsKnown()) {
        order->ResultObj = GameOrderResult::Create(order->Kind());
    }
    return order;
}

OrderList OneOfEachKind() {
    const CardInstanceIDType card = CardNumber(1);
    const auto boss = Make<GameOrderBossEvent>(kAnn, NumberedGuid(1), 3);
    boss->ModifyTerritories = {{.TerritoryID = Tid(5), .AddArmies = 2}};
    const auto event = Make<GameOrderEvent>(kAnn, "Hi", HashSet<PlayerIDType>{kCat, kBob});
    // The fields set from here on are optional; filled in, they are covered by the tests that
    // serialize each order.
    event->SetResourceOpt = GameOrderEvent::PlayerResources{{kBob, {{ResourceType::Gold, 9}}}};
    event->MetadataOpt = "{}";
    event->ModID = ModIDType(7);
    // Tables in the tests go by position, and each call makes new orders, so a test may change
    // them freely.
    return {
        Make<GameOrderAttackTransfer>(kAnn, Tid(2), Tid(3), AttackTransferEnum::Transfer, true, Armies(50), false),
        Make<GameOrderDeploy>(kAnn, 5, Tid(2), true),
        Make<GameOrderStateTransition>(kAnn, GamePlayerState::SurrenderAccepted, true, false),
        Make<GameOrderReceiveCard>(kAnn, Dictionary<CardIDType, int>{{CardIDType(1), 3}},
                                   std::vector<CardInstance>{{card, CardIDType(1), 4}}),
        Make<GameOrderPlayCardReinforcement>(card, kAnn),
        Make<GameOrderPlayCardSpy>(card, kAnn, kCat),
        Make<ActiveCardWoreOff>(Make<GameOrderPlayCardSpy>(card, kAnn, kCat)),
        Make<GameOrderPlayCardAbandon>(card, kAnn, Tid(2)),
        Make<GameOrderDiscard>(kAnn, card),
        Make<GameOrderPlayCardOrderPriority>(card, kAnn),
        Make<GameOrderPlayCardOrderDelay>(card, kAnn),
        Make<GameOrderPlayCardAirlift>(card, kAnn, Tid(2), Tid(4), Armies(6)),
        Make<GameOrderPlayCardGift>(card, kAnn, Tid(2), kCat),
        Make<GameOrderPlayCardDiplomacy>(card, kAnn, kBob, kCat),
        Make<GameOrderPlayCardSanctions>(card, kAnn, kCat),
        Make<GameOrderPlayCardReconnaissance>(card, kAnn, Tid(9)),
        Make<GameOrderPlayCardSurveillance>(card, kAnn, BonusIDType(3)),
        Make<GameOrderPlayCardBlockade>(card, kAnn, Tid(2)),
        Make<GameOrderPlayCardFogged>(kAnn, card),
        Make<GameOrderPlayCardBomb>(card, kAnn, Tid(3)),
        boss,
        event,
        Make<GameOrderCustom>(kAnn, "Hi", "x", ResourceAmounts{{ResourceType::Gold, 2}}, TurnPhase{17}),
        Make<GameOrderPurchase>(kAnn, Dictionary<TerritoryIDType, int>{{Tid(2), 2}, {Tid(1), 1}}),
    };
}

OrderGame::OrderGame()
    : Game(GameBuilder(ThreeByThree()).Player(1, 0).Player(2, 0).Player(3).Player(4)),
      Standing(StandingBuilder(Game).Own(1, {1, 2}, 10).Own(2, {4}, 10).Own(3, {3, 6, 9}, 10).Own(0, {5, 7, 8}, 10)),
      Settings(std::make_shared<GameSettings>(Game.LinkedSettings())) {
    // The game now shares these settings, so a change made through Settings reaches the orders
    // under test.
    Game.LinkSettings(Settings);
    Settings->MaxCardsHold = 9;
    // Card looks a kind up with at, which throws for a type that was not added here.
    for (const CardType& type : CardType::All()) {
        const auto card = CardGame::CreateFromToken(static_cast<std::uint8_t>(type.CardID.GetValue()));
        card->NumPieces = 3;
        Settings->SetCard(*card);
    }
    Card<CardGameReinforcement>().FixedArmies = 4;

    // Has to come before the loop, which copies each player's state into the standing.
    Game.Players.at(kDan).State = GamePlayerState::Eliminated;
    for (auto [id, player] : Entries(Game.Players)) {
        player.Player->DisplayName = kNames.at(id.GetValue());
        Standing.PlayerState[id] = player.State;
    }
}

std::string OrderGame::Shown(int territory) {
    const int owner = At(territory).OwnerPlayerID.GetValue();
    const Armies& armies = At(territory).NumArmies;
    // A negative owner stands for a fogged one and must not be used as an index.
    return fmt::format("{} {}{}", owner < 0 ? "?" : kNames.at(owner),
                       armies.Fogged() ? "?" : fmt::to_string(armies.NumArmies()),
                       armies.HasSpecialUnits() ? fmt::format("+{}", armies.SpecialUnits().size()) : "");
}

void OrderGame::Fog(int territory, StandingFogLevel level) {
    At(territory).FogLevel = level;
    // The armies are hidden at whatever level is passed in, the owner only at Fogged.
    At(territory).NumArmies = Armies::CreateFogged();
    if (level == StandingFogLevel::Fogged) {
        At(territory).OwnerPlayerID = TerritoryStanding::FogPlayerID;
    }
}

CardInstanceIDType OrderGame::Give(PlayerIDType player, const CardType& type) {
    // A reinforcement card carries its number of armies with it, whereas the other types need just
    // their ID.
    const CardInstance card = type.CardID == CardType::Reinforcement.CardID
                                  ? ReinforcementCardInstance::Create(4)
                                  : NoParameterCardInstance::Create(type.CardID);
    Standing.CardsOf(player).AddWholeCard(card);
    return card.ID;
}

void OrderGame::AddMod() {
    // This is the mod ID that the event from OneOfEachKind carries.
    Settings->Mods[ModIDType(7)] = {};
}

SpecialUnitPtr Pet(PlayerIDType owner) {
    const auto pet = CustomSpecialUnit::Create(owner);
    pet->SetProperties({.Name = "Pet", .CanBeGiftedWithGiftCard = true, .CanBeAirliftedToTeammate = true});
    return pet;
}

}  // namespace quorvel::test::orders
