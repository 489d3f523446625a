// The administrator password. It is user data and a secret: nothing here
// logs, prints or keeps it, and the login area is wiped before each return.
#include <string.h>

#include "assist.h"
#include "bands.h"
#include "login_area.h"
#include "results.h"

namespace assist {

login_entry *admin_entry(login_entry *entries, int count)
{
    // A platform that reports more entries than the area holds never makes
    // the scan leave the area.
    const int scan = count < LOGIN_AREA_ENTRIES ? count : LOGIN_AREA_ENTRIES;
    for (int i = 0; i < scan; ++i)
        if (field_is(entries[i].username, sizeof entries[i].username, "admin"))
            return &entries[i];
    return nullptr;
}

} // namespace assist

extern "C" ASS_API int set_login_passwd(const char *passwd)
{
    using namespace set_login_passwd_result;
    if (!passwd)
        return NULL_ARGUMENT;
    assist::login_area area;
    const int count = area.read();
    if (count <= 0)
        return NO_ACCOUNTS;
    login_entry *admin = area.admin(count);
    if (!admin)
        return NO_ADMIN;
    // At most 64 characters; the rest of the field, byte 101 included, NUL.
    const size_t length = strnlen(passwd, LOGIN_PASSWD_MAX);
    memcpy(admin->passwd, passwd, length);
    memset(admin->passwd + length, 0, sizeof admin->passwd - length);
    return mod_login_config(admin) != 0 ? REFUSED : 0;
}

extern "C" ASS_API int get_login_passwd(char *buf, int size)
{
    using namespace get_login_passwd_result;
    if (!buf || size <= 0)
        return BAD_ARGUMENT;
    assist::login_area area;
    const int count = area.read();
    if (count <= 0)
        return NO_ACCOUNTS;
    const login_entry *admin = area.admin(count);
    if (!admin)
        return NO_ADMIN;
    // Within the field too, so a stored password without a NUL brings no
    // byte of the entry after it.
    size_t length = strnlen(admin->passwd, sizeof admin->passwd);
    if (length > static_cast<size_t>(size) - 1)
        length = static_cast<size_t>(size) - 1;
    memcpy(buf, admin->passwd, length);
    buf[length] = '\0';
    return 0;
}
