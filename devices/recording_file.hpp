// The files of recordings: one to replay, read and checked whole before the game starts (so
// that a damaged one is refused while the terminal is still untouched), and one to record
// into, always a new file, never one that exists.
#pragma once

#include <string>
#include <vector>

#include "devices/recording_format.hpp"

namespace x7 {

struct LoadedRecording {
    std::vector<RecordedEvent> events;
    std::string problem;  // one line, naming the file (and the line); empty when loaded
};

// The events of the recording at `path`. A file that is not a regular readable file, is
// larger than any game makes (16 MiB), or is not a whole recording is refused.
LoadedRecording load_recording(const std::string& path);

struct CreatedRecording {
    int fd = -1;          // open for writing, on a file made just now
    std::string problem;  // one line, when no file was made
};

// Makes the file `path` for a new recording; an existing file (or anything else at that
// name, a dangling link too) is left as it is and refused. The new file is write-locked
// (fcntl) while fd stays open, which marks the game as in progress.
CreatedRecording create_recording(const std::string& path);

// True while another process holds the lock of a recording open at fd (opened for reading
// is enough): a game is still being recorded into it. False once that game has ended, for a
// file no game locked, and on Windows and WASI, which have no such locks.
bool recording_in_progress(int fd);

}  // namespace x7
