// The event bus: delivery by group mask, messages whole, nothing lost by a
// reader, drops reported, gone subscribers cleaned up; and what other
// processes of the user may do to it (stray wake-ups, damaged ring heads, a
// held lock, a full file system) costs messages, counted, never a reader's
// wait or a poster's life.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tavrin_event.h"
#include "tavrin_fake.h"
#include "tavrin_host.h"

namespace {

// A zero timeout makes this a question about the present moment; it does not wait for a message to
// arrive.
bool readable(const nlk_handle &h)
{
    pollfd p{h.fd, POLLIN, 0};
    return poll(&p, 1, 0) == 1;
}

// The group goes in at byte 8, so the length must be at least 12. The bytes after it count upward,
// which lets a comparison notice a message that was cut or shifted.
std::vector<uint8_t> message_for(uint32_t group, size_t length)
{
    std::vector<uint8_t> m(length, 0);
    std::memcpy(m.data() + 8, &group, 4);
    for (size_t i = 12; i < length; ++i)
        m[i] = static_cast<uint8_t>(i);
    return m;
}

TEST(EventBus, DeliversByGroupMaskWholeAndOnlyToSubscribers)
{
    tavrin_fake::reset();
    tavrin_fake::record(false);
    ASSERT_EQ(nlk_start_msg(2, 0), 0);
    nlk_handle daemon{}, wifi_only{};
    ASSERT_EQ(__nlk_msg_init(&daemon, NLK_GROUP_BIT(5) | NLK_GROUP_BIT(6) | NLK_GROUP_BIT(8), 0, 0), 0);
    // Group g is bit g - 1 of the mask: groups 5, 6 and 8 give 16 + 32 + 128 = 176.
    EXPECT_EQ(daemon.group_mask, 176u);
    ASSERT_EQ(__nlk_msg_init(&wifi_only, NLK_GROUP_BIT(6), 0, 0), 0);
    EXPECT_NE(daemon.fd, wifi_only.fd);

    struct Case {
        uint32_t group;
        // Groups 0 and 99 have no bit in any mask here. Posting to them is no error; it reaches 0
        // subscribers.
        int reached;
        bool to_daemon, to_wifi;
    } cases[] = {{6, 2, true, true}, {5, 1, true, false}, {7, 0, false, false}, {0, 0, false, false}, {99, 0, false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.group);
        std::vector<uint8_t> m = message_for(c.group, NLK_MSG_MAX);
        EXPECT_EQ(tavrin_host::event_post(m.data(), static_cast<uint32_t>(m.size())), c.reached);
        EXPECT_EQ(readable(daemon), c.to_daemon);
        EXPECT_EQ(readable(wifi_only), c.to_wifi);
        // The buffer is 16 bytes longer than the message, so the returned length must be that of
        // the message and not that of the buffer.
        std::vector<uint8_t> got(NLK_MSG_MAX + 16, 0xee);
        if (c.to_daemon) {
            EXPECT_EQ(nlk_msg_recv(&daemon, got.data(), static_cast<uint32_t>(got.size())), static_cast<int>(NLK_MSG_MAX));
            EXPECT_EQ(std::memcmp(got.data(), m.data(), m.size()), 0);
        }
        if (c.to_wifi) {
            EXPECT_GT(nlk_msg_recv(&wifi_only, got.data(), static_cast<uint32_t>(got.size())), 0);
        }
    }

    // A subscriber that went away is skipped and its socket file removed.
    ASSERT_EQ(nlk_msg_close(&wifi_only), 0);
    // 12 bytes is a message that ends right after its group word.
    std::vector<uint8_t> m = message_for(6, 12);
    EXPECT_EQ(tavrin_host::event_post(m.data(), 12), 1);
    nlk_msg_close(&daemon);
}

// The limits from both sides: 8 bytes end before the group word, and NLK_MSG_MAX + 1 is one byte
// too long. A subscription needs a handle and at least one group in its mask.
TEST(EventBus, RefusesMalformedMessagesAndHandles)
{
    uint8_t tiny[8] = {};
    EXPECT_EQ(tavrin_host::event_post(tiny, sizeof tiny), -1);
    EXPECT_EQ(tavrin_host::event_post(nullptr, 12), -1);
    std::vector<uint8_t> big = message_for(5, NLK_MSG_MAX + 1);
    EXPECT_EQ(tavrin_host::event_post(big.data(), static_cast<uint32_t>(big.size())), -1);
    nlk_handle h{};
    EXPECT_EQ(__nlk_msg_init(&h, 0, 0, 0), -1);
    EXPECT_EQ(__nlk_msg_init(nullptr, 1, 0, 0), -1);
}

// A small message of `group` carrying `number` at byte 12.
std::vector<uint8_t> numbered(uint32_t group, uint32_t number)
{
    std::vector<uint8_t> m(40, 0);
    std::memcpy(m.data() + 8, &group, 4);
    std::memcpy(m.data() + 12, &number, 4);
    return m;
}

uint32_t number_of(const uint8_t *m)
{
    uint32_t n = 0;
    std::memcpy(&n, m + 12, 4);
    return n;
}

// The reader runs in its own thread while this one posts without a pause, so the queue has to take
// up whatever distance grows between them.
TEST(EventBus, AReaderGetsEveryMessageOfALargeLoadInOrder)
{
    tavrin_fake::reset();
    tavrin_fake::record(false);
    // A large route load in one go (route_bench's are 8,000), which a
    // queue holds whole however far the reader falls behind.
    constexpr uint32_t COUNT = 10000;
    nlk_handle reader{};
    ASSERT_EQ(__nlk_msg_init(&reader, NLK_GROUP_BIT(29), 0, 0), 0);
    std::atomic<uint32_t> got{0};
    std::atomic<bool> in_order{true};
    std::thread thread([&] {
        uint8_t m[64];
        // The counter goes up whatever the receive answered, so a failed one turns in_order false
        // and cannot keep the loop running. It is also the number expected in the next message.
        while (got < COUNT) {
            const int n = nlk_msg_recv(&reader, m, sizeof m);
            if (n != 40 || number_of(m) != got)
                in_order = false;
            ++got;
        }
    });
    int reached = 0;
    for (uint32_t i = 0; i < COUNT; ++i) {
        const std::vector<uint8_t> m = numbered(29, i);
        // Each post should reach the one subscriber, so the answers add up to the number of
        // messages.
        reached += tavrin_host::event_post(m.data(), static_cast<uint32_t>(m.size()));
    }
    // The handle belongs to the reader thread until here; the checks below may use it afterwards.
    thread.join();
    EXPECT_EQ(reached, static_cast<int>(COUNT));
    EXPECT_EQ(got.load(), COUNT);
    EXPECT_TRUE(in_order.load());
    EXPECT_EQ(tavrin_host::event_missed(reader.fd), 0u);
    pollfd p{reader.fd, POLLIN, 0};
    EXPECT_EQ(poll(&p, 1, 0), 0) << "nothing is left to wake the reader";
    nlk_msg_close(&reader);
}

// A full queue refuses new messages and keeps the old ones. The reader is told once that something
// was lost, then gets what was stored.
TEST(EventBus, ADropIsReportedToItsReaderOnceAndCounted)
{
    tavrin_fake::reset();
    tavrin_fake::record(false);
    nlk_handle idle{}, other{};
    ASSERT_EQ(__nlk_msg_init(&idle, NLK_GROUP_BIT(12), 0, 0), 0);
    ASSERT_EQ(__nlk_msg_init(&other, NLK_GROUP_BIT(13), 0, 0), 0);
    // The total may already hold drops from earlier tests, so only its growth is compared.
    const uint32_t dropped_before = tavrin_host::event_dropped_all();
    // A reader that does not read: its queue fills, and the rest is dropped.
    uint32_t stored = 0, refused = 0;
    // 30000 small messages are three times the load that the test above expects a queue to hold.
    for (uint32_t i = 0; i < 30000; ++i) {
        const std::vector<uint8_t> m = numbered(12, i);
        (tavrin_host::event_post(m.data(), static_cast<uint32_t>(m.size())) == 1 ? stored : refused) += 1;
    }
    ASSERT_GT(refused, 0u);
    // Three counts must agree: the posts that did not reach the reader, the reader's own misses
    // and the growth of the total.
    EXPECT_EQ(tavrin_host::event_missed(idle.fd), refused);
    EXPECT_EQ(tavrin_host::event_dropped_all() - dropped_before, refused);
    EXPECT_EQ(tavrin_host::event_missed(other.fd), 0u) << "another subscriber is not touched";

    uint8_t m[64];
    // The notice comes ahead of the stored messages, although these were posted before the first
    // drop.
    EXPECT_EQ(nlk_msg_recv(&idle, m, sizeof m), NLK_MSG_LOST) << "the reader learns of the drop first";
    uint32_t read = 0;
    bool in_order = true;
    pollfd p{idle.fd, POLLIN, 0};
    while (poll(&p, 1, 0) == 1) {
        const int n = nlk_msg_recv(&idle, m, sizeof m);
        ASSERT_EQ(n, 40) << "reported once only";
        // Numbers run from 0 without a gap, so what was stored is the beginning of the load and
        // what was dropped is its end.
        in_order = in_order && number_of(m) == read;
        ++read;
    }
    EXPECT_EQ(read, stored) << "what fit is read whole, in order";
    EXPECT_TRUE(in_order);
    // Room again: the next message arrives as usual.
    const std::vector<uint8_t> next = numbered(12, 99);
    // Reading has freed the room, and the earlier loss is not reported a second time.
    EXPECT_EQ(tavrin_host::event_post(next.data(), static_cast<uint32_t>(next.size())), 1);
    EXPECT_EQ(nlk_msg_recv(&idle, m, sizeof m), 40);
    EXPECT_EQ(number_of(m), 99u);
    nlk_msg_close(&idle);
    nlk_msg_close(&other);
}

// The bus directory's subscriber entries.
std::vector<std::string> bus_entries()
{
    // A subscription has two entries, one starting with sub. and one with ring., so counts in the
    // tests move by two for each. A directory that cannot be opened gives an empty list.
    std::vector<std::string> names;
    if (DIR *dir = opendir("/tmp/.tavrin/nlk")) {
        while (dirent *e = readdir(dir))
            if (std::strncmp(e->d_name, "sub.", 4) == 0 || std::strncmp(e->d_name, "ring.", 5) == 0)
                names.emplace_back(e->d_name);
        closedir(dir);
    }
    return names;
}

// `count` processes subscribe to `group`, then all exit without closing
// their subscriptions.
void subscribers_that_leave_unclosed(uint32_t group, int count)
{
    // All children wait on this one pipe, so the parent can release them together by closing its
    // end.
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < count; ++i) {
        // Through this pipe a child reports that its subscription stands. The parent reads it
        // before it forks the next, so all entries exist when the children are let go.
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        if (child == 0) {
            // A child that kept its copy of the write end would hold the pipe open, and the read
            // below would never see the end.
            close(go[1]);
            nlk_handle h{};
            const char ok = __nlk_msg_init(&h, NLK_GROUP_BIT(group), 0, 0) == 0 ? 1 : 0;
            ssize_t ignored = write(ready[1], &ok, 1);
            char byte;
            ignored = read(go[0], &byte, 1); // until the parent closes its end
            (void)ignored;
            // No destructors or exit handlers run, so the subscription is left as a process that
            // died would leave it.
            _exit(0);
        }
        // With the parent's copy closed, a child that dies early ends the read below with 0 bytes
        // and does not leave it waiting.
        close(ready[1]);
        char ok = 0;
        EXPECT_EQ(read(ready[0], &ok, 1), 1);
        EXPECT_EQ(ok, 1);
        close(ready[0]);
        children.push_back(child);
    }
    // This was the last write end. The waiting reads all return, and the children exit.
    close(go[1]);
    for (pid_t child : children)
        EXPECT_EQ(waitpid(child, nullptr, 0), child);
    close(go[0]);
}

