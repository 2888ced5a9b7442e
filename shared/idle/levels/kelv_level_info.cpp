/*
 * Puts together the catalogue of levels from the titles, the map table, the time estimates and the
 * built-in documents. Build makes it once, and the lists, the lookup by id and the steps to the
 * next or previous level all read that one copy. A hardened level has the id of its base level
 * plus 10000, and much of the code tells the two apart by that number alone. Further down come the
 * ore goals of levels 6 to 28 and the two sources of a level's document, the built-in one and the
 * builder's folder.
 */
#include "shared/idle/levels/kelv_level_info.hpp"

#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <fmt/format.h>

#include "shared/foundation/bytes/bytes.hpp"
#include "shared/foundation/codecs/compression_utility.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/idle/levels/kelv_level_documents.hpp"
#include "shared/protocol/idle/kelv_level_titles.hpp"

namespace quorvel {
namespace {

struct Row {
    int ID;
    int Map;
    int MapRevision;
};

// The map of each path level. The challenges play the same maps: challenge k is level k + 1.
constexpr Row kMaps[] = {
    {1, 70306, 112},
    {2, 11704, 46},
    {3, 44886, 11},
    {4, 56007, 100},
    {5, 41941, 321},
    {6, 34519, 228},
    {7, 85010, 14},
    {8, 45151, 22},
    {9, 36812, 64},
    {10, 42171, 45},
    {11, 69050, 16},
    {12, 87001, 9},
    {13, 69850, 24},
    {14, 61453, 38},
    {15, 66857, 12},
    {16, 64339, 17},
    {17, 66846, 8},
    {18, 19414, 31},
    {19, 59541, 13},
    {20, 60533, 19},
    {21, 47062, 27},
    {22, 80825, 11},
    {23, 41172, 35},
    {24, 34083, 21},
    {25, 33722, 44},
    {26, 64388, 15},
    {27, 52140, 26},
    {28, 68944, 18},
    {29, 53047, 23},
    {30, 34854, 29},
    {31, 24591, 40},
    {32, 86234, 183},
    {33, 78129, 69},
    // Those after it until the last replay large maps of the main game.
    {34, 16114, 90},
    {35, 39143, 42},
    {36, 30624, 20},
    {37, 19785, 7},
    {38, 40066, 13},
    {39, 10211, 90},
    {40, 57300, 118},
    {41, 16021, 54},
    {42, 12501, 5},
    {43, 94888, 35},
    {44, 35450, 94},
    {45, 14451, 53},
    {46, 10895, 26},
    {47, 329, 32},
    {48, 69, 2},
    {49, 54590, 58},
};

// Takes the base id, never a hardened one. A title whose level has no row throws here, which stops
// the whole catalogue from being built.
const Row& MapOf(int id) {
    for (const Row& row : kMaps) {
        if (row.ID == id) {
            return row;
        }
    }
    throw std::out_of_range(fmt::format("No map for level {}", id));
}

// Days of play that the pinned levels are estimated at, and those between. Levels 6 to 28 stay close above their ore
// goals, which a player who plays well beats; from there the estimates grow geometrically to the last of the path.
constexpr double kPathDays[] = {0,    0,    0,     0,     0,    0,    1.75, 1.785, 1.82,  2.11,
                                3.26, 5.3,  5.69,  5.8,   6.7,  7.72, 8.76, 9.47,  10.64, 11.6,
                                12.7, 13.2, 13.97, 14.25, 14.5, 14.8, 15.1, 15.4,  15.7};

// Gives hours for a base id. Constants divided by 3.6e6 are milliseconds, and those in kPathDays
// are days.
double EstimateHours(int id) {
    const auto between = [](double fromHours, double toHours, int from, int to, int id) {
        // Grows by the same factor at each step, meeting both ends exactly. From level 2 at about
        // 16.47 hours to level 5 at 41.17 the ratio is 2.5, so each step multiplies by its cube
        // root, about 1.357, and level 3 gets about 22.35. The cast keeps the exponent from being
        // cut to 0 by integer division.
        return fromHours * std::pow(toHours / fromHours, static_cast<double>(id - from) / (to - from));
    };
    if (id == 1) {
        return 780000 / 3.6e6;
    }
    if (id <= 5) {
        return between(59280000 / 3.6e6, 148200000 / 3.6e6, 2, 5, id);
    }
    if (id <= 28) {
        // The index is the level's id, so the zeros at 0 to 5 only fill places that the branches
        // above have already dealt with. Level 6 gives 1.75 * 24 = 42 hours.
        return kPathDays[id] * 24;
    }
    if (id <= 32) {
        // Starts from level 28's own estimate so that the curve joins the table without a jump.
        return between(kPathDays[28] * 24, 4560000000 / 3.6e6, 28, 32, id);
    }
    // A separate curve that starts lower, at 500 hours for level 33, against about 1267 for level
    // 32.
    return between(1800000000 / 3.6e6, 171428571429 / 3.6e6, 33, 49, id);
}

std::optional<std::string_view> EmbeddedDocument(int id) {
    for (const KelvLevelDocuments::Entry& entry : KelvLevelDocuments::Levels()) {
        if (entry.ID == id) {
            return entry.Compressed;
        }
    }
    return std::nullopt;
}

std::vector<KelvLevelInfo> Build() {
    std::vector<KelvLevelInfo> all;
    // Counts every title, hardened ones included, so reordering or inserting titles changes the
    // BaseAPValue of those that follow.
    int position = 0;
    for (const KelvLevelTitle& title : KelvLevelTitle::All()) {
        const int id = title.ID.GetValue();
        const bool hardened = id > 10000;
        // Level 10007 has base 7: it plays the same map as level 7 and is estimated at three times
        // its hours.
        const int base = hardened ? id - 10000 : id;
        const Row& map = MapOf(base);
        KelvLevelInfo info;
        info.ID = title.ID;
        info.LevelRevision = id == 1 ? 1 : 19;
        info.Name = std::string(title.Name);
        info.SuperAscendOnly = base >= 33;
        const double hours = EstimateHours(base) * (hardened ? 3 : 1);
        info.TimeEstimate = TimeSpan::FromMilliseconds(std::round(hours * 3.6e6));
        info.MapID = MapIDType(map.Map);
        info.MapRevision = map.MapRevision;
        // Looked up by the full id and not by base, since a hardened level has a document of its
        // own. Without one the field stays unset.
        if (const auto document = EmbeddedDocument(id)) {
            info.LevelXmlCompressed = std::string(*document);
        }
        // Needs TimeEstimate and SuperAscendOnly, so both must be set first. An estimate of 38
        // hours at position 10 gives 38 * 20 / 19 = 40, less 2% for the position, 39.2; if the
        // level is SuperAscendOnly a quarter of that is left, 9.8.
        info.BaseAPValue =
            info.TimeEstimate.TotalHours() * 20 / 19 * (1 - 0.002 * position) * (info.SuperAscendOnly ? 0.25 : 1);
        all.push_back(std::move(info));
        ++position;
    }
    return all;
}

}  // namespace

// The list never changes once built, which lets TryGetLevelByID hand out pointers into it.
const std::vector<KelvLevelInfo>& KelvLevelInfo::All() {
    static const std::vector<KelvLevelInfo> all = Build();
    return all;
}

std::vector<KelvLevelInfo> KelvLevelInfo::List(bool hasSuperAscended) {
    std::vector<KelvLevelInfo> list;
    for (const KelvLevelInfo& info : All()) {
        if (hasSuperAscended || !info.SuperAscendOnly) {
            list.push_back(info);
        }
    }
    return list;
}

std::vector<KelvLevelInfo> KelvLevelInfo::Path(bool includeSA) {
    std::vector<KelvLevelInfo> path;
    for (const KelvLevelInfo& info : All()) {
        // Hardened levels have ids above 10000, so this bound leaves them out, whereas List keeps
        // them.
        if (info.ID.GetValue() <= 9999 && (includeSA || !info.SuperAscendOnly)) {
            path.push_back(info);
        }
    }
    return path;
}

const KelvLevelInfo* KelvLevelInfo::TryGetLevelByID(KelvLevelIDType id) {
    // Maps each id to its place in All(), built on the first lookup. If an id occurred twice,
    // emplace would keep the first.
    static const Dictionary<KelvLevelIDType, std::size_t> byID = [] {
        Dictionary<KelvLevelIDType, std::size_t> index;
        for (std::size_t i = 0; i < All().size(); ++i) {
            index.emplace(All()[i].ID, i);
        }
        return index;
    }();
    const auto found = byID.find(id);
    return found == byID.end() ? nullptr : &All()[found->second];
}

const KelvLevelInfo& KelvLevelInfo::GetLevelByID(KelvLevelIDType id) {
    const KelvLevelInfo* info = TryGetLevelByID(id);
    if (!info) {
        throw std::runtime_error(fmt::format("No level {}", id.GetValue()));
    }
    return *info;
}

std::optional<KelvLevelIDType> KelvLevelInfo::NextLevelID(KelvLevelIDType levelID, bool includeSA) {
    // Which level is last depends on includeSA, because the path without it leaves out the levels
    // from 33 on. Hardened levels have no next one.
    if (levelID.GetValue() > 9999 || levelID == Path(includeSA).back().ID) {
        return std::nullopt;
    }
    // Relies on the ids of the path rising by one without gaps.
    return KelvLevelIDType(levelID.GetValue() + 1);
}

std::optional<KelvLevelIDType> KelvLevelInfo::PreviousLevelID(KelvLevelIDType levelID) {
    if (levelID.GetValue() > 9999) {
        // The level before a hardened one is its base, so 10007 leads back to 7 and not to 10006.
        // The check refuses 10000, which would give level 0.
        Assert::Fatal(levelID.GetValue() > 10000, "id");
        return KelvLevelIDType(levelID.GetValue() - 10000);
    }
    if (levelID.GetValue() == 1) {
        return std::nullopt;
    }
    return KelvLevelIDType(levelID.GetValue() - 1);
}

namespace {

/// Levels 6 to 28 in the order of the path, each with the goal in days and the ore of the same place in the list.
Dictionary<KelvLevelIDType, std::pair<double, KelvResourceType>> BuildLevelOreReward() {
    static constexpr double kGoals[] = {1.15,  1.26,  1.31,  2.07,  3.2,  5.2,   5.58,  5.61,  6.57,  7.57,  8.59, 9.28,
                                        10.43, 11.38, 12.47, 12.92, 13.7, 13.34, 13.39, 12.79, 11.94, 12.56, 12.82};
    std::vector<KelvLevelIDType> levels;
    for (const KelvLevelInfo& info : KelvLevelInfo::Path(false)) {
        if (info.ID.GetValue() >= 6 && info.ID.GetValue() <= 28) {
            levels.push_back(info.ID);
        }
    }
    std::vector<KelvResourceType> ores;
    for (const KelvResource& resource : KelvResource::All()) {
        if (resource.Kind == KelvResourceKind::Ore) {
            ores.push_back(resource.ID);
        }
    }
    // Levels, ores and goals are matched by place alone, so their counts must agree: 23 of each.
    // Adding an ore calls for another level in the range and another goal. Equal counts do not
    // show a changed order, which would silently pair them differently.
    Assert::Fatal(levels.size() == ores.size(), "Resource count");
    Assert::Fatal(ores.size() == std::size(kGoals), "goals");
    Dictionary<KelvLevelIDType, std::pair<double, KelvResourceType>> rewards;
    for (std::size_t k = 0; k < levels.size(); ++k) {
        rewards.emplace(levels[k], std::pair(kGoals[k], ores[k]));
    }
    return rewards;
}

}  // namespace

const Dictionary<KelvLevelIDType, std::pair<double, KelvResourceType>>& KelvLevelInfo::LevelOreReward() {
    static const auto table = BuildLevelOreReward();
    return table;
}

const std::string& KelvLevelInfo::LevelOreRewardString(KelvResourceType ore) {
    // Keeps the index below within the list, whose 23 texts stand in the order of the ores' enum
    // values: value 1 gets LevelOreReward_1.
    Assert::Fatal(KelvResource::IsOre(ore), "Not ore");
    // Every mine asks for its ore's at every step.
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> all;
        for (int number = 1; number <= 23; ++number) {
            all.push_back(fmt::format("LevelOreReward_{}", number));
        }
        return all;
    }();
    return texts[static_cast<std::size_t>(ore) - 1];
}

