#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "config/window_spec.hpp"

namespace orvane::config {

// The JSON form of a window's settings: an object of configuration keys, each in camel case
// and, for keys of two or more words, in kebab case too. Missing keys keep their defaults; a
// key given twice, in one spelling or two, and a key outside the accepted spellings are
// refused, and so is the whole object.
Result<WindowSpec> read_window_spec_json(std::string_view text);

// Every accepted key, field by field in declared order.
const std::vector<std::string>& window_spec_json_keys();

}  // namespace orvane::config
