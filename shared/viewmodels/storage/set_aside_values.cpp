#include "shared/viewmodels/storage/set_aside_values.hpp"

#include <vector>

#include <fmt/format.h>

#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"

namespace quorvel::SetAsideValues {
namespace {

constexpr std::string_view kArea = "SetAsideValues";

struct State {
    std::vector<std::string> Untold;
};

State& St() {
    return RunState<State>();
}

}  // namespace

std::string KeyFor(std::string_view key) {
    return fmt::format("{}{}", Prefix, key);
}

bool Keeps(const ILocalStorageBucket& bucket, std::string_view key) {
    return !key.starts_with(Prefix) && !LocalStorageVM::IsCache(key) &&
           bucket.BucketName() != LocalStorageVM::VersionSpecificBucketName();
}

void SetAside(ILocalStorageBucket& bucket, const std::string& key, std::string_view reason) {
    const std::string aside = KeyFor(key);
    bucket.DeleteValue(aside);
    bucket.RenameKey(key, aside);
    Note(bucket, key, reason);
}

void Note(const ILocalStorageBucket& bucket, std::string_view key, std::string_view reason) {
    LoggingVM::Log(kArea, "Set {} of {} aside as {}: {}", key, bucket.BucketName(), KeyFor(key), reason);
    St().Untold.emplace_back(key);
}

void Told(std::string_view keyPrefix) {
    std::erase_if(St().Untold, [&](const std::string& key) { return key.starts_with(keyPrefix); });
}

std::string Message() {
    const std::size_t count = St().Untold.size();
    if (count == 0) {
        return "";
    }
    return count == 1 ? "Something that the game kept on this device could not be read: its file is damaged. It was "
                        "set aside, and the game goes on without it."
                      : fmt::format(
                            "{} things that the game kept on this device could not be read: their files are "
                            "damaged. They were set aside, and the game goes on without them.",
                            count);
}

void Tell(StackRef stack) {
    const std::string message = Message();
    if (message.empty()) {
        return;
    }
    St().Untold.clear();
    AlertVM::DoPopup(std::move(stack), message);
}

}  // namespace quorvel::SetAsideValues
