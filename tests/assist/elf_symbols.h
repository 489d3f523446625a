// Reads what a shared library offers and needs from its ELF file: 32- or
// 64-bit, either byte order, whatever machine the test runs on.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace elf {

struct Dynamic {
    std::set<std::string> defined;   // global and weak symbols the library defines
    std::vector<std::string> needed; // DT_NEEDED entries
};

// False (and a reason in *error) when `path` is no readable ELF file with a
// dynamic symbol table.
bool read_dynamic(const std::string &path, Dynamic *out, std::string *error);

} // namespace elf
