#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gmock/gmock.h>

#include "client/idle/store/kelv_damaged_files.hpp"
#include "client/idle/store/kelv_local_storage_persistence.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "engine/services/files.hpp"
#include "shared/foundation/core/bytes.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/xml/xml_document.hpp"
#include "shared/idle/core/kelv_ledger.hpp"
#include "shared/idle/player/kelv_advancements.hpp"
#include "shared/idle/player/kelv_dig.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/resources/kelv_resource.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/viewmodels/caches/map_details_cache.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"
#include "tests/support/idle_store/stored_level.hpp"
#include "tests/support/model/builders.hpp"
#include "tests/support/paths.hpp"
#include "tests/support/viewmodels/fake_client.hpp"

// The Idle player and the level in progress that a device of an earlier release kept, kept in the tree, must open in
// every later release. `QUORVEL_KEEP_IDLE=DIR` has the first test write them anew, with the build at hand, into DIR:
// each stored value of the player's bucket as a file named for its key, its text or its bytes as they are stored.

namespace quorvel::test {
namespace {

namespace Store = KelvLocalStoragePersistence;

constexpr int kLevel = 4;
constexpr int kMoney = 37;

class KeptIdle : public testing::Test, public FakeClient {
protected:
    KeptIdle() { Begin(); }
    ~KeptIdle() override {
        Store::Reset();
        KelvPlayerVM::Reset();
    }

    void Begin() {
        KelvDamagedFiles::Reset();
        Store::Reset();
        KelvPlayerVM::Reset();
        SignInAs(1);
    }

    static LocalStorageVM::Bucket Bucket() { return LocalStorageVM::PlayerSpecificBucket(); }

    /// The release's kept files in place of the player's, with the map of their level in the device's cache.
    static void PutKeptFiles(std::string_view release) {
        MapDetails map = MapBuilder::Line(3);
        map.StateForClient = MapState::Public;
        MapDetailsCacheManager::ForceCacheInLocalStorage(std::span(&map, 1));
        for (const auto& file : std::filesystem::directory_iterator(SourceDir() / "tests/client/idle/kept" /
                                                                    ("release-" + std::string(release)))) {
            const Bytes bytes = engine::ReadWholeFile(file.path());
            const std::string key = file.path().stem().string();
            if (file.path().extension() == ".text") {
                Bucket()->SetValue(key, std::string(AsText(bytes)));
            } else {
                Bucket()->SetValue(key, bytes);
            }
        }
    }

    /// The level in progress of the first slot, or null with the reason in `LoadFailure`.
    std::shared_ptr<KelvSession> LoadLevelInProgress() {
        std::shared_ptr<KelvSession> loaded;
        LoadFailure.reset();
        Store::Load(
            Stack, 0, [&](std::shared_ptr<KelvSession> s) { loaded = std::move(s); },
            [&](const std::string& reason) { LoadFailure = reason; });
        Advance();
        return loaded;
    }

    static std::string Text(const std::string& key) { return std::get<std::string>(*Bucket()->GetValueSync(key)); }

