// Reading a parameter file. The whole file is checked before any record is
// touched: on failure no record changes, on success only the keys the file
// names change.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "fake_hooks.h"
#include "param_codec.h"
#include "param_tree.h"

namespace tavrin_impl {
namespace param {
namespace {

// Compared after each chunk is appended, so a file of exactly 1048576 bytes is accepted and one
// byte more is refused.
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

struct failure_rule {
    int code;
    std::string why;
};

// A decoded value waiting for the copy loop at the end of read_tree. The address points straight
// into the registered record, so that memory must stay in place until then.
struct pending_write {
    uint8_t *at;
    std::vector<uint8_t> bytes;
};

// The block that key lines belong to: a known section's element, a known
// section without elements, or something this tree does not have.
struct param_block {
    // Stays false until the first header line; key_line refuses keys while it is false.
    bool open = false;
    section_desc *section = nullptr; // null: ignored
    uint8_t *record = nullptr;       // null: keys ignored
    std::vector<key_desc *> keys;
    std::set<std::string> names_seen;
};

bool read_all(FILE *stream, std::string *out)
{
    char chunk[4096];
    for (;;) {
        const size_t n = std::fread(chunk, 1, sizeof chunk, stream);
        out->append(chunk, n);
        if (out->size() > MAX_FILE)
            return false;
        // fread returns less than asked only at the end or on an error, and ferror tells these
        // apart. A file of 8192 bytes takes a third call, which returns 0.
        if (n < sizeof chunk)
            return !std::ferror(stream);
    }
}

// Text only: printable ASCII, tabs, line ends and well-formed UTF-8.
bool find_binary(const std::string &file, size_t *line)
{
    const uint8_t *p = reinterpret_cast<const uint8_t *>(file.data());
    *line = 1;
    for (size_t i = 0; i < file.size(); ++i) {
        const uint8_t c = p[i];
        if (c == '\n') {
            ++*line;
        } else if (c == '\r') {
            // A carriage return passes only as part of a CR LF pair. read_tree relies on this when
            // it removes a single one from the end of a line.
            if (i + 1 >= file.size() || p[i + 1] != '\n')
                return true;
        } else if (c >= 0x80) {
            const size_t n = utf8_sequence(p, file.size(), i);
            if (n == 0)
                return true;
            i += n - 1;
        } else if ((c < 0x20 && c != '\t') || c == 0x7f) {
            return true;
        }
    }
    return false;
}

// Takes the lines in file order and keeps the state between them: the open block, the elements
// already seen and the decoded values. After line() has returned false the reader may hold a
// half-filled block, so it must not be given more lines.
class param_reader {
public:
    explicit param_reader(txt_list *root) : root_(root) {}

    bool line(size_t number, const std::string &raw, failure_rule *failure)
    {
        // Trimming first lets headers and comments be indented. A '#' further on in a line does
        // not start a comment and stays part of the value.
        const std::string text = trim(raw);
        if (text.empty() || text[0] == '#')
            return true;
        number_ = number;
        if (text[0] == '[')
            return header(text, failure);
        return key_line(text, failure);
    }

    const std::vector<pending_write> &writes() const { return writes_; }

private:
    bool fail(failure_rule *failure, int code, const std::string &why)
    {
        *failure = failure_rule{code, "line " + std::to_string(number_) + ": " + why};
        return false;
    }

    // Opens the block for a header. For [lan/host 2] the inner text is split at the space into the
    // path lan/host and the number 2, and the path at its slash into lan and host, which are then
    // looked up level by level from the root.
    bool header(const std::string &text, failure_rule *failure)
    {
        if (text.size() < 3 || text.back() != ']')
            return fail(failure, SYNTAX, "a section header is [name], [parent/name] or [name N]");
        const std::string inner = text.substr(1, text.size() - 2);
        const size_t space = inner.find_first_of(" \t");
        const std::string path = inner.substr(0, space);
        std::string index_text;
        if (space != std::string::npos) {
            index_text = trim(inner.substr(space));
            // Nine digits reach at most 999999999, which fits a uint32_t, so the stoul below
            // cannot throw and the cast cannot cut the number.
            if (index_text.empty() || index_text.find_first_not_of("0123456789") != std::string::npos ||
                index_text.size() > 9)
                return fail(failure, SYNTAX, "an element number is a decimal number");
        }
        std::vector<std::string> names;
        for (size_t start = 0;;) {
            const size_t slash = path.find('/', start);
            names.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
            // An empty name fails here, so a leading, trailing or doubled slash is a syntax error.
            if (!valid_name(names.back().c_str()))
                return fail(failure, SYNTAX, "a section name is letters, digits, '_', '-' and '.'");
            if (slash == std::string::npos)
                break;
            start = slash + 1;
        }

        // Drops the previous block with its key names. The record stays null until an element has
        // been found, and key_line ignores values while it is null.
        block_ = param_block{};
        block_.open = true;
        section_desc *found = nullptr;
        const txt_list *list = root_;
        for (const std::string &name : names) {
            std::vector<section_desc *> sections;
            if (!sections_of(*list, &sections))
                return fail(failure, BROKEN_TREE, "the registered sections are broken");
            found = nullptr;
            for (section_desc *s : sections)
                if (name == s->head.name)
                    found = s;
            if (!found)
                break;
            list = &found->head.subheads;
        }
        if (!found) { // a section this tree lacks: its block is ignored
            if (!unknown_seen_.insert(path + " " + index_text).second)
                return fail(failure, DUPLICATE, "section [" + inner + "] appears twice");
            return true;
        }

        // No number means element 0, so [name] and [name 0] are the same element and a file with
        // both is refused as a duplicate.
        const uint32_t index = index_text.empty() ? 0 : static_cast<uint32_t>(std::stoul(index_text));
        // With count 0 only the bare header is accepted: [name 0] goes on to the next test, where
        // 0 >= 0 refuses it.
        if (found->head.count == 0 && index_text.empty()) {
            block_.section = found; // a section without elements holds no keys
        } else if (index >= found->head.count) {
            return fail(failure, NO_SUCH_ELEMENT,
                        "[" + path + "] has " + std::to_string(found->head.count) + " elements, no element " +
                            index_text);
        } else {
            block_.section = found;
            block_.record = element(*found, index);
            if (!block_.record || !keys_of(found->head.keys, &block_.keys))
                return fail(failure, BROKEN_TREE, "the registered section [" + path + "] is broken");
        }
        if (!seen_[found].insert(index).second)
            return fail(failure, DUPLICATE, "section [" + inner + "] appears twice");
        return true;
    }

