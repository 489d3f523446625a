// Every value typed at the tools is checked where it is typed: a number out
// of its field's range, a date that does not exist, a malformed address or a
// band that is none is refused with its name and what it may be, exit 2,
// before anything reaches a record. Nothing runs in this sandbox: a value
// that got through would meet no service and fail otherwise.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "live.h"

namespace {

struct input_case {
    const char *tool; // "tavrin" or "assist"
    std::vector<std::string> args;
    const char *message;
};

TEST(InputChecks, EveryBadValueIsNamedWithItsRange)
{
    const input_case cases[] = {
        // Numbers cut to fit a field would be stored as another value.
        {"assist", {"set-adv", "5G", "--channel", "99999999999"}, "--channel: 99999999999 is out of range 0-255"},
        {"assist", {"set-adv", "5G", "--channel", "256"}, "--channel: 256 is out of range 0-255"},
        {"assist", {"set-adv", "5G", "--channel", "abc"}, "--channel: 'abc' is not a number (0-255)"},
        {"assist", {"set-adv", "5G", "--aux", "-1"}, "--aux: -1 is out of range 0-4294967295"},
        {"assist", {"set-adv", "5G", "--width", "20"}, "unknown option '--width' (options: --channel, --bandwidth, --aux)"},
        // Values the system would store as something else than typed:
        // a channel the band has not, a bandwidth or a name outside the
        // library's tables (stored as 0 or 255, or an open network).
        {"assist", {"set-adv", "2.4G", "--channel", "200"}, "--channel: 200 is no channel of 2.4G (0 (automatic), 1-14)"},
        {"assist", {"set-adv", "5G", "--channel", "6"}, "--channel: 6 is no channel of 5G (0 (automatic), 36-64, 100-144, 149-165 in steps of 4)"},
        {"assist", {"set-adv", "5G", "--channel", "38"}, "--channel: 38 is no channel of 5G"},
        {"assist", {"set-adv", "5G", "--bandwidth", "160"}, "--bandwidth: '160' is not one of 20, 40, 20/40, 80, 20/40/80"},
        {"assist", {"set-ssid", "2.4G", "0", "--security", "WPA2PSK"}, "--security: 'WPA2PSK' is not one of open, share, wpa, wpa2, wpapsk, wpa2psk, wpapskwpa2psk"},
        {"assist", {"set-ssid", "2.4G", "0", "--security", "wpa3"}, "--security: 'wpa3' is not one of open,"},
        {"assist", {"set-ssid", "2.4G", "0", "--cipher", "AES"}, "--cipher: 'AES' is not one of none, wep, tkip, aes, aestkip"},
        {"assist", {"set-ssid", "2.4G", "0", "--enable", "on"}, "--enable: 'on' is not one of yes, no"},
        {"assist", {"set-ssid", "2.4G", "0", "--ssid", "a", "--ssid", "b"}, "--ssid is given twice"},
        {"assist", {"set-wisp", "--ssid", "a", "--bssid", "00:11:22:33:44:55", "--security", "open", "--cipher", "none", "--channel", "65536", "--bandwidth", "20"}, "--channel: 65536 is out of range 0-165"},
        {"assist", {"set-wisp", "--ssid", "a", "--bssid", "00:11:22:33:44:55", "--security", "open", "--cipher", "none", "--channel", "15", "--bandwidth", "20"}, "--channel: 15 is no Wi-Fi channel"},
        {"assist", {"set-wisp", "--ssid", "a", "--bssid", "00:11:22:33:44:55", "--security", "open", "--cipher", "none", "--channel", "6", "--bandwidth", "160"}, "--bandwidth: '160' is not one of 20, 40, 80, 20/40"},
        {"assist", {"set-wisp", "--ssid", "a", "--bssid", "00:11:22:33:44:55", "--security", "wpa2psk", "--cipher", "aes", "--channel", "6", "--bandwidth", "20"}, "security wpa2psk: a key mode needs a key: --key-stdin or --key-file"},
        {"assist", {"set-wisp", "--ssid", "a", "--bssid", "00:11:22:33:44:55"}, "the WISP service keeps nothing of an earlier call: --security, --cipher, --channel, --bandwidth are needed"},
        {"assist", {"defer", "5G", "99999999999"}, "PERIOD: 99999999999 is out of range -2147483648 to 2147483647"},
        {"assist", {"t5", "00:11:22:33:44:55", "1", "3000000000"}, "B: 3000000000 is out of range -2147483648 to 2147483647"},
        {"assist", {"t5", "00:11:22:33:44", "1", "2"}, "MAC: '00:11:22:33:44' is not a hardware address aa:bb:cc:dd:ee:ff"},
        {"assist", {"set-mode", "4294967296"}, "MODE: 4294967296 is out of range -2147483648 to 2147483647"},
        {"assist", {"hosts", "5000"}, "COUNT: 5000 is out of range -1000 to 1000"},
        {"assist", {"get-ssid", "2.4G", "x"}, "N: 'x' is not a number (-1000 to 1000)"},
        {"assist", {"watch", "0"}, "N: 0 is out of range 1-2147483647"},
        {"assist", {"watch", "1", "--seconds", "0"}, "--seconds: 0 is out of range 1-86400"},
        // Dates: no month 13 or 30 February normalised into another date.
        {"tavrin", {"clock", "set", "2026-13-45 25:00"}, "'2026-13-45 25:00': month 13 is out of range 1-12"},
        {"tavrin", {"clock", "set", "2026-02-29 10:00"}, "'2026-02-29 10:00': day 29 is out of range 1-28"},
        {"tavrin", {"clock", "set", "2026-12-18 24:00"}, "hour 24 is out of range 0-23"},
        {"tavrin", {"clock", "set", "2026-12-18 23:60"}, "minute 60 is out of range 0-59"},
        {"tavrin", {"clock", "set", "2040-01-01 00:00"}, "year 2040 is out of range 1970-2037"},
        {"tavrin", {"clock", "set", "tomorrow"}, "'tomorrow' is not of the form \"YYYY-MM-DD HH:MM[:SS]\""},
        {"tavrin", {"clock", "uptime", "-5"}, "uptime SECONDS: -5 is out of range 0-4294967295"},
        {"tavrin", {"clock", "shift", "99999999999"}, "shift SECONDS: 99999999999 is out of range -2147483648 to 2147483647"},
        {"tavrin", {"clock", "uptime"}, "'uptime' takes one number of seconds"},
        // The daemon's IPC and the event bus.
        {"tavrin", {"ipc", "257", "99999999999"}, "argument 1: 99999999999 is out of range -2147483648 to 4294967295"},
        {"tavrin", {"ipc", "99999999999"}, "COMMAND: 99999999999 is out of range 0-4294967295"},
        {"tavrin", {"ipc", "257", "buf:300000"}, "argument 1 buf:SIZE: 300000 is out of range 0-262144"},
        {"tavrin", {"ipc", "256", "hex:0g"}, "argument 1: 'hex:0g' does not hold pairs of hexadecimal digits"},
        {"tavrin", {"event", "33"}, "GROUP: 33 is out of range 1-32"},
        {"tavrin", {"event", "5", "9000=1"}, "'9000=1': OFFSET: 9000 is out of range 0-8188"},
        {"tavrin", {"event", "5", "0=4294967296"}, "'0=4294967296': WORD: 4294967296 is out of range -2147483648 to 4294967295"},
        // The simulated router's tables.
        {"tavrin", {"hosts", "add", "x", "02:00:00:00:00:0c", "192.168.1.12", "99999999999"}, "kind: 99999999999 is out of range -2147483648 to 2147483647"},
        {"tavrin", {"hosts", "add", "x", "zz", "192.168.1.12", "1"}, "mac: 'zz' is not a hardware address aa:bb:cc:dd:ee:ff"},
        {"tavrin", {"hosts", "add", "x", "02:00:00:00:00:0c", "300.1.1.1", "1"}, "ip: '300.1.1.1' is not an IPv4 address"},
        {"tavrin", {"hosts", "add", "x", "02:00:00:00:00:0c", "192.168.1.12", "1", "alive", "2"}, "alive: 2 is out of range 0-1"},
        {"tavrin", {"if", "set", "ppp0", "number", "1000"}, "number: 1000 is out of range 1-999"},
        {"tavrin", {"if", "set", "ppp0", "info", "1,2,3"}, "info: '1,2,3' is not four words A,B,C,D"},
        {"tavrin", {"wan", "mode", "70000"}, "mode: 70000 is out of range 2-3 (2 WISP, 3 WAN port)"},
        {"tavrin", {"wan", "mode", "9"}, "mode: 9 is out of range 2-3 (2 WISP, 3 WAN port)"},
        {"tavrin", {"wan", "addr", "WISP", "172.16.0.9", "255.255.0.300"}, "MASK: '255.255.0.300' is not an IPv4 address"},
        {"tavrin", {"ssid", "set", "2.4G", "0", "enable", "256"}, "enable: 256 is out of range 0-255"},
        {"tavrin", {"ssid", "show", "6G", "0"}, "BAND: '6G' is neither 2.4G nor 5G"},
        {"tavrin", {"ssid", "show", "2.4G", "5"}, "N: 5 is out of range 0-4"},
        {"tavrin", {"ssid", "fail", "0xF102", "-3", "-1"}, "COUNT: -1 is out of range 0-16777215"},
        {"tavrin", {"ssid", "fail", "0xF102", "-3", "--band", "6G"}, "--band takes 2.4G or 5G"},
        // The last number of every fail is a count.
        {"tavrin", {"system", "fail", "zel_set_ass_mode", "-1", "-2"}, "COUNT: -2 is out of range 0-2147483647"},
        {"tavrin", {"fail", "dump_host_info", "99999999999"}, "RESULT: 99999999999 is out of range -2147483648 to 2147483647"},
        {"tavrin", {"wisp", "fail", "5", "-1"}, "COUNT: -1 is out of range 0-2147483647"},
        {"tavrin", {"devices", "answer", "5", "abc"}, "COUNT: 'abc' is not a number (0-2147483647)"},
        {"tavrin", {"standin", "exit", "300"}, "exit N takes one exit status, 0-255"},
        {"tavrin", {"vpn", "set", "pptp=99999999999"}, "pptp: 99999999999 is out of range -2147483648 to 2147483647"},
        // A file in the machine's /tmp is not in the sandbox's.
        {"assist", {"set-wisp", "--ssid", "a", "--bssid", "00:11:22:33:44:55", "--security", "wpa2psk", "--cipher", "aes", "--channel", "6", "--bandwidth", "20", "--key-file", "/tmp/none.key"}, "cannot open the key file /tmp/none.key: No such file or directory (/tmp here is the sandbox's own"},
        {"tavrin", {"ssid", "put", "2.4G", "1", "/tmp/none.bin"}, "/tmp/none.bin: No such file or directory (/tmp here is the sandbox's own"},
    };
    for (const input_case &c : cases) {
        std::string line = c.tool;
        for (const std::string &a : c.args)
            line += " " + a;
        const live::Outcome r = live::run_built(std::string("tools/") + c.tool + "/" + c.tool, c.args);
        const int expected = std::string(c.args[0]) == "ssid" && c.args[1] == "put" ? 1 : 2;
        EXPECT_EQ(r.status, expected) << line << "\n"
                                      << r.out;
        // The hint about the sandbox's own /tmp comes only inside scripts/sandbox
        // (on the board each test has a fresh /tmp without that hint).
        std::string message = c.message;
        if (!std::getenv("ORVANE_SANDBOX_ROOT") && message.find(" (/tmp here") != std::string::npos)
            message.erase(message.find(" (/tmp here"));
        EXPECT_TRUE(r.has(message)) << line << "\n"
                                    << r.out;
    }
}

} // namespace
