/*
 * Runs the module inside the test process, with platform calls scripted and child processes
 * recorded. SetUp takes it through init and start; tests then send commands, ticks and events to
 * its two handlers and read the outcome from the get command, the journal or the fake's call log.
 * TearDown stops the module before the seam goes.
 */
#include "skyvane_fixture.h"

#include <cstring>

#include "module_api.h"
#include "skyvane_module.h"
#include "tavrin_event.h"
#include "tavrin_fake.h"
#include "tavrin_wireless.h"

void Skyvane::SetUp()
{
    tavrin_fake::reset();
    seam_double::install();
    ssid(ssid_fixture{});
    // The lambda reads run_time when called, so a test can change the answer midway by assigning
    // the member.
    tavrin_fake::script(
        "get_run_time", [this](tavrin_fake::fake_call &) { return static_cast<int>(run_time); }, -1);
    uptime_now = 0;
    run_time = 1000;
    ASSERT_EQ(control(CTRL_INIT), 0);
    ASSERT_EQ(control(CTRL_START), 0);
    config_dirty = 0;
    // Drops the calls logged during init and start, so saves() counts from zero in each test.
    tavrin_fake::clear_calls();
}

void Skyvane::TearDown()
{
    control(CTRL_STOP);
    control(CTRL_INIT);
    control(CTRL_TICK); // collects what the stop ended
    // Comes last because the tick above has to collect the recorded pids through this seam.
    seam_double::remove();
}

void Skyvane::ssid(const ssid_fixture &s)
{
    current = s;
    tavrin_fake::script(
        "wl_get_ssid",
        [this](tavrin_fake::fake_call &call) {
            if (current.result < 0)
                return current.result;
            auto *cfg = static_cast<wl_ssid_cfg *>(call.ptrs[0]);
            std::strncpy(cfg->ssid, current.name.c_str(), sizeof cfg->ssid - 1);
            cfg->cipher = static_cast<uint8_t>(current.cipher);
            std::strncpy(cfg->key, current.key.c_str(), sizeof cfg->key - 1);
            return 0;
        },
        -1);
}

int Skyvane::control(uint32_t type, void *data) { return skyvane_ctrl_handler(type, data, 0, 0); }

skyvane_cfg Skyvane::get()
{
    skyvane_cfg r{};
    EXPECT_EQ(control(SKYVANE_CMD_GET, &r), 0);
    return r;
}

int Skyvane::set(const skyvane_cfg &request)
{
    skyvane_cfg copy = request;
    return control(SKYVANE_CMD_SET, &copy);
}

skyvane_cfg Skyvane::switch_on(int32_t enable)
{
    // Starts from the module's present settings, so the request differs from them just in enable
    // and quid.
    skyvane_cfg r = get();
    r.enable = enable;
    std::strcpy(r.quid, "q1");
    EXPECT_EQ(set(r), 0);
    return get();
}

void Skyvane::tick_at(uint32_t uptime)
{
    uptime_now = uptime;
    control(CTRL_TICK);
}

int Skyvane::event(uint32_t group, uint32_t kind, uint32_t code, uint32_t ssid_number)
{
    uint8_t message[NLK_MSG_MAX] = {};
    std::memcpy(message + NLK_GROUP_OFFSET, &group, 4);
    std::memcpy(message + WIFI_EVENT_KIND_OFFSET, &kind, 4);
    std::memcpy(message + WIFI_EVENT_CODE_OFFSET, &code, 4);
    std::memcpy(message + WIFI_EVENT_SSID_OFFSET, &ssid_number, 4);
    return skyvane_event_handler(message);
}

size_t Skyvane::saves() { return tavrin_fake::calls_named("txt_write_parame").size(); }
