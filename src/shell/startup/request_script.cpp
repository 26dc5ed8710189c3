/*
 * Copies the template and fills its four placeholders. The message processing function goes in as
 * raw code, while the OS name, the channel fetch command and the invoke key each go in as a
 * JSON.parse expression.
 */
#include "shell/startup/request_script.hpp"

#include "shell/bridge/script_text.hpp"

namespace orvane::shell {

std::string render_request_script(std::string_view script_template,
                                  const RequestScriptValues& values) {
    std::string script(script_template);
    // Because this text is inserted raw, it has to be valid script code already.
    replace_placeholder(script, "__RAW_process_ipc_message_fn__", values.message_processing_fn);
    replace_placeholder(script, "__TEMPLATE_os_name__", json_parse_expression(values.os_name));
    replace_placeholder(script, "__TEMPLATE_fetch_channel_data_command__",
                        json_parse_expression(values.fetch_channel_data_command));
    replace_placeholder(script, "__TEMPLATE_invoke_key__",
                        json_parse_expression(values.invoke_key));
    return script;
}

}  // namespace orvane::shell
