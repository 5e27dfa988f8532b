// A fuzz target for the replay of hostile files: any bytes, as a file given to --replay, are
// refused with one line that names the file, or replayed through the whole game on the test
// device, which then ends, the file read the second time as it was the first.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "commands/game_loop.hpp"
#include "console/console.hpp"
#include "fuzz/fuzz_failure.hpp"
#include "game/mission_state.hpp"
#include "recordings/recording_device.hpp"
#include "recordings/recording_file.hpp"
#include "recordings/replay_device.hpp"
#include "tests/support/test_device.hpp"

namespace {

using x7::fuzz::fail;

class StoppedClock final : public x7::GameClock {
public:
    std::int64_t milliseconds() override { return 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    char path[] = "/tmp/x7fuzz.XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0) fail("no scratch file");
    for (std::size_t written = 0; written < size;) {
        const ssize_t n = ::write(fd, data + written, size - written);
        if (n <= 0) fail("the scratch file was not written");
        written += static_cast<std::size_t>(n);
    }
    ::close(fd);
    x7::LoadedRecording loaded = x7::load_recording(path);
    ::unlink(path);
    if (!loaded.problem.empty()) {
        if (loaded.file) fail("a refused recording was kept open");
        if (loaded.problem.find(path) == std::string::npos) fail("a refusal names no file");
        if (loaded.problem.find('\n') != std::string::npos) fail("a refusal of more than a line");
        return 0;
    }
    if (!loaded.file) fail("a recording was loaded with no file");
    x7::test::TestDevice device("", 1234);
    StoppedClock clock;
    x7::RecordingFile& file = *loaded.file;
    x7::ReplayDevice replay(
        device, [&file] { return file.next(); }, x7::ReplayPace::at_once(), clock);
    x7::Console console(replay);
    x7::MissionState state;
    x7::play_game(console, state);
    if (!loaded.file->problem(path).empty()) fail("the second reading differed");
    return 0;
}
