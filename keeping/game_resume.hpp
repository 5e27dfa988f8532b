// Going on with a kept game that did not end: one cut off by a closed window, a lost
// connection or a kill. A game ended when, replayed, it asks for nothing beyond its
// recording: it was quit, stopped with Ctrl-C, or answered N at GO AGAIN. A game that was
// cut off asks for another key where its recording stops.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "recordings/event_source.hpp"
#include "recordings/recording_file.hpp"
#include "recordings/recording_format.hpp"

namespace x7 {

struct UnendedGame {
    std::string path;
    LoadedRecording recording;  // open at its start, to be replayed
    int hold_fd = -1;           // the file open and held (hold_game) while it is resumed; to close
};

// Which games a resume may take. On a host, only the player's own, by the name in the
// game's file name, and none whose recording has grown to the host's cap: that game ended
// there, and would end again at once.
struct ResumeRule {
    std::string player;          // the player whose games these are; empty: any game
    std::int64_t cap_bytes = 0;  // the recording cap; 0 for none
};

// The newest game in `folder` that did not end, as `ended` judges the events of each (read
// from the file as it takes them), that the rule allows, and that no other process holds (a
// game in play, or being resumed elsewhere); every other game is passed over, and so are
// recordings that cannot be read.
std::optional<UnendedGame> newest_unended_game(const std::string& folder,
                                               const std::function<bool(RecordedEvents)>& ended,
                                               const ResumeRule& rule = {});

// Removes the file of a resumed game once its new file holds all of it, so that it is
// resumed only once: empty when it is gone (or was already), else the problem for the player.
std::string remove_resumed_game(const std::string& path);

}  // namespace x7
