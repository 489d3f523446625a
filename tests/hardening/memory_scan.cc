#include "memory_scan.h"

#include <fcntl.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace memory_scan {
namespace {

constexpr unsigned char MASK = 0x5A;
// Mappings larger than this are the sanitizers' shadow memory and reserved
// address space, not data: they are left out (a 4 TiB shadow cannot be read
// through).
constexpr size_t LARGEST_MAPPING = 256u << 20;
// Findings kept at most.
constexpr size_t FINDINGS_MAX = 32;

// The mappings of one scan, in static storage: the scan takes nothing from
// the heap before it has read it (a freed block that holds a secret would
// otherwise be handed out again and overwritten) and little of the stack.
struct mapping {
    uintptr_t start, end;
    size_t line, length; // its line in g_maps
};
constexpr size_t MAPS_MAX = 256 * 1024;
constexpr size_t MAPPINGS_MAX = 4096;
char g_maps[MAPS_MAX];
size_t g_maps_size;
mapping g_mappings[MAPPINGS_MAX];
size_t g_mapping_count;

bool hex_field(size_t *at, size_t end, char stop, uintptr_t *value)
{
    uintptr_t v = 0;
    size_t digits = 0;
    for (; *at < end && g_maps[*at] != stop; ++*at, ++digits) {
        const char c = g_maps[*at];
        const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                                            : -1;
        if (d < 0)
            return false;
        v = v * 16 + static_cast<uintptr_t>(d);
    }
    if (*at >= end || digits == 0)
        return false;
    ++*at;
    *value = v;
    return true;
}

// Fills g_mappings with the readable, writable mappings ("rw" in their
// permissions) of /proc/self/maps.
void load_writable_mappings()
{
    g_maps_size = 0;
    g_mapping_count = 0;
    const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    for (;;) {
        const ssize_t n = read(fd, g_maps + g_maps_size, MAPS_MAX - g_maps_size);
        if (n <= 0)
            break;
        g_maps_size += static_cast<size_t>(n);
    }
    close(fd);
    for (size_t at = 0; at < g_maps_size && g_mapping_count < MAPPINGS_MAX;) {
        const char *newline = static_cast<const char *>(std::memchr(g_maps + at, '\n', g_maps_size - at));
        const size_t end = newline ? static_cast<size_t>(newline - g_maps) : g_maps_size;
        const size_t line = at;
        mapping m{0, 0, line, end - line};
        at = end + 1;
        size_t p = line;
        if (!hex_field(&p, end, '-', &m.start) || !hex_field(&p, end, ' ', &m.end) || p + 2 > end)
            continue;
        if (g_maps[p] != 'r' || g_maps[p + 1] != 'w' || m.end <= m.start || m.end - m.start > LARGEST_MAPPING)
            continue;
        g_mappings[g_mapping_count++] = m;
    }
}

// Reads memory that the sanitizer counts as off limits (freed blocks,
// redzones, dead frames): that is the point of the scan.
__attribute__((no_sanitize_address)) size_t scan(uintptr_t start, uintptr_t end, const unsigned char *masked,
                                                 size_t length, uintptr_t *found, size_t room)
{
    size_t count = 0;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(start);
    const size_t size = end - start;
    if (size < length)
        return 0;
    for (size_t i = 0; i + length <= size && count < room; ++i) {
        if (static_cast<unsigned char>(p[i] ^ MASK) != masked[0])
            continue;
        size_t k = 1;
        while (k < length && static_cast<unsigned char>(p[i + k] ^ MASK) == masked[k])
            ++k;
        if (k == length)
            found[count++] = start + i;
    }
    return count;
}

} // namespace

secret::secret(const char *what, uint32_t seed) : what_(what)
{
    static const char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    uint32_t state = seed * 2654435761u ^ static_cast<uint32_t>(now.tv_nsec) ^ static_cast<uint32_t>(getpid()) << 16;
    for (size_t i = 0; i < LENGTH; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        masked_[i] = static_cast<unsigned char>(ALPHABET[state % (sizeof ALPHABET - 1)] ^ MASK);
    }
}

void secret::write_to(char *out) const
{
    for (size_t i = 0; i < LENGTH; ++i)
        out[i] = static_cast<char>(masked_[i] ^ MASK);
    out[LENGTH] = '\0';
}

bool secret::equals(const char *text) const
{
    for (size_t i = 0; i < LENGTH; ++i)
        if (static_cast<unsigned char>(text[i] ^ MASK) != masked_[i])
            return false;
    return text[LENGTH] == '\0';
}

std::vector<finding> secret::find() const
{
    load_writable_mappings();
    uintptr_t found[FINDINGS_MAX];
    size_t where[FINDINGS_MAX];
    size_t total = 0;
    for (size_t m = 0; m < g_mapping_count; ++m) {
        const size_t n = scan(g_mappings[m].start, g_mappings[m].end, masked_, LENGTH, found + total,
                              FINDINGS_MAX - total);
        for (size_t i = 0; i < n; ++i)
            where[total + i] = m;
        total += n;
    }
    std::vector<finding> out;
    for (size_t i = 0; i < total; ++i)
        out.push_back(finding{std::string(g_maps + g_mappings[where[i]].line, g_mappings[where[i]].length), found[i]});
    return out;
}

void wipe(void *p, size_t size)
{
    std::memset(p, 0, size);
    __asm__ __volatile__(""
                         :
                         : "r"(p)
                         : "memory");
}

std::string describe(const std::vector<finding> &found)
{
    if (found.empty())
        return "none";
    std::string text;
    for (const finding &f : found) {
        char address[32];
        std::snprintf(address, sizeof address, "0x%" PRIxPTR, f.address);
        text += std::string("\n  at ") + address + " in " + f.mapping;
    }
    return text;
}

size_t scanned_bytes()
{
    load_writable_mappings();
    size_t total = 0;
    for (size_t m = 0; m < g_mapping_count; ++m)
        total += g_mappings[m].end - g_mappings[m].start;
    return total;
}

} // namespace memory_scan
