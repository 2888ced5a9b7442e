#include <limits>

#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/mods/script_error.hpp"
#include "shared/model/orders/card_stock.hpp"
#include "tests/shared/model/orders/order_fixture.hpp"

namespace quorvel::test::orders {
namespace {

using testing::ElementsAre;
using testing::SizeIs;

constexpr CardIDType kSpy = CardType::Spy.CardID;

OrderPtr Airlift(int from, int to, const Armies& armies) {
    const OrderPtr order = Make<GameOrderPlayCardAirlift>(CardNumber(1), kAnn, Tid(from), Tid(to), Armies(99));
    order->ResultObj = Make<GameOrderPlayCardAirliftResult>(armies);
    return order;
}

using CardPlays = OrderTest;

TEST_F(CardPlays, ACardLeavesTheHandOfWhicheverTeammateHoldsIt) {
    const CardInstanceIDType played = Give(kBob, CardType::OrderDelay), discarded = Give(kBob, CardType::Spy),
                             hidden = Give(kAnn, CardType::Spy), enemys = Give(kCat, CardType::Spy);
    Apply(Make<GameOrderPlayCardOrderDelay>(played, kAnn));
    Apply(Make<GameOrderDiscard>(kAnn, discarded));
    Apply(Make<GameOrderPlayCardFogged>(kBob, hidden));
    Apply(Make<GameOrderDiscard>(kAnn, enemys));
    EXPECT_TRUE(Game.CountCards(kAnn, Standing).IsEmpty());
    EXPECT_NE(Standing.TryFindCard(enemys), nullptr);
    EXPECT_THAT(Standing.ActiveCards, SizeIs(0));
}

TEST_F(CardPlays, ALastingCardStaysActiveUntilItWearsOff) {
    Card<CardGameSpy>().Duration = 2;
    const OrderPtr spy = Make<GameOrderPlayCardSpy>(Give(kAnn, CardType::Spy), kAnn, kCat);
    Apply(spy, 5);
    Apply(Make<GameOrderPlayCardDiplomacy>(CardNumber(1), kAnn, kAnn, kCat), 5);
    ASSERT_THAT(Standing.ActiveCards, SizeIs(2));
    EXPECT_EQ(Standing.ActiveCards[0].Card, spy);
    EXPECT_EQ(Standing.ActiveCards[0].ExpiresAfterTurn, 8);

    const OrderPtr woreOff = Make<ActiveCardWoreOff>(Standing.ActiveCards[0].Card);
    Apply(woreOff);
    ASSERT_THAT(Standing.ActiveCards, SizeIs(1));
    EXPECT_EQ(Standing.ActiveCards[0].ExpiresAfterTurn, 6);
    EXPECT_THAT([&] { Apply(woreOff); }, FailsWith("Wear-off card not found"));
    EXPECT_THAT([&] { Apply(spy, -1); }, FailsWith("turnNumber is negative"));
}

TEST_F(CardPlays, TheCardMustBeOfTheKindPlayed) {
    EXPECT_THAT([&] { Apply(Make<GameOrderPlayCardOrderDelay>(Give(kAnn, CardType::Spy), kAnn)); },
                FailsWith("GameOrderPlayCard and CardInstance have different CardIDs.  CardInstance=2 Order=5"));
    AddMod();
    Standing.CardsOf(kAnn).AddWholeCard({CardNumber(1), CardType::Reinforcement.CardID});
    EXPECT_THROW(Apply(Make<GameOrderPlayCardReinforcement>(CardNumber(1), kAnn)), ScriptError);
}

TEST_F(CardPlays, TerritoryCardsActOnWhatTheStandingShows) {
    const auto abandon = Make<GameOrderPlayCardAbandon>(CardNumber(1), kAnn, Tid(2));
    const auto blockade = Make<GameOrderPlayCardBlockade>(CardNumber(1), kAnn, Tid(2));
    const auto bomb = Make<GameOrderPlayCardBomb>(CardNumber(1), kAnn, Tid(2));
    const auto gift = Make<GameOrderPlayCardGift>(CardNumber(1), kAnn, Tid(2), kBob);
    const Armies fog = Armies::CreateFogged(), withPet(3, {Pet(kAnn)});
    const int most = std::numeric_limits<int>::max();

    const std::tuple<OrderPtr, PlayerIDType, Armies, const char*> cases[] = {
        {abandon, kAnn, withPet, "- 4"},
        {abandon, kCat, Armies(7), "- 10"},
        {abandon, kAnn, fog, "- ?"},
        {blockade, kAnn, Armies(1), "- 2"},
        {blockade, kAnn, Armies(most), "- 2147483647"},
        {blockade, kCat, Armies(1), "Cat 1"},
        {bomb, kCat, withPet, "Cat 1+1"},
        {bomb, kCat, Armies(1), "Cat 0"},
        {bomb, kAnn, Armies(8), "Ann 8"},
        {bomb, kCat, fog, "Cat ?"},
        {gift, kAnn, withPet, "Bob 3+1"},
        {gift, kAnn, fog, "Bob ?"},
        {gift, kCat, Armies(3), "Cat 3"},
        {gift, kAnn, Armies(3, {Commander::Create(kAnn)}), "Ann 3+1"},
        {Make<GameOrderPlayCardGift>(CardNumber(1), kAnn, Tid(2), kDan), kAnn, Armies(3), "Ann 3"},
    };
    Card<CardGameAbandon>().MultiplyAmount = 1.5;
    Card<CardGameBlockade>().MultiplyAmount = 2.5;
    for (const auto& [order, owner, armies, after] : cases) {
        At(2) = {.ID = Tid(2), .OwnerPlayerID = owner, .NumArmies = armies};
        Apply(order);
        EXPECT_EQ(Shown(2), after) << order->ToString();
    }

    Fog(2, StandingFogLevel::Fogged);
    Apply(abandon);
    EXPECT_EQ(Shown(2), "? ?");
}

TEST_F(CardPlays, BlockadingOnesCommanderLosesEverything) {
    At(2).AddSpecialUnit(Commander::Create(kAnn));
    Apply(Make<GameOrderPlayCardAbandon>(CardNumber(1), kAnn, Tid(2)));
    EXPECT_EQ(Shown(1), "- 10");
    EXPECT_EQ(Shown(4), "Bob 10");
}

TEST_F(CardPlays, AGiftedUnitIsACopyWithANewOwner) {
    const SpecialUnitPtr pet = Pet(kAnn);
    At(2).AddSpecialUnit(pet);
    Apply(Make<GameOrderPlayCardGift>(CardNumber(1), kAnn, Tid(2), kCat));
    EXPECT_EQ(At(2).NumArmies.FindSpecialUnit(pet->ID)->OwnerID, kCat);
    EXPECT_EQ(pet->OwnerID, kAnn);
}

TEST_F(CardPlays, AnAirliftMovesWhatTheResultSays) {
    const SpecialUnitPtr pet = Pet(kAnn);
    At(2).AddSpecialUnit(pet);
    Apply(Airlift(3, 99, Armies(0)));
    Apply(Airlift(2, 4, Armies(10, {pet})));
    EXPECT_EQ(Shown(2), "Ann 0");
    EXPECT_EQ(Shown(4), "Bob 20+1");

    Fog(2, StandingFogLevel::Fogged);
    Apply(Airlift(2, 1, Armies(50)));
    EXPECT_EQ(Shown(1), "Ann 60");

    const std::pair<OrderPtr, const char*> refusals[] = {
        {Airlift(99, 1, Armies(1)), "From does not exist"},
        {Airlift(4, 1, Armies(1)), "From incorrect owner"},
        {Airlift(1, 5, Armies(1)), "To incorrect owner"},
        {Airlift(1, 4, Armies(61)), "Too many armies"},
        {Airlift(1, 4, Armies(0, {Commander::Create(kAnn)})), "Cannot airlift, to.OwnerPlayerID=2, Parent.PlayerID=1"},
    };
    for (const auto& refusal : refusals) {
        EXPECT_THAT([&] { Apply(refusal.first); }, FailsWith(refusal.second));
    }
}

using CardPieces = OrderTest;

TEST_F(CardPieces, AWholeCardTakesPiecesFromTheTeamInPlayerOrder) {
    Pieces(kAnn, CardType::Spy) = 2;
    Pieces(kCat, CardType::Spy) = 2;
    Apply(Make<GameOrderReceiveCard>(kBob, Dictionary<CardIDType, int>{{kSpy, 2}},
                                     std::vector<CardInstance>{{CardNumber(1), kSpy}}));
    EXPECT_EQ(Pieces(kAnn, CardType::Spy), 0);
    EXPECT_EQ(Pieces(kBob, CardType::Spy), 1);
    EXPECT_EQ(Pieces(kCat, CardType::Spy), 2);
    EXPECT_TRUE(Standing.Cards.at(kBob).WholeCards.contains(CardNumber(1)));
}

TEST_F(CardPieces, OnlyAGameWithModsForgivesAShortfall) {
    EXPECT_THAT([&] { CardStock::RemovePieces(Game, Standing, kSpy, kAnn); },
                FailsWith("numPiecesToTake = 3 numPiecesToTakeArg=3"));
    AddMod();
    Pieces(kAnn, CardType::Spy) = 2;
    CardStock::RemovePieces(Game, Standing, kSpy, kAnn);
    EXPECT_EQ(Pieces(kAnn, CardType::Spy), 0);
}

TEST_F(CardPieces, AModNamesWholeCardsAndSparePiecesApart) {
    const auto receive = [&](int pieces, CardIDType cardID = kSpy) {
        return GameOrderReceiveCard::CreateForMod(*Settings, kAnn, {{CardNumber(1), cardID}}, {{kSpy, pieces}});
    };
    EXPECT_EQ(receive(2)->CardIDs.at(kSpy), 5);
    EXPECT_THAT([&] { receive(3); }, FailsWith("GameOrderReceiveCard was passed 3 pieces of card 2, but it's only"));
    EXPECT_THAT([&] { receive(-1); }, FailsWith("Pieces cannot be negative"));
    EXPECT_THAT([&] { receive(0, CardIDType(99)); }, FailsWith("GameOrderReceiveCard was passed card 99 which is not"));
}

TEST_F(CardPieces, AReinforcementCardIsWorthWhatItsModeSaysAndAtLeastOne) {
    using enum ReinforcementCardMode;
    Game.NumberOfTurns = 4;
    Card<CardGameReinforcement>().ProgressivePercentage = 1.5;
    const std::tuple<ReinforcementCardMode, const GameStanding*, int> cases[] = {
        {Fixed, nullptr, 4},
        {ProgressiveByNumberOfTerritories, &Standing, 9},
        {ProgressiveByNumberOfTerritories, nullptr, 4},
        {ProgressiveByTurnNumber, &Standing, 7},
        {ProgressiveByTurnNumber, nullptr, 1},
    };
    for (const auto& [mode, standing, armies] : cases) {
        Card<CardGameReinforcement>().Mode = mode;
        EXPECT_EQ(CardStock::CreateCardInstance(CardType::Reinforcement.CardID, Game, standing).Armies, armies);
    }
}

class Events : public OrderTest {
protected:
    const GameOrderEventResult& Happen() {
        Event->ResultObj = GameOrderEventResult::Resolve(*Event, Game, Standing);
        Apply(Event);
        return Event->ResultObj->As<GameOrderEventResult>();
    }

