// `assist`: calls the exported functions of libassist.so from the shell, as
// the outside host does: the library is loaded with dlopen and each
// function resolved by name with dlsym.
//
//   assist [--lib PATH] [--json] COMMAND [ARGS...]
//
// Without --lib the library is looked for beside the program and then where
// the build tree puts it. Exit status: 0 when the call returned 0 or a
// count, 1 when it returned a negative code, 2 for a bad command line, 3
// when the library or the function is missing.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "command.h"

namespace tool {
namespace {

const char *const SYNOPSIS = "assist [--lib PATH] [--json] COMMAND [ARGS...]";

std::string program_dir(const char *argv0)
{
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string exe;
    if (n > 0) {
        exe.assign(path, static_cast<size_t>(n));
    } else if (realpath(argv0, path)) {
        exe = path;
    }
    const size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string(".") : exe.substr(0, slash);
}

void *load(const std::string &option, const char *argv0)
{
    std::vector<std::string> candidates;
    if (!option.empty()) {
        candidates.push_back(option);
    } else {
        const std::string dir = program_dir(argv0);
        candidates.push_back(dir + "/libassist.so");
        candidates.push_back(dir + "/../lib/libassist.so.1"); // installed beside the library
        candidates.push_back(dir + "/" ASSIST_LIB_RELATIVE "/libassist.so");
    }
    std::string errors;
    for (const std::string &path : candidates) {
        if (void *lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
            return lib;
        errors += std::string("  ") + dlerror() + "\n";
    }
    std::fprintf(stderr, "assist: cannot load libassist.so:\n%s", errors.c_str());
    return nullptr;
}

} // namespace

void *call_context::symbol(const char *name) const
{
    dlerror();
    void *f = dlsym(library, name);
    if (!f)
        std::fprintf(stderr, "assist: libassist.so does not export %s\n", name);
    return f;
}

bool put_field(char *field, size_t size, const std::string &text)
{
    if (text.size() >= size)
        return false;
    std::memcpy(field, text.c_str(), text.size() + 1);
    return true;
}

int usage_error(const char *command, const std::string &message)
{
    return tool::usage_failure("assist", command, message);
}

} // namespace tool

int main(int argc, char **argv)
{
    std::string lib_path;
    bool json = false;
    int i = 1;
    for (; i < argc && argv[i][0] == '-' && !tool::is_help(argv[i]) && std::strcmp(argv[i], "--version") != 0; ++i) {
        if (std::strcmp(argv[i], "--lib") == 0 && i + 1 < argc) {
            lib_path = argv[++i];
        } else if (std::strcmp(argv[i], "--json") == 0) {
            json = true;
        } else {
            std::fprintf(stderr, "assist: unknown option '%s'; see assist --help\n", argv[i]);
            return tool::EXIT_USAGE;
        }
    }
    int status = 0;
    const tool::subcommand_desc *c = tool::pick<tool::run_fn>("assist", tool::SYNOPSIS, argc, argv, i, &status);
    if (!c)
        return status;
    tool::call_context ctx;
    ctx.library = tool::load(lib_path, argv[0]);
    if (!ctx.library)
        return tool::EXIT_NO_LIBRARY;
    tool::output_sink out(json, c->results);
    ctx.out = &out;
    return c->run(ctx, tool::arg_list(argv + i + 1, argv + argc));
}
