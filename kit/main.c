/* platform-contract: checks, call by call, what orvane and libassist rely
 * on in a libtavrin.so (docs/platform-contract.md).
 *
 *   platform-contract [--library PATH] [--writes] [--only TEXT]
 *   platform-contract --calls | --imports
 *
 * One line per assumption (PASS, FAIL, UNSAFE or NOT REACHABLE with the
 * reason), grouped by header, then the count of each verdict and one line
 * per deliverable. The exit status says the worst verdict (EXIT_*). */
#define _GNU_SOURCE
#include <stdio.h>
#include <string.h>

#include "contract.h"
#include "library.h"
#include "runner.h"

#define EXIT_ALL_PASS 0    /* nothing failed and nothing is unsafe */
#define EXIT_FAILED 1      /* a line failed (an unsafe one may come with it) */
#define EXIT_REFUSED 2     /* a bad command line, or not the library named: nothing checked */
#define EXIT_UNSAFE_ONLY 3 /* nothing failed, but a line is unsafe */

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
    "usage: platform-contract [--library PATH] [--writes] [--only TEXT]\n"
    "       platform-contract --calls | --imports\n"
    "\n"
    "Checks a libtavrin.so against what orvane and libassist rely on, one line per\n"
    "assumption, and says for each deliverable whether it loads against it.\n"
    "  --library PATH  the library to check; without it the libtavrin.so the loader\n"
    "               finds (LD_LIBRARY_PATH, then the system's folders)\n"
    "  --writes     also run the checks that change the router's settings (Wi-Fi\n"
    "               records and MAC filters, the administrator's entry, the DHCP\n"
    "               switch, the assistant mode, the quick-setup mark, the radio\n"
    "               block, a device record, the WISP uplink); run them only on a\n"
    "               router that may be reset afterwards\n"
    "  --only TEXT  run only the checks whose line holds TEXT\n"
    "  --calls      list the platform calls the kit checks, one a line\n"
    "  --imports    list what the deliverables import: call, header, who (a weak\n"
    "               import is marked \"weak\": the deliverable loads without it)\n"
    "Exits 0 when nothing failed or is unsafe, 1 when a check failed, 3 when none\n"
    "failed but one is unsafe, 2 for a bad command line or a library it could not\n"
    "load as named (nothing checked).\n";

/* Every call a row names, once each. */
static void list_calls(void)
{
    static char seen[4096];
    size_t used = 0;
    for (size_t t = 0; t < TABLE_COUNT; ++t)
        for (size_t i = 0; i < TABLES[t]->count; ++i)
            for (const char *p = TABLES[t]->rows[i].calls ? TABLES[t]->rows[i].calls : ""; *p;) {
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

/* Each import and who makes it, one a line: "qv_ipc tavrin_ipc.h libassist". */
static void list_imports(void)
{
    static const char *const keys[USER_COUNT] = {"orvane", "libassist", "route"};
    for (size_t i = 0; i < kit_import_count; ++i)
        for (unsigned u = 0; u < USER_COUNT; ++u)
            if (kit_imports[i].users & (1u << u))
                printf("%s %s %s%s\n", kit_imports[i].name, kit_imports[i].header, keys[u],
                       (kit_imports[i].weak & (1u << u)) ? " weak" : "");
}

int main(int argc, char **argv)
{
    struct run_options options = {0, NULL};
    const char *library = NULL;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--writes") == 0) {
            options.writes = 1;
        } else if (strcmp(argv[i], "--library") == 0 && i + 1 < argc) {
            library = argv[++i];
        } else if (strcmp(argv[i], "--imports") == 0) {
            list_imports();
            return 0;
        } else if (strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
            options.only = argv[++i];
        } else if (strcmp(argv[i], "--calls") == 0) {
            list_calls();
            return 0;
        } else if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
            fputs(USAGE, stdout);
            return 0;
        } else {
            fprintf(stderr, "platform-contract: unknown argument '%s'\n%s", argv[i], USAGE);
            return EXIT_REFUSED;
        }
    }
    printf("platform contract of orvane and libassist\n");
    char why[1200];
    if (library_load(library, why, sizeof why) != 0) {
        printf("%-15slibrary: %s\n", "FAIL", why);
        printf("nothing checked\n");
        return EXIT_REFUSED;
    }
    printf("library: %s\n", library_file());
    printf("settings-changing checks: %s\n", options.writes ? "run (--writes)" : "not run (--writes runs them)");
    struct tally tally;
    memset(&tally, 0, sizeof tally);
    for (size_t t = 0; t < TABLE_COUNT; ++t)
        run_table(TABLES[t], &options, &tally);
    unsigned lines = 0;
    for (unsigned v = 0; v < VERDICT_COUNT; ++v)
        lines += tally.counts[v];
    if (lines == 0) {
        fprintf(stderr, "platform-contract: no check's line holds '%s'\n", options.only ? options.only : "");
        return EXIT_REFUSED;
    }
    print_closing(&tally);
    if (tally.counts[VERDICT_FAIL])
        return EXIT_FAILED;
    return tally.counts[VERDICT_UNSAFE] ? EXIT_UNSAFE_ONLY : EXIT_ALL_PASS;
}
