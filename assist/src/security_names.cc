/*
 * Translates between names and numeric codes through two arrays in which the index is the code.
 * Each direction has one shared helper that takes the array and its length, so both kinds of name
 * follow the same rules.
 */
#include "security_names.h"

#include <string.h>

#include "bands.h"
#include "services/wl_security_names.h"

namespace {

// Indexed by code; null where the code has no name.
const char *const SECURITY_NAMES[assist::MAX_SECURITY_CODE + 1] = WL_SECURITY_NAMES;
const char *const CIPHER_NAMES[assist::MAX_CIPHER_CODE + 1] = WL_CIPHER_NAMES;

int find(const char *const *names, unsigned count, const char *name)
{
    if (!name)
        return assist::NOT_IN_TABLE;
    // Gaps are null and must be skipped before strcmp.
    for (unsigned code = 0; code < count; ++code)
        if (names[code] && strcmp(names[code], name) == 0)
            return static_cast<int>(code);
    return assist::NOT_IN_TABLE;
}

int copy_name(const char *const *names, unsigned count, unsigned code, char *out)
{
    // The range test has to come before the array access. A negative number converted to unsigned
    // becomes huge and fails it too.
    if (!out || code >= count || !names[code])
        return assist::NOT_IN_TABLE;
    assist::put_text(out, names[code]);
    return 0;
}

} // namespace

int security_to_code(const char *name)
{
    return find(SECURITY_NAMES, assist::MAX_SECURITY_CODE + 1, name);
}

int cipher_to_code(const char *name) { return find(CIPHER_NAMES, assist::MAX_CIPHER_CODE + 1, name); }

int code_to_security(unsigned code, char *out)
{
    return copy_name(SECURITY_NAMES, assist::MAX_SECURITY_CODE + 1, code, out);
}

int code_to_cipher(unsigned code, char *out)
{
    return copy_name(CIPHER_NAMES, assist::MAX_CIPHER_CODE + 1, code, out);
}