// Two occasions clean up after subscribers that are gone: a post to their group, tried with group
// 7, and the opening of a new subscription, tried with group 9, to which nothing is posted before
// the check.
TEST(EventBus, SubscribersGoneWithoutClosingAreRemoved)
{
    tavrin_fake::reset();
    tavrin_fake::record(false);
    nlk_handle live{};
    ASSERT_EQ(__nlk_msg_init(&live, NLK_GROUP_BIT(7), 0, 0), 0);
    const size_t before = bus_entries().size();

    subscribers_that_leave_unclosed(7, 100);
    // 100 subscribers with two entries each, still there after their processes have ended.
    ASSERT_EQ(bus_entries().size(), before + 200);
    EXPECT_EQ(tavrin_host::event_post(numbered(7, 1).data(), 40), 1) << "only the live one takes it";
    EXPECT_EQ(bus_entries().size(), before) << "the post found the gone ones and removed them";

    subscribers_that_leave_unclosed(9, 100); // a group nobody posts
    ASSERT_EQ(bus_entries().size(), before + 200);
    nlk_handle fresh{};
    ASSERT_EQ(__nlk_msg_init(&fresh, NLK_GROUP_BIT(9), 0, 0), 0);
    EXPECT_EQ(bus_entries().size(), before + 2) << "the next subscriber's opening removed them";
    EXPECT_EQ(tavrin_host::event_post(numbered(9, 2).data(), 40), 1);
    nlk_msg_close(&fresh);
    nlk_msg_close(&live);
}

