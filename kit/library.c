/*
 * Loads the library under test at run time and fills the kit's table of platform calls from it, so
 * the kit itself need not be linked against it. library_load has to run first: library_has reads
 * the slots it fills, and library_file the path it settles on. Each address is traced back to its
 * file before it is stored, so that a check does not run against another library's code.
 */
#define _GNU_SOURCE
#include "library.h"

#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include "kit_platform.h"

#define SEARCHED_NAME "libtavrin.so"

static void *g_handle;
static char g_file[512];

const char *library_file(void) { return g_file; }

int library_has(const char *name)
{
    for (size_t i = 0; i < kit_symbol_count; ++i)
        if (strcmp(kit_symbols[i].name, name) == 0) {
            void *address = NULL;
            memcpy(&address, kit_symbols[i].slot, sizeof address);
            return address != NULL;
        }
    /* Not a platform name: the library's own answer. */
    dlerror();
    return g_handle && dlsym(g_handle, name) != NULL;
}

static int same_file(const struct stat *a, const struct stat *b)
{
    /* Device and inode together identify a file, so a symbolic link and its target count as the
       same one. */
    return a->st_dev == b->st_dev && a->st_ino == b->st_ino;
}

int library_load(const char *path, char *why, size_t size)
{
    struct stat wanted;
    if (path) {
        if (stat(path, &wanted) != 0) {
            snprintf(why, size, "%s: %s (a path the kit sees where it runs)", path, strerror(errno));
            return -1;
        }
        if (!S_ISREG(wanted.st_mode)) {
            snprintf(why, size, "%s is not a file", path);
            return -1;
        }
        snprintf(g_file, sizeof g_file, "%s", path);
    }
    dlerror();
    /* Lazy where the C library allows it (glibc): a library whose own
     * references do not all resolve still shows which calls it has. */
    g_handle = dlopen(path ? path : SEARCHED_NAME, RTLD_LAZY | RTLD_LOCAL);
    if (!g_handle) {
        const char *error = dlerror();
        snprintf(why, size, "%s does not load: %s", path ? path : SEARCHED_NAME " (the loader's search)",
                 error ? error : "no reason given");
        return -1;
    }
    int identified = path != NULL;
    for (size_t i = 0; i < kit_symbol_count; ++i) {
        const struct kit_symbol *symbol = &kit_symbols[i];
        dlerror();
        void *address = dlsym(g_handle, symbol->name);
        /* A missing call is no error: its slot is left alone and the load goes on, so one absent
           name does not stop the checks of the others. */
        if (!address || symbol->size != sizeof address)
            continue;
        Dl_info info;
        struct stat st;
        if (!dladdr(address, &info) || !info.dli_fname || stat(info.dli_fname, &st) != 0) {
            snprintf(why, size, "the kit cannot tell which file %s of %s comes from", symbol->name,
                     path ? path : SEARCHED_NAME);
            return -1;
        }
        if (!identified) {
            /* Found by the search: the file of its first call is the one. */
            wanted = st;
            snprintf(g_file, sizeof g_file, "%s", info.dli_fname);
            identified = 1;
        }
        /* dlsym on a handle also searches the library's dependencies, so a name can resolve to a
           different file than the one asked for. */
        if (!same_file(&st, &wanted)) {
            snprintf(why, size, "asked to check %s, but %s in the kit's address space comes from %s", g_file,
                     symbol->name, info.dli_fname);
            return -1;
        }
        memcpy(symbol->slot, &address, sizeof address);
    }
    /* Reached only without a path, when no entry gave an address to trace; the load itself worked,
       so the result is still 0. */
    if (!identified)
        snprintf(g_file, sizeof g_file, "(unknown: the %s the loader found defines no platform call)",
                 SEARCHED_NAME);
    return 0;
}
