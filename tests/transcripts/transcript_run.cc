// Runs transcripts (transcript.h) against the simulated router, in the
// sandbox of the test:
//
//   transcript_run FILE            run it; exit 0 when every command printed
//                                  what the file says and exited as it says
//   transcript_run --print FILE    run it and print the transcript as it ran
//                                  (every output as it came, placeholders
//                                  gone): what to take into the file after a
//                                  change of what a tool prints
//   transcript_run --docs DOCS DIR every docs page's sequences are run by
//                                  DIR/docs-PAGE.txt, in their order
//
// A transcript's commands run in one shell, one after the other, in a
// directory that looks like the checkout to them: `scripts/run tavrin ...`
// and `scripts/run assist ...` reach the tools of this build, `scripts/run
// stop` stops the system, `scripts/run shell` is the shell they already run
// in (so the lines after it are what a person types there), build/release
// is this build and build/run-root/{app,tmp} the sandbox's /app and /tmp.
// Before the first command the system is started as scripts/run starts it
// (scripts/system: the simulated services and the daemon, whose console
// goes to a log, not into any transcript). Secrets the file names are
// printed nowhere, and an output that holds one fails.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "docs_sequences.h"
#include "live.h"
#include "tavrin_ipc.h"
#include "transcript.h"

namespace {

const std::string WORK = "/tmp/transcript";
// The whole transcript's bound; its commands wait for the daemon at most
// a few seconds each.
constexpr int RUN_LIMIT_MS = 240000;

std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool write_file(const std::string &path, const std::string &text, mode_t mode = 0644)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    return out && chmod(path.c_str(), mode) == 0;
}

// The directory the commands run in, which looks like the checkout to them.
bool prepare_work_dir(std::string *problem)
{
    const std::string build = live::built("");
    const std::vector<std::string> dirs = {WORK, WORK + "/scripts", WORK + "/build", WORK + "/build/run-root",
                                           WORK + "/home"};
    for (const std::string &d : dirs)
        mkdir(d.c_str(), 0755);
    const char *const links[][2] = {{"build/release", nullptr}, {"build/run-root/app", "/app"}, {"build/run-root/tmp", "/tmp"}};
    for (const auto &l : links) {
        const std::string path = WORK + "/" + l[0];
        unlink(path.c_str());
        if (symlink(l[1] ? l[1] : build.c_str(), path.c_str()) != 0) {
            *problem = "cannot make " + path;
            return false;
        }
    }
    const std::string shim =
        "#!/bin/sh\n"
        "# scripts/run as the transcript's commands meet it: the system runs in this sandbox already.\n"
        "b=" +
        build + "\n"
                "case \"${1:-start}\" in\n"
                "tavrin) shift; exec \"$b/tools/tavrin/tavrin\" \"$@\" ;;\n"
                "assist) shift; exec \"$b/tools/assist/assist\" \"$@\" ;;\n"
                "stop) exec \"$b/tools/tavrin/tavrin\" stop ;;\n"
                "shell) exit 0 ;;\n"
                "*) echo \"scripts/run: '$1' is not for a transcript\" >&2; exit 2 ;;\n"
                "esac\n";
    if (!write_file(WORK + "/scripts/run", shim, 0755)) {
        *problem = "cannot write the scripts/run of the transcript";
        return false;
    }
    return true;
}

// Starts the system as scripts/run does and waits until every service
// listens and the daemon answers.
bool start_system(live::Process *system, std::string *problem)
{
    *system = live::start({"sh", live::source("scripts/system"), live::built("")});
    for (const char *path : {"/tmp/wireless_ipc", "/tmp/ap_timer_ipc", "/tmp/igd_wisp_ipc", "/tmp/devices_ipc",
                             live::DAEMON_SOCKET})
        if (!live::wait_path(path, 30000)) {
            *problem = std::string("the system did not start: no ") + path + "\n" + system->output();
            return false;
        }
    for (int i = 0; i < 500 && live::daemon_request(9) != 0; ++i)
        live::sleep_ms(20);
    if (live::daemon_request(9) != 0) {
        *problem = "the daemon does not answer\n" + system->output();
        return false;
    }
    return true;
}

// One shell for every command: each one's output and exit status into
// files of its own; background jobs are waited for at the end.
std::string shell_script(const transcript::file &t)
{
    std::string script = "cd " + WORK + "\n";
    for (size_t i = 0; i < t.steps.size(); ++i) {
        const std::string n = std::to_string(i);
        script += "{ " + t.steps[i].command + "\n} >" + WORK + "/out." + n + " 2>&1 </dev/null; echo $? >" + WORK +
                  "/status." + n + "\n";
    }
    return script + "wait\n";
}

// Runs the script in its own process group; false when it outlived the bound.
bool run_shell(const std::string &script_path)
{
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        setenv("HOME", (WORK + "/home").c_str(), 1);
        // Bound the sandbox's lo with the gateway's subnet first, as scripts/run does.
        execl("/bin/sh", "sh", live::source("scripts/net-lo").c_str(), "sh", script_path.c_str(),
              static_cast<char *>(nullptr));
        _exit(127);
    }
    for (int waited = 0; waited < RUN_LIMIT_MS; waited += 20) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return true;
        live::sleep_ms(20);
    }
    kill(-pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return false;
}

struct outcome {
    std::vector<std::string> lines;
    int status = -1; // -1: the command never ended
};

std::vector<outcome> outcomes(size_t count)
{
    std::vector<outcome> all(count);
    for (size_t i = 0; i < count; ++i) {
        all[i].lines = transcript::lines_of(read_file(WORK + "/out." + std::to_string(i)));
        const std::string status = read_file(WORK + "/status." + std::to_string(i));
        if (!status.empty())
            all[i].status = std::atoi(status.c_str());
    }
    return all;
}

