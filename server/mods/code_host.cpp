#include "server/mods/code_host.hpp"

#include <algorithm>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/text/regex.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/model/mods/mod.hpp"

namespace quorvel::server {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

/// The listing is a short JSON text: a megabyte holds thousands of entries.
constexpr std::size_t kLargestListing = std::size_t{1} << 20;

[[noreturn]] void Refuse(const std::string& why) {
    throw ServerException(ErrorTypes::GithubLinkInvalid, why);
}

struct Root {
    bool Secure = true;
    std::string Host;
    std::string Port;
    /// Ends in "/".
    std::string Path;
};

Root ParseRoot(const std::string& root) {
    static const Regex kRoot(R"(^(https?)://([A-Za-z0-9.-]+|\[[0-9A-Fa-f:.]+\])(?::(\d{1,5}))?(/.*)?\z)");
    const auto match = kRoot.Match(root);
    if (!match) {
        throw std::invalid_argument(fmt::format("{} is no address of a code host's files", root));
    }
    Root parsed{.Secure = match->Group(1) == "https", .Host = std::string(match->Group(2))};
    parsed.Port = match->HasGroup(3) && !match->Group(3).empty() ? std::string(match->Group(3))
                                                                 : std::string(parsed.Secure ? "443" : "80");
    parsed.Path = match->HasGroup(4) && !match->Group(4).empty() ? std::string(match->Group(4)) : "/";
    if (!parsed.Path.ends_with('/')) {
        parsed.Path += '/';
    }
    if (parsed.Host.starts_with('[')) {
        parsed.Host = parsed.Host.substr(1, parsed.Host.size() - 2);
    }
    return parsed;
}

/// Each part of a path escaped, so that a file's name stays one part of the address.
std::string EscapedPath(const std::string& path) {
    std::string escaped;
    for (const char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.' || c == '~' || c == '/';
        escaped += plain ? std::string(1, c) : fmt::format("%{:02X}", static_cast<unsigned char>(c));
    }
    return escaped;
}

/// One GET of the host, within the time that is left and `largest` bytes of body; nothing for a 404.
class Fetcher {
public:
    Fetcher(Root root, std::chrono::milliseconds requestTimeout, Clock::time_point deadline)
        : _root(std::move(root)), _requestTimeout(requestTimeout), _deadline(deadline) {}

    std::optional<Bytes> Get(const std::string& path, std::size_t largest) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(_deadline - Clock::now());
        if (left.count() <= 0) {
            Refuse("The code host took too long to give the mod's files.");
        }
        const auto timeout = std::min(left, _requestTimeout);
        http::request<http::empty_body> request{http::verb::get, _root.Path + path, 11};
        request.set(http::field::host, _root.Host);
        request.set(http::field::user_agent, "quorvel-server");
        try {
            return _root.Secure ? Exchange(Secure(timeout), request, timeout, largest)
                                : Exchange(Plain(timeout), request, timeout, largest);
        } catch (const ServerException&) {
            throw;
        } catch (const std::exception& error) {
            Refuse(fmt::format("The code host could not be reached: {}", error.what()));
        }
    }

private:
    beast::tcp_stream Plain(std::chrono::milliseconds timeout) {
        beast::tcp_stream stream(_io);
        stream.expires_after(timeout);
        stream.connect(tcp::resolver(_io).resolve(_root.Host, _root.Port));
        return stream;
    }

    beast::ssl_stream<beast::tcp_stream> Secure(std::chrono::milliseconds timeout) {
        _tls.set_default_verify_paths();
        _tls.set_verify_mode(asio::ssl::verify_peer);
        beast::ssl_stream<beast::tcp_stream> stream(_io, _tls);
        if (!SSL_set_tlsext_host_name(stream.native_handle(), _root.Host.c_str())) {
            throw std::runtime_error("the host's name cannot be sent");
        }
        stream.set_verify_callback(asio::ssl::host_name_verification(_root.Host));
        beast::get_lowest_layer(stream).expires_after(timeout);
        beast::get_lowest_layer(stream).connect(tcp::resolver(_io).resolve(_root.Host, _root.Port));
        stream.handshake(asio::ssl::stream_base::client);
        return stream;
    }

