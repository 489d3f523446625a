// Reading a parameter file. The whole file is checked before any record is
// touched: on failure no record changes, on success only the keys the file
// names change. The file is read into memory and gone through twice with
// the same reader: first every line is checked, then the values are stored.
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "param_codec.h"
#include "param_tree.h"
#include "tavrin_core.h"
#include "text_out.h"

namespace core {
namespace param {
namespace {

constexpr size_t MAX_FILE = 1024 * 1024;

// Results of txt_read_parame, in the order of its checks.
enum read_result : int {
    NULL_ARGUMENT = -1,
    UNREADABLE = -2,
    BINARY = -3,
    SYNTAX = -4,
    BAD_VALUE = -5,
    NO_SUCH_ELEMENT = -6,
    DUPLICATE = -7,
    BROKEN_TREE = -8,
};

// A piece of the file: where it starts and its length.
struct span {
    const char *at;
    size_t length;

    bool same(const span &other) const
    {
        return length == other.length && (length == 0 || memcmp(at, other.at, length) == 0);
    }
};

// What the file named once, so that a second time is refused: an element of
// a known section, a section this tree lacks (its path and element text as
// written), or a key of one block.
enum seen_kind : uint32_t {
    SEEN_FREE, // a free slot of the table
    SEEN_ELEMENT,
    SEEN_UNKNOWN_SECTION,
    SEEN_KEY,
};

struct seen_entry {
    seen_kind kind;
    uint32_t number; // SEEN_ELEMENT: the section's handle; SEEN_KEY: the block's number
    uint32_t index;  // SEEN_ELEMENT: the element
    span text;       // SEEN_UNKNOWN_SECTION: the path; SEEN_KEY: the key's name
    span extra;      // SEEN_UNKNOWN_SECTION: the element number as written

    bool same(const seen_entry &o) const
    {
        return kind == o.kind && number == o.number && index == o.index && text.same(o.text) && extra.same(o.extra);
    }
};

// An open-addressing table of the entries seen, at most half full: it
// grows with the entries, so an ordinary file takes a few hundred bytes.
class seen_set {
public:
    ~seen_set() { free(slots_); }

    // 1 when the entry is new, 0 when an equal one is there already, -1
    // when there is no memory for it.
    int insert(const seen_entry &entry)
    {
        if (2 * (count_ + 1) > room_ && !grow())
            return -1;
        seen_entry *slot = find(slots_, room_, entry);
        if (slot->kind != SEEN_FREE)
            return 0;
        *slot = entry;
        ++count_;
        return 1;
    }

private:
    static uint32_t mix(uint32_t h, const void *bytes, size_t length)
    {
        const auto *p = static_cast<const unsigned char *>(bytes);
        for (size_t i = 0; i < length; ++i)
            h = (h ^ p[i]) * 16777619u; // FNV-1a
        return h;
    }

    static size_t hash(const seen_entry &e)
    {
        uint32_t h = 2166136261u;
        const uint32_t words[3] = {e.kind, e.number, e.index};
        h = mix(h, words, sizeof words);
        h = mix(h, e.text.at, e.text.length);
        h = mix(h, "/", 1);
        return mix(h, e.extra.at, e.extra.length);
    }

    // The slot of an entry equal to `entry`, else the free one it goes to.
    static seen_entry *find(seen_entry *slots, size_t room, const seen_entry &entry)
    {
        for (size_t i = hash(entry) & (room - 1);; i = (i + 1) & (room - 1))
            if (slots[i].kind == SEEN_FREE || slots[i].same(entry))
                return &slots[i];
    }

    bool grow()
    {
        const size_t room = room_ ? room_ * 2 : 64;
        auto *slots = static_cast<seen_entry *>(calloc(room, sizeof(seen_entry)));
        if (!slots)
            return false;
        for (size_t i = 0; i < room_; ++i)
            if (slots_[i].kind != SEEN_FREE)
                *find(slots, room, slots_[i]) = slots_[i];
        free(slots_);
        slots_ = slots;
        room_ = room;
        return true;
    }

