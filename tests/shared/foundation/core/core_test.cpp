/*
 * Tests for small building blocks: assertions, the per-thread breadcrumb, typed ids, guids, bit
 * flags, enum names, lifetimes and the circular buffer. Each test builds its own objects, and only
 * the breadcrumb is state that outlives a test on its thread. Failed assertions are checked
 * through FailsWith by exact wording, so rewording a message breaks a test here. Where a second
 * thread runs, it is joined before the shared outcome is checked.
 */
#include <limits>
#include <thread>

#include <gmock/gmock.h>

#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/bitflags.hpp"
#include "shared/foundation/core/breadcrumb.hpp"
#include "shared/foundation/core/concurrent_circular_buffer.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/core/lifetime.hpp"

namespace quorvel {
namespace {

using testing::ElementsAre;
using testing::StrEq;
using testing::ThrowsMessage;

// Matches a callable that throws AssertFailedException with exactly this text, not merely
// containing it. The matcher has to make the call itself, which is why the calls under test are
// wrapped in lambdas.
auto FailsWith(const char* message) {
    return ThrowsMessage<AssertFailedException>(StrEq(message));
}

TEST(Assert, ThrowsItsMessageOnlyWhenTheConditionFails) {
    // A non-null pointer holds as a condition, and as a move-only temporary it shows that the
    // condition need be neither a bool nor copyable.
    Assert::Fatal(std::make_unique<int>(), "holds");
    EXPECT_THAT([] { Assert::Fatal(false); }, FailsWith("Assert failed"));
    // With no arguments after it the message is kept as it stands, so braces in it are not read as
    // placeholders.
    EXPECT_THAT([] { Assert::Fatal(false, std::string("{braces}")); }, FailsWith("{braces}"));
    EXPECT_THAT([] { Assert::Fatal(false, "No {} in {}", PlayerIDType(-2), "game"); }, FailsWith("No -2 in game"));
}

TEST(Breadcrumb, EachThreadKeepsItsOwnLastStep) {
    Breadcrumb::Set("main.before");
    std::thread worker([] {
        // A new thread starts at "none", although the main thread has already set a step.
        EXPECT_EQ(Breadcrumb::Get(), "none");
        for (int i = 0; i < 10'000; ++i) {
            // Long and short texts alternate so that the stored string keeps switching between
            // memory of its own and its inline buffer. Storage shared with the main thread would
            // be torn by this.
            Breadcrumb::Set(i % 2 ? "a step long enough to need memory of its own, unlike a short one" : "short");
        }
    });
    // Runs while the worker writes. The last pass has i = 9999, which is odd, so the long text
    // must be what remains.
    for (int i = 0; i < 10'000; ++i) {
        Breadcrumb::Set(i % 2 ? "the main thread's own step, also too long for a short string" : "main");
    }
    worker.join();
    EXPECT_EQ(Breadcrumb::Get(), "the main thread's own step, also too long for a short string");
}

TEST(Ids, KindsDoNotMixAndServeAsKeys) {
    // Conversion to and from int has to be spelled out, and one kind of id cannot even be built
    // explicitly from another.
    static_assert(!std::is_convertible_v<int, PlayerIDType> && !std::is_convertible_v<PlayerIDType, int>);
    static_assert(!std::is_constructible_v<TerritoryIDType, PlayerIDType>);
    static_assert(sizeof(PlayerIDType) == sizeof(int) && PlayerIDType() == PlayerIDType(0));

    // Keys are case-sensitive: "a" counts once although given twice, and "A" is a second key.
    const HashSet<KelvSessionIDTypeNew> sessions{KelvSessionIDTypeNew("a"), KelvSessionIDTypeNew("A"),
                                                 KelvSessionIDTypeNew("a")};
    EXPECT_EQ(sessions.size(), 2U);
}

TEST(Guid, ParsesAndPrints) {
    const Guid guid = Guid::Parse("00112233-4455-6677-8899-AABBCCDDEEFF");
    EXPECT_EQ(CardInstanceIDType(guid).ToString(), "00112233-4455-6677-8899-aabbccddeeff");
    EXPECT_EQ(Guid::Parse("00112233445566778899aabbccddeeff"), guid);
    // Hyphens may be left out altogether, but another character in the place of one is refused, as
    // is a digit beyond f.
    for (const char* bad : {"", "0g112233-4455-6677-8899-aabbccddeeff", "00112233+4455-6677-8899-aabbccddeeff"}) {
        EXPECT_THROW(Guid::Parse(bad), FormatError) << bad;
    }
    EXPECT_NE(Guid::NewGuid(), Guid::NewGuid());
}

TEST(Bitflags, PacksThirtyOneFlagsToAnInteger) {
    // Each int holds 31 flags and leaves its sign bit alone. Flag e sits in Ints[e / 31] at bit e
    // % 31: 30 is bit 30 of the first int, 31 is bit 0 of the second, and 123 is bit 30 of the
    // fourth, the last flag that four ints hold. The sign bit is set beforehand to show that it
    // survives.
    constexpr int kSignBit = std::numeric_limits<int>::min();
    Bitflags<int, 4> flags{{0, kSignBit, 0, 0}};
    EXPECT_TRUE(flags.Enable(30) && flags.Enable(31) && flags.Enable(123));
    // Enable and Disable tell whether they changed anything: 31 is already on and 5 was never on.
    EXPECT_FALSE(flags.Enable(31) || flags.Disable(5));
    EXPECT_THAT(flags.Ints, ElementsAre(1 << 30, kSignBit + 1, 0, 1 << 30));
    EXPECT_TRUE(flags.Disable(31));
    EXPECT_EQ(flags.Ints[1], kSignBit);

    EXPECT_THAT([&] { flags.IsEnabled(-1); }, FailsWith("Negative"));
    EXPECT_THAT([&] { flags.IsEnabled(124); }, FailsWith("Too high, e=124"));
    EXPECT_THAT([&] { flags.Enable(124); }, FailsWith("Too high for writing, e=124"));
}

TEST(EnumNames, NameMembersAndNumberTheRest) {
    enum class Delay { Off = -1, Soon = 5, Late = 90 };
    EXPECT_EQ(EnumName<100>(Delay::Off), "Off");
    EXPECT_EQ(EnumName<100>(Delay::Late), "Late");
    // An enum class has a fixed underlying type, so values without a member are legal and print as
    // their number.
    EXPECT_EQ(EnumName<100>(Delay(6)), "6");
    EXPECT_EQ(EnumName<100>(Delay(-7)), "-7");
    EXPECT_EQ((ParseEnumName<Delay, 100>("Soon")), Delay::Soon);
    EXPECT_EQ((ParseEnumName<Delay, 100>("soon")), std::nullopt);
    EXPECT_EQ((ParseEnumName<Delay, 100>("")), std::nullopt);
    // A limit that a member lies beyond does not compile (a static assertion in both), so no member goes unnamed.
    static_assert(!enum_names::kFitsBelow<Delay, 64> && enum_names::kFitsBelow<Delay, 100>);
}

TEST(Lifetime, DropsCallbacksOnceItEndsOrIsReset) {
    std::vector<int> calls;
    const auto record = [&](int value) { calls.push_back(value); };
    auto lifetime = std::make_unique<Lifetime>();

    const std::function<void(int)> early = lifetime->Bind(record);
    early(1);
    // Reset cuts off what was bound before it, yet the same object can bind again: 2 is dropped
    // and 3 gets through.
    lifetime->Reset();
    const std::function<void(int)> late = lifetime->Bind(record);
    early(2);
    late(3);
    // The bound function may outlive the Lifetime it came from; calling it then does nothing.
    lifetime.reset();
    late(4);
    EXPECT_THAT(calls, ElementsAre(1, 3));
}

TEST(Lifetime, BothEndsWithWhicheverEndsFirstAndWhileStopsARepeatingCallback) {
    // Runs twice so that each side is the first to end once; one ended side is enough to end the
    // combined tokens.
    for (const bool firstEnds : {true, false}) {
        auto first = std::make_unique<Lifetime>();
        auto second = std::make_unique<Lifetime>();
        Lifetime third;
        const LifetimeToken both = Both(*first, *second);
        const LifetimeToken all = both.And(third.Token());
        EXPECT_TRUE(both.Alive());
        EXPECT_TRUE(all.Alive());
        (firstEnds ? first : second).reset();
        EXPECT_FALSE(both.Alive());
        EXPECT_FALSE(all.Alive());
    }
    Lifetime kept;
    Lifetime reset;
    // A token taken before Reset stays ended, even though the Lifetime itself lives on.
    const LifetimeToken ended = reset.Token();
    reset.Reset();
    EXPECT_FALSE(kept.Token().And(ended).Alive());
    // A default token counts as ended, so combining it with a live one gives an ended token.
    EXPECT_FALSE(LifetimeToken().And(kept.Token()).Alive());

    int ticks = 0;
    auto lifetime = std::make_unique<Lifetime>();
    // The first two calls count to 1 and 2 and return true, the third gives 3 < 3, which is false.
    // After the lifetime ends the callback is no longer run, so ticks stays at 3.
    auto tick = lifetime->Token().While([&] { return ++ticks < 3; });
    EXPECT_TRUE(tick());
    EXPECT_TRUE(tick());
    EXPECT_FALSE(tick());
    lifetime.reset();
    EXPECT_FALSE(tick());
    EXPECT_EQ(ticks, 3);
}

TEST(Lifetime, APointerReadsAsNullOnceItsTargetsLifetimeEndsButStillReachesIt) {
    struct Game {
        int Turn = 3;
        Lifetime Running;
        LifetimeToken Token() const { return Running.Token(); }
    } game;
    const LifetimePtr<Game> none;
    EXPECT_FALSE(none);
    EXPECT_EQ(none.Get(), nullptr);

    const LifetimePtr<Game> seen = &game;
    EXPECT_TRUE(seen);
    EXPECT_EQ(seen.Get(), &game);
    game.Running.Reset();
    EXPECT_FALSE(seen);
    EXPECT_EQ(seen.Get(), nullptr);
    // The arrow does not check the lifetime as Get does. This read is valid only because game
    // itself still exists; Reset ended its tokens, not the object.
    EXPECT_EQ(seen->Turn, 3);
}

TEST(ConcurrentCircularBuffer, KeepsTheNewestItemsOldestFirst) {
    ConcurrentCircularBuffer<int> buffer(3);
    for (const int item : {1, 2, 3, 4, 5}) {
        buffer.Add(item);
    }
    EXPECT_THAT(buffer.GetFullBuffer(), ElementsAre(3, 4, 5));
    // After Clear two items sit in a buffer of three, and only those two come back, without
    // leftovers of the earlier round.
    buffer.Clear();
    buffer.Add(7);
    buffer.Add(8);
    EXPECT_THAT(buffer.GetFullBuffer(), ElementsAre(7, 8));
}

TEST(ConcurrentCircularBuffer, LosesNothingBetweenThreads) {
    // The capacity is exactly the 2 x 10,000 items added, so nothing is overwritten and an item
    // lost to a race shows up as a smaller size.
    ConcurrentCircularBuffer<int> buffer(20'000);
    const auto fill = [&] {
        for (int i = 0; i < 10'000; ++i) {
            buffer.Add(i);
        }
    };
    std::thread other(fill);
    fill();
    other.join();
    EXPECT_EQ(buffer.GetFullBuffer().size(), 20'000U);
}

}  // namespace
}  // namespace quorvel
