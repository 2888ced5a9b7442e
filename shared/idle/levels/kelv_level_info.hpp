#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/time_span.hpp"
#include "shared/idle/resources/kelv_resource.hpp"

namespace quorvel {

/// The catalogue of the built-in Idle levels: the path from the tutorial, the hardened variants (id + 10000) and
/// the levels offered only after super-ascending.
struct KelvLevelInfo {
    static constexpr int HighestLevelID = 32;
    static constexpr double LevelOreRewardMultiplier = 0.3;

    KelvLevelIDType ID;
    int LevelRevision = 0;
    std::string Name;
    /// The level document, LZMA-compressed and in base64; absent when it is fetched from the server.
    std::optional<std::string> LevelXmlCompressed;
    TimeSpan TimeEstimate;
    double BaseAPValue = 0;
    MapIDType MapID;
    int MapRevision = 0;
    bool SuperAscendOnly = false;

    static const std::vector<KelvLevelInfo>& All();
    static std::vector<KelvLevelInfo> List(bool hasSuperAscended);
    /// Levels below 10000, the tutorial included.
    static std::vector<KelvLevelInfo> Path(bool includeSA);
    static bool IsPath(KelvLevelIDType levelID) { return levelID.GetValue() < 10000; }
    static const KelvLevelInfo* TryGetLevelByID(KelvLevelIDType id);
    /// Throws "No level " and the id.
    static const KelvLevelInfo& GetLevelByID(KelvLevelIDType id);
    static std::optional<KelvLevelIDType> NextLevelID(KelvLevelIDType levelID, bool includeSA);
    /// The base level of a hardened one.
    static std::optional<KelvLevelIDType> PreviousLevelID(KelvLevelIDType levelID);
    /// For levels 6 to 28: the goal in days and the ore whose production a win within it raises for good.
    static const Dictionary<KelvLevelIDType, std::pair<double, KelvResourceType>>& LevelOreReward();
    static const std::string& LevelOreRewardString(KelvResourceType ore);

    std::optional<std::string> EmbeddedLevelXml() const;
    /// For developers: the level builder's file of this level, "<id>.xml" in the builder's folder. A missing file
    /// throws the file system's error.
    std::string BuilderXml() const;
    /// Where the level builder keeps its files; `quorvel-idle-levels xml DIR` writes the shipped ones there.
    static void SetBuilderFolder(std::filesystem::path folder);
    static const std::filesystem::path& BuilderFolder();
    std::string ToString() const;
};

}  // namespace quorvel