    seen_entry *slots_ = nullptr;
    size_t room_ = 0;
    size_t count_ = 0;
};

bool read_all(FILE *stream, text_out *out)
{
    for (;;) {
        constexpr size_t CHUNK = 4096;
        if (!out->reserve(CHUNK))
            return false;
        const size_t n = fread(out->data + out->length, 1, CHUNK, stream);
        out->length += n;
        if (out->length > MAX_FILE)
            return false;
        if (n < CHUNK)
            return !ferror(stream);
    }
}

// Text only: printable ASCII, tabs, line ends and well-formed UTF-8.
bool find_binary(const text_out &file, size_t *line)
{
    const uint8_t *p = reinterpret_cast<const uint8_t *>(file.data);
    *line = 1;
    for (size_t i = 0; i < file.length; ++i) {
        const uint8_t c = p[i];
        if (c == '\n') {
            ++*line;
        } else if (c == '\r') {
            if (i + 1 >= file.length || p[i + 1] != '\n')
                return true;
        } else if (c >= 0x80) {
            const size_t n = utf8_sequence(p, file.length, i);
            if (n == 0)
                return true;
            i += n - 1;
        } else if ((c < 0x20 && c != '\t') || c == 0x7f) {
            return true;
        }
    }
    return false;
}

const char *find_char(const char *text, size_t length, char c)
{
    return static_cast<const char *>(memchr(text, c, length));
}

class param_reader {
public:
    // `seen` is null for the second pass, which stores the values of a file
    // the first pass found sound.
    param_reader(txt_list *root, seen_set *seen) : root_(root), seen_(seen) {}

    // 0, or the failure (its reason set) of line `number`.
    int line(size_t number, const char *raw, size_t length)
    {
        const char *text = trim(raw, &length);
        if (length == 0 || text[0] == '#')
            return 0;
        number_ = number;
        if (text[0] == '[')
            return header(text, length);
        return key_line(text, length);
    }

private:
    // The block that key lines belong to: a known section's element, a known
    // section without elements, or something this tree does not have.
    struct param_block {
        bool open;
        uint32_t number;       // counts the headers, for the keys seen
        section_desc *section; // null: ignored
        uint8_t *record;       // null: keys ignored
    };

    int fail(int code, const char *format, ...) __attribute__((format(printf, 3, 4)))
    {
        char why[WHY_MAX * 2];
        va_list args;
        va_start(args, format);
        vsnprintf(why, sizeof why, format, args);
        va_end(args);
        set_line_error(number_, "%s", why);
        return code;
    }

    // A reason that quotes the file: it may be as long as the line.
    int fail_quoting(int code, const char *before, span quoted, const char *after)
    {
        set_line_error(number_, "%s%.*s%s", before, static_cast<int>(quoted.length), quoted.at, after);
        return code;
    }

    // Whether the file names `entry` for the first time; a reader that runs
    // out of memory to remember it fails as with an unreadable file.
    bool first_time(const seen_entry &entry, int *failure)
    {
        const int r = seen_ ? seen_->insert(entry) : 1;
        if (r < 0)
            *failure = fail(UNREADABLE, "no memory to check the file");
        return r != 0;
    }

    int header(const char *text, size_t length)
    {
        if (length < 3 || text[length - 1] != ']')
            return fail(SYNTAX, "a section header is [name], [parent/name] or [name N]");
        const span inner{text + 1, length - 2};
        size_t path_length = inner.length;
        for (size_t i = 0; i < inner.length; ++i)
            if (inner.at[i] == ' ' || inner.at[i] == '\t') {
                path_length = i;
                break;
            }
        const span path{inner.at, path_length};
        span index_text{inner.at + inner.length, 0};
        if (path_length < inner.length) {
            size_t rest = inner.length - path_length;
            index_text.at = trim(inner.at + path_length, &rest);
            index_text.length = rest;
            bool digits = index_text.length > 0 && index_text.length <= 9;
            for (size_t i = 0; digits && i < index_text.length; ++i)
                digits = index_text.at[i] >= '0' && index_text.at[i] <= '9';
            if (!digits)
                return fail(SYNTAX, "an element number is a decimal number");
        }
        for (size_t start = 0;;) {
            const char *slash = find_char(path.at + start, path.length - start, '/');
            const size_t end = slash ? static_cast<size_t>(slash - path.at) : path.length;
            if (!valid_name(path.at + start, end - start))
                return fail(SYNTAX, "a section name is letters, digits, '_', '-' and '.'");
            if (!slash)
                break;
            start = end + 1;
        }

        block_ = param_block{true, block_.number + 1, nullptr, nullptr};
        section_desc *found = nullptr;
        const txt_list *list = root_;
        for (size_t start = 0;;) {
            const char *slash = find_char(path.at + start, path.length - start, '/');
            const size_t end = slash ? static_cast<size_t>(slash - path.at) : path.length;
            const char *name = path.at + start;
            found = nullptr;
            if (!walk_sections(*list, [&](section_desc *s) {
                    if (name_is(s->head.name, name, end - start))
                        found = s;
                    return true;
                }))
                return fail(BROKEN_TREE, "the registered sections are broken");
            if (!found || !slash)
                break;
            list = &found->head.subheads;
            start = end + 1;
        }
        if (!found) { // a section this tree lacks: its block is ignored
            int failure = 0;
            if (!first_time(seen_entry{SEEN_UNKNOWN_SECTION, 0, 0, path, index_text}, &failure))
                return fail_quoting(DUPLICATE, "section [", inner, "] appears twice");
            return failure;
        }

        uint32_t index = 0; // at most 9 digits
        for (size_t i = 0; i < index_text.length; ++i)
            index = index * 10 + static_cast<uint32_t>(index_text.at[i] - '0');
        if (found->head.count == 0 && index_text.length == 0) {
            block_.section = found; // a section without elements holds no keys
        } else if (index >= found->head.count) {
            set_line_error(number_, "[%.*s] has %u elements, no element %.*s", static_cast<int>(path.length),
                           path.at, found->head.count, static_cast<int>(index_text.length), index_text.at);
            return NO_SUCH_ELEMENT;
        } else {
            block_.section = found;
            block_.record = element(*found, index);
            if (!block_.record || !keys_whole(found->head.keys))
                return fail_quoting(BROKEN_TREE, "the registered section [", path, "] is broken");
        }
        int failure = 0;
        if (!first_time(seen_entry{SEEN_ELEMENT, found->head.handle, index, span{}, span{}}, &failure))
            return fail_quoting(DUPLICATE, "section [", inner, "] appears twice");
        return failure;
    }