    // Checks form and repetition first and only then skips a block without a record, so a
    // malformed or repeated key fails the file even inside a section that the tree lacks.
    bool key_line(const std::string &text, failure_rule *failure)
    {
        if (!block_.open)
            return fail(failure, SYNTAX, "a key line before the first section header");
        // Only the first '=' splits the line: mode=x=y gives the key mode and the value x=y.
        const size_t equals = text.find('=');
        if (equals == std::string::npos)
            return fail(failure, SYNTAX, "a line is a [section] header, a key=value line or a # comment");
        const std::string name = trim(text.substr(0, equals));
        const std::string value = trim(text.substr(equals + 1));
        if (!valid_name(name.c_str()))
            return fail(failure, SYNTAX, "a key name is letters, digits, '_', '-' and '.'");
        if (!block_.names_seen.insert(name).second)
            return fail(failure, DUPLICATE, "key " + name + " appears twice in its section");
        if (!block_.record)
            return true;
        for (const key_desc *k : block_.keys) {
            if (name != k->name)
                continue;
            // The key's place is tested before its address is formed, since a write beyond the
            // element would land in a neighbouring one or outside the array.
            if (!fits_element(block_.section->head, k->offset, k->width))
                return fail(failure, BROKEN_TREE, "key " + name + " lies outside its element");
            pending_write w{block_.record + k->offset, {}};
            std::string why;
            if (!decode(*k, value, &w.bytes, &why))
                return fail(failure, BAD_VALUE, name + ": " + why);
            writes_.push_back(std::move(w));
            return true;
        }
        return true; // a key this section lacks
    }

    txt_list *root_;
    size_t number_ = 0;
    param_block block_;
    std::map<const section_desc *, std::set<uint32_t>> seen_;
    std::set<std::string> unknown_seen_;
    std::vector<pending_write> writes_;
};

// Works in stages: size, then bytes, then lines, then the copy into the records. The stream is
// left open for the caller on every path.
int read_tree(FILE *stream, txt_list *root)
{
    std::string file;
    if (!read_all(stream, &file)) {
        set_error("the file cannot be read or is larger than " + std::to_string(MAX_FILE) + " bytes");
        return UNREADABLE;
    }
    size_t bad_line = 0;
    if (find_binary(file, &bad_line)) {
        set_error("line " + std::to_string(bad_line) + ": binary data (control bytes or broken UTF-8)");
        return BINARY;
    }
    param_reader reader(root);
    size_t number = 0;
    // A last line without a newline is still read, and a newline at the very end of the file does
    // not produce an extra empty line.
    for (size_t start = 0; start < file.size();) {
        size_t end = file.find('\n', start);
        if (end == std::string::npos)
            end = file.size();
        std::string line = file.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        failure_rule failure{};
        if (!reader.line(++number, line, &failure)) {
            set_error(failure.why);
            return failure.code;
        }
        start = end + 1;
    }
    for (const pending_write &w : reader.writes())
        std::memcpy(w.at, w.bytes.data(), w.bytes.size());
    set_error("");
    return 0;
}

} // namespace
} // namespace param
} // namespace tavrin_impl

extern "C" FILE *load_openparamefile(const char *path)
{
    // A scripted answer makes the call fail: the file cannot be opened.
    int scripted = 0;
    if (tavrin_impl::fake_intercept([&] { return tavrin_fake::fake_call{"load_openparamefile", {}, path ? path : "", {}, {}}; }, &scripted))
        return nullptr;
    if (!path)
        return nullptr;
    // Without O_NONBLOCK, opening a FIFO waits for a writer: the file is
    // checked on the open descriptor before anything reads from it.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    // Only a regular file passes. F_SETFL with 0 then takes O_NONBLOCK off again, so the stream
    // reads in the ordinary blocking way.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || fcntl(fd, F_SETFL, 0) != 0) {
        close(fd);
        return nullptr;
    }
    // On success the stream owns fd and fclose closes it; when fdopen fails, fd still has to be
    // closed here.
    FILE *stream = fdopen(fd, "r");
    if (!stream)
        close(fd);
    return stream;
}

extern "C" int txt_read_parame(FILE *stream, struct txt_list *root)
{
    int scripted = 0;
    if (tavrin_impl::fake_intercept([&] { return tavrin_fake::fake_call{"txt_read_parame", {}, {}, {}, {stream, root}}; }, &scripted))
        return scripted;
    if (!stream || !root) {
        tavrin_impl::param::set_error("no stream or no root list");
        return tavrin_impl::param::NULL_ARGUMENT;
    }
    return tavrin_impl::param::read_tree(stream, root);
}