// Even indexes subscribe to group 20, odd ones to group 21. The loop closes 1, 4, 7 and so on up
// to 37, which is 13 handles, 7 of them odd, so 20 - 7 = 13 subscribers of group 21 remain.
TEST(EventBus, ManySubscriptionsOfOneProcessEachKeepTheirGroup)
{
    tavrin_fake::reset();
    tavrin_fake::record(false);
    // Groups 20 and 21 in turn; then every third one closes, from the middle.
    constexpr int COUNT = 40;
    nlk_handle h[COUNT] = {};
    for (int i = 0; i < COUNT; ++i)
        ASSERT_EQ(__nlk_msg_init(&h[i], NLK_GROUP_BIT(20 + i % 2), 0, 0), 0) << i;
    EXPECT_EQ(tavrin_host::event_post(numbered(20, 1).data(), 40), COUNT / 2);
    for (int i = 1; i < COUNT; i += 3)
        ASSERT_EQ(nlk_msg_close(&h[i]), 0);
    EXPECT_EQ(tavrin_host::event_post(numbered(21, 2).data(), 40), 13) << "the odd ones left open";
    for (int i = 0; i < COUNT; ++i) {
        // Closing leaves a negative descriptor in the handle, which tells the closed ones apart
        // here.
        if (h[i].fd < 0)
            continue;
        SCOPED_TRACE(i);
        uint8_t m[64];
        ASSERT_EQ(nlk_msg_recv(&h[i], m, sizeof m), 40);
        // Group 20 was posted before the closing with number 1, group 21 after it with number 2. A
        // wrong number means that one subscription took another's message.
        EXPECT_EQ(number_of(m), i % 2 ? 2u : 1u);
        EXPECT_FALSE(readable(h[i])) << "one message each";
        nlk_msg_close(&h[i]);
    }
}

