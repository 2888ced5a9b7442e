/*
 * Pins down how game orders are written as bytes, as XML and as debug text, against forms worked
 * out by hand. OneOfEachKind supplies one order of each kind, and kOwnForms holds the matching
 * kind-specific parts in the same sequence, so both the binary and the XML loop pair them by index
 * and derive the kind number as index plus one. The helpers at the top expand the "$" shorthand
 * and run the reader or writer. The remaining cases cover results, older records, damaged input
 * and refusals, and the XML cases are repeated for the entries of kRegions.
 */
#include <array>

#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/xml/serialize_helper.hpp"
#include "shared/model/orders/teammate_orders.hpp"
#include "tests/shared/model/orders/order_fixture.hpp"
#include "tests/support/binary.hpp"
#include "tests/support/locale.hpp"

namespace quorvel::test::orders {
namespace {

/// In the texts below, "$" stands for the GUID numbered 1.
std::string Wire(std::string_view words) {
    // The same GUID is spelled differently by the two helpers: in spaced groups for Hex here, with
    // dashes for XML and debug text in Xml. A text passed through the wrong one will not match.
    return ReplaceAll(words, "$", "00000000 0000 0000 0000000000000001");
}

std::string Xml(std::string_view text) {
    return ReplaceAll(text, "$", "00000000-0000-0000-0000-000000000001");
}

std::string ToXml(const OrderPtr& order) {
    return WriteXml("o", order, GameOrder::DoSerialize);
}

// Expands "$" itself, as FromWire does, so callers pass the short text. ToXml returns real output
// with the full GUID, which is why expected texts must go through Xml before they are compared
// with it.
OrderPtr FromXml(std::string_view text) {
    return ReadXml<OrderPtr>(Xml(text), GameOrder::DoSerialize);
}

OrderPtr FromWire(std::string_view words) {
    return DeserializeBinaryHelper<OrderPtr>(Hex(Wire(words)));
}

/// What each of `OneOfEachKind` adds to the parts that all kinds share.
struct OwnForms {
    const char* Binary;
    /// Null for the kind that has no XML form.
    const char* Xml;
};

// A row's position is its meaning: row i must describe order i of OneOfEachKind, and its kind
// number is i + 1, so the airlift in the twelfth row is 0c in bytes and 12 in XML. An XML part
// that starts with ">" has child elements and closes the order itself; the others are attributes
// that end in "/>". Inserting a row in the middle renumbers those after it.
constexpr auto kOwnForms = std::to_array<OwnForms>({
    {"00 02 01 #2 00 #50 00 #3", R"(f="2" t="3" m="2" z="0" p="1" a="50"/>)"},
    {"#2 01 #5", R"(do="2" a="5" f="1"/>)"},
    {"07 00 01", R"(NewState="7" IntoAI="1" TakingFromAI="0"/>)"},
    {"01 #1 #1 #3 01 #1 01 02 #4 #1 $",
     R"(><CardIDs><di __k="1" __v="3"/></CardIDs>)"
     R"(<InstancesCreated><r ID="$" CardID="1" Armies="4"/></InstancesCreated></o>)"},
    {"$", R"(CardInstanceID="$"/>)"},
    {"#3 $", R"(CardInstanceID="$" TargetPlayer="3"/>)"},
    {"01 06 #3 $ #1 00 00", R"(><Card __tk="6" pid="1" CardInstanceID="$" TargetPlayer="3"/></o>)"},
    {"#2 $", R"(CardInstanceID="$" TargetTerr="2"/>)"},
    {"$", R"(Discard="$"/>)"},
    {"$", R"(CardInstanceID="$"/>)"},
    {"$", R"(CardInstanceID="$"/>)"},
    {"01 00 #6 00 #2 #0 #4 $", R"(CardInstanceID="$" From="2" To="4" Armies="6"/>)"},
    {"#3 #2 $", R"(CardInstanceID="$" GiftTo="3" ToTerr="2"/>)"},
    {"#2 #3 $", R"(CardInstanceID="$" PlayerOne="2" PlayerTwo="3"/>)"},
    {"#3 $", R"(CardInstanceID="$" SanctionedPlayerID="3"/>)"},
    {"#9 $", R"(CardInstanceID="$" Terr="9"/>)"},
    {"#3 $", R"(CardInstanceID="$" TargetBonus="3"/>)"},
    {"#2 $", R"(CardInstanceID="$" TargetTerr="2"/>)"},
    {"$", nullptr},
    {"#3 $", R"(CardInstanceID="$" TargetTerr="3"/>)"},
    {"#3 01 #1 01 01 #2 01 #0 00 00 00 00 00 #5 $",
     R"(suid="$" BossIndex="3"><terrMod><r TerritoryID="5" AddArmies="2"><AddSpecialUnits/></r></terrMod></o>)"},
    {"01 'Hi' 01 '{}' 01 #7 01 #1 #2 01 #1 #1 #9 01 #0 01 #2 #3 #2",
     R"(Message="Hi" VisibleToOpt="3,2" MetadataOpt="{}" ModID="7"><terrMod/><SetResourcesOpt><di __k="2">)"
     R"(<Resources><di __k="1" __v="9"/></Resources></di></SetResourcesOpt></o>)"},
    {"01 #1 #1 #2 01 'Hi' 01 11 01 'x'",
     R"(Message="Hi" Payload="x" OccursInPhaseOpt="17"><CostOpt><di __k="1" __v="2"/></CostOpt></o>)"},
    {"01 #2 #2 #2 #1 #1", R"(><BuildCities><di __k="2" __v="2"/><di __k="1" __v="1"/></BuildCities></o>)"},
});

// The result is filled in through the pointer that Resolved returns, yet `attack` is what the
// caller gets. This relies on Resolved working on the order it is handed and not on a copy.
std::shared_ptr<GameOrderAttackTransfer> ResolvedAttack() {
    const auto attack = Move(kAnn, 2, 3, 9);
    GameOrderAttackTransferResult& result = *Resolved(attack)->As<GameOrderAttackTransfer>().Result();
    result.IsAttack = true;
    result.ActualArmies = Armies(8);
    result.AttackingArmiesKilled = Armies(7);
    result.DefendingArmiesKilled = Armies(5);
    result.OffenseLuck = -1.5f;
    result.DamageToSpecialUnits[NumberedGuid(1)] = 6;
    return attack;
}

TEST(OrderBinaryForm, EveryKindMatchesBytesWorkedOutByHand) {
    const OrderList orders = OneOfEachKind();
    // Must stop the test rather than merely record a failure, because the loop indexes kOwnForms
    // without a bounds check.
    ASSERT_EQ(orders.size(), kOwnForms.size());
    for (std::size_t i = 0; i < orders.size(); ++i) {
        // For i = 1 this gives "02 #2 01 #5 #1 00 00": the kind, the deploy's own part, player 1,
        // then two zero flags for no result and no standing updates.
        ExpectWire(orders[i], Wire(fmt::format("{:02x} {} #1 00 00", i + 1, kOwnForms[i].Binary)));
    }
}

TEST(OrderBinaryForm, ResultsAndStandingUpdatesFollowThePlayer) {
    const OrderPtr deploy = Resolved(Make<GameOrderDeploy>(kAnn, 5, Tid(2)));
    deploy->StandingUpdates = {{{.ID = Tid(9), .OwnerPlayerID = kCat, .NumArmies = Armies(4)}}};
    ExpectWire(deploy, "02 #2 00 #5  #1  01 02  01 #1 01 02 #9 00 #4 00 #3 00");

    // The result repeats the order's kind before its own fields. In its tail, 0000c0bf is the luck
    // of -1.5f, whose bit pattern bfc00000 is stored lowest byte first, and the last 00 says that
    // there are no standing updates.
    ExpectWire<OrderPtr>(ResolvedAttack(),
                         Wire("01 00 03 00 #2 00 #9 00 #3  #1  "
                              "01 01 00 #8 00 00 #7 00 01 #1 $ #6 00 #5 00 00 01 00 01 0000c0bf  00"));

    // The #0 between the two territories is the place of the plain army count. It stays zero
    // because the armies are written in full behind the 01 flag at the front. The result does
    // likewise: #0, then 01 and five armies.
    const OrderPtr airlift = Make<GameOrderPlayCardAirlift>(CardNumber(1), kAnn, Tid(2), Tid(4), Armies(6));
    airlift->ResultObj = Make<GameOrderPlayCardAirliftResult>(Armies(5));
    ExpectWire(airlift, Wire("0c 01 00 #6 00 #2 #0 #4 $  #1  01 0c #0 01 00 #5 00  00"));

    const OrderPtr event = Make<GameOrderEvent>(kNeutral, "");
    event->ResultObj = Make<GameOrderEventResult>("{}");
    ExpectWire(event, "16 01 '' 00 00 00 01 #0 00  #0  01 16 01 '{}'  00");
}

TEST(OrderBinaryForm, OlderRecordsHaveNoSpecialUnitsAndPlainAirliftCounts) {
    // With 106 as the last argument, the 00 that otherwise follows #9 to say "no special units" is
    // gone, and the target #3 comes directly after the army count.
    ExpectWire<OrderPtr>(Move(kAnn, 2, 3, 9), "01 00 03 00 #2 00 #9 #3 #1 00 00", 106);

    // Here the leading flag is 00, so no full armies follow and the plain count #4 between
    // territories 2 and 1 is what Armies() must return. The result has its count of 3 in the same
    // manner, read through GetArmiesAirlifted.
    const OrderPtr airlift = FromWire("0c 00 #2 #4 #1 $ #1 01 0c #3 00 00");
    EXPECT_EQ(airlift->As<GameOrderPlayCardAirlift>().Armies(), Armies(4));
    EXPECT_EQ(airlift->As<GameOrderPlayCardAirlift>().Result().GetArmiesAirlifted(), Armies(3));
}

TEST(OrderBinaryForm, TeammatesSendOrdersOrPicks) {
    ExpectWire(TeammateOrders{.OrderRevision = 2, .Picks = {{Tid(7), Tid(3)}}}, "#2 00 01 #2 #7 #3");
    // Inside a list an order is preceded by 01, which marks it as present; an order written alone
    // starts directly with its kind. The trailing zeros are no result, no standing updates and no
    // picks.
    ExpectWire(TeammateOrders{.Orders = OrderList{Make<GameOrderDeploy>(kBob, 5, Tid(4))}},
               "#0 01 #1 01 02 #4 00 #5 #2 00 00 00");
}

TEST(OrderBinaryForm, RefusesKindsThatAreUnknownOrOutOfPlace) {
    EXPECT_THAT([] { FromWire("00"); }, FailsWith("Unexpected token 0"));
    // Hex 19 is 25, one past the last kind in kOwnForms, so the two checks lie just outside both
    // ends of the valid range.
    EXPECT_THAT([] { FromWire("19"); }, FailsWith("Unexpected token 25"));
    // The result's kind, 03, is itself valid but differs from the order's kind, 02. A reader that
    // accepted the pair would leave a deploy holding another order's result.
    EXPECT_THAT([] { FromWire("02 #2 00 #5 #1 01 03 00"); }, FailsWith("GameOrderDeploy cannot have the result"));
    // An order of kind 7 carries a card play inside it. Refusing another 7 there stops at the
    // first nested one, so input cannot make the reader recurse ever deeper. Kind 19 (hex 13) is
    // refused in the same place.
    EXPECT_THAT([] { FromWire("07 01 07 01 07 01"); }, FailsWith("Unexpected token 7"));
    EXPECT_THAT([] { FromWire("07 01 13 $ #1 00 00 #1 00 00"); }, FailsWith("Unexpected token 19"));
    // A card that wore off, read without its card, is malformed input rather than a fault of ours.
    EXPECT_THAT([] { FromWire("07 00 #1 00 00"); }, testing::Throws<FormatError>());
    EXPECT_THROW(SerializeBinaryHelper(GameOrderPick(kAnn, Tid(1), 0)), InvalidOperationException);
}

// Overwrites one byte at a time with five values and accepts two outcomes: an exception, or an
// order that can be cloned and compared. Some overwrites leave the byte as it was, so successful
// reads are expected too. Results are attached first so that their bytes are damaged as well.
TEST(OrderBinaryForm, DamagedBytesGiveAnErrorOrAnOrderThatCanBeUsed) {
    int refused = 0;
    for (const OrderPtr& order : OneOfEachKind()) {
        const Bytes whole = SerializeBinaryHelper(Resolved(order));
        for (std::size_t i = 0; i < whole.size(); ++i) {
            for (const std::uint8_t value : {0x00, 0x01, 0x07, 0x7F, 0xFF}) {
                Bytes damaged = whole;
                damaged[i] = value;
                OrderPtr read;
                try {
                    read = DeserializeBinaryHelper<OrderPtr>(damaged);
                } catch (const std::exception&) {
                    ++refused;
                    continue;
                }
                EXPECT_TRUE(read->Clone()->OrderEquals(*read));
            }
        }
    }
    // Guards against a loop that proves nothing, for instance because the damage never reached the
    // reader.
    EXPECT_GT(refused, 0);
}

TEST(OrderDebugText, EachCardPlayNamesItsCardAndTargets) {
    const Dictionary<OrderKind, const char*> texts = {
        {OrderKind::PlayCardReinforcement, "GameOrderPlayCardReinforcement ID=$, PlayerID=1"},
        {OrderKind::PlayCardSpy, "Player 1 plays Spy card $ targetting 3"},
        {OrderKind::PlayCardAbandon, "Player 1 plays Emergency Blockade card $ targetting territory 2"},
        {OrderKind::PlayCardOrderPriority, "Player 1 plays Order Priority card $"},
        {OrderKind::PlayCardOrderDelay, "Player 1 plays Order Delay card $"},
        {OrderKind::PlayCardAirlift, "Player 1 airlifts (NumArmies=6, Fogged=False, No specials) using $ from 2 to 4"},
        {OrderKind::PlayCardGift, "Player 1 plays gift card $ on territory 2 to 3"},
        {OrderKind::PlayCardDiplomacy, "Player 1 plays diplomacy card on 2 and 3"},
        {OrderKind::PlayCardSanctions, "Player 1 plays Sanctions card $ on 3"},
        {OrderKind::PlayCardReconnaissance, "Player 1 played a Reconnaissance card $ targetting 9"},
        {OrderKind::PlayCardSurveillance, "Player 1 plays Surveillance card $ targetting 3"},
        {OrderKind::PlayCardBlockade, "Player 1 plays Blockade card $ targetting territory 2"},
        {OrderKind::PlayCardBomb, "Player 1 plays Bomb card $ targetting territory 3"},
    };
    // Counting closes the gap that the lookup leaves. A card kind without a text fails in at(),
    // and a text whose kind never comes up leaves `seen` below the table's size.
    int seen = 0;
    for (const OrderPtr& order : OneOfEachKind()) {
        if (GameOrderPlayCard::Includes(order->Kind())) {
            EXPECT_EQ(order->ToString(), Xml(texts.at(order->Kind())));
            ++seen;
        }
    }
    EXPECT_EQ(seen, static_cast<int>(texts.size()));
}

using OrderXmlForm = InEveryRegion;
// Runs the cases below under the different regions, since number formatting can depend on the
// locale: a luck of -1.5 must keep its point even where a comma is customary.
INSTANTIATE_TEST_SUITE_P(, OrderXmlForm, kRegions, RegionName);

TEST_P(OrderXmlForm, EveryKindMatchesTextWorkedOutByHand) {
    const OrderList orders = OneOfEachKind();
    for (std::size_t i = 0; i < orders.size(); ++i) {
        const char* own = kOwnForms.at(i).Xml;
        if (!own) {
            EXPECT_THAT([&] { ToXml(orders[i]); }, FailsWith("Serialized GameOrderPlayCardFogged"));
            continue;
        }
        // For i = 1 this builds <o __tk="2" pid="1" do="2" a="5" f="1"/>. A part that starts with
        // ">" gets no space before it, because the comparison is on exact text.
        const std::string xml = Xml(fmt::format(R"(<o __tk="{}" pid="1"{}{})", i + 1, *own == '>' ? "" : " ", own));
        EXPECT_EQ(ToXml(orders[i]), xml);
        // The order read back is compared through its bytes, so a field that the XML reader drops
        // shows up as a difference without listing fields per kind.
        EXPECT_EQ(SerializeBinaryHelper(FromXml(xml)), SerializeBinaryHelper(orders[i])) << xml;
        // Has to come last: Resolved attaches a result to the order, which would add a rslt
        // element to the text compared above.
        EXPECT_EQ(FromXml(ToXml(Resolved(orders[i])))->ResultObj->Kind(), orders[i]->Kind());
    }
}

TEST_P(OrderXmlForm, AResultIsAChildElement) {
    const std::string xml = Xml(R"(<o __tk="1" pid="1" f="2" t="3" m="3" z="0" p="0" a="9">)"
                                R"(<rslt __tk="1" ia="1" aak="7" dak="5" aa="8" is="0" ol="-1.5" dl="">)"
                                R"(<DamageToSpecialUnits><di __k="$" __v="6"/></DamageToSpecialUnits></rslt></o>)");
    EXPECT_EQ(ToXml(ResolvedAttack()), xml);
    EXPECT_EQ(SerializeBinaryHelper(FromXml(xml)), SerializeBinaryHelper(*ResolvedAttack()));

    const OrderPtr airlift = FromXml(R"(<o __tk="12" pid="1" CardInstanceID="$" From="2" To="4" Armies="6">)"
                                     R"(<rslt __tk="12" ActualArmies="5"/></o>)");
    EXPECT_EQ(airlift->As<GameOrderPlayCardAirlift>().Result().ArmiesAirlifted, Armies(5));
}

// A missing attribute must read as false or as no value, not as an error. An attack result with
// empty luck attributes and no DamageToSpecialUnits element still counts as known.
TEST_P(OrderXmlForm, OlderFilesLackTheOptionalItems) {
    EXPECT_FALSE(FromXml(R"(<o __tk="2" pid="1" do="2" a="5"/>)")->As<GameOrderDeploy>().Free);
    EXPECT_FALSE(
        FromXml(R"(<o __tk="3" pid="1" NewState="3" IntoAI="0"/>)")->As<GameOrderStateTransition>().TakingOverForAI);
    EXPECT_EQ(FromXml(R"(<o __tk="23" pid="1" Message="" Payload=""/>)")->OccursInPhase(), std::nullopt);
    EXPECT_TRUE(FromXml(R"(<o __tk="1" pid="1" f="2" t="3" m="3" z="0" p="0" a="9">)"
                        R"(<rslt __tk="1" ia="0" aak="0" dak="0" aa="0" is="0" ol="" dl=""/></o>)")
                    ->ResultsKnown());
}

TEST_P(OrderXmlForm, AnEventForEveryoneDiffersFromOneForNobody) {
    const auto viewers = [](const char* text) {
        const std::string xml =
            fmt::format(R"(<o __tk="22" pid="0" Message="" VisibleToOpt="{}"><terrMod/></o>)", text);
        return FromXml(xml)->As<GameOrderEvent>().VisibleToOpt;
    };
    EXPECT_EQ(viewers("null"), std::nullopt);
    EXPECT_EQ(viewers(""), HashSet<PlayerIDType>());
    // Gives player 3 and the neutral player once. Since a repeated id throws, the empty piece and
    // "x" cannot both have been turned into the neutral player.
    EXPECT_EQ(viewers("3,,x"), (HashSet<PlayerIDType>{kCat, kNeutral}));
    EXPECT_THAT([&] { viewers("3,3"); }, FailsWith("Duplicate key: 3"));
    EXPECT_THAT(ToXml(Make<GameOrderEvent>(kAnn, "")), testing::HasSubstr(R"(VisibleToOpt="null")"));
}

TEST_P(OrderXmlForm, RefusesDamagedFilesAndFoggedOrders) {
    EXPECT_THROW(FromXml(R"(<o __tk="25"/>)"), InvalidTokenException);
    EXPECT_THROW(FromXml(R"(<o __tk="7" pid="1"><Card __tk="7" pid="1"><Card/></Card></o>)"), InvalidTokenException);
    // Kind 9 is the discard. A result of kind 0 is no kind at all and gives a token error, while
    // kind 1 exists but belongs to an attack, so it is reported as a format error.
    EXPECT_THROW(FromXml(R"(<o __tk="9" pid="1" Discard="$"><rslt __tk="0"/></o>)"), InvalidTokenException);
    EXPECT_THROW(FromXml(R"(<o __tk="9" pid="1" Discard="$"><rslt __tk="1"/></o>)"), FormatError);
    EXPECT_THROW(FromXml(R"(<o __tk="9" pid="1" Discard="card"/>)"), FormatError);
    EXPECT_THAT([] { FromXml(R"(<o __tk="2" do="2" a="5"/>)"); }, FailsWith("No attribute pid"));

    const auto attack = Move(kAnn, 2, 3, 9);
    attack->NumArmies = Armies::CreateFogged();
    EXPECT_THAT([&] { ToXml(attack); }, FailsWith("Fogged armies should never be serialized"));
    // The armies are still fogged, so the changed message shows that standing updates are checked
    // before the armies are written. Even an empty collection counts as present.
    attack->StandingUpdates.emplace();
    EXPECT_THAT([&] { ToXml(attack); }, FailsWith("StandingUpdates should not be present"));
}

}  // namespace
}  // namespace quorvel::test::orders
