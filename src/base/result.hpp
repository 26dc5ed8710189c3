#pragma once

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace orvane {

// An error as its reader sees it: the message is the exact text the page, the
// user or the caller receives.
struct Error {
    std::string message;
};

inline bool operator==(const Error& a, const Error& b) {
    return a.message == b.message;
}

// A value or an error. Errors are values in this code base; nothing throws across
// a layer boundary. A layer with errors of its own kind names it as `E`.
template <class T, class E = Error>
class [[nodiscard]] Result {
    static_assert(!std::is_same_v<std::decay_t<T>, E>, "Result<Error> is ambiguous");

  public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(E error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }

    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const E& error() const { return std::get<1>(state_); }
    E&& take_error() && { return std::get<1>(std::move(state_)); }

    template <class U>
    T value_or(U&& fallback) const& {
        return ok() ? value() : static_cast<T>(std::forward<U>(fallback));
    }

  private:
    std::variant<T, E> state_;
};

template <class E>
class [[nodiscard]] Result<void, E> {
  public:
    Result() = default;
    Result(E error) : error_(std::move(error)), failed_(true) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const E& error() const { return error_; }
    E&& take_error() && { return std::move(error_); }

  private:
    E error_{};
    bool failed_ = false;
};

using Status = Result<void>;

}  // namespace orvane
