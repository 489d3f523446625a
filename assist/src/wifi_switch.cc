// The Wi-Fi switch: the radio-on byte of the 2.4 GHz band's block in the
// wireless service, read and written whole.
#include "assist.h"
#include "bands.h"
#include "wireless_service.h"

namespace {

constexpr int BAND_24 = 0;
constexpr size_t SWITCH_TEXT = sizeof(ass_switch_conf::wifi_switch);

} // namespace

extern "C" int set_ass_switch_conf_wifi(const char *wifi_switch)
{
    if (!wifi_switch)
        return -1;
    assist::radio_block block;
    if (!block.get() || assist::radio_read(BAND_24, block.get()) != 0)
        return -2;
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
    return assist::radio_write(BAND_24, block.get()) == 0 ? 0 : -3;
}

extern "C" int get_ass_wifi_switch_conf(char *out)
{
    if (!out)
        return -1;
    assist::radio_block block;
    if (!block.get() || assist::radio_read(BAND_24, block.get()) != 0)
        return -3;
    assist::put_text(out, block.get()->radio_on ? "ON" : "OFF");
    return 0;
}
