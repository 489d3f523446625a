#include "param_held.h"

#include <sys/stat.h>

#include <cstdio>
#include <initializer_list>

#include "config_check.h"
#include "orvane/orvane_ipc.h"

namespace tool {

bool kept_names_in_the_way()
{
    for (const char *path : {ORVANE_CONFIG_BAD_PATH, ORVANE_CONFIG_BAD_SECOND_PATH}) {
        struct stat st {};
        if (lstat(path, &st) != 0 || !S_ISDIR(st.st_mode))
            return false;
    }
    return true;
}

bool daemon_file_held()
{
    struct stat st {};
    if (lstat(ORVANE_CONFIG_PATH, &st) != 0 || !kept_names_in_the_way())
        return false;
    bool every_section = false;
    return config_check(ORVANE_CONFIG_PATH, &every_section) != 0;
}

void say_settings_not_saved(const char *tool_name)
{
    std::fprintf(stderr,
                 "%s: settings are not being saved: the daemon saves no file over one it could not read, and "
                 "cannot keep %s aside (%s and %s are directories); move it away, or mend it and have the "
                 "daemon read it (`tavrin ipc 4`)\n",
                 tool_name, ORVANE_CONFIG_PATH, ORVANE_CONFIG_BAD_PATH, ORVANE_CONFIG_BAD_SECOND_PATH);
}

} // namespace tool
