/*
 * Holds the process-wide test double: scripted answers and in-process services that tests set up,
 * and the journal and console text they read back. A platform function asks fake_active first,
 * then hands its call to fake_observe, which answers from the queue kept for that call's name and
 * journals the call while recording is on. Routes are separate: fake_observe never looks at them,
 * and the caller has to ask fake_route itself. Between tests, reset empties all of it and turns
 * recording on.
 */
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <set>

#include "call_names.h"
#include "fake_hooks.h"
#include "tavrin_host.h"

namespace {

struct scripted_answer {
    tavrin_fake::answer_fn answer;
    int times;    // < 0: for ever
    int skip = 0; // calls that go on as usual before the answer applies
};

struct fake_state {
    bool recording = false;
    std::vector<tavrin_fake::fake_call> journal;
    std::map<std::string, std::deque<scripted_answer>> scripts;
    std::map<std::string, tavrin_fake::service_fn> routes;
    std::string console;
};

fake_state &the_double()
{
    static fake_state d;
    return d;
}

// A misspelt name would script nothing and leave the test passing: such a
// name ends the test program instead, saying why.
void require_platform_call(const std::string &name, const char *what)
{
    if (tavrin_impl::is_platform_call(name))
        return;
    std::fprintf(stderr,
                 "tavrin_fake::%s: no platform call is named \"%s\"; the platform calls are the "
                 "functions declared in platform/*.h\n",
                 what, name.c_str());
    std::fflush(stderr);
    std::abort();
}

} // namespace

namespace tavrin_impl {

bool is_platform_call(const std::string &name)
{
    static const std::set<std::string> known = [] {
        std::set<std::string> all;
        // The name table ends with a null pointer; it is read once, on the first lookup.
        for (const char *const *n = platform_call_names; *n; ++n)
            all.insert(*n);
        return all;
    }();
    return known.count(name) != 0;
}

} // namespace tavrin_impl

namespace tavrin_fake {

void reset()
{
    fake_state &d = the_double();
    d.journal.clear();
    d.scripts.clear();
    d.routes.clear();
    d.console.clear();
    d.recording = true;
    tavrin_host::router_reset();
}

void record(bool on) { the_double().recording = on; }

const std::vector<fake_call> &calls() { return the_double().journal; }

std::vector<fake_call> calls_named(const std::string &name)
{
    std::vector<fake_call> out;
    for (const fake_call &c : the_double().journal)
        if (c.name == name)
            out.push_back(c);
    return out;
}

void clear_calls() { the_double().journal.clear(); }

void script(const std::string &name, answer_fn answer, int times)
{
    require_platform_call(name, "script");
    the_double().scripts[name].push_back(scripted_answer{std::move(answer), times});
}

void fail(const std::string &name, int result, int times)
{
    // script checks the name again, but checking here first makes the message say "fail".
    require_platform_call(name, "fail");
    script(
        name, [result](fake_call &) { return result; }, times);
}

void fail_nth(const std::string &name, int nth, int result)
{
    require_platform_call(name, "fail_nth");
    // For nth = 3 the entry skips 2 calls, answers the third and is then used up. An nth of 1 or
    // less answers the next call.
    the_double().scripts[name].push_back(scripted_answer{[result](fake_call &) { return result; }, 1, nth > 1 ? nth - 1 : 0});
}

const std::string &console() { return the_double().console; }

void route(const std::string &path, service_fn service) { the_double().routes[path] = std::move(service); }

void unroute(const std::string &path) { the_double().routes.erase(path); }

} // namespace tavrin_fake

namespace tavrin_impl {

bool fake_active()
{
    const fake_state &d = the_double();
    // Scripts and routes count even after record(false), so they still take effect while nothing
    // is journaled.
    return d.recording || !d.scripts.empty() || !d.routes.empty();
}

// *result is written only when an answer ran; on false the caller carries on with its usual work.
bool fake_observe(tavrin_fake::fake_call &call, int *result)
{
    require_platform_call(call.name, "observe (a host implementation's hook)");
    fake_state &d = the_double();
    auto it = d.scripts.find(call.name);
    bool answered = false;
    // Only the front entry counts down, so an entry queued behind another starts its skip once
    // that one is used up.
    if (it != d.scripts.end() && !it->second.empty() && it->second.front().skip > 0) {
        --it->second.front().skip;
    } else if (it != d.scripts.end() && !it->second.empty()) {
        scripted_answer &s = it->second.front();
        tavrin_fake::answer_fn answer = s.answer; // the script may add scripts
        if (s.times > 0 && --s.times == 0)
            it->second.pop_front();
        // Dropping the empty queue lets fake_active turn false again once the last script is
        // spent. From here on `it` is not used, since the answer may change the map.
        if (it->second.empty())
            d.scripts.erase(it);
        *result = answer(call);
        answered = true;
    }
    if (d.recording) {
        // Copied after the answer ran, so the journal shows any change the answer made to the
        // call.
        tavrin_fake::fake_call kept = call;
        kept.ptrs.clear(); // they dangle after the call
        d.journal.push_back(std::move(kept));
    }
    return answered;
}

void fake_console(const std::string &text)
{
    fake_state &d = the_double();
    if (d.recording)
        d.console += text;
}

// The pointer is to the map's own entry: it stays good while other routes are added, until unroute
// or reset removes this one.
const tavrin_fake::service_fn *fake_route(const std::string &path)
{
    fake_state &d = the_double();
    auto it = d.routes.find(path);
    return it == d.routes.end() ? nullptr : &it->second;
}

} // namespace tavrin_impl
