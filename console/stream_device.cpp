#include "console/stream_device.hpp"

#include <optional>

namespace x7 {

KeyPoll StreamDevice::wait_key() {
    const std::optional<Key> key = decoder_.next_key(*this);
    if (!key) return KeyPoll{KeyPoll::Status::ended, {}};
    return KeyPoll{KeyPoll::Status::key, *key};
}

KeyPoll StreamDevice::wait_answer_key() {
    const KeyPoll answer = wait_key();
    if (arrival_ == KeyArrival::by_byte || answer.status != KeyPoll::Status::key ||
        answer.key == char_key(code::enter)) {
        return answer;
    }
    // The rest of the line, through the Enter that sent it (or to the end of the input).
    for (KeyPoll rest = wait_key();
         rest.status == KeyPoll::Status::key && rest.key != char_key(code::enter);
         rest = wait_key()) {
    }
    return answer;
}

}  // namespace x7
