#include "tools/gallery/sample.hpp"

#include "shared/viewmodels/session/configuration_vm.hpp"

namespace quorvel::gallery {
namespace {

std::multimap<std::string, SetUp>& Registry() {
    static std::multimap<std::string, SetUp> samples;
    return samples;
}

}  // namespace

Sample::Sample(std::string name, SetUp setUp) {
    Registry().emplace(std::move(name), std::move(setUp));
}

void NameAServer() {
    ConfigurationVM::Settings().HttpRoot = "https://play.example.org/";
}

const std::multimap<std::string, SetUp>& Samples() {
    return Registry();
}

}  // namespace quorvel::gallery
