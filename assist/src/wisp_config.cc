// WISP uplink, the reading half: the configured upstream network's BSSID,
// read back from the WISP service's configuration file.
#include "wisp_config.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "assist.h"
#include "hex_digit.h"
#include "results.h"
#include "services/wisp.h"

namespace assist {
namespace {

// The range '\t' to '\r' takes in tab, line feed, vertical tab, form feed and carriage return.
bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

} // namespace

bool wisp_conf_item(const char *line, const char *marker, char *value)
{
    memset(value, 0, WISP_VALUE_MAX + 1);
    const char *start = strstr(line, marker);
    if (!start)
        return false;
    start += strlen(marker);
    const char *end = strstr(start, ";;");
    if (!end)
        return false;
    const size_t length = static_cast<size_t>(end - start);
    // A value of 70 characters is cut to 63; byte 63 stays zero from the memset and ends the text.
    memcpy(value, start, length < WISP_VALUE_MAX ? length : WISP_VALUE_MAX);
    return true;
}

bool wisp_enable_is_one(const char *value)
{
    const char *p = value;
    while (is_blank(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    // Saturates at 2: once past 1 a number never comes back to it.
    unsigned n = 0;
    // "001" ends at 1 and "10" at 10, while "100" goes 1, 10, 2; no digits leave 0.
    for (; is_digit(*p); ++p)
        n = n > 1 ? 2 : n * 10 + static_cast<unsigned>(*p - '0');
    return !negative && n == 1;
}

bool wisp_parse_bssid(const char *text, size_t size, uint8_t *out)
{
    const size_t length = strnlen(text, size);
    uint8_t bytes[6];
    size_t at = 0;
    for (int i = 0; i < 6; ++i) {
        if (i > 0) {
            if (at >= length || text[at] != ':')
                return false;
            ++at;
        }
        int value = 0, digits = 0;
        // Stops after two digits, so "123:" gives 0x12 and then fails on the '3' where the next
        // round needs a ':'. A single digit stands alone: "a" is 10.
        for (; digits < 2 && at < length && hex_digit(text[at]) >= 0; ++digits, ++at)
            value = value * 16 + hex_digit(text[at]);
        if (digits == 0)
            return false;
        bytes[i] = static_cast<uint8_t>(value);
    }
    // Anything after the sixth byte, even a blank, rejects the whole text.
    if (at != length)
        return false;
    memcpy(out, bytes, sizeof bytes);
    return true;
}

int wisp_config_open(const char *path)
{
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat st;
    // The type is checked on the open descriptor, not the path, so the answer is about the very
    // file that will be read.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

wisp_reader::wisp_reader() : length_(0), enabled_(false), done_(false)
{
    memset(piece_, 0, sizeof piece_);
    memset(bssid_, 0, sizeof bssid_);
}

bool wisp_reader::feed(const char *bytes, size_t size)
{
    while (size > 0 && !done_) {
        // At least 1 here, because take_piece empties the piece as soon as it is full; each round
        // therefore makes progress.
        size_t take = WISP_PIECE_MAX - length_;
        if (take > size)
            take = size;
        const void *end = memchr(bytes, '\n', take);
        // The line end is kept in the piece, and counts towards its length.
        if (end)
            take = static_cast<size_t>(static_cast<const char *>(end) - bytes) + 1;
        memcpy(piece_ + length_, bytes, take);
        length_ += take;
        bytes += take;
        size -= take;
        if (end || length_ == WISP_PIECE_MAX)
            take_piece();
    }
    return !done_;
}

void wisp_reader::take_piece()
{
    // A NUL inside the piece ends it, as it ends a line read with fgets.
    piece_[length_] = '\0';
    length_ = 0;
    char value[WISP_VALUE_MAX + 1];
    // A later "enable=" replaces an earlier one. It counts on either side of "bssid=" within one
    // piece, but not in a piece after it, as done_ stops the feeding.
    if (wisp_conf_item(piece_, "enable=", value))
        enabled_ = wisp_enable_is_one(value);
    if (wisp_conf_item(piece_, "bssid=", value)) {
        // Keeps the first 32 of the 64 bytes, perhaps without a NUL, which is why finish passes
        // the size to the parser. A valid text has at most 17 characters, so the cut loses none.
        memcpy(bssid_, value, sizeof bssid_);
        // Set for an empty value too: the first complete "bssid=" item decides, and a later one is
        // not looked at.
        done_ = true;
    }
}

int wisp_reader::finish(uint8_t *out)
{
    if (!done_ && length_ > 0)
        take_piece(); // the last line, without its line end
    using namespace get_ass_wisp_bssid_result;
    // Tested first, so a file that is switched off and has no BSSID gives NOT_ENABLED.
    if (!enabled_)
        return NOT_ENABLED;
    if (bssid_[0] == '\0')
        return NO_BSSID;
    return wisp_parse_bssid(bssid_, sizeof bssid_, out) ? 0 : BAD_BSSID;
}

} // namespace assist

extern "C" ASS_API int get_ass_wisp_bssid(uint8_t *out)
{
    using namespace get_ass_wisp_bssid_result;
    if (!out)
        return NULL_ARGUMENT;
    const int fd = assist::wisp_config_open(WISP_CONFIG_PATH);
    if (fd < 0)
        return NO_FILE;
    assist::wisp_reader reader;
    char run[4096]; // as much as a stdio buffer: fewer reads
    size_t total = 0;
    bool failed = false;
    while (total < assist::WISP_FILE_MAX) {
        const size_t left = assist::WISP_FILE_MAX - total;
        // The last read shrinks to what is left, so the total can't pass WISP_FILE_MAX.
        const ssize_t n = read(fd, run, left < sizeof run ? left : sizeof run);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero is the end of the file; a read error discards what was already fed and ends as
        // NO_FILE.
        failed = n < 0;
        if (n <= 0)
            break;
        total += static_cast<size_t>(n);
        if (!reader.feed(run, static_cast<size_t>(n)))
            break;
    }
    close(fd);
    return failed ? NO_FILE : reader.finish(out);
}
