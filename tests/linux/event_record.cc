/*
 * Records host events for the tests: event_post copies the code, group and address out of the raw
 * message into the list posted() returns, which tests clear before the events they count.
 */
#include "event_record.h"

#include <cstring>

#include "linux_event.h"
#include "tavrin_event.h"

namespace linux_test {

std::vector<posted_host_event> &posted()
{
    static std::vector<posted_host_event> all;
    return all;
}

} // namespace linux_test

int tavrin_linux::event_post(const void *message, uint32_t length)
{
    linux_test::posted_host_event e{};
    const auto *bytes = static_cast<const uint8_t *>(message);
    // A shorter message is recorded too, with zeros and its real length.
    if (length >= HOST_EVENT_SIZE) {
        std::memcpy(&e.code, bytes + HOST_EVENT_CODE_OFFSET, 4);
        std::memcpy(&e.group, bytes + NLK_GROUP_OFFSET, 4);
        std::memcpy(&e.ip, bytes + HOST_EVENT_IP_OFFSET, 4);
    }
    e.length = length;
    linux_test::posted().push_back(e);
    return 1;
}
