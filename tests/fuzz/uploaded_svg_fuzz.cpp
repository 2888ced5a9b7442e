// A designer's drawing as the server checks it before it keeps it: refused with an error that the designer is shown,
// or kept with a drawing whose file devices read back as it was written. Any other error is a fault, since the
// designer would be told only that the server failed; so is a check that takes long, which the fuzzer times.
#include "server/maps/uploaded_svg.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "tests/fuzz/fuzz_input.hpp"

using namespace quorvel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::optional<server::UploadedSvg> kept;
    fuzz::Refused<ServerException>([&] { kept.emplace(server::CheckUploadedSvg(fuzz::Text(data, size))); });
    if (kept && kept->Drawing) {
        const Bytes file = SerializeBinaryHelper(*kept->Drawing);
        fuzz::Check(DeserializeBinaryHelper<SvgMapCommands>(file) == *kept->Drawing, "the drawing's file reads back");
    }
    return 0;
}
