// The failure results of every exported call, by name, from the one list of
// calls and results (assist_calls.def): a call returns
// set_ass_wifi_conf_result::UNCHANGED, never a bare -6.
#pragma once

#define ASSIST_CALL(call)
#define ASSIST_RESULT(call, name, code, meaning, peer)                      \
    namespace call##_result                                                 \
    {                                                                       \
        constexpr int name = code;                                          \
        static_assert(name < 0, #call " " #name ": a result is a failure"); \
    }
#include "assist_calls.def"
#undef ASSIST_CALL
#undef ASSIST_RESULT
