#include "login_file.h"

#include <string.h>

#include "secret_wipe.h"

namespace tavrin_linux {

bool login_entry_valid(const login_entry &e)
{
    return e.username[0] && memchr(e.username, '\0', sizeof e.username) &&
           memchr(e.passwd, '\0', sizeof e.passwd);
}

int login_file_check(const void *bytes, size_t size)
{
    if (size % sizeof(login_entry) != 0 || size > LOGIN_AREA_SIZE)
        return -1;
    const size_t count = size / sizeof(login_entry);
    for (size_t i = 0; i < count; ++i) {
        login_entry e;
        memcpy(&e, static_cast<const char *>(bytes) + i * sizeof e, sizeof e);
        const bool ok = login_entry_valid(e);
        secret_wipe(&e, sizeof e); // a password: no copy left behind
        if (!ok)
            return -1;
    }
    return static_cast<int>(count);
}

} // namespace tavrin_linux
