#pragma once

#include <utility>
#include <vector>

namespace orvane {

// Moves the values of the map's entries that pass out of it, in the map's order, and gives them.
// Entry is the map's value_type: pass(const std::pair<const Key, T>&).
template <class Map, class Pass>
std::vector<typename Map::mapped_type> take_where(Map& map, Pass pass) {
    std::vector<typename Map::mapped_type> taken;
    for (auto it = map.begin(); it != map.end();) {
        if (pass(*it)) {
            taken.push_back(std::move(it->second));
            it = map.erase(it);
        } else {
            ++it;
        }
    }
    return taken;
}

}  // namespace orvane