std::string command_lines(const std::string &command)
{
    std::string text;
    for (const std::string &l : transcript::lines_of(command))
        text += (text.empty() ? "$ " : "> ") + l + "\n";
    return text;
}

// What differs, for one command: its expected lines with "-", its actual
// ones with "+", lines that match with " ".
std::string difference(const transcript::step &s, const outcome &o, const std::vector<std::string> &secrets)
{
    std::string text = "line " + std::to_string(s.line) + ":\n" + command_lines(s.command);
    const size_t n = std::max(s.expected.size(), o.lines.size());
    for (size_t i = 0; i < n; ++i) {
        const bool have_e = i < s.expected.size(), have_a = i < o.lines.size();
        if (have_e && have_a && transcript::line_matches(s.expected[i], o.lines[i])) {
            text += "  " + o.lines[i] + "\n";
            continue;
        }
        if (have_e)
            text += "- " + s.expected[i] + "\n";
        if (have_a)
            text += "+ " + o.lines[i] + "\n";
    }
    if (o.status != s.status)
        text += o.status < 0 ? "  (it never ended)\n"
                             : "- [exit " + std::to_string(s.status) + "]\n+ [exit " + std::to_string(o.status) + "]\n";
    return transcript::masked(text, secrets);
}

bool matches(const transcript::step &s, const outcome &o)
{
    if (o.status != s.status || o.lines.size() != s.expected.size())
        return false;
    for (size_t i = 0; i < o.lines.size(); ++i)
        if (!transcript::line_matches(s.expected[i], o.lines[i]))
            return false;
    return true;
}

int run_transcript(const std::string &path, bool print)
{
    transcript::file t;
    std::string problem;
    if (!transcript::parse(read_file(path), &t, &problem)) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), problem.c_str());
        return 2;
    }
    live::Process system;
    if (!prepare_work_dir(&problem) || (t.start_system && !start_system(&system, &problem))) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), problem.c_str());
        live::stop(system);
        return 1;
    }
    const std::string script = WORK + "/commands.sh";
    write_file(script, shell_script(t));
    const bool ended = run_shell(script);
    const std::vector<outcome> got = outcomes(t.steps.size());
    live::stop(system);

    if (print) {
        std::string text;
        for (const std::string &h : t.header)
            text += h + "\n";
        for (size_t i = 0; i < t.steps.size(); ++i) {
            text += command_lines(t.steps[i].command);
            for (const std::string &l : got[i].lines)
                text += l + "\n";
            if (got[i].status != 0)
                text += "[exit " + std::to_string(got[i].status) + "]\n";
        }
        std::printf("%s", transcript::masked(text, t.secrets).c_str());
        return 0;
    }
    int failures = 0;
    for (size_t i = 0; i < t.steps.size(); ++i) {
        std::string all;
        for (const std::string &l : got[i].lines)
            all += l + "\n";
        for (const std::string &secret : t.secrets)
            if (!secret.empty() && all.find(secret) != std::string::npos) {
                std::printf("line %d: the output shows a secret\n", t.steps[i].line);
                ++failures;
            }
        if (!matches(t.steps[i], got[i])) {
            std::printf("%s\n", difference(t.steps[i], got[i], t.secrets).c_str());
            ++failures;
        }
    }
    if (!ended)
        std::printf("%s: the commands did not end within %d s\n", path.c_str(), RUN_LIMIT_MS / 1000);
    std::printf("%s: %zu commands, %d not as written\n", path.c_str(), t.steps.size(), failures);
    return failures == 0 && ended ? 0 : 1;
}

// Every docs page whose blocks use scripts/run has its transcript, which
// runs each of those commands, exactly as written and in order.
int check_docs(const std::string &docs, const std::string &dir)
{
    DIR *d = opendir(docs.c_str());
    if (!d) {
        std::fprintf(stderr, "cannot read %s\n", docs.c_str());
        return 2;
    }
    std::vector<std::string> pages;
    while (dirent *e = readdir(d)) {
        const std::string name = e->d_name;
        if (name.size() > 3 && name.compare(name.size() - 3, 3, ".md") == 0)
            pages.push_back(name);
    }
    closedir(d);
    int failures = 0;
    for (const std::string &page : pages) {
        const std::vector<std::string> wanted = transcript::docs_commands(read_file(docs + "/" + page));
        if (wanted.empty())
            continue;
        const std::string path = dir + "/docs-" + page.substr(0, page.size() - 3) + ".txt";
        transcript::file t;
        std::string problem;
        if (!transcript::parse(read_file(path), &t, &problem)) {
            std::printf("docs/%s: its %zu commands need the transcript %s (%s)\n", page.c_str(), wanted.size(),
                        path.c_str(), problem.c_str());
            ++failures;
            continue;
        }
        size_t next = 0;
        for (const transcript::step &s : t.steps)
            if (next < wanted.size() && s.command == wanted[next])
                ++next;
        if (next < wanted.size()) {
            std::printf("docs/%s: %s does not run this command (or not after the ones before it):\n%s\n",
                        page.c_str(), path.c_str(), command_lines(wanted[next]).c_str());
            ++failures;
        } else {
            std::printf("docs/%s: %zu commands, all in %s\n", page.c_str(), wanted.size(), path.c_str());
        }
    }
    return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1)
        return run_transcript(args[0], false);
    if (args.size() == 2 && args[0] == "--print")
        return run_transcript(args[1], true);
    if (args.size() == 3 && args[0] == "--docs")
        return check_docs(args[1], args[2]);
    std::fprintf(stderr, "usage: transcript_run FILE | --print FILE | --docs DOCS_DIR TRANSCRIPT_DIR\n");
    return 2;
}
