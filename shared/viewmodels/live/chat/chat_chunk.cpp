/*
 * Cuts a chat message into text pieces and mentions of territories or bonuses, and joins such
 * pieces back into one plain string. Chunk makes a single pass from left to right and keeps as
 * text whatever it cannot read as a mention, so a malformed tag still reaches the reader.
 * PlainText leaves the wording of mentions to its caller.
 */
#include "shared/viewmodels/live/chat/chat_chunk.hpp"

#include <charconv>

namespace quorvel::ChatChunks {

namespace {

// Gives 0 unless the whole text is a number that fits an int: "12x" and "9999999999" both become
// 0. Chunk still makes a mention of it, with ID 0.
int ParseID(std::string_view digits) {
    int id = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
    return error == std::errc() && end == digits.data() + digits.size() ? id : 0;
}

}  // namespace

std::vector<ChatChunk> Chunk(std::string_view text) {
    std::vector<ChatChunk> chunks;
    const auto addText = [&](std::size_t from, std::size_t to) {
        if (to > from) {
            chunks.emplace_back(ChatChunkMessage{std::string(text.substr(from, to - from))});
        }
    };
    std::size_t position = 0;
    while (position < text.size()) {
        const std::size_t start = text.find("<a ", position);
        if (start == std::string_view::npos) {
            break;
        }
        const std::string_view kind = text.substr(start + 3, 2);
        const bool isTerritory = kind == "t=";
        const bool isBonus = kind == "b=";
        const std::size_t end = start + 5 <= text.size() ? text.find('>', start + 5) : std::string_view::npos;
        if (end == std::string_view::npos) {
            // A "<a " that never closes stays text, and the search goes on just after its "<".
            addText(position, start + 1);
            position = start + 1;
            continue;
        }
        // In "<a t=12>" with start at 0, end is 7, so the ID is the two characters from index 5.
        const std::string_view id = text.substr(start + 5, end - start - 5);
        if ((isTerritory || isBonus) && !id.empty() && id.size() <= 10) {
            addText(position, start);
            if (isTerritory) {
                chunks.emplace_back(ChatChunkTerritory{TerritoryIDType(ParseID(id))});
            } else {
                chunks.emplace_back(ChatChunkBonus{BonusIDType(ParseID(id))});
            }
        } else {
            // A closed tag that is no mention, such as "<a t=>" or "<a c=5>", stays as text up to
            // and including its ">".
            addText(position, end + 1);
        }
        position = end + 1;
    }
    addText(position, text.size());
    return chunks;
}

std::string PlainText(const std::vector<ChatChunk>& chunks, const std::function<std::string(const ChatChunk&)>& name) {
    std::string plain;
    for (const ChatChunk& chunk : chunks) {
        if (const auto* message = std::get_if<ChatChunkMessage>(&chunk)) {
            plain += message->Text;
        } else {
            plain += name(chunk);
        }
    }
    return plain;
}

}  // namespace quorvel::ChatChunks
