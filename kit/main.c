/* platform-contract: checks, call by call, what orvane and libassist rely
 * on in the libtavrin.so it is run with (docs/platform-contract.md).
 *
 *   platform-contract [--writes] [--only TEXT]
 *   platform-contract --calls
 *
 * One line per assumption (PASS, FAIL or NOT REACHABLE with the reason),
 * grouped by header, then "N passed, N failed, N not reachable". Exits 1
 * when a check failed, 2 for a bad command line. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "contract.h"
#include "runner.h"

/* Rows run and print in this order. Keep tables whose rows share a header next to each other,
   since the heading is printed again whenever the header changes. */
static const struct row_table *const TABLES[] = {
    &ipc_rows,
    &rules_rows,
    &event_rows,
    &time_rows,
    &param_rows,
    &led_rows,
    &cgi_rows,
    &util_rows,
    &router_rows,
    &wireless_rows,
    &service_rows,
};
#define TABLE_COUNT (sizeof TABLES / sizeof TABLES[0])

static const char USAGE[] =
    "usage: platform-contract [--writes] [--only TEXT]\n"
    "       platform-contract --calls\n"
    "\n"
    "Checks the libtavrin.so the loader finds (LD_LIBRARY_PATH=DIR to choose one)\n"
    "against what orvane and libassist rely on, one line per assumption.\n"
    "  --writes     also run the checks that change the router's settings (Wi-Fi\n"
    "               records and MAC filters, the administrator's entry, the DHCP\n"
    "               switch, the assistant mode, the quick-setup mark, the radio\n"
    "               block, a device record, the WISP uplink); run them only on a\n"
    "               router that may be reset afterwards\n"
    "  --only TEXT  run only the checks whose line holds TEXT\n"
    "  --calls      list the platform calls the kit checks, one a line\n"
    "Exits 0 when nothing failed, 1 when a check failed, 2 for a bad command line.\n";

/* Where the library in use was loaded from. */
static const char *library_path(void)
{
    /* Several names, so a library that lacks one of them can still be located; the first that
       resolves decides the path printed. */
    static const char *const probes[] = {"qv_ipc", "get_run_time", "txt_head_add", "console_printf"};
    for (size_t i = 0; i < sizeof probes / sizeof probes[0]; ++i) {
        void *call = dlsym(RTLD_DEFAULT, probes[i]);
        Dl_info info;
        if (call && dladdr(call, &info) && info.dli_fname)
            return info.dli_fname;
    }
    return "(unknown: none of its calls was found)";
}

/* Every call a row names, once each. */
static void list_calls(void)
{
    /* Holds each printed name between two spaces, so a name is not taken for seen because it is
       part of a longer one. Being static it starts as zeros, and the size test below leaves at
       least one zero after the text, which keeps it a string for strstr although no terminator is
       copied. */
    static char seen[4096];
    size_t used = 0;
    for (size_t t = 0; t < TABLE_COUNT; ++t)
        for (size_t i = 0; i < TABLES[t]->count; ++i)
            for (const char *p = TABLES[t]->rows[i].calls; *p;) {
                size_t n = strcspn(p, " ");
                char name[64];
                if (n > 0 && n < sizeof name) {
                    snprintf(name, sizeof name, " %.*s ", (int)n, p);
                    if (!strstr(seen, name) && used + strlen(name) < sizeof seen) {
                        memcpy(seen + used, name, strlen(name)); /* " a  b " finds " b " */
                        used += strlen(name);
                        printf("%.*s\n", (int)n, p);
                    }
                }
                p += n;
                p += strspn(p, " ");
            }
}

int main(int argc, char **argv)
{
    struct run_options options = {0, NULL};
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--writes") == 0) {
            options.writes = 1;
        } else if (strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
            /* Takes the next argument as the text whatever it looks like, so "--only --writes"
               searches for "--writes". As the last argument, --only falls through to the
               unknown-argument branch and exits 2. */
            options.only = argv[++i];
        } else if (strcmp(argv[i], "--calls") == 0) {
            /* Arguments are taken left to right and this returns at once, so whatever follows
               --calls is not looked at. */
            list_calls();
            return 0;
        } else if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
            fputs(USAGE, stdout);
            return 0;
        } else {
            fprintf(stderr, "platform-contract: unknown argument '%s'\n%s", argv[i], USAGE);
            return 2;
        }
    }
    printf("platform contract of orvane and libassist\n");
    printf("library: %s\n", library_path());
    printf("settings-changing checks: %s\n", options.writes ? "run (--writes)" : "not run (--writes runs them)");
    /* One tally goes through all tables: it carries the counts and the last heading printed. The
       null header makes the first row shown print its heading. */
    struct tally tally = {0, 0, 0, NULL};
    for (size_t t = 0; t < TABLE_COUNT; ++t)
        run_table(TABLES[t], &options, &tally);
    /* A row that passes the filter adds to one of the counters even when it is not run, so a sum
       of zero means that no title matched. That exits like a bad command line, not like a run
       without failures. */
    if (tally.passed + tally.failed + tally.unreachable == 0) {
        fprintf(stderr, "platform-contract: no check's line holds '%s'\n", options.only ? options.only : "");
        return 2;
    }
    printf("\n%u passed, %u failed, %u not reachable\n", tally.passed, tally.failed, tally.unreachable);
    /* Rows not reachable leave the status at 0. */
    return tally.failed ? 1 : 0;
}
