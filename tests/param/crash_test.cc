// A process that saves two contents in turn is killed at random instants;
// after every kill the file is one complete content or the other, and
// temporary files do not pile up.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>

#include "fixture.h"
#include "live.h"
#include "saver_contents.h"
#include "tavrin_host.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::string kDir = "/app/crash";
const std::string kPath = kDir + "/config";
const std::string kReady = "/tmp/saver.ready";

int temporary_files()
{
    int n = 0;
    if (DIR *d = opendir(kDir.c_str())) {
        while (const dirent *e = readdir(d)) {
            const std::string name = e->d_name;
            // A name must be longer than the suffix, so a file called just ".tmp" is not counted.
            // A directory that cannot be opened counts as 0.
            n += name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0 ? 1 : 0;
        }
        closedir(d);
    }
    return n;
}

TEST(ParamCrash, AKilledSaveLeavesTheOldOrTheNewFile)
{
    txt_list root{};
    fixture::Record record{};
    ASSERT_TRUE(fixture::build(&root, &record));
    const fixture::Record old_content = fixture::filled(kOldSeed);
    const fixture::Record new_content = fixture::filled(kNewSeed);

    // One save's time sets the span the kills are spread over.
    const auto begin = Clock::now();
    for (int i = 0; i < 10; ++i) {
        record = old_content;
        ASSERT_EQ(fixture::save(kPath, &root), 0);
    }
    const long save_us = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - begin).count() / 10;
    // Four saves long, so that kills reach both contents and the moments between them, and never
    // under 2000 us: a save of 300 us gives 2000, one of 1500 us gives 6000.
    const long span_us = std::max(2000L, 4 * save_us);

    // The fixed seed repeats the same random sequence in every run, though the measured span still
    // scales the delays.
    std::mt19937 random(12345);
    std::uniform_int_distribution<long> delay(0, span_us);
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    int kills = 0, found_old = 0, found_new = 0, with_temporary = 0;
    // Stops at 300 kills, or after 20 s once at least 40 have been made, so a slow machine still
    // gets a useful number.
    while (kills < 300 && (kills < 40 || Clock::now() < deadline)) {
        // A ready file left by the previous saver would end the wait below at once, and the kill
        // could land before the new one had started saving.
        unlink(kReady.c_str());
        live::Process saver = live::start({live::built("tests/param/param_saver"), kPath, kReady});
        ASSERT_TRUE(live::wait_path(kReady, 20000)) << saver.output();
        usleep(static_cast<useconds_t>(delay(random)));
        kill(saver.pid, SIGKILL);
        // Status 137 shows that the signal ended the saver and not an exit of its own. The wait
        // also ensures that nothing is writing when the file is read.
        ASSERT_EQ(live::wait_exit(saver, 10000), 128 + SIGKILL) << saver.output();
        unlink(saver.log_path.c_str());
        ++kills;

        // Building again zeroes the record, so values from the previous round cannot pass for
        // loaded ones.
        ASSERT_TRUE(fixture::build(&root, &record));
        ASSERT_EQ(fixture::load(kPath, &root), 0) << "after kill " << kills << ": " << tavrin_host::param_last_error();
        const bool is_old = fixture::same_stored(record, old_content);
        const bool is_new = fixture::same_stored(record, new_content);
        ASSERT_TRUE(is_old || is_new) << "after kill " << kills << ":\n"
                                      << fixture::read_file(kPath);
        found_old += is_old;
        found_new += is_new;
        const int temps = temporary_files();
        // Leftovers are not removed between rounds, so a limit of one shows that they do not add
        // up from kill to kill.
        ASSERT_LE(temps, 1) << "after kill " << kills;
        with_temporary += temps;
    }
    std::printf("kills %d: old file %d, new file %d, a temporary file left %d (kills over %ld us, a save %ld us)\n",
                kills, found_old, found_new, with_temporary, span_us, save_us);
    // Had every kill left the same content, the test would not have seen both outcomes.
    EXPECT_GT(found_new, 0);
    EXPECT_GT(found_old, 0);

    // A save that runs to its end must also clear away what the last kill may have left.
    ASSERT_EQ(fixture::save(kPath, &root), 0);
    EXPECT_EQ(temporary_files(), 0);
}

} // namespace
