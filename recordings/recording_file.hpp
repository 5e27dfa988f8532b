// The files of recordings: one to replay, read and checked whole before the game starts (so
// that a damaged one is refused while the terminal is still untouched), and one to record
// into, always a new file, never one that exists.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "recordings/recording_format.hpp"

namespace x7 {

// A recording checked whole and open to be replayed from its start: its events are read
// a piece at a time as the replay takes them, so that a recording of any length takes the
// same little memory.
class RecordingFile {
public:
    explicit RecordingFile(int fd);  // owns fd, open at the start of a checked recording
    ~RecordingFile();
    RecordingFile(const RecordingFile&) = delete;
    RecordingFile& operator=(const RecordingFile&) = delete;

    // The next event; nullopt after the last, and at the first line that no longer reads.
    std::optional<RecordedEvent> next() { return reader_.next(); }
    // When the file read differently the second time (changed while it was replayed, or a
    // read failed), the line that says so, naming `path`; empty otherwise.
    std::string problem(const std::string& path) const;

private:
    int fd_;
    RecordingReader reader_;
};

struct LoadedRecording {
    std::unique_ptr<RecordingFile> file;  // set when the recording was read and is whole
    std::string problem;                  // one line, naming the file (and the line), else empty
    std::optional<RecordingError> error;  // where the text itself was refused: its bad line
};

// The recording at `path`, checked from its first line to its last. A file that is not a
// regular readable file, or is not a whole recording, is refused.
LoadedRecording load_recording(const std::string& path);

struct CreatedRecording {
    int fd = -1;          // open for writing, on a file made just now
    std::string problem;  // one line, when no file was made
};

// Makes the file `path`, new, and writes `first_line` into it, so that the file is never
// there without it: when even that write fails the file is removed and refused. An existing
// file (or anything else at that name, a dangling link too) is left as it is and refused.
// `kind` names the file in the messages ("recording", "cast"); a `held` file is held
// (hold_game) while fd stays open.
CreatedRecording create_new_file(const std::string& path, std::string_view first_line,
                                 std::string_view kind, bool held);

// A new recording, its version line written: create_new_file, held, which marks the game as
// in progress while fd stays open.
CreatedRecording create_recording(const std::string& path);

// Holds the recording open at fd for this process: a game in play, or one being resumed,
// is held, and no other process resumes it. The hold ends when fd is closed, also when the
// process is killed. False when another process holds it. Windows and WASI hold nothing.
bool hold_game(int fd);

// True while another process holds the lock of a recording open at fd (opened for reading
// is enough): a game is still being recorded into it. False once that game has ended, for a
// file no game locked, and on Windows and WASI, which have no such locks.
bool recording_in_progress(int fd);

}  // namespace x7
