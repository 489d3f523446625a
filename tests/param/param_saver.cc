// Saves two contents of the test tree in turn, for ever, through the real
// service: param_saver PATH READY. READY is created after a first save of
// the old content, when the code of a save has run once (under an emulator
// the first run is much slower than the others).
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "fixture.h"
#include "saver_contents.h"

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    txt_list root{};
    fixture::Record record{};
    if (!fixture::build(&root, &record))
        return 1;
    record = fixture::filled(kOldSeed);
    if (fixture::save(argv[1], &root) != 0)
        return 1;
    const int ready = open(argv[2], O_CREAT | O_WRONLY, 0644);
    if (ready < 0)
        return 1;
    close(ready);
    for (int turn = 1;; turn ^= 1) {
        record = fixture::filled(turn ? kNewSeed : kOldSeed);
        if (fixture::save(argv[1], &root) != 0)
            std::fprintf(stderr, "save failed\n");
    }
}
