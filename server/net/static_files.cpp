#include "server/net/static_files.hpp"

#include <map>
#include <string>

#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/web/links.hpp"

namespace quorvel::server {

std::optional<std::filesystem::path> StaticFilePath(std::string_view target) {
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
    return relative;
}

std::optional<std::filesystem::path> FindStaticFile(const std::vector<std::filesystem::path>& roots,
                                                    std::string_view target) {
    const std::optional<std::filesystem::path> relative = StaticFilePath(target);
    if (!relative) {
        return std::nullopt;
    }
    for (const std::filesystem::path& root : roots) {
        std::error_code error;
        const std::filesystem::path base = std::filesystem::canonical(root, error);
        if (error) {
            continue;
        }
        const std::filesystem::path file = std::filesystem::canonical(base / *relative, error);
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
