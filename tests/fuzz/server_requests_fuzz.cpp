// What any client may post or send over its socket: a request frame, answered by quorvel-server with every feature's
// handlers over a database of its own. The database lives on while the fuzzer runs, so what one input writes the
// next ones may read, as on a real server.
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "server/game_server.hpp"
#include "server/net/server_core.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/protocol/messaging/message_extras.hpp"
#include "shared/protocol/messaging/message_frame.hpp"
#include "tests/fuzz/fuzz_input.hpp"

using namespace quorvel;

namespace {

server::ServerOptions Options() {
    std::string folder = (std::filesystem::exists("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                              : std::filesystem::temp_directory_path()) /
                         "quorvel-fuzz-XXXXXX";
    if (mkdtemp(folder.data()) == nullptr) {
        std::abort();
    }
    server::ServerOptions options;
    options.DataDir = folder;
    options.Workers = 1;
    options.Hashing = server::HashCost::Least;
    options.GameTimerInterval = std::chrono::milliseconds(0);
    options.Log = [](const std::string&) {};
    return options;
}

server::GameServer& Server() {
    static server::GameServer* running = [] {
        auto* made = new server::GameServer(Options());
        std::atexit([] { std::filesystem::remove_all(Server().Core().Options.DataDir); });
        return made;
    }();
    return *running;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    server::ServerCore& core = Server().Core();
    const ByteSpan frame = fuzz::Bytes(data, size);
    std::optional<Bytes> answer;
    // A frame too short to hold a header is the one thing that the server refuses by throwing.
    fuzz::Refused<CorruptMessageException, EndOfDataException>([&] {
        answer = core.Answer(frame, server::Origin{"fuzz", nullptr});
    });
    if (!answer) {
        return 0;
    }
    const OpenedFrame reply(*answer);
    fuzz::Check(reply.Header.IsReply, "an answer is a reply");
    fuzz::Check(reply.Header.Number == OpenedFrame(frame).Header.Number, "a reply repeats the request's number");
    BinaryIO body = BinaryIO::Reader(ByteSpan(*answer).subspan(FrameHeader::kSize));
    if (body.Read<std::uint8_t>() == 1) {
        MessageExtrasDown extras;
        body.Bare(extras);
    }
    if (body.Read<std::uint8_t>() == kErrorStatus) {
        const ServerException error = ServerException::DeserializeBinary(body);
        // An exception that no handler meant, escaped from a reader or a handler, is answered as a server error with
        // its text after a blank; a handler's own server error, such as a message that the server does not handle,
        // has none.
        if (error.ErrorType == ErrorTypes::ServerError && error.ExtraInfo &&
            error.ExtraInfo->starts_with("ServerError:  ")) {
            std::fprintf(stderr, "unexpected error: %s\n", error.what());
            fuzz::Check(false, "bad input gets an error of its own, never a server error");
        }
    }
    return 0;
}