// The receive has to find the queue from the descriptor, because the second handle carries no mask
// and no sequence number. A plain close must not leave the files behind for good either.
TEST(EventBus, ASubscriptionKeptByItsDescriptorAloneWorksAndIsReleased)
{
    tavrin_fake::reset();
    tavrin_fake::record(false);
    const size_t before = bus_entries().size();
    nlk_handle h{};
    ASSERT_EQ(__nlk_msg_init(&h, NLK_GROUP_BIT(6), 0, 0), 0);
    // A caller that keeps only the descriptor, moved to another number.
    const int moved = fcntl(h.fd, F_DUPFD_CLOEXEC, 50);
    // F_DUPFD_CLOEXEC takes the first free number from 50 up, so the duplicate differs from the
    // original, which is closed next.
    ASSERT_GE(moved, 50);
    close(h.fd);
    nlk_handle only_fd{};
    only_fd.fd = moved;
    EXPECT_EQ(tavrin_host::event_post(numbered(6, 5).data(), 40), 1);
    uint8_t m[64];
    EXPECT_EQ(nlk_msg_recv(&only_fd, m, sizeof m), 40);
    EXPECT_EQ(number_of(m), 5u);
    close(moved); // closed without nlk_msg_close
    nlk_handle next{};
    ASSERT_EQ(__nlk_msg_init(&next, NLK_GROUP_BIT(6), 0, 0), 0);
    // Two entries more than at the start are those of the new subscription alone.
    EXPECT_EQ(bus_entries().size(), before + 2) << "the closed one's files are gone";
    nlk_msg_close(&next);
}

} // namespace