    int key_line(const char *text, size_t length)
    {
        if (!block_.open)
            return fail(SYNTAX, "a key line before the first section header");
        const char *equals = find_char(text, length, '=');
        if (!equals)
            return fail(SYNTAX, "a line is a [section] header, a key=value line or a # comment");
        size_t name_length = static_cast<size_t>(equals - text);
        const char *name = trim(text, &name_length);
        size_t value_length = length - static_cast<size_t>(equals - text) - 1;
        const char *value = trim(equals + 1, &value_length);
        if (!valid_name(name, name_length))
            return fail(SYNTAX, "a key name is letters, digits, '_', '-' and '.'");
        int failure = 0;
        if (!first_time(seen_entry{SEEN_KEY, block_.number, 0, span{name, name_length}, span{}}, &failure))
            return fail(DUPLICATE, "key %.*s appears twice in its section", static_cast<int>(name_length), name);
        if (failure || !block_.record)
            return failure;
        int result = 0;
        walk_keys(block_.section->head.keys, [&](const key_desc *k) {
            if (!name_is(k->name, name, name_length))
                return true;
            char why[WHY_MAX];
            if (!fits_element(block_.section->head, k->offset, k->width))
                result = fail(BROKEN_TREE, "key %s lies outside its element", k->name);
            else if (!decode(*k, value, value_length, seen_ ? nullptr : block_.record + k->offset, why))
                result = fail(BAD_VALUE, "%s: %s", k->name, why);
            return false;
        });
        return result; // a key this section lacks is ignored
    }

    txt_list *root_;
    seen_set *seen_;
    size_t number_ = 0;
    param_block block_ = {false, 0, nullptr, nullptr};
};

// Runs `reader` over every line; 0 or the first failure.
int read_lines(const text_out &file, param_reader *reader)
{
    size_t number = 0;
    for (size_t start = 0; start < file.length;) {
        const char *newline = find_char(file.data + start, file.length - start, '\n');
        const size_t end = newline ? static_cast<size_t>(newline - file.data) : file.length;
        size_t length = end - start;
        if (length > 0 && file.data[start + length - 1] == '\r')
            --length;
        if (const int r = reader->line(++number, file.data + start, length))
            return r;
        start = end + 1;
    }
    return 0;
}

int read_tree(FILE *stream, txt_list *root)
{
    text_out file{};
    if (!read_all(stream, &file)) {
        file.release();
        set_error("the file cannot be read or is larger than %zu bytes", MAX_FILE);
        return UNREADABLE;
    }
    size_t bad_line = 0;
    if (find_binary(file, &bad_line)) {
        file.release();
        set_line_error(bad_line, "binary data (control bytes or broken UTF-8)");
        return BINARY;
    }
    seen_set seen;
    param_reader check(root, &seen);
    int result = read_lines(file, &check);
    if (result == 0) {
        param_reader store(root, nullptr);
        result = read_lines(file, &store);
    }
    file.release();
    if (result == 0)
        clear_error();
    return result;
}

} // namespace
} // namespace param
} // namespace core

extern "C" FILE *core_load_openparamefile(const char *path)
{
    if (!path)
        return nullptr;
    // Without O_NONBLOCK, opening a FIFO waits for a writer: the file is
    // checked on the open descriptor before anything reads from it.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || fcntl(fd, F_SETFL, 0) != 0) {
        close(fd);
        return nullptr;
    }
    FILE *stream = fdopen(fd, "r");
    if (!stream)
        close(fd);
    return stream;
}

extern "C" int core_txt_read_parame(FILE *stream, struct txt_list *root)
{
    if (!stream || !root) {
        core::param::set_error("no stream or no root list");
        return core::param::NULL_ARGUMENT;
    }
    return core::param::read_tree(stream, root);
}
