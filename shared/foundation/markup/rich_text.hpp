#pragma once

#include <string>
#include <string_view>

namespace quorvel {

namespace RichTextUtility {

/// Markup that shows exactly this text. Whatever a player, map, mod or server wrote goes into a rich-text label
/// through here and no other way: nothing in it can end the literal span.
std::string Literal(std::string_view text);

/// The clickable mention of a territory (id "t_12") or a bonus (id "b_5") that the chat box holds.
std::string ChatLinkChip(std::string_view id, std::string_view label);

/// Keeps the intact chips of the chat box, removes what is left of broken ones and disarms all other tags.
std::string CleanChatRichText(std::string_view text);

/// The same for a text that holds no intact chip.
std::string CleanAndEscape(std::string_view text);

/// Puts a blank after the "<" of everything that begins like a tag. For text that is still being edited.
std::string EscapeRichText(std::string_view text);

/// The chat box's text as it is sent: each chip becomes a token such as "<a t=12>".
std::string Convert(std::string_view richText);

}  // namespace RichTextUtility

namespace ZkUtility {

/// The tags that open a clickable link.
std::string RichTextLinkPrefix(std::string_view color);
inline constexpr std::string_view RichTextLinkPostfix = "</link></u></color>";

}  // namespace ZkUtility

}  // namespace quorvel
