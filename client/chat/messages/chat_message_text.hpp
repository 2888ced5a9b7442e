#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/ui/utility/links.hpp"
#include "engine/ui/refs.hpp"
#include "shared/model/game/game_color.hpp"

namespace quorvel {

class LiveVM;
class MapDetails;

/// A chat message as a rich-text label shows it: each plain piece censored and literal, each web address and each
/// mention of a territory or bonus a link, and the targets of those links in their order.
struct ChatMessageText {
    std::string Markup;
    std::vector<ExternalRichTextLink::Link> Links;

    /// Text that mentions nothing, as a chat room's: only its web addresses are links.
    static ChatMessageText Addresses(StackRef stack, std::string_view text, std::optional<GameColor> bubbleColor);
    /// The message in the wire form. Mentions are named from the map, and are links only with a live game to act on.
    static ChatMessageText Build(StackRef stack, const std::string& text, const MapDetails* mapOpt, LiveVM* liveOpt,
                                 std::optional<GameColor> bubbleColor);
    /// What a copy of the message holds: its text with the names of what it mentions.
    static std::string Plain(const std::string& text, const MapDetails* mapOpt);
    /// Shows the markup on the label, whose links run these targets in their order.
    void ShowOn(engine::Label& label) &&;
    /// The colour word of links on a bubble of that colour.
    static std::string LinkColor(std::optional<GameColor> colorOpt);
};

}  // namespace quorvel