    template <class Stream>
    std::optional<Bytes> Exchange(Stream&& stream, const http::request<http::empty_body>& request,
                                  std::chrono::milliseconds timeout, std::size_t largest) {
        beast::get_lowest_layer(stream).expires_after(timeout);
        http::write(stream, request);
        beast::flat_buffer buffer;
        http::response_parser<http::vector_body<std::uint8_t>> parser;
        parser.body_limit(largest);
        http::read(stream, buffer, parser);
        const auto status = parser.get().result();
        if (status == http::status::not_found) {
            return std::nullopt;
        }
        if (status != http::status::ok) {
            Refuse(fmt::format("The code host answered {}.", static_cast<int>(status)));
        }
        return std::move(parser.get().body());
    }

    Root _root;
    std::chrono::milliseconds _requestTimeout;
    Clock::time_point _deadline;
    asio::io_context _io;
    asio::ssl::context _tls{asio::ssl::context::tls_client};
};

}  // namespace

std::optional<RepositoryLink> RepositoryLink::Parse(const std::string& host, const std::string& link) {
    const std::string trimmed = Trim(link);
    const auto match = Mod::GithubRegex(host).Match(trimmed);
    if (!match) {
        return std::nullopt;
    }
    RepositoryLink parsed{.UserName = std::string(match->Group("UserName")),
                          .RepoName = std::string(match->Group("RepoName"))};
    // The branch is the pattern's fourth group, the one inside "tree/".
    if (match->HasGroup(4) && !match->Group(4).empty()) {
        parsed.Branch = std::string(match->Group(4));
    }
    std::string path(match->Group("Path"));
    while (path.starts_with('/')) {
        path.erase(0, 1);
    }
    while (path.ends_with('/')) {
        path.pop_back();
    }
    parsed.Path = std::move(path);
    return parsed;
}

RepositoryFiles CodeHostReader::Read(const RepositoryLink& link) const {
    Fetcher fetcher(ParseRoot(_options.Root()), RequestTimeout, Clock::now() + TotalTimeout);
    const std::string base = fmt::format("{}/{}/", link.UserName, link.RepoName);
    const std::string folder = link.Path.empty() ? std::string() : link.Path + "/";
    // The path is the link's own, which its pattern keeps to letters, digits, "_", "-", "%" and "/".
    const std::optional<Bytes> listing = fetcher.Get(base + "list/" + link.Branch + "/" + link.Path, kLargestListing);
    if (!listing) {
        Refuse(fmt::format("The code host has no branch \"{}\" of {}/{} with the folder \"{}\".", link.Branch,
                           link.UserName, link.RepoName, link.Path));
    }
    std::vector<std::pair<std::string, std::size_t>> entries;
    try {
        const nlohmann::json parsed = nlohmann::json::parse(listing->begin(), listing->end());
        for (const nlohmann::json& entry : parsed.at("files")) {
            entries.emplace_back(entry.at("path").get<std::string>(), entry.at("size").get<std::size_t>());
        }
    } catch (const nlohmann::json::exception&) {
        Refuse("The code host's list of the repository's files could not be read.");
    }
    if (entries.size() > MostFiles) {
        Refuse(fmt::format("The mod's folder holds more than {} files.", MostFiles));
    }
    std::size_t total = 0;
    for (const auto& [path, size] : entries) {
        total += size;
        if (size > MostBytes || total > MostBytes) {
            Refuse(fmt::format("The mod's files take more than {} MB.", MostBytes >> 20));
        }
    }
    RepositoryFiles files;
    for (const auto& [path, size] : entries) {
        // A name that leaves the folder is refused here; the upload's checks refuse every other name that is not
        // plain.
        if (path.empty() || path.starts_with('/') || ContainsText(path, "..")) {
            Refuse(fmt::format("The code host listed the file \"{}\", which is not inside the mod's folder.", path));
        }
        std::optional<Bytes> bytes =
            fetcher.Get(base + "raw/" + link.Branch + "/" + folder + EscapedPath(path), std::max<std::size_t>(size, 1));
        if (!bytes) {
            Refuse(fmt::format("The code host listed the file \"{}\" but does not give it.", path));
        }
        files.insert_or_assign(path, std::move(*bytes));
    }
    return files;
}

}  // namespace quorvel::server
