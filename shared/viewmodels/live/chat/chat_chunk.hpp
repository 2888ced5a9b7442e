#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "shared/foundation/core/ids.hpp"

namespace quorvel {

/// Plain text of a chat message, as the sender typed it.
struct ChatChunkMessage {
    std::string Text;
    bool operator==(const ChatChunkMessage&) const = default;
};

/// A mention of a territory, which the reader's own map names.
struct ChatChunkTerritory {
    TerritoryIDType TerritoryID;
    bool operator==(const ChatChunkTerritory&) const = default;
};

struct ChatChunkBonus {
    BonusIDType BonusID;
    bool operator==(const ChatChunkBonus&) const = default;
};

using ChatChunk = std::variant<ChatChunkMessage, ChatChunkTerritory, ChatChunkBonus>;

namespace ChatChunks {

/// Splits a message at its link tokens ("<a t=12>", "<a b=5>"). The text pieces hold, in order, every character that
/// is not part of a token, and none of them is empty.
std::vector<ChatChunk> Chunk(std::string_view text);

/// The text, with each mention given by `name` (which answers "(???)" for what it does not know).
std::string PlainText(const std::vector<ChatChunk>& chunks, const std::function<std::string(const ChatChunk&)>& name);

}  // namespace ChatChunks

}  // namespace quorvel
