// Security-mode and cipher names of the phone app and the one-byte codes of
// the platform's records. Names are lower case and matched byte for byte.
#pragma once

#include "services/wl_security_names.h"

namespace assist {

// Highest codes that exist; security codes 2 and 5 have no name.
constexpr unsigned MAX_SECURITY_CODE = WL_MAX_SECURITY_CODE;
constexpr unsigned MAX_CIPHER_CODE = WL_MAX_CIPHER_CODE;

// What the four routines below return for a null pointer, a name not in
// the table or a code without a name. A caller that stores a code in one
// byte without checking stores it as 255.
constexpr int NOT_IN_TABLE = -1;

} // namespace assist

// The code of a name; assist::NOT_IN_TABLE for null or a name not in the table.
int security_to_code(const char *name);
int cipher_to_code(const char *name);

// Copies the code's name with its NUL (at most 14 bytes) to `out` and
// returns 0; assist::NOT_IN_TABLE with nothing written for a null `out` or a code
// without a name.
int code_to_security(unsigned code, char *out);
int code_to_cipher(unsigned code, char *out);
