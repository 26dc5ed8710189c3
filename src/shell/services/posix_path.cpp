/*
 * Does path arithmetic on strings with '/' as the separator and never touches the file system.
 * normalize does the main work: join and resolve each build one string and hand it to normalize.
 * dirname and basename first drop trailing separators, and extname builds on basename.
 */
#include "shell/services/posix_path.hpp"

namespace orvane::shell::posix_path {

namespace {

std::string_view without_trailing_separators(std::string_view path) {
    // A lone '/' is kept, so the root never becomes empty.
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    return path;
}

}  // namespace

bool is_absolute(std::string_view path) {
    return !path.empty() && path.front() == '/';
}

std::string normalize(std::string_view path) {
    const bool absolute = is_absolute(path);
    std::vector<std::string_view> segments;
    // Empty and '.' segments are dropped. '..' removes the last real segment; at the root of an
    // absolute path it is dropped, and in a relative path it is kept. For example, a/../../b gives
    // ../b and /../x gives /x.
    while (!path.empty()) {
        auto end = path.find('/');
        auto segment = path.substr(0, end);
        path.remove_prefix(end == std::string_view::npos ? path.size() : end + 1);
        if (segment.empty() || segment == ".") continue;
        if (segment == "..") {
            if (!segments.empty() && segments.back() != "..") {
                segments.pop_back();
                continue;
            }
            if (absolute) continue;
        }
        segments.push_back(segment);
    }
    std::string out = absolute ? "/" : "";
    for (size_t i = 0; i < segments.size(); ++i) {
        if (i > 0) out += '/';
        out += segments[i];
    }
    // An empty relative result, as from a/.., becomes '.'.
    return out.empty() ? "." : out;
}

std::string join(const std::vector<std::string>& parts) {
    std::string joined;
    for (const auto& part : parts) {
        // Empty parts are skipped, so ["", "a"] joins to a, not /a.
        if (part.empty()) continue;
        if (!joined.empty()) joined += '/';
        joined += part;
    }
    return normalize(joined);
}

std::string resolve(std::string_view base, const std::vector<std::string>& parts) {
    std::string resolved(base);
    for (const auto& part : parts) {
        if (part.empty()) continue;
        // An absolute part restarts the result from itself.
        if (is_absolute(part)) {
            resolved = part;
        } else {
            resolved += '/';
            resolved += part;
        }
    }
    return normalize(resolved);
}

std::optional<std::string> dirname(std::string_view path) {
    path = without_trailing_separators(path);
    // Root and empty have no parent. For example, /a/b/ gives /a, a gives ., and /a gives /.
    if (path.empty() || path == "/") return std::nullopt;
    auto slash = path.rfind('/');
    if (slash == std::string_view::npos) return ".";
    auto parent = without_trailing_separators(path.substr(0, slash + 1));
    return std::string(parent);
}

std::optional<std::string> basename(std::string_view path) {
    path = without_trailing_separators(path);
    auto slash = path.rfind('/');
    auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // '.' and '..' do not count as names.
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    return std::string(name);
}

std::optional<std::string> extname(std::string_view path) {
    auto name = basename(path);
    if (!name) return std::nullopt;
    auto dot = name->rfind('.');
    // A leading dot is not an extension, so .bashrc has none. a.tar.gz gives gz, without the dot.
    if (dot == std::string::npos || dot == 0) return std::nullopt;
    return name->substr(dot + 1);
}

}  // namespace orvane::shell::posix_path
