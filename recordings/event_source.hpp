// Where a replay's events come from: in order, one at a time, with a look at the next one
// before it is taken. A recording checked whole has its events or has ended; one that a game
// is still writing (--watch) may have none yet, and may turn out damaged part-way.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "recordings/recording_format.hpp"

namespace x7 {

class EventSource {
public:
    enum class Look {
        event,    // next() is the next event
        waiting,  // none yet: the game that writes the recording goes on
        ended,    // none any more
        damaged   // a line that is not a recording's: the source says which, and why
    };
    virtual ~EventSource() = default;

    // Looks at what comes next, reading as far as that takes, and takes nothing.
    virtual Look look() = 0;
    // The next event, once look() has said there is one.
    virtual const RecordedEvent& next() const = 0;
    // Takes the next event, once look() has said there is one.
    virtual void take() = 0;

    // For a recording still being written: true when the next event is there to be taken
    // (without asking whether its game still runs), a descriptor that is readable once the
    // recording has changed (-1 when there is none, and it is looked at again every
    // poll_interval_ms), and the changes it has announced taken, to wait for the next.
    virtual bool ready() { return look() == Look::event; }
    virtual int change_fd() const { return -1; }
    virtual void forget_changes() {}
    static constexpr long poll_interval_ms = 250;
};

// Each call gives the next event, in order, nullopt after the last: the events of a
// recording checked whole, read from its file as they are taken.
using RecordedEvents = std::function<std::optional<RecordedEvent>()>;

// The events that `pull` gives, one read ahead of those taken.
class PulledEvents final : public EventSource {
public:
    explicit PulledEvents(RecordedEvents pull) : pull_(std::move(pull)), next_(pull_()) {}
    explicit PulledEvents(std::vector<RecordedEvent> events);

    Look look() override { return next_ ? Look::event : Look::ended; }
    const RecordedEvent& next() const override { return *next_; }
    void take() override { next_ = pull_(); }

private:
    RecordedEvents pull_;
    std::optional<RecordedEvent> next_;
};

}  // namespace x7
