/*
 * Keeps the built-in level names in one constant table and answers from it. All exposes the whole
 * table in its written order, while Of searches it for a single id. Both return views of static
 * data, so callers may keep the results without copying the text.
 */
#include "shared/protocol/idle/kelv_level_titles.hpp"

#include <algorithm>
#include <stdexcept>

namespace quorvel {
namespace {

// The order of the rows is what All hands out, so a new level belongs at its place in play, not at
// the end by habit. The ids are not ascending: 10005 stands between 5 and 6, which rules out a
// binary search. Names are written out in full because a hardened name is not always the plain one
// with a prefix: "The Scattered Isles" becomes "Hardened Scattered Isles".
constexpr KelvLevelTitle kTitles[] = {
    {KelvLevelIDType(1), "Tutorial"},
    {KelvLevelIDType(2), "Castle Keep"},
    {KelvLevelIDType(3), "Floating Rocks"},
    {KelvLevelIDType(4), "Duelist's Earth"},
    {KelvLevelIDType(5), "The Scattered Isles"},
    {KelvLevelIDType(10005), "Hardened Scattered Isles"},
    {KelvLevelIDType(6), "Worlds at War"},
    {KelvLevelIDType(7), "Earth"},
    {KelvLevelIDType(8), "Amber Coast"},
    {KelvLevelIDType(10008), "Hardened Amber Coast"},
    {KelvLevelIDType(9), "Highland Marches"},
    {KelvLevelIDType(10), "River Kingdoms"},
    {KelvLevelIDType(10010), "Hardened River Kingdoms"},
    {KelvLevelIDType(11), "Warring Provinces"},
    {KelvLevelIDType(12), "Frozen North"},
    {KelvLevelIDType(10012), "Hardened Frozen North"},
    {KelvLevelIDType(13), "Desert Caravans"},
    {KelvLevelIDType(14), "Twin Continents"},
    {KelvLevelIDType(15), "Emerald Archipelago"},
    {KelvLevelIDType(10015), "Hardened Emerald Archipelago"},
    {KelvLevelIDType(16), "Ring of Fire"},
    {KelvLevelIDType(17), "Old Silk Road"},
    {KelvLevelIDType(18), "Great Lakes"},
    {KelvLevelIDType(19), "Lunar Colonies"},
    {KelvLevelIDType(20), "Andean Spine"},
    {KelvLevelIDType(10020), "Hardened Andean Spine"},
    {KelvLevelIDType(21), "Savannah Crowns"},
    {KelvLevelIDType(22), "Clockwork City"},
    {KelvLevelIDType(10022), "Hardened Clockwork City"},
    {KelvLevelIDType(23), "Monsoon Seas"},
    {KelvLevelIDType(24), "Steppe Empires"},
    {KelvLevelIDType(25), "Canyon Country"},
    {KelvLevelIDType(10025), "Hardened Canyon Country"},
    {KelvLevelIDType(26), "Coral Dominion"},
    {KelvLevelIDType(27), "Starlit Frontier"},
    {KelvLevelIDType(28), "Africa Huge"},
    {KelvLevelIDType(10028), "Hardened Africa Huge"},
    {KelvLevelIDType(29), "Americas Huge"},
    {KelvLevelIDType(30), "Asia Huge"},
    {KelvLevelIDType(10030), "Hardened Asia Huge"},
    {KelvLevelIDType(31), "Pangaea"},
    {KelvLevelIDType(32), "Europe Huge"},
    {KelvLevelIDType(10032), "Hardened Europe Huge"},
    {KelvLevelIDType(33), "Glacier Bay"},
    {KelvLevelIDType(34), "Labyrinth"},
    {KelvLevelIDType(35), "Red Planet"},
    {KelvLevelIDType(36), "Thousand Lakes"},
    {KelvLevelIDType(37), "Dragon's Back"},
    {KelvLevelIDType(38), "Cloud Cities"},
    {KelvLevelIDType(39), "Deep Caverns"},
    {KelvLevelIDType(40), "Shattered Moon"},
    {KelvLevelIDType(41), "Endless Delta"},
    {KelvLevelIDType(42), "Iron Plateau"},
    {KelvLevelIDType(43), "World Tree"},
    {KelvLevelIDType(44), "Spiral Galaxy"},
    {KelvLevelIDType(45), "Sunless Sea"},
    {KelvLevelIDType(46), "Titan's Garden"},
    {KelvLevelIDType(47), "Mirror Worlds"},
    {KelvLevelIDType(48), "Edge of the Map"},
    {KelvLevelIDType(49), "Hex Earth"},
};

}  // namespace

std::span<const KelvLevelTitle> KelvLevelTitle::All() {
    return kTitles;
}

// Scans the table from the start, so 10008 gives "Hardened Amber Coast". An id without a row
// throws instead of giving an empty name; 10001 does so, because level 1 has no hardened form.
std::string_view KelvLevelTitle::Of(KelvLevelIDType levelID) {
    const auto* level = std::ranges::find(kTitles, levelID, &KelvLevelTitle::ID);
    if (level == std::end(kTitles)) {
        throw std::runtime_error(fmt::format("No level {}", levelID));
    }
    return level->Name;
}

}  // namespace quorvel
