#include "client/screens/mods/mod_cache.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "client/platform/logging/logging.hpp"
#include "client/shell/open_game_scene.hpp"
#include "shared/authority/local/local_host.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/bytes/bytes.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/foundation/xml/xml_document.hpp"
#include "shared/model/mods/mod.hpp"
#include "shared/model/mods/mod_files.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"

namespace quorvel::ModCache {
namespace {

/// The server's news of one mod that waits for this device's own uploads of it.
struct WaitingNews {
    std::vector<std::optional<std::int64_t>> Versions;
    /// The latest fetch that came with it: one fetch brings the newest version, whatever the news.
    std::function<void()> Fetch;
};

struct State {
    bool Inited = false;
    /// Deleted in this run: kept in memory, never stored again.
    HashSet<ModIDType> Deleted;
    Event<const std::shared_ptr<const Mod>&> Updated;
    /// How many uploads of each mod this device has under way.
    Dictionary<ModIDType, int> Uploading;
    Dictionary<ModIDType, WaitingNews> Waiting;
};

State& Cache() {
    return RunState<State>();
}

std::string KeyOf(ModIDType id) {
    return fmt::format("{}{}", kKeyPrefix, id);
}

}  // namespace

std::string Serialize(const Mod& mod) {
    XmlDocument document("Mod");
    const XmlElement root = document.Root();
    root.SetAttribute("Name", mod.Name);
    root.SetAttribute("CreatedBy", fmt::format("{}", mod.CreatedBy));
    root.SetAttribute("CodeFilesCompressed", SharedUtility::ByteArrayToHexString(mod.CodeFilesCompressed()));
    root.SetAttribute("OtherFilesCompressed", SharedUtility::ByteArrayToHexString(mod.OtherFilesCompressed()));
    if (mod.LocalDirectory) {
        root.SetAttribute("LocalDirectory", *mod.LocalDirectory);
    }
    return document.ToString();
}

std::shared_ptr<const Mod> Deserialize(ModIDType id, std::string_view xml) {
    const XmlDocument document = XmlDocument::Parse(xml);
    const XmlElement root = document.Root();
    const auto name = root.FindAttribute("Name");
    const auto createdBy = root.FindAttribute("CreatedBy");
    const auto code = root.FindAttribute("CodeFilesCompressed");
    Assert::Fatal(name && createdBy && code, "The stored mod {} lacks its name, creator or code", id);
    const auto creator = SharedUtility::TryParseInt(*createdBy);
    Assert::Fatal(creator.has_value(), "The creator of the stored mod {} is not a number", id);

    Mod mod = Mod::Create(id, PlayerIDType(*creator), *name, std::nullopt);
    mod.SetCodeFiles(UnpackCodeFiles(SharedUtility::HexStringToByteArray(*code)));
    const auto other = root.FindAttribute("OtherFilesCompressed");
    mod.SetOtherFiles(other ? UnpackOtherFiles(SharedUtility::HexStringToByteArray(*other)) : ModOtherFiles());
    if (const auto directory = root.FindAttribute("LocalDirectory")) {
        mod.LocalDirectory = std::string(*directory);
    }
    return std::make_shared<const Mod>(std::move(mod));
}

void CheckInit() {
    if (std::exchange(Cache().Inited, true)) {
        return;
    }
    const auto bucket = LocalStorageVM::SharedBucket();
    auto& table = LocalHost::Current().ModCache;
    for (const std::string& key : bucket->EnumerateKeys()) {
        if (!key.starts_with(kKeyPrefix)) {
            continue;
        }
        // One damaged copy must not keep the others from loading.
        try {
            const auto id =
                SharedUtility::TryParseInt(std::string_view(key).substr(std::string_view(kKeyPrefix).size()));
            Assert::Fatal(id.has_value(), "{} names no mod", key);
            const auto xml = bucket->Get<std::string>(key);
            Assert::Fatal(xml.has_value(), "{} holds no text", key);
            if (!table.contains(ModIDType(*id))) {
                table.emplace(ModIDType(*id), Deserialize(ModIDType(*id), *xml));
            }
        } catch (const std::exception& error) {
            Logging::LogWarning("ModCache", fmt::format("Failed to deserialize mods with {}", error.what()));
        }
    }
}

void Persist() {
    const auto bucket = LocalStorageVM::SharedBucket();
    for (const auto& [id, mod] : LocalHost::Current().ModCache) {
        // A published mod is kept for the folder that its author publishes it from; the server holds its files.
        if ((mod->IsDevelopmentMod() || mod->LocalDirectory) && !Cache().Deleted.contains(id)) {
            bucket->SetValue(KeyOf(id), Serialize(*mod));
        }
    }
}

void ModDeleted(ModIDType id) {
    Cache().Deleted.insert(id);
    const auto bucket = LocalStorageVM::SharedBucket();
    if (bucket->ValueExists(KeyOf(id))) {
        bucket->DeleteValue(KeyOf(id));
    }
}

namespace {

/// Whether the table holds this very version, down to the folder it is read from. The server tells every device of
/// the author of each upload, the one that sent it too, whose reply has already brought it (or soon will).
bool AlreadyHeld(const Mod& mod) {
    const auto& cache = LocalHost::Current().ModCache;
    const auto known = cache.find(mod.ID);
    return known != cache.end() && known->second->LocalDirectory == mod.LocalDirectory &&
           SerializeBinaryHelper(*known->second) == SerializeBinaryHelper(mod);
}

}  // namespace

void UpdatedMod(std::shared_ptr<const Mod> refreshedMod) {
    if (AlreadyHeld(*refreshedMod)) {
        Logging::Log("ModCache", "Mod {} is already at this version", refreshedMod->ID);
        return;
    }
    LocalHost::Current().ModCache.insert_or_assign(refreshedMod->ID, refreshedMod);
    Persist();
    for (const auto& game : OpenGameScene::All()) {
        game->ModUpdated(*refreshedMod);
    }
    Cache().Updated.Raise(refreshedMod);
}

void FetchedMod(Mod fetched) {
    const auto& cache = LocalHost::Current().ModCache;
    if (const auto known = cache.find(fetched.ID); known != cache.end() && !fetched.LocalDirectory) {
        fetched.LocalDirectory = known->second->LocalDirectory;
    }
    UpdatedMod(std::make_shared<const Mod>(std::move(fetched)));
}

namespace {

/// Whether the table holds the version that the server names, by the mod's time of change.
bool HoldsVersion(ModIDType id, std::optional<std::int64_t> version) {
    const auto& cache = LocalHost::Current().ModCache;
    const auto known = cache.find(id);
    return version && known != cache.end() &&
           SharedUtility::MillisecondsSinceEpoch(known->second->LastModifiedDate) == *version;
}

}  // namespace

void NewsOfVersion(ModIDType id, std::optional<std::int64_t> version, std::function<void()> fetch) {
    State& state = Cache();
    if (state.Uploading.contains(id)) {
        Logging::Log("ModCache", "News of mod {} waits for this device's upload of it", id);
        WaitingNews& waiting = state.Waiting[id];
        waiting.Versions.push_back(version);
        waiting.Fetch = std::move(fetch);
        return;
    }
    if (HoldsVersion(id, version)) {
        Logging::Log("ModCache", "Mod {} is already at the version that the server tells of", id);
        return;
    }
    fetch();
}

OwnUpload::OwnUpload(ModIDType id) : _id(id) {
    ++Cache().Uploading[id];
}

OwnUpload::~OwnUpload() {
    Release();
}

void OwnUpload::End() {
    const std::optional<ModIDType> id = _id;
    if (!Release()) {
        return;
    }
    State& state = Cache();
    auto waiting = state.Waiting.find(*id);
    if (waiting == state.Waiting.end()) {
        return;
    }
    const WaitingNews news = std::move(waiting.value());
    state.Waiting.erase(waiting);
    // The reply is in the table now: only news of some other version, or of none named, is fetched.
    if (std::ranges::any_of(news.Versions, [&](auto version) { return !HoldsVersion(*id, version); })) {
        news.Fetch();
    }
}

bool OwnUpload::Release() noexcept {
    const std::optional<ModIDType> id = std::exchange(_id, std::nullopt);
    if (!id) {
        return false;
    }
    Dictionary<ModIDType, int>& uploading = Cache().Uploading;
    auto count = uploading.find(*id);
    if (count == uploading.end() || --count.value() > 0) {
        return false;
    }
    uploading.erase(count);
    return true;
}

Event<const std::shared_ptr<const Mod>&>& ModUpdated() {
    return Cache().Updated;
}

}  // namespace quorvel::ModCache
