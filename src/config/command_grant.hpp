#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/glob.hpp"
#include "base/result.hpp"
#include "base/url.hpp"
#include "base/url_pattern.hpp"

namespace orvane::config {

// A compiled glob for a window or web-view label. Copies share the compiled form.
class LabelPattern {
  public:
    static Result<LabelPattern> compile(std::string_view source);

    bool matches(std::string_view label) const { return glob_->matches(label); }
    const std::string& source() const { return glob_->source; }
    const Glob& glob() const { return *glob_; }

  private:
    explicit LabelPattern(std::shared_ptr<const Glob> glob) : glob_(std::move(glob)) {}

    std::shared_ptr<const Glob> glob_;
};

// A compiled URL pattern for the addresses of remote pages, kept with its source text. Copies
// share the compiled pattern, which is released with its last holder.
//
// Compiling reads the text as a constructor string; a hostname without a port gives the port
// "" (only the scheme's default port matches); an absent or empty search or hash becomes "*";
// an absent or empty pathname, or "/", becomes "*"; other absent components become "*".
class OriginPattern {
  public:
    static Result<OriginPattern> compile(std::string_view source);

    bool matches(const Url& address) const { return compiled_->pattern.matches(address); }
    const std::string& source() const { return compiled_->source; }
    const UrlPattern& pattern() const { return compiled_->pattern; }

  private:
    struct Compiled {
        UrlPattern pattern;
        std::string source;
    };
    explicit OriginPattern(std::shared_ptr<const Compiled> compiled)
        : compiled_(std::move(compiled)) {}

    std::shared_ptr<const Compiled> compiled_;
};

// The page a request comes from: local (the host's own pages and those of the hosted site's
// origin), or remote with its address.
struct PageContext {
    std::optional<Url> remote;

    static PageContext local() { return {}; }
    static PageContext remote_page(Url address) { return {std::move(address)}; }
    bool is_local() const { return !remote; }
};

// The pages a grant is for: local pages, or remote pages whose address the pattern matches.
struct GrantContext {
    std::optional<OriginPattern> remote;

    static GrantContext local() { return {}; }
    static GrantContext remote_pages(OriginPattern pattern) { return {std::move(pattern)}; }
    bool is_local() const { return !remote; }
};

// One grant of a command: the pages, windows and web views it is for, and the command scope
// that applies with it. Immutable once made: copies share one body, so a decision hands its
// clones on for the price of a reference count.
class CommandGrant {
  public:
    CommandGrant(GrantContext context, std::vector<LabelPattern> windows,
                 std::vector<LabelPattern> webviews, std::optional<uint64_t> scope_id = {})
        : body_(std::make_shared<const Body>(
              Body{std::move(context), std::move(windows), std::move(webviews), scope_id})) {}

    const GrantContext& context() const { return body_->context; }
    const std::vector<LabelPattern>& windows() const { return body_->windows; }
    const std::vector<LabelPattern>& webviews() const { return body_->webviews; }
    std::optional<uint64_t> scope_id() const { return body_->scope_id; }

  private:
    struct Body {
        GrantContext context;
        std::vector<LabelPattern> windows;
        std::vector<LabelPattern> webviews;
        std::optional<uint64_t> scope_id;
    };
    std::shared_ptr<const Body> body_;
};

// Command key to its grants, keys in byte order and looked up exactly.
using GrantTable = std::map<std::string, std::vector<CommandGrant>, std::less<>>;

// Puts the key with its grants into the table, replacing (and dropping) a list already there.
void insert_grant_entry(GrantTable& table, std::string key, std::vector<CommandGrant> grants);
const std::vector<CommandGrant>* find_grants(const GrantTable& table, std::string_view key);

// A local grant is only for local pages and a remote one only for remote pages whose address
// its pattern matches.
bool context_matches(const GrantContext& grant, const PageContext& page);

// The context must match; then a matching web-view pattern, or failing that a matching window
// pattern, makes the grant match. Empty lists match nothing.
bool grant_matches(const CommandGrant& grant, const PageContext& page,
                   std::string_view window_label, std::string_view webview_label);

}  // namespace orvane::config
