// The limits a host sets on each game and lobby, above the player's devices:
//
// - the idle limit: a wait for a key at any prompt that lasts longer ends the program as a
//   dropped connection does (SIGHUP, after one line on standard error), so that the game,
//   recorded to its last key, is offered for resume at the next login; the timed waits of a
//   screen drawn again while it waits count as one wait, until a key comes;
// - the recording cap: once the game's recording has grown to the cap, the input ends, as
//   at the end of a pipe's: the game ends there, its recording whole and replayable.
//
// Both are POSIX only: elsewhere they let every call through.
#pragma once

#include <cstdint>
#include <string_view>

#include "devices/forwarding_device.hpp"

namespace x7 {

inline constexpr std::string_view idle_game_ends =
    "the game stops here, and your next login resumes it";
inline constexpr std::string_view idle_lobby_ends = "the session ends here";

class IdleLimitDevice final : public ForwardingDevice {
public:
    // `seconds` above 0; `what_ends` says what the limit ends (idle_game_ends in a game,
    // idle_lobby_ends in the lobby, where there is no game to resume). Installs the handler
    // of SIGALRM, whose timer it uses.
    IdleLimitDevice(Device& inner, long seconds, std::string_view what_ends);

    KeyPoll wait_key() override;
    KeyPoll wait_answer_key() override;
    KeyPoll wait_key_for(long milliseconds) override;

private:
    long seconds_;
    // The start of the timed waits with no key yet (POSIX only, as the limit is).
    [[maybe_unused]] std::int64_t waiting_since_ms_ = -1;
};

class RecordingCapDevice final : public ForwardingDevice {
public:
    // `recording_fd` is open on the recording that grows; `cap_bytes` above 0.
    RecordingCapDevice(Device& inner, int recording_fd, std::int64_t cap_bytes)
        : ForwardingDevice(inner), fd_(recording_fd), cap_(cap_bytes) {}

    KeyPoll poll_key() override;
    KeyPoll wait_key() override;
    KeyPoll wait_answer_key() override;

    // True once the cap ended the input.
    bool reached() const { return reached_; }

private:
    bool at_cap();

    int fd_;
    std::int64_t cap_;
    unsigned calls_ = 0;
    bool reached_ = false;
};

}  // namespace x7