    std::optional<std::string> LoadFailure;
};

/// The files that a build of the first release kept before its Idle numbers were written to read back the same.
constexpr std::string_view kEarlierBuild = "208-2026-12-31";

struct ReadNumber {
    const char* What;
    double Read;
    double Written;
};

/// Each number read as the number that its digits name.
void ExpectNumbers(const std::vector<ReadNumber>& numbers) {
    for (const ReadNumber& number : numbers) {
        EXPECT_EQ(number.Read, number.Written) << number.What;
    }
}

/// Each value of the document `before` that `after` lacks or holds otherwise, element by element in order, as
/// "element attribute: before -> after". Numbers, and lists of them, are compared as the numbers that they name.
std::vector<std::string> ValuesLost(std::string_view before, std::string_view after) {
    const XmlDocument older = XmlDocument::Parse(before);
    const XmlDocument newer = XmlDocument::Parse(after);
    const auto numbers = [](std::string_view text) {
        std::vector<std::optional<double>> parsed;
        for (std::size_t start = 0; start <= text.size();) {
            const std::size_t end = std::min(text.find_first_of(",;|= ", start), text.size());
            parsed.push_back(SharedUtility::TryParseDouble(text.substr(start, end - start)));
            start = end + 1;
        }
        return parsed;
    };
    std::vector<std::string> lost;
    std::vector<std::pair<XmlElement, XmlElement>> pending{{older.Root(), newer.Root()}};
    while (!pending.empty()) {
        const auto [was, is] = pending.back();
        pending.pop_back();
        for (const auto& [name, value] : was.Attributes()) {
            const std::optional<std::string_view> now = is.FindAttribute(std::string(name).c_str());
            const auto given = numbers(value);
            const bool numeric = std::ranges::all_of(given, [](const auto& number) { return number.has_value(); });
            if (!now || (numeric ? given != numbers(*now) : value != *now)) {
                lost.push_back(fmt::format("{} {}: {} -> {}", was.Name(), name, value, now.value_or("(none)")));
            }
        }
        const std::vector<XmlElement> wasChildren = was.Children();
        const std::vector<XmlElement> isChildren = is.Children();
        for (std::size_t index = 0; index < wasChildren.size(); ++index) {
            if (index >= isChildren.size() || isChildren[index].Name() != wasChildren[index].Name()) {
                lost.push_back(fmt::format("{} {}: lost", was.Name(), wasChildren[index].Name()));
            } else {
                pending.emplace_back(wasChildren[index], isChildren[index]);
            }
        }
    }
    return lost;
}

TEST_F(KeptIdle, WriteTheIdleFilesOfThisBuild) {
    const char* folder = std::getenv("QUORVEL_KEEP_IDLE");
    if (folder == nullptr) {
        GTEST_SKIP() << "QUORVEL_KEEP_IDLE names no folder to write into";
    }
    KelvPlayerVM::Create();
    const auto session = StartStoredLevel(kLevel, 0);
    session->SP().Money = kMoney;
    Store::SetIsDirty(true);
    Store::SaveIfDirty(session, 0, "kept", true);
    KelvPlayerVM::Save("kept", true);

    const std::filesystem::path to(folder);
    std::filesystem::remove_all(to);
    std::filesystem::create_directories(to);
    for (const std::string& key : Bucket()->EnumerateKeys()) {
        const StoredValue value = *Bucket()->GetValueSync(key);
        if (const auto* text = std::get_if<std::string>(&value)) {
            engine::WriteFileAtomically(to / (key + ".text"), AsBytes(*text));
        } else {
            engine::WriteFileAtomically(to / (key + ".bytes"), std::get<Bytes>(value));
        }
    }
}

TEST_F(KeptIdle, TheFirstReleasesPlayerAndLevelInProgressOpen) {
    PutKeptFiles("208");
    Begin();

    ASSERT_NE(KelvPlayerVM::CurrentOrNull(), nullptr);
    const std::shared_ptr<KelvSession> loaded = LoadLevelInProgress();
    ASSERT_TRUE(loaded) << LoadFailure.value_or("");
    EXPECT_EQ(loaded->LevelID, KelvLevelIDType(kLevel));
    EXPECT_EQ(loaded->SP().Money, kMoney);
    EXPECT_THAT(Popups, testing::IsEmpty());
}

// An earlier build of the first release wrote each number in fifteen digits, where this one writes as many as it takes
// to read back the same number: each is read as the number that its digits name.
TEST_F(KeptIdle, AnEarlierBuildsPlayerAndLevelInProgressOpenWithEveryValue) {
    PutKeptFiles(kEarlierBuild);
    const std::vector<std::string> keys{"KelvPlayer", "KelvSession_0", "KelvLevel_0"};
    std::vector<std::string> kept;
    for (const std::string& key : keys) {
        kept.push_back(Text(key));
    }
    Begin();

    const KelvPlayer* player = KelvPlayerVM::CurrentOrNull();
    ASSERT_NE(player, nullptr);
    const KelvAP& speed = player->AP.at(KelvAPType::SmelterSpeed);
    ExpectNumbers({{"available AP", player->AvailableAP, 33.3333333333333},
                   {"AP earned", player->TotalAPEarned, 142.857142857143},
                   {"session age", player->TotalSessionAge, 12342.8571428571},
                   {"smelter speed", speed.Value, 0.333333333333333},
                   {"AP to unlock it", speed.APSpentToUnlock, 3.33333333333333},
                   {"AP upgrading it", speed.TotalAPSpentUpgrading, 6.66666666666667}});
    EXPECT_EQ(speed.TimesUpgraded, 2);
    EXPECT_EQ(player->APResets, 2);
    EXPECT_EQ(player->TotalBP, 5);
    // The automatic behaviours that the player turned off, written as 0, and the others on, written as nothing.
    EXPECT_FALSE(player->AutoSmelt);
    EXPECT_FALSE(player->AutoDig);
    EXPECT_TRUE(player->AutoConquer);
    EXPECT_EQ(player->LastDeviceToken, "kept-device");
    ASSERT_TRUE(player->ActiveDigSiteOpt);
    EXPECT_EQ(player->ActiveDigSiteOpt->LocationAndLevel, "Peru in Test Level");
    EXPECT_THAT(player->ActiveDigSiteOpt->Probabilities,
                testing::ElementsAre(testing::Pair(KelvArtifactRarity::Common, 0.666666666666667),
                                     testing::Pair(KelvArtifactRarity::Rare, 0.333333333333333)));
    EXPECT_EQ(player->ActiveDigSiteOpt->DigDuration, TimeSpan::FromMilliseconds(333'333));

    const std::shared_ptr<KelvSession> loaded = LoadLevelInProgress();
    ASSERT_TRUE(loaded) << LoadFailure.value_or("");
    EXPECT_EQ(loaded->LevelID, KelvLevelIDType(kLevel));
    const KelvSessionPlayer& sp = loaded->SP();
    // Armies, the sum of a tenth and a fifth, and the army camp's share of them were written as three tenths.
    ExpectNumbers({{"age", loaded->Age, 8.57142857142857},
                   {"time warped", loaded->TotalWarp, 0.111111111111111},
                   {"money", sp.Money, 333.333333333333},
                   {"armies", sp.Armies, 0.3},
                   {"tin", sp.Resources.at(KelvResourceType::Tin), 0.666666666666667},
                   {"money from territories", sp.MoneySources.at(KelvMoneySource::Territories), 333.333333333333},
                   {"armies from camps", sp.ArmySources.at(KelvArmySource::ArmyCamp), 0.3},
                   {"last automatic sale", sp.AutoSellLastRanAt, 0.142857142857143},
                   {"last automatic mercenaries", sp.AutoMercenaryLastRanAt, 0.285714285714286},
                   {"last automatic market buy", sp.AutoMarketBuy, 0.428571428571429},
                   {"last automatic mortar", sp.AutoMortarLastRanAt, 0.571428571428571},
                   {"age last drafted", sp.AgeLastDrafted, 0.714285714285714},
                   {"armies saved from joint strikes", sp.ArmiesSavedFromJointStrike, 1.66666666666667},
                   {"armies saved by hospitals", sp.ArmiesSavedFromHospitals, 2.33333333333333},
                   {"mortar damage", sp.DamageDoneByMortars, 3.66666666666667},
                   {"market profit", sp.ProfitEarnedFromMarkets, 4.33333333333333},
                   {"crafter bonus", sp.CrafterBonusUntil.value_or(-1), 11.1111111111111},
                   {"smelter bonus", sp.SmelterBonusUntil.value_or(-1), 22.2222222222222},
                   {"ore bonus", sp.OreBonusUntil.value_or(-1), 44.4444444444444}});
    EXPECT_THAT(Popups, testing::IsEmpty());

    // Nothing else of the older files is lost: written again by this build, every value that they held is there.
    KelvPlayerVM::Save("again", true);
    Store::SessionStarted(loaded, 0);
    for (std::size_t file = 0; file < keys.size(); ++file) {
        EXPECT_THAT(ValuesLost(kept[file], Text(keys[file])), testing::IsEmpty()) << keys[file];
    }
}

#ifdef QUORVEL_RECORDS_NEXT
// In the build of the next release only, whose Idle player, levels and levels in progress hold a field more each: the
// kept files are read with the fields at their defaults, written again with them, and read back by them.

TEST_F(KeptIdle, TheFirstReleasesFilesAreWrittenAgainWithTheNextReleasesFieldsAndReadBackByThem) {
    const auto text = [](const std::string& key) { return std::get<std::string>(*Bucket()->GetValueSync(key)); };
    struct Kept {
        std::string Key;
        std::string Field;
    };
    const std::vector<Kept> files{{"KelvPlayer", "PlayerIDAgain=\"1\""},
                                  {"KelvSession_0", "IDAgain=\"mgcaZcdZUSKfr3uP\""},
                                  {"KelvLevel_0", fmt::format("LevelIDAgain=\"{}\"", kLevel)}};
    PutKeptFiles("208");
    for (const Kept& file : files) {
        EXPECT_THAT(text(file.Key), testing::Not(testing::HasSubstr("Again="))) << file.Key << " is of the older form";
    }
    Begin();
    ASSERT_NE(KelvPlayerVM::CurrentOrNull(), nullptr);
    const std::shared_ptr<KelvSession> loaded = LoadLevelInProgress();
    ASSERT_TRUE(loaded) << LoadFailure.value_or("");

    KelvPlayerVM::Save("next", true);
    Store::SessionStarted(loaded, 0);
    for (const Kept& file : files) {
        EXPECT_THAT(text(file.Key), testing::HasSubstr(file.Field)) << file.Key;
    }
    std::vector<std::pair<std::string, StoredValue>> written;
    for (const std::string& key : Bucket()->EnumerateKeys()) {
        written.emplace_back(key, *Bucket()->GetValueSync(key));
    }
    Begin();
    ASSERT_NE(KelvPlayerVM::CurrentOrNull(), nullptr);
    const std::shared_ptr<KelvSession> again = LoadLevelInProgress();
    ASSERT_TRUE(again) << LoadFailure.value_or("");
    EXPECT_EQ(again->SP().Money, kMoney);
    EXPECT_THAT(Popups, testing::IsEmpty());

    // Each field is read, not passed over: a copy that is not its record's own value sets the file aside.
    for (const Kept& file : files) {
        for (const auto& [key, value] : written) {
            Bucket()->SetValue(key, value);
        }
        std::string altered = text(file.Key);
        altered.replace(altered.find(file.Field), file.Field.size(),
                        file.Field.substr(0, file.Field.find('=')) + "=\"9\"");
        Bucket()->SetValue(file.Key, altered);
        Begin();
        const bool playerRead = KelvPlayerVM::CurrentOrNull() != nullptr;
        const bool levelRead = playerRead && LoadLevelInProgress() != nullptr;
        EXPECT_FALSE(playerRead && levelRead) << file.Key << " with another copy was read";
    }
}
#endif

}  // namespace
}  // namespace quorvel::test