// ---- What other processes of the same user may leave in the bus ------------

// Runs `work` in a child: "" when it ended well, else what it said or how
// it died. A child still running after `seconds` is killed and reported.
std::string in_child(const std::function<std::string()> &work, int seconds = 20)
{
    // The child writes its result into this pipe, and its exit closes the write end. The parent
    // thus learns of both a result and a crash by reading to the end.
    int out[2];
    if (pipe(out) != 0)
        return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(out[0]);
        const std::string said = work();
        ssize_t ignored = write(out[1], said.data(), said.size());
        (void)ignored;
        // The child must not return into the test framework, or the remaining tests would run
        // twice.
        _exit(0);
    }
    // The parent's own copy of the write end would keep the read from ever reaching the end.
    close(out[1]);
    std::string said;
    pollfd p{out[0], POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    bool timed_out = false;
    for (;;) {
        // The time left is worked out anew in each round, so a child that writes little by little
        // cannot stretch the limit.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timed_out = true;
            break;
        }
        // A timeout or an interrupted poll leads back to the deadline check, which decides whether
        // to go on.
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char buffer[256];
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        said.append(buffer, static_cast<size_t>(n));
    }
    close(out[0]);
    if (timed_out)
        kill(child, SIGKILL);
    int status = 0;
    // Reaps the child in each case; after a timeout it has just been killed, so the wait is short.
    waitpid(child, &status, 0);
    // This has to come before the signal check, since a child killed for its time would otherwise
    // be reported as having died of a signal.
    if (timed_out)
        return "still running after " + std::to_string(seconds) + " s" + (said.empty() ? "" : ": " + said);
    if (WIFSIGNALED(status))
        return "died of signal " + std::to_string(WTERMSIG(status));
    return said;
}

// The ring file of the one subscription of `group`'s mask, mapped.
struct ring_view {
    uint32_t *words = nullptr; // the head: magic, capacity, lock, head, tail, used, wake, lost, lost_total, since
    size_t size = 0;
    // The destructor unmaps the memory, so a copy would unmap it a second time.
    ring_view(const ring_view &) = delete;
    ring_view &operator=(const ring_view &) = delete;
    // The file is named after the mask in hex and the subscription's sequence number. If opening
    // or mapping fails, words stays null, which the tests check before they write.
    ring_view(uint32_t mask, uint32_t id)
    {
        char path[128];
        std::snprintf(path, sizeof path, "/tmp/.tavrin/nlk/ring.%08x.%u", mask, id);
        const int fd = open(path, O_RDWR);
        struct stat st {};
        if (fd >= 0 && fstat(fd, &st) == 0) {
            size = static_cast<size_t>(st.st_size);
            // A shared mapping, so what a test writes is seen by posters and readers of the same
            // ring. It outlives the descriptor, which is closed below.
            void *p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            words = p == MAP_FAILED ? nullptr : static_cast<uint32_t *>(p);
        }
        if (fd >= 0)
            close(fd);
    }
    ~ring_view()
    {
        if (words)
            munmap(words, size);
    }
};

// Indexes into the ring head's 32-bit words, so their order must follow the head's layout.
enum word { MAGIC,
            CAPACITY,
            LOCK,
            HEAD,
            TAIL,
            USED };

// Milliseconds of the monotonic clock, cut to 32 bits. The lowest bit is set so that the stamp is
// never 0, the value that frees the lock: 5 s and 250 ms give 5250, stored as 5251.
uint32_t now_stamp()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint32_t>(static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000) | 1u;
}

