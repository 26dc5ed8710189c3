#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "base/result.hpp"
#include "host/command.hpp"

namespace orvane::shell {

namespace detail {
template <class R>
struct ResultValue;
template <class T>
struct ResultValue<Result<T>> {
    using type = T;
};
}  // namespace detail

// The named arguments of one command call. Each getter takes a reader from json_readers.hpp
// (or any `Result<T>(const nlohmann::json&)`) and gives the value or the failure message the
// page sees.
class CommandArgs {
  public:
    explicit CommandArgs(const host::CommandCall& call) : call_(call) {}

    template <class Reader, class T = typename detail::ResultValue<
                                std::invoke_result_t<Reader, const nlohmann::json&>>::type>
    Result<T> required(std::string_view key, Reader read) const {
        auto found = find(key);
        if (!found) return found.error();
        if (!*found) return missing(key);
        auto value = read(**found);
        if (!value) return invalid(key, value.error());
        return std::move(*value);
    }

    // Absent and null both give no value.
    template <class Reader, class T = typename detail::ResultValue<
                                std::invoke_result_t<Reader, const nlohmann::json&>>::type>
    Result<std::optional<T>> optional(std::string_view key, Reader read) const {
        auto found = find(key);
        if (!found) return found.error();
        if (!*found || (*found)->is_null()) return std::optional<T>{};
        auto value = read(**found);
        if (!value) return invalid(key, value.error());
        return std::optional<T>{std::move(*value)};
    }

  private:
    // The member, or null when it is absent; an error when the call carried raw bytes.
    Result<const nlohmann::json*> find(std::string_view key) const;
    Error missing(std::string_view key) const;
    Error invalid(std::string_view key, const Error& reader_error) const;

    const host::CommandCall& call_;
};

// Sends a command's outcome: the value, or the error's message.
void respond(const host::CommandCall& call, const Result<nlohmann::json>& outcome);

}  // namespace orvane::shell
