// What the service tests share: a settings file for this sandbox, the
// service programs started and stopped, and requests straight to the
// programs they drive (hostapd, wpa_supplicant) to see what those run.
#pragma once

#include <string>
#include <vector>

#include "live.h"

namespace radio_test {

constexpr const char *SETTINGS = "/tmp/radio.conf"; // the platform's configuration file
constexpr const char *HOSTAPD = "/usr/sbin/hostapd";
constexpr const char *SUPPLICANT = "/usr/sbin/wpa_supplicant";
constexpr const char *HOSTAPD_CTRL = "/tmp/radio/hostapd";

// Removes the services' kept state, then writes SETTINGS: every directory in this sandbox, hostapd without a radio
// (driver "none") on band 0 only, and `extra` lines after them.
void write_settings(const std::string &extra = "");

// Which libtavrin.so a service runs on: the stock-Linux one it is linked
// with, or the host one, whose clock a test can move.
enum platform_library { ON_STOCK_LINUX,
                        ON_HOST_PLATFORM };

// Starts a service program of linux/radio ("wireless-service", ...) with
// SETTINGS and waits (bounded) until it serves; the caller checks running.
live::Process start_service(const std::string &name, platform_library library = ON_STOCK_LINUX);

// One request to a control socket; the reply, or "(no reply N)".
std::string ctrl(const std::string &socket, const std::string &command);
// To the BSS of `ifname` of the test's hostapd.
std::string hostapd(const std::string &ifname, const std::string &command);

// Waits until `done` holds; false after `timeout_ms`.
template <typename F> bool eventually(F done, int timeout_ms = 10000)
{
    const int64_t end = live::now_ms() + timeout_ms;
    while (live::now_ms() < end) {
        if (done())
            return true;
        live::sleep_ms(20);
    }
    return done();
}

std::string read_file(const std::string &path);
bool program_exists(const char *path);
// Runs a program of this machine (not through the cross build's emulator)
// to its end; its exit status, or -1.
int run_native(const std::vector<std::string> &argv);

} // namespace radio_test
