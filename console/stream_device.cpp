#include "console/stream_device.hpp"

#include <optional>

namespace x7 {

KeyPoll StreamDevice::wait_key() {
    const std::optional<Key> key = decoder_.next_key(*this);
    if (!key) return KeyPoll{KeyPoll::Status::ended, {}};
    return KeyPoll{KeyPoll::Status::key, *key};
}

}  // namespace x7
