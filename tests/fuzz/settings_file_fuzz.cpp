// The settings file, which the player or whoever installs the game writes by hand.
#include "client/platform/settings/settings_file.hpp"
#include "tests/fuzz/fuzz_input.hpp"

using namespace quorvel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::Text(data, size);
    fuzz::Refused<SettingsError>([&] { (void)SettingsFile::Parse(text, "settings.conf"); });
    fuzz::Refused<SettingsError>(
        [&] { (void)SettingsFile::Parse(text, "settings.conf", std::string("https://games.example.org/")); });
    return 0;
}
