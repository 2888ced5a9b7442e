#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/bytes.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/protocol/idle/kelv_enums.hpp"

namespace quorvel {

class BinaryIO;

/// What is absent is left to chance.
struct KelvGiftArtifact {
    std::optional<KelvArtifactID> ID;
    std::optional<KelvArtifactRarity> Rarity;

    void Fields(auto& io) {
        io("ID", ID);
        io("Rarity", Rarity);
    }
};

/// A gift that the server holds until the player has acknowledged it.
struct KelvGift {
    double AP = 0;
    double Armies = 0;
    std::optional<std::vector<KelvGiftArtifact>> ArtifactsOpt;
    int BattlePoints = 0;
    double Cache = 0;  ///< In minutes of production.
    bool FreeAPReset = false;
    int GiftID = 0;
    std::string Message;
    double Money = 0;
    std::optional<std::vector<KelvPowerType>> PowersOpt;
    std::optional<Dictionary<KelvResourceType, double>> ResourcesOpt;
    KelvSessionIDTypeNew SessionID;  ///< Empty when any session will do.
    bool Silent = false;

    void Fields(auto& io) {
        io("AP", AP);
        io("Armies", Armies);
        io("ArtifactsOpt", ArtifactsOpt);
        io("BattlePoints", BattlePoints);
        io("Cache", Cache);
        io("FreeAPReset", FreeAPReset);
        io("GiftID", GiftID);
        io("Message", Message);
        io("Money", Money);
        io("PowersOpt", PowersOpt);
        io("ResourcesOpt", ResourcesOpt);
        io("SessionID", SessionID);
        io("Silent", Silent);
    }
};

/// A session as it is uploaded.
struct KelvSessionCompressed {
    double Age = 0;  ///< In seconds of play.
    DateTime DateCreated;
    std::optional<DateTime> DateFinished;
    std::optional<KelvLevelIDType> LevelID;
    int NumTerrsConquered = 0;
    Bytes SessionCompressed;
    std::optional<KelvSessionIDTypeNew> SessionID;

    std::string ToString() const;

    void Fields(auto& io) {
        io("Age", Age);
        io("DateCreated", DateCreated);
        io("DateFinished", DateFinished);
        io("LevelID", LevelID);
        io("NumTerrsConquered", NumTerrsConquered);
        io("SessionCompressed", SessionCompressed);
        io("SessionID", SessionID);
    }
};

struct KelvUpdateReturn {
    std::optional<int> BattleID;
    std::vector<KelvSessionIDTypeNew> FinishedSessions;
    std::optional<std::vector<KelvGift>> GiftsOpt;
    int PlayerRevision = 0;
    std::optional<std::string> RequestSilentReport;  ///< The server wants an error report with this text.
    Dictionary<KelvSessionIDTypeNew, int> RowRevisions;
    DateTime ServerTime;
    std::optional<std::vector<KelvSessionIDTypeNew>> SesssionIDsOpt;

    void Fields(auto& io) {
        io("BattleID", BattleID);
        io("FinishedSessions", FinishedSessions);
        io("GiftsOpt", GiftsOpt);
        io("PlayerRevision", PlayerRevision);
        io("RequestSilentReport", RequestSilentReport);
        io("RowRevisions", RowRevisions);
        io("ServerTime", ServerTime);
        io("SesssionIDsOpt", SesssionIDsOpt);
    }
};

/// Which save the server holds.
struct KelvGetRevisionsReturn {
    std::optional<int> BattleID;
    std::optional<std::vector<KelvGift>> GiftsOpt;
    int PlayerRevision = 0;
    std::optional<std::string> RevToken;
    DateTime ServerTime;
    Dictionary<KelvSessionIDTypeNew, int> SessionRevisions;

    std::string ToString() const;

    void Fields(auto& io) {
        io("BattleID", BattleID);
        io("GiftsOpt", GiftsOpt);
        io("PlayerRevision", PlayerRevision);
        io("RevToken", RevToken);
        io("ServerTime", ServerTime);
        io("SessionRevisions", SessionRevisions);
    }
};

/// The whole save, as compressed XML. Unlike those of other records, its fields do not travel in alphabetical order.
struct KelvRetrieveReturn {
    std::optional<std::string> RevToken;
    DateTime ServerTime;
    Dictionary<KelvSessionIDTypeNew, int> SessionRevisions;
    Dictionary<KelvSessionIDTypeNew, std::optional<Bytes>> SessionsCompressed;
    std::optional<Bytes> KelvPlayerCompressed;  ///< Absent when the server holds no save.
    int KelvPlayerRevision = 0;

    void Fields(auto& io) {
        io("RevToken", RevToken);
        io("ServerTime", ServerTime);
        io("SessionRevisions", SessionRevisions);
        io("SessionsCompressed", SessionsCompressed);
        io("KelvPlayerCompressed", KelvPlayerCompressed);
        io("KelvPlayerRevision", KelvPlayerRevision);
    }
};

}  // namespace quorvel
