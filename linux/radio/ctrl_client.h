// A client of the control interface of hostapd and wpa_supplicant: a UNIX
// datagram socket of our own, bound in a private directory, that sends one
// command to the program's socket and reads its reply within a deadline.
// Every request uses a socket of its own, so a late reply to an earlier
// request can never be taken for the answer to a later one.
//
// A command may hold a secret (a passphrase): it goes only into the socket;
// the caller wipes its buffer. Nothing here logs.
#pragma once

#include <stddef.h>

namespace radio {

// Results of ctrl_request besides a reply's length.
constexpr int CTRL_NO_PEER = -1;  // nothing listens at that path (or our socket could not be made)
constexpr int CTRL_TIMEOUT = -2;  // no reply within the deadline
constexpr int CTRL_TOO_LONG = -3; // the reply did not fit `cap` - 1 bytes

// Sends `command` (length bytes, no NUL needed) to the control socket at
// `server_path` from a socket bound in `client_dir` (made owner-only when
// missing) and waits at most `timeout_ms` for the reply, skipping the
// unsolicited event messages ("<N>...") a program sends to attached
// monitors. The reply lands in `reply`, terminated; returns its length or
// a CTRL_* result.
int ctrl_request(const char *server_path, const char *client_dir, const char *command, size_t length, char *reply,
                 size_t cap, int timeout_ms);

} // namespace radio
