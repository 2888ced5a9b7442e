#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Text is UTF-8 throughout. Bytes that are not valid UTF-8 count as one U+FFFD each.

namespace quorvel {

/// The length that every limit is measured in, since the server counts UTF-16 units.
int Utf16Length(std::string_view text);
/// The longest start of `text` that has at most `units` UTF-16 units. It never splits a character.
std::string_view Utf16Prefix(std::string_view text, int units);

/// Reads the character that starts at `offset` and moves `offset` past it.
char32_t NextCodePoint(std::string_view text, std::size_t& offset);
void AppendCodePoint(std::string& text, char32_t character);

std::u32string ToCodePoints(std::string_view text);
std::string FromCodePoints(std::u32string_view characters);
std::u16string ToUtf16(std::string_view text);
/// An unpaired surrogate becomes U+FFFD.
std::string FromUtf16(std::u16string_view units);

/// Text from outside (a player, a map, a mod) as it stands in one line of a report, a log or a terminal: a line
/// break, a tab or any other control character is written out as `\n`, `\t` or `\x1B`, and what only turns the
/// direction of the text around it as `\u{202E}`, so that nothing in it reads as the program's own lines; broken
/// UTF-8 becomes U+FFFD, and past `mostBytes` it is cut with "…". `keepLines` keeps line breaks and tabs.
std::string ShownLiterally(std::string_view text, bool keepLines = false, std::size_t mostBytes = 32'000);

bool IsValidUtf8(std::string_view text);
/// The text with U+FFFD in place of whatever is not valid UTF-8.
std::string ToValidUtf8(std::string_view text);

bool IsWhiteSpace(char32_t character);
bool IsLetter(char32_t character);
bool IsLetterOrDigit(char32_t character);
/// True for an empty text too.
bool IsBlank(std::string_view text);

/// Case is mapped character for character, the same in every locale.
std::string ToLower(std::string_view text);
std::string ToUpper(std::string_view text);
bool EqualsIgnoreCase(std::string_view first, std::string_view second);
bool ContainsIgnoreCase(std::string_view haystack, std::string_view needle);

std::string Trim(std::string_view text);
std::string TrimEnd(std::string_view text);

namespace SharedUtility {

/// -1, 0 or 1, in dictionary order ("apple", "Banana", "éclair").
int CompareStrings(std::string_view first, std::string_view second, bool caseSensitive = false);

/// True for the characters that look like a blank in a name, the invisible ones included.
bool IsSpace(char32_t character);
bool IsVowel(char32_t character);
bool IsControlCharacter(char32_t character);
/// True for what shows nothing of its own or turns the direction of the text around it: format characters, the
/// default-ignorable ones (joiners, word joiners) and the bidirectional controls. Variation selectors, which only
/// choose how an emoji is drawn, are not.
bool IsInvisibleOrDirectionControl(char32_t character);
/// The longest run of combining marks on one character of the text, decomposed, so that a precomposed letter
/// counts its accents too.
int MostMarksOnOneCharacter(std::string_view text);
std::string ReplaceUnicodeSpaces(std::string_view input);
/// Trims after making every kind of space a plain one.
std::string SmartTrim(std::string_view input);

}  // namespace SharedUtility

}  // namespace quorvel
