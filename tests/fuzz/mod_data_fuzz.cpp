// A mod's stored data (its settings, its public, private and per-player game data and its custom messages) as games
// keep it: read, handed to the mod's Lua as a table, taken back from Lua and stored again.
#include <optional>
#include <string>

#include "shared/foundation/core/exceptions.hpp"
#include "shared/model/mods/mod_table.hpp"
#include "shared/model/mods/script_error.hpp"
#include "shared/mods/context/mod_data.hpp"
#include "shared/mods/host/lua_script.hpp"
#include "tests/fuzz/any_refusal.hpp"
#include "tests/fuzz/fuzz_input.hpp"

using namespace quorvel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::optional<ModTable> table;
    fuzz::RefusedAny([&] { table = DeserializeModTable(fuzz::Text(data, size)); });
    if (!table) {
        return 0;
    }
    mods::LuaScript script({.LinePrinted = [](const std::string&) {}});
    script.RegisterGlobalObject("Data", mods::ToLua(*table));
    const ModTable back = mods::ModTableFromLua(script.GetGlobal("Data"));
    std::optional<std::string> stored;
    fuzz::RefusedAny([&] { stored = SerializeModTable("Data", back); });
    if (stored) {
        const ModTable again = DeserializeModTable(*stored);
        fuzz::Check(again.Entries.size() == back.Entries.size(), "stored data reads back whole");
        fuzz::Check(SerializeModTable("Data", again) == *stored, "stored data is stored the same again");
    }
    return 0;
}
