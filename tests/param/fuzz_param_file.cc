// The parameter-file reader with the daemon's own sections: the real module
// table registers them (CTRL_SCHEMA) as at start, the file is opened the way
// the daemon opens it and read into them, and the modules fix up what was
// loaded (CTRL_LOADED).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "control.h"
#include "persistence.h"
#include "tavrin_param.h"

namespace {

const char *const kPath = "/tmp/fuzz-param-config";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool started = (control_entry(CTRL_INIT, nullptr, 0, 0), control_entry(CTRL_SCHEMA, nullptr, 0, 0) == 0);
    if (!started)
        std::abort();
    FILE *out = std::fopen(kPath, "we");
    if (!out || (size && std::fwrite(data, 1, size, out) != size) || std::fclose(out) != 0)
        std::abort();
    FILE *stream = load_openparamefile(kPath);
    if (!stream)
        std::abort();
    const int read = txt_read_parame(stream, &param_root);
    std::fclose(stream);
    control_dispatch(read == 0 ? CTRL_LOADED : CTRL_DEFAULTS, nullptr, 0, 0);
    return 0;
}
