#pragma once

#include <string_view>

/// Seeds for the fuzz targets, taken from what the tests really read. Each reader of a format that comes from outside
/// hands its input here; while `QUORVEL_FUZZ_SEEDS` names a folder, the input is kept in `<folder>/<format>/`, one
/// file for each different input (tools/scripts/fuzz seeds the corpora from them). Otherwise this does nothing.
namespace quorvel::FuzzSeeds {

void Keep(std::string_view format, std::string_view input);
/// Whether inputs are being kept, for a reader that has to put its input together first.
bool Enabled();

}  // namespace quorvel::FuzzSeeds
