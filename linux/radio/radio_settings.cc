#include "radio_settings.h"

#include <fcntl.h>
#include <string.h>
#include <unistd.h>

namespace radio {
namespace {

struct field {
    const char *key;
    size_t offset;
    size_t size;
    const char *initial;
};

#define FIELD(key, member, initial)                                                    \
    {                                                                                  \
        key, offsetof(radio_settings, member), sizeof(radio_settings::member), initial \
    }
const field FIELDS[] = {
    FIELD("state_dir", state_dir, "/app/radio"),
    FIELD("run_dir", run_dir, "/tmp/radio"),
    FIELD("client_dir", client_dir, "/tmp/radio/clients"),
    FIELD("hostapd_ctrl_dir", hostapd_ctrl_dir, "/tmp/radio/hostapd"),
    FIELD("hostapd_program", hostapd_program, "/usr/sbin/hostapd"),
    FIELD("hostapd_driver", hostapd_driver, "nl80211"),
    FIELD("band0_iface", band_iface[0], "wlan0"),
    FIELD("band1_iface", band_iface[1], "wlan1"),
    FIELD("country", country, ""),
    FIELD("wireless_socket", wireless_socket, "/tmp/wireless_ipc"),
    FIELD("uplink_iface", uplink_iface, "wlan2"),
    FIELD("supplicant_program", supplicant_program, "/usr/sbin/wpa_supplicant"),
    FIELD("supplicant_driver", supplicant_driver, "nl80211"),
    FIELD("supplicant_ctrl_dir", supplicant_ctrl_dir, "/tmp/radio/wpa_supplicant"),
};
#undef FIELD

// A value goes into configuration files and command lines of hostapd and
// wpa_supplicant: printable, no blank, no quote or '=' that could end or
// split a setting there.
bool plain(const char *value)
{
    for (const char *p = value; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c <= ' ' || c >= 127 || c == '"' || c == '\'' || c == '=' || c == '\\')
            return false;
    }
    return true;
}

} // namespace

void radio_settings_default(radio_settings *s)
{
    memset(s, 0, sizeof *s);
    for (const field &f : FIELDS)
        memcpy(reinterpret_cast<char *>(s) + f.offset, f.initial, strlen(f.initial) + 1);
}

int radio_settings_set(radio_settings *s, const char *key, const char *value)
{
    for (const field &f : FIELDS) {
        if (strcmp(f.key, key) != 0)
            continue;
        const size_t length = strlen(value);
        if (length >= f.size || !plain(value))
            return -2;
        memcpy(reinterpret_cast<char *>(s) + f.offset, value, length + 1);
        return 0;
    }
    return -1;
}

int radio_settings_parse(radio_settings *s, const char *text, size_t length)
{
    int line = 0;
    size_t at = 0;
    while (at < length) {
        ++line;
        const char *start = text + at;
        const char *end = static_cast<const char *>(memchr(start, '\n', length - at));
        const size_t size = end ? static_cast<size_t>(end - start) : length - at;
        at += size + (end ? 1 : 0);
        if (size == 0 || start[0] == '#')
            continue;
        const char *eq = static_cast<const char *>(memchr(start, '=', size));
        char key[32];
        char value[PATH_MAX_LEN];
        const size_t key_len = eq ? static_cast<size_t>(eq - start) : 0;
        const size_t value_len = eq ? size - key_len - 1 : 0;
        if (!eq || key_len >= sizeof key || value_len >= sizeof value || memchr(start, '\0', size))
            return line;
        memcpy(key, start, key_len);
        key[key_len] = '\0';
        memcpy(value, eq + 1, value_len);
        value[value_len] = '\0';
        if (radio_settings_set(s, key, value) != 0)
            return line;
    }
    return 0;
}

int radio_settings_load(radio_settings *s, const char *path)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    char text[8192];
    size_t length = 0;
    for (;;) {
        const ssize_t n = read(fd, text + length, sizeof text - length);
        if (n < 0 || (n > 0 && length + static_cast<size_t>(n) == sizeof text)) {
            close(fd);
            return -1;
        }
        if (n == 0)
            break;
        length += static_cast<size_t>(n);
    }
    close(fd);
    return radio_settings_parse(s, text, length);
}

} // namespace radio
