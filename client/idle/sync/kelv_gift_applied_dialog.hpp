#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/ui/dialogs/dialog.hpp"
#include "engine/ui/refs.hpp"
#include "shared/protocol/idle/kelv_sync_records.hpp"

namespace quorvel {

class KelvSessionScene;

/// Where applying a gift tells what it gave: a line, a line set apart from the ones after it, and an amount of a
/// resource beside its picture.
struct KelvGiftWriters {
    std::function<void(const std::string& text)> Line;
    std::function<void(const std::string& text)> SpacedLine;
    std::function<void(KelvResourceType type, const std::string& text)> ResourceLine;
};

/// One line of what a gift gave, as its window shows it.
struct KelvGiftLine {
    std::string Text;
    /// Set apart from the lines after it.
    bool Spaced = false;
    std::optional<KelvResourceType> Resource;
};

/// A gift that the server handed out and that has been applied to the level: its message over one line for each
/// thing received.
class KelvGiftAppliedDialog final : public Dialog {
public:
    KelvGiftAppliedDialog(StackRef stack, std::string message, std::vector<KelvGiftLine> lines);

    engine::LabelRef TopMessage;
    engine::ObjectRef MessagesContainer;
    engine::ButtonRef OkayBtn;

    /// Applies one gift to the Idle player and the scene's session player, telling each effect through the writers;
    /// the advancements and powers tabs show an artifact or a power received at once.
    static void ApplyGift(KelvSessionScene& scene, const KelvGift& gift, const KelvGiftWriters& writers);
    /// Applies the gift and keeps the lines that its window shows.
    static std::vector<KelvGiftLine> ApplyAndDescribe(KelvSessionScene& scene, const KelvGift& gift);

private:
    void Build() override;

    std::string _message;
    std::vector<KelvGiftLine> _lines;
};

}  // namespace quorvel
