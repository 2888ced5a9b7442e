/*
 * Checks the helpers over lists, dictionaries and sets, then joining, parsing and casting. Two
 * rules run through the cases: results keep the order of their input, with the first of equal
 * elements winning, and an operation that throws leaves its collection as it was. Several cases
 * check the second rule indirectly, by going on with the same collection after the failure.
 */
#include <cmath>
#include <limits>

#include <gmock/gmock.h>

#include "shared/foundation/collections/casts.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/joins.hpp"
#include "shared/foundation/collections/sequences.hpp"

namespace quorvel {
namespace {

using namespace SharedUtility;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;
using testing::StrEq;
using testing::ThrowsMessage;

// Name tells apart items whose Key is equal, which makes the order among them visible.
struct Item {
    char Name;
    int Key;
};

bool IsEven(int number) {
    return number % 2 == 0;
}

TEST(Sequences, SortsAreStableAndAskForEachKeyOnce) {
    std::vector<Item> items;
    for (char name = 'a'; name <= 'z'; ++name) {
        // The code of a is 97, so a, c, e and so on get key 1, while b, d, f get key 0 and sort
        // first.
        items.push_back({name, name % 2});
    }
    const auto names = [](const std::vector<Item>& sorted) {
        const auto letters = Select(sorted, &Item::Name);
        return std::string(letters.begin(), letters.end());
    };
    int calls = 0;
    // The comma expression counts the call and then returns the key. One call per item means that
    // keys are computed up front, not during comparisons.
    EXPECT_EQ(names(OrderBy(items, [&](const Item& item) { return ++calls, item.Key; })), "bdfhjlnprtvxzacegikmoqsuwy");
    EXPECT_EQ(calls, 26);
    // Descending order reverses the keys but not the ties: a still comes before c.
    EXPECT_EQ(names(OrderByDescending(items, &Item::Key)), "acegikmoqsuwybdfhjlnprtvxz");
}

TEST(Sequences, ExtremesKeepTheFirstOfEqualKeys) {
    const std::vector<Item> items = {{'a', 3}, {'b', 7}, {'c', 7}, {'d', 1}, {'e', 1}};
    const std::vector<Item> none;
    EXPECT_EQ(MaxSelectorOrDefault(items, &Item::Key)->Name, 'b');
    EXPECT_EQ(MinSelectorOrDefault(items, &Item::Key)->Name, 'd');
    // The result is a pointer to the element found, and null when there is none.
    EXPECT_EQ(MaxSelectorOrDefault(none, &Item::Key), nullptr);
    EXPECT_EQ(MaxOrZero(none, &Item::Key), 0);
    // NaN is passed over, even in first place. The answer is -2 and not 0, as zero stands in only
    // when there is nothing to compare.
    EXPECT_EQ(MaxOrZero(std::vector{NAN, -5.f, NAN, -2.f}, std::identity()), -2);
}

TEST(Sequences, SearchesReportAMissAsAsked) {
    const std::vector odd = {1, 3};
    EXPECT_THROW(First(odd, IsEven), std::runtime_error);
    EXPECT_THROW(FirstIndexWhere(odd, IsEven), std::runtime_error);
    EXPECT_THROW(IndexOfOrThrow(odd, 2), std::runtime_error);
    EXPECT_EQ(IndexOf(odd, 2), -1);
    EXPECT_EQ(IndexOf(odd, 3), 1);
    EXPECT_THAT(IndexesWhere(std::vector{2, 1, 4}, IsEven), ElementsAre(0, 2));
    EXPECT_EQ(AllOrNone(odd, IsEven), false);
    EXPECT_EQ(AllOrNone(std::vector{2, 4}, IsEven), true);
    // A mixed list gives nullopt, and an empty one counts as none, so it gives false.
    EXPECT_EQ(AllOrNone(std::vector{2, 1}, IsEven), std::nullopt);
    EXPECT_EQ(AllOrNone(std::vector<int>{}, IsEven), false);
}

TEST(Sequences, FailedEditsChangeNothing) {
    std::vector list = {1, 2, 2, 3};
    EXPECT_THROW(RemoveOne(list, 9), std::out_of_range);
    // Index 4 equals the size, one past the last element.
    EXPECT_THROW(RemoveAtAndGet(list, 4), std::out_of_range);
    // Only the first 2 goes, leaving 1, 2, 3.
    RemoveOne(list, 2);
    // Elements whose selector gives nullopt are taken out of list itself. The others yield 1 / 2 =
    // 0 and 3 / 2 = 1.
    const auto halves = SelectAndRemoveNulls(list, [](int n) { return n == 2 ? std::nullopt : std::optional(n / 2); });
    EXPECT_THAT(halves, ElementsAre(0, 1));
    EXPECT_THAT(list, ElementsAre(1, 3));

    std::deque queue = {1, 2};
    EXPECT_THROW(DequeueMany(queue, 3), AssertFailedException);
    // With false the call takes what there is. Getting both elements also proves that the failed
    // call before it removed nothing.
    EXPECT_THAT(DequeueMany(queue, 3, false), ElementsAre(1, 2));
    EXPECT_THAT(queue, IsEmpty());
}

TEST(Dictionaries, WalksChangeValuesInPlace) {
    Dictionary<int, int> totals = {{9, 1}, {2, 2}};
    for (int& total : Values(totals)) {
        total *= 10;
    }
    // The pair is a copy, but its second part refers to the stored value, so the sum lands in the
    // dictionary: 1 * 10 + 9 = 19 and 2 * 10 + 2 = 22.
    for (auto [key, total] : Entries(totals)) {
        total += key;
    }
    EXPECT_THAT(totals, ElementsAre(Pair(9, 19), Pair(2, 22)));
    EXPECT_THAT(ToVector(Keys(totals)), ElementsAre(9, 2));
}

TEST(Dictionaries, RemovalKeepsOrderAndLookups) {
    Dictionary<int, std::string> names = {{5, "five"}, {4, "four"}, {3, "three"}, {2, "two"}, {1, "one"}};
    EXPECT_EQ(RemoveWhere(names, [](const auto& entry) { return IsEven(entry.first); }), 2);
    EXPECT_EQ(GetAndRemove(names, 3), "three");
    EXPECT_THROW(GetAndRemove(names, 3), std::out_of_range);
    EXPECT_THAT(names, ElementsAre(Pair(5, "five"), Pair(1, "one")));
    // Key 1 has moved from fifth place to second, and lookup must still find it after the
    // removals.
    EXPECT_EQ(names.at(1), "one");

    HashSet<int> set = {3, 2, 1};
    RemoveWhere(set, IsEven);
    EXPECT_THAT(set, ElementsAre(3, 1));
    EXPECT_THROW(AddNonExistant(set, 3), AssertFailedException);
}

TEST(Dictionaries, TotalsWrapAndFactoriesRunOnlyOnAMiss) {
    Dictionary<int, int> totals;
    AddTo(totals, 1, std::numeric_limits<int>::max());
    // The sum wraps from the largest int to the smallest instead of failing.
    AddTo(totals, 1, 1);
    // The factory throws if it is run, so getting a value back proves that it was not.
    EXPECT_EQ(GetOrAdd(totals, 1, []() -> int { throw std::logic_error("called"); }), std::numeric_limits<int>::min());
    EXPECT_THROW(GetOrAdd(totals, 2, []() -> int { throw std::logic_error("called"); }), std::logic_error);
    // A factory that throws must not leave a half-made entry behind.
    EXPECT_FALSE(totals.contains(2));
}

TEST(Dictionaries, BuildersDifferOnRepeatedKeys) {
    const std::vector<Item> items = {{'b', 1}, {'b', 2}, {'a', 3}};
    EXPECT_THROW(ToDictionary(items, &Item::Name), std::invalid_argument);
    // The first value for b is kept and the later one is ignored.
    EXPECT_THAT(ToDictionaryIgnoreDuplicates(items, &Item::Name, &Item::Key), ElementsAre(Pair('b', 1), Pair('a', 3)));
    EXPECT_EQ(GroupBy(items, &Item::Name).front().second.size(), 2u);
    // The second argument is the number given to the first element.
    EXPECT_THAT(ToDictionaryOfIndexes(std::vector{7, 5}, 1), ElementsAre(Pair(7, 1), Pair(5, 2)));
    // The result is a set difference: both 2s go, and the repeated 1 appears once.
    EXPECT_THAT(ExceptOne(std::vector{1, 2, 2, 3, 1}, 2), ElementsAre(1, 3));

    EXPECT_THAT(ToDictionaryWithMessageOnConflict(std::vector<Item>{{'a', 1}, {'b', 2}}, &Item::Key, &Item::Name),
                ElementsAre(Pair(1, 'a'), Pair(2, 'b')));
    EXPECT_THAT([&] { ToDictionaryWithMessageOnConflict(items, &Item::Name, &Item::Key); },
                ThrowsMessage<std::runtime_error>(StrEq("Duplicate key b newvalue=2 existingvalue=1")));
    const std::string named = "x";
    // A null pointer prints as nothing and any other as the text it points to, so the message ends
    // right after the equals sign.
    const std::vector<std::pair<int, const std::string*>> absent = {{1, nullptr}, {1, &named}};
    EXPECT_THAT(
        [&] {
            ToDictionaryWithMessageOnConflict(absent, &std::pair<int, const std::string*>::first,
                                              &std::pair<int, const std::string*>::second);
        },
        ThrowsMessage<std::runtime_error>(StrEq("Duplicate key 1 newvalue=x existingvalue=")));
}

enum class Shade : std::uint8_t { Light = 1, Dark = 2 };

TEST(Joins, ElementsPrintInTheirStoredForms) {
    // Doubles print with up to 15 significant digits, and small ones with a two-digit exponent.
    EXPECT_EQ(JoinToStrings(std::vector{1.0 / 3, 100.0, 1e-5}, ", "), "0.333333333333333, 100, 1E-05");
    // Without a separator the entries run together. A value with no name prints as its number, and
    // an empty optional as nothing.
    EXPECT_EQ(JoinToStrings(Dictionary<Shade, std::optional<int>>{{Shade::Dark, 1}, {Shade{7}, std::nullopt}}),
              "[Dark, 1][7, ]");
}

TEST(Joins, APairSplitsAtTheFirstSeparator) {
    const auto copy = [](std::string_view text) { return std::string(text); };
    EXPECT_THAT(ParseKeyValuePair("a:b:c", ':', copy, copy), Pair("a", "b:c"));
    EXPECT_THROW(ParseKeyValuePair("abc", ':', copy, copy), AssertFailedException);
}

TEST(Joins, EnumerationsParseByNameOrNumber) {
    EXPECT_EQ(EnumTryParse<Shade>(" Dark "), Shade::Dark);
    // Names in a list are combined: 1 and 2 give 3, which has no name of its own.
    EXPECT_EQ(EnumTryParse<Shade>("Light, Dark"), Shade{3});
    EXPECT_EQ(EnumTryParse<Shade>("200"), Shade{200});
    // Case matters, blank text and a trailing comma are refused, and numbers must fit the one-byte
    // underlying type.
    for (const char* text : {"dark", "", " ", "256", "-1", "Light,"}) {
        EXPECT_EQ(EnumTryParse<Shade>(text), std::nullopt) << text;
    }
}

struct Animal {
    // The virtual destructor makes the type polymorphic, so a cast through the base can find the
    // real class at run time.
    virtual ~Animal() = default;
};
struct Cat : Animal {};
struct Dog : Animal {};

TEST(Casts, AWrongTypeIsNamed) {
    const std::shared_ptr<const Animal> cat = std::make_shared<Cat>();
    EXPECT_EQ(SharedUtility::As<Cat>(cat), cat);
    // The message names the object's real class, Cat, and not the Animal it is passed as or the
    // Dog asked for.
    EXPECT_THAT([&] { SharedUtility::As<Dog>(*cat); }, ThrowsMessage<AssertFailedException>("Passed object is Cat"));
}

}  // namespace
}  // namespace quorvel
