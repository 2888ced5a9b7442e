#include "server/net/static_files.hpp"

#include <algorithm>
#include <map>
#include <string>

#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/web/links.hpp"
#include "shared/model/map/map_details.hpp"

namespace quorvel::server {

std::optional<std::filesystem::path> FindStaticFile(const std::vector<std::filesystem::path>& roots,
                                                    std::string_view target) {
    const std::string path = UrlDecode(target.substr(0, target.find('?')));
    if (!path.starts_with('/') || path.find('\0') != std::string::npos || path.find('\\') != std::string::npos) {
        return std::nullopt;
    }
    std::filesystem::path relative;
    for (const std::string& part : SharedUtility::SplitOnChar(path.substr(1), '/')) {
        if (part.empty() || part.starts_with('.')) {
            return std::nullopt;
        }
        relative /= part;
    }
    for (const std::filesystem::path& root : roots) {
        std::error_code error;
        const std::filesystem::path base = std::filesystem::canonical(root, error);
        if (error) {
            continue;
        }
        const std::filesystem::path file = std::filesystem::canonical(base / relative, error);
        if (error || !std::filesystem::is_regular_file(file, error)) {
            continue;
        }
        const auto [rootEnd, fileAt] = std::ranges::mismatch(base, file);
        if (rootEnd == base.end()) {
            return file;
        }
    }
    return std::nullopt;
}

std::optional<std::string> PackedMapPictureOf(std::string_view target) {
    const std::string path = UrlDecode(target.substr(0, target.find('?')));
    const std::size_t at = path.find(MapDetails::ThumbnailPath);
    if (!path.starts_with('/') || at == std::string::npos || path[at - 1] != '/') {
        return std::nullopt;
    }
    const std::vector<std::string> parts =
        SharedUtility::SplitOnChar(path.substr(at + MapDetails::ThumbnailPath.size()), '/');
    const auto digits = [](std::string_view text) {
        return !text.empty() && text.size() < 10 &&
               std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
    };
    if (parts.size() != 2 || !digits(parts[0]) || !parts[1].ends_with(".jpg")) {
        return std::nullopt;
    }
    const std::string_view name = std::string_view(parts[1]).substr(0, parts[1].size() - 4);
    const std::size_t underscore = name.find('_');
    if (underscore == std::string_view::npos || !digits(name.substr(0, underscore))) {
        return std::nullopt;
    }
    const std::string_view subject = name.substr(underscore + 1);
    if (subject == "Big") {
        return "/Maps/" + parts[0] + "_big.jpg";
    }
    if (subject == "Fogged") {
        return "/Maps/" + parts[0] + ".jpg";
    }
    if (subject.starts_with("Dist") && digits(subject.substr(4))) {
        return "/Maps/" + parts[0] + "_" + std::string(subject.substr(4)) + ".jpg";
    }
    return std::nullopt;
}

std::string_view ContentTypeOf(const std::filesystem::path& file) {
    static const std::map<std::string, std::string_view, std::less<>> kTypes{
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".svg", "image/svg+xml"},
        {".json", "application/json"},
        {".xml", "application/xml"},
        {".txt", "text/plain; charset=utf-8"},
        {".html", "text/html; charset=utf-8"},
    };
    const auto found = kTypes.find(file.extension().string());
    return found == kTypes.end() ? "application/octet-stream" : found->second;
}

}  // namespace quorvel::server
