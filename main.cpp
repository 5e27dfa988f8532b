#include "commands/game_loop.hpp"
#include "console/test_device.hpp"

int main() {
    x7::TestDevice device;
    x7::Console console(device);
    x7::MissionState state;
    x7::play_game(console, state);
    return 0;
}
