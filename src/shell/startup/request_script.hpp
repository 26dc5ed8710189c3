#pragma once

#include <string>
#include <string_view>

namespace orvane::shell {

struct RequestScriptValues {
    std::string_view message_processing_fn;  // inserted verbatim
    std::string os_name;
    std::string fetch_channel_data_command;
    std::string invoke_key;
};

// Renders the bridge request script: each placeholder, found once, is replaced in order; the
// function text verbatim, the three values as JSON.parse('<JSON text>').
std::string render_request_script(std::string_view script_template,
                                  const RequestScriptValues& values);

}  // namespace orvane::shell
