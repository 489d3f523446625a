// Keys and passwords left behind: after each call of libassist that
// handles a Wi-Fi key, the WISP key or a password, on success and on its
// failure paths, no copy of the secret stays anywhere in this process's
// writable memory (dead stack frames, freed heap blocks, data), neither
// libassist's nor the host platform's. The services run as processes of
// their own, as on the router, so what they keep is not this process's.
//
// The test holds no secret itself: each is kept masked (memory_scan.h),
// written into a buffer only for the call and wiped before the scan.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <vector>

#include "assist.h"
#include "live.h"
#include "memory_scan.h"
#include "sim/system_store.h"
#include "tavrin_host_system.h"

namespace {

using memory_scan::secret;
using memory_scan::wipe;

// Runs `call` 64 KiB below this frame, so that the frames it leaves behind
// lie deeper than any the scan itself uses, which would overwrite them.
__attribute__((noinline)) int deep(const std::function<int()> &call)
{
    volatile char pad[64 * 1024];
    pad[0] = 0;
    const int result = call();
    pad[sizeof pad - 1] = static_cast<char>(result); // no tail call: the pad stays
    return result;
}

// One call under test: what it does (inside `deep`), its result, and the
// secrets none of whose copies may stay after it.
struct step {
    const char *name;
    std::function<int()> call;
    int result;
    std::vector<const secret *> gone;
};

void run_steps(const std::vector<step> &steps)
{
    for (const step &s : steps) {
        SCOPED_TRACE(s.name);
        const int result = deep(s.call);
        for (const secret *g : s.gone) {
            const std::vector<memory_scan::finding> found = g->find();
            EXPECT_TRUE(found.empty()) << g->what() << " stays in memory:" << memory_scan::describe(found);
        }
        EXPECT_EQ(result, s.result);
    }
}

// A secret's text for one call, wiped when the call is done.
struct held {
    char text[secret::LENGTH + 1];
    explicit held(const secret &s) { s.write_to(text); }
    ~held() { wipe(text, sizeof text); }
    held(const held &) = delete;
    held &operator=(const held &) = delete;
};

live::Process start_service(const char *program)
{
    live::Process p = live::start({live::built(program)});
    EXPECT_TRUE(p.wait_output("listening", 30000)) << p.output();
    return p;
}

void put(char *field, const char *text) { std::strcpy(field, text); }

// The scan sees what it is meant to see: a secret in a freed heap block and
// in a dead stack frame, and none once its one buffer is wiped.
__attribute__((noinline)) void leave_in_frame(const secret &s)
{
    char frame[secret::LENGTH + 1];
    s.write_to(frame);
    __asm__ __volatile__(""
                         :
                         : "r"(frame)
                         : "memory");
}

TEST(SecretsLeft, TheScanFindsFreedBlocksAndDeadFrames)
{
    const secret freed("a secret in a freed block", 1), dead("a secret in a dead frame", 2),
        wiped("a wiped secret", 3);
    char *block = static_cast<char *>(std::malloc(256));
    ASSERT_NE(block, nullptr);
    freed.write_to(block + 64); // past what the allocator keeps in a free block
    std::free(block);
    EXPECT_FALSE(freed.find().empty());
    deep([&] {
        leave_in_frame(dead);
        return 0;
    });
    EXPECT_FALSE(dead.find().empty());
    {
        held h(wiped);
        EXPECT_EQ(wiped.find().size(), 1u);
    }
    EXPECT_TRUE(wiped.find().empty());
    std::printf("scanned %zu bytes of writable memory\n", memory_scan::scanned_bytes());
}

// Accounts in the host platform's store: each name with its password.
void store_accounts(std::initializer_list<std::pair<const char *, const secret *>> accounts)
{
    tavrin_sim::account_store store;
    std::memset(&store, 0, sizeof store);
    for (const auto &a : accounts) {
        login_entry &e = store.entries[store.count++];
        std::strcpy(e.username, a.first);
        a.second->write_to(e.passwd);
    }
    ASSERT_TRUE(tavrin_sim::accounts_save(store));
    wipe(&store, sizeof store);
}

TEST(SecretsLeft, PasswordsAfterTheAccountCalls)
{
    tavrin_host::system_reset();
    const secret guest("another account's password", 21), old_admin("the old administrator password", 22),
        new_admin("the new administrator password", 23), refused("a refused administrator password", 24);
    deep([&] {
        store_accounts({{"guest", &guest}, {"admin", &old_admin}});
        return 0;
    });
    bool read_back = false;
    run_steps({
        {"set_login_passwd",
         [&] {
             held p(new_admin);
             return set_login_passwd(p.text);
         },
         0,
         {&guest, &old_admin, &new_admin}},
        {"get_login_passwd",
         [&] {
             char buf[80];
             const int r = get_login_passwd(buf, sizeof buf);
             read_back = new_admin.equals(buf);
             wipe(buf, sizeof buf);
             return r;
         },
         0,
         {&guest, &new_admin}},
        {"set_login_passwd refused by the platform",
         [&] {
             tavrin_host::system_fail("mod_login_config", -1, 1);
             held p(refused);
             return set_login_passwd(p.text);
         },
         -4,
         {&guest, &new_admin, &refused}},
        {"set_login_passwd without an administrator",
         [&] {
             tavrin_host::account_remove("admin");
             held p(refused);
             return set_login_passwd(p.text);
         },
         -3,
         {&guest, &refused}},
        {"get_login_passwd without an administrator",
         [&] {
             char buf[80];
             const int r = get_login_passwd(buf, sizeof buf);
             wipe(buf, sizeof buf);
             return r;
         },
         -3,
         {&guest}},
    });
    EXPECT_TRUE(read_back) << "get_login_passwd did not give the new password";
}

// SSID 0 of band 0 as it stands, with `key`, `security` and `cipher` to be
// written.
int prepare(ass_wifi_conf *conf, const secret *key, const char *security, const char *cipher)
{
    std::memset(conf, 0, sizeof *conf);
    const int r = get_ass_wifi_conf_by_id(conf, 0, "2.4G");
    wipe(conf->key, sizeof conf->key);
    if (key)
        key->write_to(conf->key);
    put(conf->security, security);
    put(conf->cipher, cipher);
    return r;
}

TEST(SecretsLeft, WifiKeysAfterTheSettingsReadAndWrite)
{
    live::Process wireless = start_service("tools/wireless-sim/wireless-sim");
    live::Process timers = start_service("tools/ap-timer-sim/ap-timer-sim");
    const secret first("the first key written", 31), second("the second key written", 32),
        refused("a key the platform refuses", 33), no_psk("a key without a PSK mode", 34);
    ass_wifi_conf conf;
    static ass_wifi_conf all[10]; // 16 KB
    bool read_back = false;
    const auto write_key = [&](const secret *key, const char *security, const char *cipher) {
        std::function<int()> f = [&conf, key, security, cipher] {
            const int r = prepare(&conf, key, security, cipher);
            const int w = r == 0 ? set_ass_wifi_conf(&conf) : 100 + r;
            wipe(&conf, sizeof conf);
            return w;
        };
        return f;
    };
    run_steps({
        {"set_ass_wifi_conf, a new key", write_key(&first, "wpa2psk", "aes"), 0, {&first}},
        {"get_ass_wifi_conf_by_id",
         [&] {
             std::memset(&conf, 0, sizeof conf);
             const int r = get_ass_wifi_conf_by_id(&conf, 0, "2.4G");
             read_back = first.equals(conf.key);
             wipe(&conf, sizeof conf);
             return r;
         },
         0,
         {&first}},
        {"get_all_ass_wifi_conf_by_mode",
         [&] {
             std::memset(all, 0, sizeof all);
             const int r = get_all_ass_wifi_conf_by_mode(all, 5, "2.4G");
             wipe(all, sizeof all);
             return r;
         },
         5,
         {&first}},
        {"get_all_ass_wifi_conf",
         [&] {
             std::memset(all, 0, sizeof all);
             const int r = get_all_ass_wifi_conf(all, 10);
             wipe(all, sizeof all);
             return r;
         },
         10,
         {&first}},
        {"set_ass_wifi_conf, a key over another", write_key(&second, "wpa2psk", "aes"), 0, {&first, &second}},
        {"set_ass_wifi_conf refused by the platform (a cipher without a name)", write_key(&refused, "wpa2psk", "bogus"), -10, {&second, &refused}},
        {"set_ass_wifi_conf, a key without a PSK mode", write_key(&no_psk, "open", "none"), -9, {&second, &no_psk}},
        {"set_ass_wifi_conf, nothing changed",
         [&] {
             std::memset(&conf, 0, sizeof conf);
             int r = get_ass_wifi_conf_by_id(&conf, 0, "2.4G");
             if (r == 0)
                 r = set_ass_wifi_conf(&conf);
             wipe(&conf, sizeof conf);
             return r;
         },
         -6,
         {&second}},
    });
    EXPECT_TRUE(read_back) << "get_ass_wifi_conf_by_id did not give the key written";
    live::stop(timers);
    live::stop(wireless);
}

TEST(SecretsLeft, TheWispKeyAfterItIsSent)
{
    live::Process service = live::start_wisp_service();
    ASSERT_TRUE(live::running(service)) << service.output();
    const secret taken("a WISP key the service takes", 41), unsent("a WISP key with no service", 42);
    const auto send = [](const secret *key) {
        std::function<int()> f = [key] {
            ass_wisp_conf conf;
            std::memset(&conf, 0, sizeof conf);
            put(conf.ssid, "upstream");
            const uint8_t bssid[6] = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
            std::memcpy(conf.bssid, bssid, sizeof bssid);
            key->write_to(conf.key);
            put(conf.security, "wpa2psk");
            put(conf.cipher, "aes");
            conf.channel = 36;
            put(conf.bandwidth, "80");
            const int r = set_ass_wisp_conf(&conf);
            wipe(&conf, sizeof conf);
            return r;
        };
        return f;
    };
    run_steps({{"set_ass_wisp_conf", send(&taken), 0, {&taken}}});
    live::stop(service);
    run_steps({{"set_ass_wisp_conf with no service", send(&unsent), -2, {&unsent}}});
}

} // namespace