// A datagram on the subscription's socket says that the ring may hold something. Here one arrives
// with the ring empty, and the receive must answer 0 and not wait for a message.
TEST(EventBusUnderOthers, AStrayWakeUpNeverBlocksAReaderThatWaitedForIt)
{
    tavrin_fake::reset();
    tavrin_fake::record(false);
    nlk_handle reader{};
    ASSERT_EQ(__nlk_msg_init(&reader, NLK_GROUP_BIT(14), 0, 0), 0);
    // An empty datagram from another socket of the same user, and no message.
    const int stray = socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un to{};
    to.sun_family = AF_UNIX;
    std::snprintf(to.sun_path, sizeof to.sun_path, "/tmp/.tavrin/nlk/sub.%08x.%u", reader.group_mask, reader.seq);
    ASSERT_EQ(sendto(stray, "", 0, 0, reinterpret_cast<sockaddr *>(&to), sizeof to), 0);
    close(stray);
    ASSERT_TRUE(readable(reader));
    // Run in a child, so that a receive that blocks becomes a reported timeout and does not hang
    // the test. The child shares the socket and takes the datagram off it for the parent as well.
    EXPECT_EQ(in_child([&] {
                  uint8_t m[64];
                  const int n = nlk_msg_recv(&reader, m, sizeof m);
                  return n == 0 ? std::string() : "answered " + std::to_string(n);
              }),
              "");
    // The reader, still the parent's, reads on as before.
    const std::vector<uint8_t> m = numbered(14, 7);
    ASSERT_EQ(tavrin_host::event_post(m.data(), static_cast<uint32_t>(m.size())), 1);
    uint8_t got[64];
    EXPECT_EQ(nlk_msg_recv(&reader, got, sizeof got), 40);
    EXPECT_EQ(number_of(got), 7u);
    nlk_msg_close(&reader);
}

// The head lies in memory that other processes can write, so its numbers have to be checked before
// they are used as offsets. Whoever meets the damage first resets the ring, the reader learns of a
// loss, and the next message passes as usual.
TEST(EventBusUnderOthers, ADamagedRingHeadIsResetAndReportedNeverFollowed)
{
    tavrin_fake::reset();
    tavrin_fake::record(false);
    struct Case {
        const char *what;
        std::vector<std::pair<word, uint32_t>> set;
        uint32_t wrap_mark_at_tail; // a wrap mark written at the data's start
    } cases[] = {
        {"capacity 0 and a wrap mark", {{CAPACITY, 0}, {USED, 64}, {TAIL, 0}}, 1},
        {"a huge capacity and the tail 2 GiB out", {{CAPACITY, 0xfffffff0u}, {TAIL, 0x80000000u}, {USED, 64}}, 0},
        {"the head 1 GiB out", {{HEAD, 0x40000000u}, {USED, 8}}, 0},
        {"more used than room", {{USED, 0xffffff00u}}, 0},
        {"an unaligned tail", {{TAIL, 3}, {HEAD, 67}, {USED, 64}}, 0},
        {"used that disagrees with head and tail", {{HEAD, 128}, {TAIL, 0}, {USED, 64}}, 0},
        {"the magic gone", {{MAGIC, 0}}, 0},
    };
    // Poster and reader each have to cope with the damage on their own, so every case runs once
    // with each of them first.
    for (const bool reader_first : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + (reader_first ? ", the reader first" : ", a poster first"));
            nlk_handle reader{};
            ASSERT_EQ(__nlk_msg_init(&reader, NLK_GROUP_BIT(15), 0, 0), 0);
            {
                // A poster that mapped the ring before the damage.
                const std::vector<uint8_t> before = numbered(15, 1);
                ASSERT_EQ(tavrin_host::event_post(before.data(), static_cast<uint32_t>(before.size())), 1);
                uint8_t got[64];
                ASSERT_EQ(nlk_msg_recv(&reader, got, sizeof got), 40);
            }
            ring_view ring(reader.group_mask, reader.seq);
            ASSERT_NE(ring.words, nullptr);
            for (const auto &[w, value] : c.set)
                ring.words[w] = value;
            if (c.wrap_mark_at_tail) {
                const uint32_t mark[2] = {0, 0x50415257};
                // The ring's data begins 4096 bytes into the file, and that is where a tail of 0
                // points.
                std::memcpy(reinterpret_cast<unsigned char *>(ring.words) + 4096, mark, sizeof mark);
            }
            const std::vector<uint8_t> after = numbered(15, 2);
            if (!reader_first) {
                EXPECT_EQ(in_child([&] {
                              // The post must both survive the damage and deliver, so it reaches
                              // 1. A fault on a bad offset would come back as a signal in the
                              // text.
                              const int n = tavrin_host::event_post(after.data(), static_cast<uint32_t>(after.size()));
                              return n == 1 ? std::string() : "reached " + std::to_string(n);
                          }),
                          "");
            } else {
                // Nothing is stored in the ring at this point, so a stray datagram is what makes
                // the reader look at the damaged head.
                const int stray = socket(AF_UNIX, SOCK_DGRAM, 0);
                sockaddr_un to{};
                to.sun_family = AF_UNIX;
                std::snprintf(to.sun_path, sizeof to.sun_path, "/tmp/.tavrin/nlk/sub.%08x.%u", reader.group_mask,
                              reader.seq);
                sendto(stray, "", 0, 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
                close(stray);
            }
            // The reader hears of the loss, without waiting, then reads on.
            EXPECT_EQ(in_child([&] {
                          uint8_t got[64];
                          const int n = nlk_msg_recv(&reader, got, sizeof got);
                          return n == NLK_MSG_LOST ? std::string() : "answered " + std::to_string(n);
                      }),
                      "");
            uint8_t got[64];
            if (reader_first) {
                // When the poster went first, its message is already waiting behind the loss
                // notice; in this order it is posted now.
                ASSERT_EQ(tavrin_host::event_post(after.data(), static_cast<uint32_t>(after.size())), 1);
            }
            ASSERT_TRUE(readable(reader));
            // The child's receive took the notice from the shared ring, so the parent goes
            // straight to the message.
            EXPECT_EQ(nlk_msg_recv(&reader, got, sizeof got), 40);
            EXPECT_EQ(number_of(got), 2u);
            nlk_msg_close(&reader);
        }
    }
}

