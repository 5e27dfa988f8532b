// --watch: a game followed from its recording as it is played, on the watcher's own screen.
#pragma once

#include <string>

namespace x7 {

// Watches the game recorded at `path`, or for a folder of recordings the one game in
// progress there (a choice among them when there are several, the latest game when none
// is). The exit status: 0 when the watching ended, 1 when the recording was damaged or a
// stream failed, 2 when there was nothing to watch.
int watch_game(const std::string& path, bool plain);

}  // namespace x7
