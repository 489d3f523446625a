// The Wi-Fi switch: the radio-on byte of the 2.4 GHz band's block in the
// wireless service, read and written whole.
#include "assist.h"
#include "bands.h"
#include "results.h"
#include "wireless_service.h"

namespace {

constexpr int BAND_24 = 0;
constexpr size_t SWITCH_TEXT = sizeof(ass_switch_conf::wifi_switch);

} // namespace

extern "C" int set_ass_switch_conf_wifi(const char *wifi_switch)
{
    using namespace set_ass_switch_conf_wifi_result;
    if (!wifi_switch)
        return NULL_ARGUMENT;
    assist::radio_block block;
    if (!block.get() || assist::radio_read(BAND_24, block.get()) != 0)
        return READ_FAILED;
    uint8_t on;
    if (assist::field_is(wifi_switch, SWITCH_TEXT, "ON"))
        on = 1;
    else if (assist::field_is(wifi_switch, SWITCH_TEXT, "OFF"))
        on = 0;
    else
        return 0; // not a switch text: nothing to do
    if (block.get()->radio_on == on)
        return 0;
    block.get()->radio_on = on;
    return assist::radio_write(BAND_24, block.get()) == 0 ? 0 : WRITE_FAILED;
}

extern "C" int get_ass_wifi_switch_conf(char *out)
{
    using namespace get_ass_wifi_switch_conf_result;
    if (!out)
        return NULL_ARGUMENT;
    assist::radio_block block;
    if (!block.get() || assist::radio_read(BAND_24, block.get()) != 0)
        return READ_FAILED;
    assist::put_text(out, block.get()->radio_on ? "ON" : "OFF");
    return 0;
}