// Two subscribers share a group, and the ring of one is locked. The post must neither wait for
// that lock without limit nor skip the other subscriber.
TEST(EventBusUnderOthers, ALockHeldByALiveProcessCostsItsPostsNotThePoster)
{
    tavrin_fake::reset();
    tavrin_fake::record(false);
    nlk_handle held{}, free_one{};
    ASSERT_EQ(__nlk_msg_init(&held, NLK_GROUP_BIT(16), 0, 0), 0);
    ASSERT_EQ(__nlk_msg_init(&free_one, NLK_GROUP_BIT(16), 0, 0), 0);
    ring_view ring(held.group_mask, held.seq);
    ASSERT_NE(ring.words, nullptr);
    // The stamp alone makes the lock look taken; no process really holds it, so it stays until the
    // test clears it.
    ring.words[LOCK] = now_stamp(); // a holder that took it just now
    // The poster gives up on that ring well before the lock would count as
    // stale, counts the loss for it, and serves the other subscriber.
    const std::vector<uint8_t> m = numbered(16, 3);
    // One of two subscribers is reached, and the other one's message goes into its count of
    // misses.
    EXPECT_EQ(tavrin_host::event_post(m.data(), static_cast<uint32_t>(m.size())), 1);
    EXPECT_EQ(tavrin_host::event_missed(held.fd), 1u);
    EXPECT_EQ(tavrin_host::event_missed(free_one.fd), 0u);
    // Freed before reading, since the reader should find its ring unlocked.
    ring.words[LOCK] = 0;
    uint8_t got[64];
    // The locked ring got no message, just the notice of a loss, while the other subscriber
    // receives the message itself.
    EXPECT_EQ(nlk_msg_recv(&held, got, sizeof got), NLK_MSG_LOST);
    EXPECT_EQ(nlk_msg_recv(&free_one, got, sizeof got), 40);
    nlk_msg_close(&held);
    nlk_msg_close(&free_one);
}
