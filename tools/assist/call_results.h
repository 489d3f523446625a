// The results of libassist's calls with their meanings, from the one list
// the library returns them from (assist_calls.def): a subcommand registers
// the table of the call it makes, results_of(assist_call::NAME).
#pragma once

#include "registry.h"

namespace tool {

enum class assist_call {
#define ASSIST_CALL(call) call,
#define ASSIST_RESULT(call, name, code, meaning, peer)
#include "assist_calls.def"
#undef ASSIST_CALL
#undef ASSIST_RESULT
};

// The call's failures in the order of the list, ending with results_end.
const tool::result_meaning *results_of(assist_call call);

} // namespace tool
