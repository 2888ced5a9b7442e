/*
 * Turns the text of a chat message into rich-text markup with a list of link targets, or into the
 * plain text of a copy. A message in the wire form is first cut into chunks; plain chunks go
 * through the address search, and mentions are looked up in the map. Markup and targets grow in
 * step, since the targets follow the order of the links in the markup, and the label receives both
 * at once.
 */
#include "client/chat/messages/chat_message_text.hpp"

#include <algorithm>
#include <iterator>
#include <variant>

#include "client/ui/utility/colors.hpp"
#include "client/ui/utility/text.hpp"
#include "engine/canvas/label.hpp"
#include "engine/ui/theme.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/markup/rich_text.hpp"
#include "shared/foundation/text/regex.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/viewmodels/live/chat/chat_chunk.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/map/map_render_vm.hpp"
#include "shared/viewmodels/map/map_view.hpp"

namespace quorvel {

namespace {

constexpr std::string_view kUnknown = "(?\?\?)";
/// Links on a bubble without a player's colour, which is the dark surface of the chat.
constexpr engine::Color kLinkOnSurface = engine::Theme::kChatLink;

// Drops both angle brackets wherever they stand, so a name such as "A<b>" is labelled "Ab". Log
// lines and copies keep the name whole.
std::string WithoutAngles(std::string text) {
    std::erase_if(text, [](char character) { return character == '<' || character == '>'; });
    return text;
}

/// Censored, with tabs as blanks, and never read as markup.
std::string LiteralPiece(std::string_view text) {
    std::string piece = Utility::Censor(text);
    std::ranges::replace(piece, '\t', ' ');
    return RichTextUtility::Literal(piece);
}

// Null without a map or for an id the map lacks. The result points into the map's own table, so it
// must not outlive the map.
const TerritoryDetails* FindTerritory(const MapDetails* map, TerritoryIDType id) {
    if (!map) {
        return nullptr;
    }
    const auto found = map->Territories.find(id);
    return found == map->Territories.end() ? nullptr : &found->second;
}

const BonusDetails* FindBonus(const MapDetails* map, BonusIDType id) {
    if (!map) {
        return nullptr;
    }
    const auto found = map->Bonuses.find(id);
    return found == map->Bonuses.end() ? nullptr : &found->second;
}

}  // namespace

// Blue is left for a bubble that meets none of the tests for white: index 5 or 20, a foreground
// colour of its own, or bubble text that is not black. Without a bubble colour the answer is a hex
// string instead of a word.
std::string ChatMessageText::LinkColor(std::optional<GameColor> colorOpt) {
    if (!colorOpt) {
        return Utility::ColorToHexString(kLinkOnSurface.ToBytes());
    }
    // Links are white wherever the bubble's text is light: blue would not read on a bubble dark enough for it.
    if (colorOpt->Index == 5 || colorOpt->Index == 20 || GameColor::ForegroundColorOrZero(colorOpt->IntColor()) != 0 ||
        Utility::TextOnGameColor(*colorOpt) != engine::kBlack) {
        return "white";
    }
    return "blue";
}

ChatMessageText ChatMessageText::Addresses(StackRef stack, std::string_view text,
                                           std::optional<GameColor> bubbleColor) {
    // Every piece of the sender's text, between and around its addresses, is censored and literal; the address that
    // a link shows is the one it opens.
    ChatMessageText shown;
    const std::string linkPrefix = ZkUtility::RichTextLinkPrefix(LinkColor(bubbleColor));
    std::size_t position = 0;
    for (const RegexMatch& address : SharedUtility::AutoLinksRegex().Matches(text)) {
        // The address runs from the start of group 2 to the end of group 3; whatever else the
        // match holds stays plain text. With an address at 4 to 9 in a text of 13 characters, the
        // pieces are 0 to 4, the link, and 9 to 13.
        const std::size_t begin = address.Begin(2);
        const std::size_t end = address.End(3);
        shown.Markup += LiteralPiece(text.substr(position, begin - position));
        const std::string url(text.substr(begin, end - begin));
        shown.Markup +=
            linkPrefix + RichTextUtility::Literal(Utility::Censor(url)) + std::string(ZkUtility::RichTextLinkPostfix);
        shown.Links.push_back(ExternalRichTextLink::Link::Create(stack, url));
        position = end;
    }
    // Without a match the position is still 0, so the whole text is one plain piece.
    shown.Markup += LiteralPiece(text.substr(position));
    return shown;
}

ChatMessageText ChatMessageText::Build(StackRef stack, const std::string& text, const MapDetails* mapOpt,
                                       LiveVM* liveOpt, std::optional<GameColor> bubbleColor) {
    ChatMessageText shown;
    const std::string linkPrefix = ZkUtility::RichTextLinkPrefix(LinkColor(bubbleColor));
    const auto addLink = [&](std::string_view label, ExternalRichTextLink::Link target) {
        shown.Markup += linkPrefix + RichTextUtility::Literal(label) + std::string(ZkUtility::RichTextLinkPostfix);
        shown.Links.push_back(std::move(target));
    };
    for (const ChatChunk& chunk : ChatChunks::Chunk(text)) {
        if (const auto* plain = std::get_if<ChatChunkMessage>(&chunk)) {
            ChatMessageText piece = Addresses(stack, plain->Text, bubbleColor);
            shown.Markup += piece.Markup;
            std::ranges::move(piece.Links, std::back_inserter(shown.Links));
        } else if (const auto* territory = std::get_if<ChatChunkTerritory>(&chunk)) {
            const TerritoryDetails* details = liveOpt ? FindTerritory(mapOpt, territory->TerritoryID) : nullptr;
            if (!details) {
                shown.Markup += kUnknown;
                continue;
            }
            const TerritoryIDType id = territory->TerritoryID;
            // The link keeps copies of the id, name and middle point, so it needs the live game
            // but not the map entry when it runs.
            addLink(WithoutAngles(details->Name),
                    {[liveOpt, id, name = details->Name, middle = details->MiddlePoint()] {
                         LoggingVM::Log("ChatMessage", "Clicked territory {}", name);
                         liveOpt->SelectTerritory(id);
                         liveOpt->MapRender.View.BeginLocatorIndicator(middle);
                     },
                     std::nullopt});
        } else if (const auto* bonus = std::get_if<ChatChunkBonus>(&chunk)) {
            const BonusDetails* details = liveOpt ? FindBonus(mapOpt, bonus->BonusID) : nullptr;
            if (!details) {
                shown.Markup += kUnknown;
                continue;
            }
            // Here the pointer into the map is kept, so the map has to live as long as the link
            // does.
            addLink(WithoutAngles(details->Name), {[liveOpt, details] {
                                                       LoggingVM::Log("ChatMessage", "Clicked bonus {}", details->Name);
                                                       liveOpt->SelectBonus(*details);
                                                       liveOpt->MapRender.View.BeginLocatorIndicatorOnBonus(*details);
                                                   },
                                                   std::nullopt});
        }
    }
    return shown;
}

// Uses up this value, whose markup and targets are moved out. A link component already on the
// label is reused for new targets, and a message without links adds none.
void ChatMessageText::ShowOn(engine::Label& label) && {
    label.SetText(std::move(Markup));
    if (!Links.empty()) {
        auto* existing = label.Owner().Get<ExternalRichTextLink>();
        (existing ? *existing : label.Owner().Add<ExternalRichTextLink>()).Links = std::move(Links);
    }
}

std::string ChatMessageText::Plain(const std::string& text, const MapDetails* mapOpt) {
    return ChatChunks::PlainText(ChatChunks::Chunk(text), [mapOpt](const ChatChunk& chunk) -> std::string {
        if (const auto* territory = std::get_if<ChatChunkTerritory>(&chunk)) {
            const TerritoryDetails* details = FindTerritory(mapOpt, territory->TerritoryID);
            return details ? details->Name : std::string(kUnknown);
        }
        // std::get throws for another kind of chunk, so this relies on being asked about mentions
        // alone.
        const BonusDetails* details = FindBonus(mapOpt, std::get<ChatChunkBonus>(chunk).BonusID);
        return details ? details->Name : std::string(kUnknown);
    });
}

}  // namespace quorvel
