/*
 * Turns a stored menu title with mnemonic marks into the text a menu shows.
 */
#include "host/menu.hpp"

namespace orvane::host {

// "Save && &Quit" shows as "Save & Quit"; a lone '&' at the end is dropped.
std::string shown_title(const std::string& stored) {
    std::string shown;
    shown.reserve(stored.size());
    for (size_t i = 0; i < stored.size(); ++i) {
        if (stored[i] != '&') {
            shown += stored[i];
        } else if (i + 1 < stored.size() && stored[i + 1] == '&') {
            shown += '&';
            ++i;
        }
    }
    return shown;
}

}  // namespace orvane::host
