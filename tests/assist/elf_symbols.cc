/*
 * Loads a whole ELF file into memory and collects its defined dynamic symbols and the libraries it
 * needs, working from the section headers. The identification bytes are checked first, because
 * they settle the word size and byte order that the later field reads depend on. The section
 * headers are then gathered in a list, and the dynamic symbol table and dynamic section are
 * walked, with names looked up in the string table each one links to. Results are added to the
 * caller's Dynamic without clearing it, so it may hold entries even when the answer is false.
 */
#include "elf_symbols.h"

#include <cstdint>
#include <fstream>
#include <iterator>

namespace elf {
namespace {

// Field access with the file's class and byte order.
class Image {
public:
    explicit Image(std::vector<uint8_t> bytes) : b_(std::move(bytes)) {}

    bool header_ok(std::string *error)
    {
        if (b_.size() < 52 || b_[0] != 0x7f || b_[1] != 'E' || b_[2] != 'L' || b_[3] != 'F') {
            *error = "not an ELF file";
            return false;
        }
        // Byte 4 is the class (1 for 32-bit, 2 for 64-bit) and byte 5 the byte order (1 little, 2
        // big). Both members mean something only once this method has returned true.
        wide_ = b_[4] == 2;
        little_ = b_[5] == 1;
        if ((b_[4] != 1 && b_[4] != 2) || (b_[5] != 1 && b_[5] != 2)) {
            *error = "unknown ELF class or byte order";
            return false;
        }
        return true;
    }

    bool wide() const { return wide_; }
    // The length is compared with what remains after off, since off + len could wrap around. With
    // 100 bytes, off 90 and len 20, the test is 20 <= 10 and fails.
    bool in(uint64_t off, uint64_t len) const { return off <= b_.size() && len <= b_.size() - off; }

    // Builds the value from its least significant byte upwards: the bytes 01 02 give 0x0201 in a
    // little-endian file and 0x0102 in a big-endian one. The range must lie inside the file.
    uint64_t u(uint64_t off, int size) const
    {
        uint64_t v = 0;
        for (int i = 0; i < size; ++i) {
            const uint64_t byte = b_[off + static_cast<uint64_t>(little_ ? i : size - 1 - i)];
            v |= byte << (8 * i);
        }
        return v;
    }
    // An address-sized field.
    uint64_t a(uint64_t off) const { return u(off, wide_ ? 8 : 4); }

    // Stops at a NUL, the end of the table or the end of the file, whichever comes first, so an
    // index beyond the table gives an empty name.
    std::string str(uint64_t table, uint64_t table_size, uint64_t index) const
    {
        std::string s;
        for (uint64_t i = table + index; i < table + table_size && i < b_.size() && b_[i]; ++i)
            s += static_cast<char>(b_[i]);
        return s;
    }

private:
    std::vector<uint8_t> b_;
    bool wide_ = false;
    bool little_ = true;
};

struct section_desc {
    uint32_t type;
    uint64_t offset, size, entsize;
    uint32_t link;
};

constexpr uint32_t kShtDynsym = 11;
constexpr uint32_t kShtDynamic = 6;
constexpr uint64_t kDtNeeded = 1;

} // namespace

bool read_dynamic(const std::string &path, Dynamic *out, std::string *error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot open " + path;
        return false;
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    Image img(std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    if (!img.header_ok(error))
        return false;
    const bool w = img.wide();
    const uint64_t shoff = img.a(w ? 0x28 : 0x20);
    const uint64_t shentsize = img.u(w ? 0x3a : 0x2e, 2);
    const uint64_t shnum = img.u(w ? 0x3c : 0x30, 2);
    // An entry of at least 64 or 40 bytes covers the furthest field read below. Both factors are
    // 16-bit values, so their product cannot overflow.
    if (!img.in(shoff, shentsize * shnum) || shentsize < (w ? 64u : 40u)) {
        *error = "bad section header table";
        return false;
    }
    // All headers are gathered first because a section may link to a string table that comes
    // later.
    std::vector<section_desc> sections;
    for (uint64_t i = 0; i < shnum; ++i) {
        const uint64_t h = shoff + i * shentsize;
        section_desc s{};
        s.type = static_cast<uint32_t>(img.u(h + 4, 4));
        s.link = static_cast<uint32_t>(img.u(h + (w ? 0x28 : 0x18), 4));
        s.offset = img.a(h + (w ? 0x18 : 0x10));
        s.size = img.a(h + (w ? 0x20 : 0x14));
        s.entsize = img.a(h + (w ? 0x38 : 0x24));
        sections.push_back(s);
    }
    bool have_dynsym = false;
    for (const section_desc &s : sections) {
        // A zero entry size would keep the loop below from advancing. Unusable sections are
        // skipped, not reported.
        if ((s.type != kShtDynsym && s.type != kShtDynamic) || s.link >= sections.size() || !s.entsize ||
            !img.in(s.offset, s.size))
            continue;
        const section_desc &strtab = sections[s.link];
        if (!img.in(strtab.offset, strtab.size))
            continue;
        // A partial entry at the end is left out: 50 bytes with 24-byte entries give two.
        for (uint64_t e = s.offset; e + s.entsize <= s.offset + s.size; e += s.entsize) {
            if (s.type == kShtDynamic) {
                const uint64_t tag = img.a(e);
                if (tag == kDtNeeded)
                    out->needed.push_back(img.str(strtab.offset, strtab.size, img.a(e + (w ? 8 : 4))));
                continue;
            }
            // Elf32_Sym: name(4) value(4) size(4) info(1) other(1) shndx(2)
            // Elf64_Sym: name(4) info(1) other(1) shndx(2) value(8) size(8)
            const uint64_t name = img.u(e, 4);
            const unsigned info = static_cast<unsigned>(img.u(e + (w ? 4 : 12), 1));
            const unsigned shndx = static_cast<unsigned>(img.u(e + (w ? 6 : 14), 2));
            // For example, info 0x12 is binding 1 (GLOBAL) and type 2 (a function).
            const unsigned bind = info >> 4, type = info & 0xf;
            const bool global = bind == 1 || bind == 2 || bind == 10; // GLOBAL, WEAK, GNU_UNIQUE
            const bool named_kind = type != 3 && type != 4;           // not SECTION or FILE
            // Section index 0 marks a symbol the library imports and does not define.
            if (shndx != 0 && global && named_kind)
                out->defined.insert(img.str(strtab.offset, strtab.size, name));
        }
        have_dynsym = have_dynsym || s.type == kShtDynsym;
    }
    if (!have_dynsym)
        *error = "no dynamic symbol table";
    return have_dynsym;
}

} // namespace elf
