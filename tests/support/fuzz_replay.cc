// Runs a fuzz target over its seed corpus as an ordinary test, so every build
// (gcc, the sanitizers, mipsel under qemu) replays what the fuzzer started
// from and every finding kept there. Each file is fed whole and cut at every
// length up to 512 bytes.
#include <dirent.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

bool read_file(const std::string &path, std::vector<uint8_t> *out)
{
    FILE *in = std::fopen(path.c_str(), "rb");
    if (!in)
        return false;
    uint8_t chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, in)) > 0)
        out->insert(out->end(), chunk, chunk + n);
    std::fclose(in);
    return true;
}

int replay(const std::string &path)
{
    std::vector<uint8_t> bytes;
    if (!read_file(path, &bytes)) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return 1;
    }
    for (size_t cut = 0; cut < bytes.size() && cut <= 512; ++cut) {
        std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
        LLVMFuzzerTestOneInput(part.data(), part.size());
    }
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    int inputs = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (DIR *dir = opendir(arg.c_str())) {
            while (dirent *e = readdir(dir)) {
                if (e->d_name[0] == '.')
                    continue;
                if (replay(arg + "/" + e->d_name) != 0)
                    return 1;
                ++inputs;
            }
            closedir(dir);
        } else {
            if (replay(arg) != 0)
                return 1;
            ++inputs;
        }
    }
    if (inputs == 0) {
        std::fprintf(stderr, "no seed inputs given\n");
        return 1;
    }
    std::printf("%d passed, 0 failed: seed inputs replayed\n", inputs);
    return 0;
}
