// The simulated board playing a scene given as text, for tests.
#include "board/testing/scene_board.h"

#include <stdexcept>
#include <string>

#include "board/sim_scene.h"

namespace board::testing {

std::unique_ptr<SimulatedBoard> scene_board(std::string_view scene_text) {
    std::string error;
    std::optional<SimScene> scene = parse_sim_scene(scene_text, error);
    if (!scene) {
        throw std::invalid_argument(error);
    }
    return make_scene_board(*scene);
}

}  // namespace board::testing
