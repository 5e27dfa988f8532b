// The base of the devices whose keys are a stream of bytes read by the stream rules: pipes
// and files, and the test device's script. A key is always ready there (or the input has
// ended), so polling and waiting both take the next one, and a transcript does not depend on
// how fast the bytes come. A device gives the bytes through ByteSource::next_byte.
#pragma once

#include "console/device.hpp"
#include "console/key_decoder.hpp"

namespace x7 {

// How the bytes come: each as it is typed or written, or a whole line at Enter (a terminal
// left in its own cooked mode).
enum class KeyArrival { by_byte, by_line };

class StreamDevice : public Device, protected ByteSource {
public:
    KeyPoll poll_key() final { return wait_key(); }
    KeyPoll wait_key() final;
    KeyPoll wait_answer_key() final;

protected:
    explicit StreamDevice(KeyArrival arrival) : arrival_(arrival) {}

private:
    KeyDecoder decoder_{KeyRules::stream};
    KeyArrival arrival_;
};

}  // namespace x7
