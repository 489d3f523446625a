// The Wi-Fi bands as the tools name them, everywhere: "2.4G" (band 0) and
// "5G" (band 1), as the phone app and libassist write them. Commands that
// take a band take these names; the numbers 0 and 1 are taken too, as the
// platform's records count.
#pragma once

#include <string>

namespace tool {

constexpr int BANDS = 2;

inline const char *band_name(int band) { return band == 0 ? "2.4G" : band == 1 ? "5G"
                                                                               : "(no band)"; }

// "2.4G" or 0, "5G" or 1; false for anything else.
inline bool parse_band(const std::string &text, int *band)
{
    if (text == "2.4G" || text == "0")
        *band = 0;
    else if (text == "5G" || text == "1")
        *band = 1;
    else
        return false;
    return true;
}

} // namespace tool
