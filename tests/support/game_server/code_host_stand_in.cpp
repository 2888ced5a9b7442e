#include "tests/support/game_server/code_host_stand_in.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace quorvel::test {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;

struct CodeHostStandIn::Running {
    asio::io_context Io;
    tcp::acceptor Acceptor{Io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)};
    std::atomic<bool> Stopping = false;
};

CodeHostStandIn::CodeHostStandIn() : _running(std::make_unique<Running>()), _thread([this] { Serve(); }) {}

CodeHostStandIn::~CodeHostStandIn() {
    _running->Stopping = true;
    // A connection of its own wakes the accept.
    try {
        asio::io_context io;
        tcp::socket socket(io);
        socket.connect(_running->Acceptor.local_endpoint());
    } catch (const std::exception&) {
    }
    _thread.join();
}

void CodeHostStandIn::Put(const std::string& repository, const std::string& branch, const std::string& path,
                          Bytes contents) {
    const std::lock_guard lock(_mutex);
    _files[repository + "/" + branch + "/" + path] = std::move(contents);
}

void CodeHostStandIn::Put(const std::string& repository, const std::string& branch, const std::string& path,
                          const std::string& text) {
    Put(repository, branch, path, Bytes(text.begin(), text.end()));
}

std::string CodeHostStandIn::Root() const {
    return fmt::format("http://127.0.0.1:{}/", _running->Acceptor.local_endpoint().port());
}

std::vector<std::string> CodeHostStandIn::Asked() const {
    const std::lock_guard lock(_mutex);
    return _asked;
}

// "user/repo/list/branch/folder" lists the files below the folder; "user/repo/raw/branch/path" gives one.
std::string CodeHostStandIn::Answer(const std::string& target, int& status) const {
    const std::lock_guard lock(_mutex);
    status = 404;
    std::vector<std::string> parts;
    std::size_t from = 1;
    for (int i = 0; i < 4; ++i) {
        const std::size_t slash = target.find('/', from);
        parts.push_back(target.substr(from, slash == std::string::npos ? std::string::npos : slash - from));
        from = slash == std::string::npos ? target.size() : slash + 1;
    }
    const std::string rest = target.substr(std::min(from, target.size()));
    const std::string repository = parts[0] + "/" + parts[1];
    const std::string branch = parts[3];
    const std::string prefix = repository + "/" + branch + "/";
    if (parts[2] == "raw") {
        const auto found = _files.find(prefix + rest);
        if (found == _files.end()) {
            return {};
        }
        status = 200;
        return std::string(found->second.begin(), found->second.end());
    }
    if (parts[2] != "list") {
        return {};
    }
    const std::string folder = prefix + (rest.empty() ? std::string() : rest + "/");
    nlohmann::json files = nlohmann::json::array();
    for (const auto& [path, contents] : _files) {
        if (path.starts_with(folder)) {
            files.push_back({{"path", path.substr(folder.size())}, {"size", contents.size()}});
        }
    }
    if (files.empty()) {
        return {};
    }
    status = 200;
    return nlohmann::json{{"files", files}}.dump();
}

void CodeHostStandIn::Serve() {
    while (true) {
        tcp::socket socket(_running->Io);
        boost::system::error_code error;
        _running->Acceptor.accept(socket, error);
        if (_running->Stopping) {
            return;
        }
        if (error) {
            continue;
        }
        try {
            boost::beast::flat_buffer buffer;
            http::request<http::string_body> request;
            http::read(socket, buffer, request);
            const std::string target(request.target());
            {
                const std::lock_guard lock(_mutex);
                _asked.push_back(target);
            }
            int status = 404;
            http::response<http::string_body> response;
            response.body() = Answer(target, status);
            response.result(static_cast<http::status>(status));
            response.version(11);
            response.keep_alive(false);
            response.prepare_payload();
            http::write(socket, response);
        } catch (const std::exception&) {
        }
    }
}

}  // namespace quorvel::test