    std::shared_ptr<GameOrderEvent> Event = Make<GameOrderEvent>(kNeutral, "Storm");
};

TEST_F(Events, LimitsAreCheckedInOrder) {
    const auto error = [](int length, int modifications, int viewers) -> std::optional<ErrorTypes> {
        HashSet<PlayerIDType> visibleTo;
        while (viewers > 0) {
            visibleTo.insert(PlayerIDType(viewers--));
        }
        try {
            GameOrderEvent(kAnn, std::string(length, 'x'), visibleTo,
                           std::vector<TerritoryModification>(modifications));
            return std::nullopt;
        } catch (const ServerException& refusal) {
            return refusal.ErrorType;
        }
    };
    EXPECT_EQ(error(512, 4000, 410), std::nullopt);
    EXPECT_EQ(error(513, 4001, 411), ErrorTypes::StringTooLong);
    EXPECT_EQ(error(512, 4001, 411), ErrorTypes::MapsMayOnlyContain4000Territories);
    EXPECT_EQ(error(512, 4000, 411), ErrorTypes::TooManyPlayers);
}

TEST_F(Events, EachSetterRewritesOnlyItsOwnKey) {
    EXPECT_EQ(Event->MetadataOpt, std::nullopt);
    Event->SetJumpToActionSpotOpt(RectangleVM{1, 2.5f, 3, 4});
    Event->SetAddResourceOpt({{kBob, {{ResourceType::Gold, -4}}}});
    EXPECT_FALSE(Event->TouchesCards());
    Event->SetAddCardPiecesOpt({});
    EXPECT_TRUE(Event->TouchesCards());
    EXPECT_EQ(
        Event->MetadataOpt,
        R"({"JumpToActionSpot":{"l":1,"t":2.5,"r":3,"b":4},"AddResourceOpt":{"2":{"1":-4}},"AddCardPiecesOpt":{}})");
    EXPECT_EQ(Event->JumpToActionSpotOpt(), (RectangleVM{1, 2.5f, 3, 4}));

    Event->SetJumpToActionSpotOpt(std::nullopt);
    EXPECT_EQ(Event->MetadataOpt, R"({"AddResourceOpt":{"2":{"1":-4}},"AddCardPiecesOpt":{}})");

    Event->MetadataOpt = "[]";
    EXPECT_THROW(Event->IncomeMods(), JsonValueException);
}

TEST_F(Events, ResourcesAreSetBeforeTheyAreAdded) {
    Event->TerritoryModifications = {{.TerritoryID = Tid(5), .SetArmiesTo = 1}};
    Event->SetResourceOpt = GameOrderEvent::PlayerResources{{kBob, {{ResourceType::Gold, 9}}}};
    Event->SetAddResourceOpt({{kBob, {{ResourceType::Gold, -4}}}});
    EXPECT_EQ(Happen().MetadataOpt, std::nullopt);
    EXPECT_EQ(Shown(5), "- 1");
    EXPECT_EQ(Standing.NumResources(kBob, ResourceType::Gold), 5);
}

TEST_F(Events, IncomeModifiersLastUntilTheyAreReset) {
    const IncomeMod tax{kAnn, -2, "Tax"};
    Event->SetIncomeMods({tax});
    Happen();
    EXPECT_THAT(Standing.IncomeMods(), ElementsAre(tax));

    Event = GameOrderEvent::CreateResetModifiedIncome({kAnn});
    Event->SetIncomeMods({tax});
    Happen();
    EXPECT_THAT(Standing.IncomeMods(), SizeIs(0));
}

TEST_F(Events, PiecesCompleteCardsThatEveryReplayAgreesOn) {
    Pieces(kBob, CardType::Spy) = 2;
    GameStanding replayed = Standing;
    Event->SetAddCardPiecesOpt({{kAnn, {{kSpy, 5}, {CardIDType(99), 5}}}});
    EXPECT_THAT(Happen().CardInstancesCreated(), SizeIs(2));
    EXPECT_THAT(Standing.Cards.at(kAnn).WholeCards, SizeIs(2));
    EXPECT_EQ(Game.CountCards(kAnn, Standing).Pieces.at(kSpy), 1);

    Event->Clone()->ApplyResults(Game, replayed, 5);
    EXPECT_EQ(replayed.Cards, Standing.Cards);
}

TEST_F(Events, PiecesGivenToTwoTeammatesAddUp) {
    Event->SetAddCardPiecesOpt({{kAnn, {{kSpy, 2}}}, {kBob, {{kSpy, 2}}}, {kCat, {{kSpy, 2}}}});
    EXPECT_THAT(Happen().CardInstancesCreated(), SizeIs(1));
    EXPECT_THAT(Standing.Cards.at(kBob).WholeCards, SizeIs(1));
    EXPECT_EQ(Game.CountCards(kAnn, Standing).Pieces.at(kSpy), 1);

    Event->SetAddCardPiecesOpt({{kAnn, {{kSpy, -1}}}, {kBob, {{kSpy, 2}}}});
    EXPECT_THAT(Happen().CardInstancesCreated(), SizeIs(0));
    EXPECT_EQ(Game.CountCards(kAnn, Standing).Pieces.at(kSpy), 2);

    Event->SetAddCardPiecesOpt({{kAnn, {{kSpy, std::numeric_limits<int>::max() - 9}}}});
    EXPECT_THAT([&] { Happen(); }, FailsWith("An event cannot complete"));
}

TEST_F(Events, AWholeCardIsTakenOnlyFromTheNamedPlayer) {
    const CardInstanceIDType card = Give(kAnn, CardType::Spy);
    Event->SetRemoveWholeCardsOpt({{kBob, card}, {kAnn, card}});
    EXPECT_THAT(Happen().GetResultMessagesOpt().value(),
                ElementsAre("Tried to remove a card from Bob, but it did not exist", "Removed Spy Card from Ann"));
    EXPECT_EQ(Standing.TryFindCard(card), nullptr);
}

TEST_F(Events, AModsEventsCarryItsIDAndMayNameOnlyWhatIsInTheGame) {
    {
        const GameOrderEvent::ModScope running(ModIDType(7));
        EXPECT_EQ(GameOrderEvent(kAnn, "").ModID, ModIDType(7));
    }
    EXPECT_EQ(GameOrderEvent(kAnn, "").ModID, std::nullopt);

    EXPECT_THAT(
        [&] {
            GameOrderEvent::ValidateModSet_Resources(Game, {{kAnn, {}}, {kNeutral, {}}});
        },
        FailsWith("0 is not a player in the game"));
    EXPECT_THAT(
        [&] {
            GameOrderEvent::ValidateModSet_AddCardPiecesOpt(Game, {{kAnn, {{CardIDType(99), 1}}}});
        },
        FailsWith("99 is not a valid card type"));
}

}  // namespace
}  // namespace quorvel::test::orders
