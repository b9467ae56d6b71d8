// The simulated board playing a scene given as text, for tests.
#pragma once

#include <memory>
#include <string_view>

#include "board/simulated_board.h"

namespace board::testing {

// The board for scene_text (the text after "sim:"). A bad scene throws std::invalid_argument
// with the parser's message, so the test that wrote it fails and says why.
std::unique_ptr<SimulatedBoard> scene_board(std::string_view scene_text);

}  // namespace board::testing
