#include "client/idle/utility/kelv_utility.hpp"

#include "client/idle/store/kelv_local_storage_persistence.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "shared/foundation/codecs/compression_utility.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/levels/kelv_level_info.hpp"
#include "shared/idle/levels/kelv_old_levels.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/saves/kelv_level_xml.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/sync/kelv_persistence.hpp"
#include "shared/idle/sync/kelv_revision_tracker.hpp"
#include "shared/viewmodels/caches/map_details_cache.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/facades/feedback.hpp"
#include "shared/viewmodels/facades/files.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel::KelvUtility {
namespace {

Scenes _scenes;

}  // namespace

void SetScenes(Scenes scenes) {
    _scenes = std::move(scenes);
}

const Scenes& GetScenes() {
    return _scenes;
}

std::string OldLevelUrl(const std::string& name) {
    return ConfigurationVM::Settings().StaticCDNHttpRoot + "OldKelvLevels/" + name + ".bin";
}

std::shared_ptr<const KelvLevel> ReadOldLevelFile(ByteSpan bytes, int levelID, int revision) {
    if (bytes.size() > KelvOldLevels::MaxFileSize) {
        throw FormatError(fmt::format("A level file of {} bytes is larger than any level", bytes.size()));
    }
    const Bytes expanded = CompressionUtility::DecompressBytes(bytes, KelvLevelSerialization::MaxDocumentSize);
    const std::string_view text(reinterpret_cast<const char*>(expanded.data()), expanded.size());
    if (text.find("<!DOCTYPE") != std::string_view::npos || text.find("<!doctype") != std::string_view::npos) {
        throw FormatError("A level file may not declare a document type");
    }
    auto level = KelvLevelSerialization::Deserialize(text);
    if (level->ID != KelvLevelIDType(levelID) || level->LevelRevision != revision) {
        throw FormatError(fmt::format("The file for level {} at revision {} holds level {} at revision {}", levelID,
                                      revision, level->ID ? level->ID->GetValue() : -1,
                                      level->LevelRevision.value_or(-1)));
    }
    return level;
}

void GetLevel(StackRef stack, const KelvLevelInfo& info, std::function<void(std::shared_ptr<const KelvLevel>)> cont) {
    if (info.LevelXmlCompressed) {
        return cont(KelvLevelSerialization::Deserialize(*info.EmbeddedLevelXml()));
    }
    const int levelID = info.ID.GetValue();
    const int revision = info.LevelRevision;
    const std::string url = OldLevelUrl(fmt::format("{}_{}", levelID, revision));
    WaitDialogVM::Start(stack, "Getting level...");
    HttpVM::Get(
        stack, url,
        [stack, levelID, revision, cont](Bytes bytes) {
            WaitDialogVM::Stop(stack, "GetLevel");
            cont(ReadOldLevelFile(bytes, levelID, revision));
        },
        [stack, url](const std::string& failure) {
            WaitDialogVM::Stop(stack, "GetLevel");
            throw ServerException(ErrorTypes::CouldNotConnect, "HttpVM failed with: " + failure + " url=" + url);
        });
}

void StartLevelWithoutOverwriteCheck(StackRef stack, const KelvLevelInfo& info, int slot, bool forceSave) {
    GetLevel(stack, info, [stack, slot, forceSave](std::shared_ptr<const KelvLevel> level) {
        MapDetailsCacheManager::GetMap2(stack, level->MapID, [stack, level, slot, forceSave](auto map) {
            std::shared_ptr<KelvSession> session =
                KelvSession::Start(SignIn::PlayerIDOrNull(), level, std::move(map), KelvPlayerVM::Current());
            LoggingVM::Log("KelvUtility", "Started session on level {}, newly generated ID = {}",
                           level->ID ? level->ID->GetValue() : -1, session->ID);
            AnalyticsVM::Track(fmt::format("KelvStartLevel/{}", level->ID ? level->ID->GetValue() : -1));
            KelvLocalStoragePersistence::SessionStarted(session, slot);
            KelvPlayerVM::NotifyLevelStarted(*session);
            if (_scenes.PushSession) {
                _scenes.PushSession(stack, session, slot);
            }
            if (forceSave) {
                KelvPersistence::ForceSave(session, slot, KelvRevisionTracker::AllRevTokens(), "SLWOC-Force");
            }
        });
    });
}

}  // namespace quorvel::KelvUtility