std::optional<std::string> KelvLevelInfo::EmbeddedLevelXml() const {
    if (!LevelXmlCompressed) {
        return std::nullopt;
    }
    // Unpacks again on every call, so a caller that needs the text often should keep it. The order
    // is fixed: base64 comes off first, then the compression.
    return CompressionUtility::DecompressString(SharedUtility::FromBase64String(*LevelXmlCompressed));
}

namespace {

// The default folder is a relative path, so it is looked for from the working directory until
// SetBuilderFolder names another.
struct Builder {
    std::filesystem::path Folder = "idle-levels";
};

}  // namespace

void KelvLevelInfo::SetBuilderFolder(std::filesystem::path folder) {
    RunState<Builder>().Folder = std::move(folder);
}

const std::filesystem::path& KelvLevelInfo::BuilderFolder() {
    return RunState<Builder>().Folder;
}

// Reads the file afresh each time, so an edited level is picked up by the next call. Unlike
// EmbeddedLevelXml, it throws when there is no document.
std::string KelvLevelInfo::BuilderXml() const {
    const std::filesystem::path file = BuilderFolder() / fmt::format("{}.xml", ID.GetValue());
    // Binary mode keeps the bytes as they are, without translating line ends.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw std::filesystem::filesystem_error("Cannot open the level builder's file", file,
                                                std::make_error_code(std::errc::no_such_file_or_directory));
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string KelvLevelInfo::ToString() const {
    // The qualified name is needed because this member hides the namespace's ToString.
    return fmt::format("{} Name={} Time={}", ID.GetValue(), Name, quorvel::ToString(TimeEstimate));
}

}  // namespace quorvel
