/*
 * Gives the tests real files to work on: a scratch directory that lives as long as its object,
 * whole-file reads and writes, and a configuration written there before the library is pointed at
 * it. A failed write throws, but a file that cannot be opened reads as empty text.
 */
#include "linux_fixture.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "linux_config.h"

namespace linux_test {

scratch_dir::scratch_dir()
{
    char pattern[] = "/tmp/linux-test.XXXXXX";
    if (!mkdtemp(pattern))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

scratch_dir::~scratch_dir()
{
    const std::string command = "rm -rf '" + path_ + "'";
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "could not remove %s\n", path_.c_str());
}

void write_text(const std::string &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::string read_text(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

bool exists(const std::string &path)
{
    struct stat st;
    // lstat does not follow links, so a dangling link counts as existing.
    return lstat(path.c_str(), &st) == 0;
}

void use_config(const scratch_dir &dir, const std::string &text)
{
    static std::string path; // the library keeps the pointer
    // Each call replaces this one string, so the latest configuration is the one in force.
    path = dir.file("linux.conf");
    write_text(path, text);
    tavrin_linux::config_use_path(path.c_str());
}

} // namespace linux_test
