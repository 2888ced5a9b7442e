/*
 * Keeps the registered samples sorted by name, repeated names included.
 */
#include "tools/gallery/sample.hpp"

#include "shared/viewmodels/session/configuration_vm.hpp"

namespace quorvel::gallery {
namespace {

std::multimap<std::string, SampleEntry>& Registry() {
    // Created on first use, because samples register from other files' static initialisers, whose
    // order across files is not fixed.
    static std::multimap<std::string, SampleEntry> samples;
    return samples;
}

}  // namespace

Sample::Sample(std::string name, SetUp setUp, Pictures shows) {
    Registry().emplace(std::move(name), SampleEntry{std::move(setUp), shows});
}

void NameAServer() {
    ConfigurationVM::Settings().HttpRoot = "https://play.example.org/";
}

const std::multimap<std::string, SampleEntry>& Samples() {
    return Registry();
}

}  // namespace quorvel::gallery
