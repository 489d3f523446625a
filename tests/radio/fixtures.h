// Replies of hostapd and wpa_supplicant 2.10 as they came from the programs
// (hostapd without a radio, and the shapes they have with one), shared by
// the parser tests; the fuzz targets' seed corpora hold the same.
#pragma once

namespace fixtures {

// hostapd STATUS of a 2.4 GHz radio with two BSSes.
constexpr char HOSTAPD_STATUS[] = "state=ENABLED\nphy=phy0\nfreq=2437\nnum_sta_non_erp=0\n"
                                  "num_sta_no_short_slot_time=0\nnum_sta_no_short_preamble=0\nolbc=0\n"
                                  "num_sta_ht_no_gf=0\nnum_sta_no_ht=0\nnum_sta_ht_20_mhz=0\n"
                                  "num_sta_ht40_intolerant=0\nolbc_ht=0\nht_op_mode=0x0\ncac_time_seconds=0\n"
                                  "cac_time_left_seconds=N/A\nchannel=6\nedmg_enable=0\nedmg_channel=0\n"
                                  "secondary_channel=1\nieee80211n=1\nieee80211ac=0\nieee80211ax=0\n"
                                  "beacon_int=100\ndtim_period=2\nht_caps_info=000e\n"
                                  "supported_rates=02 04 0b 16 0c 12 18 24 30 48 60 6c\nmax_txpower=20\n"
                                  "bss[0]=wlan0\nbssid[0]=02:00:00:00:00:00\nssid[0]=Home \\\"net\\\"\nnum_sta[0]=1\n"
                                  "bss[1]=wlan0-1\nbssid[1]=02:00:00:00:00:01\nssid[1]=guest\nnum_sta[1]=0\n";

// hostapd STATUS of a 5 GHz radio at 80 MHz.
constexpr char HOSTAPD_STATUS_80[] = "state=ENABLED\nphy=phy1\nfreq=5220\nchannel=44\nsecondary_channel=1\n"
                                     "ieee80211n=1\nieee80211ac=1\nieee80211ax=0\nvht_oper_chwidth=1\n"
                                     "vht_oper_centr_freq_seg0_idx=42\nvht_oper_centr_freq_seg1_idx=0\n"
                                     "vht_caps_info=00000000\nbss[0]=wlan1\nbssid[0]=02:00:00:00:01:00\n"
                                     "ssid[0]=Home-5G\nnum_sta[0]=0\n";

// hostapd GET_CONFIG of a WPA/WPA2 mixed BSS.
constexpr char HOSTAPD_CONFIG[] = "bssid=02:00:00:00:00:00\nssid=home net\nwps_state=disabled\nwpa=3\n"
                                  "key_mgmt=WPA-PSK\ngroup_cipher=TKIP\nrsn_pairwise_cipher=CCMP\n"
                                  "wpa_pairwise_cipher=TKIP\n";

// An open BSS shows itself by what is absent: there are no wpa, key_mgmt or cipher lines. In the
// name, each \\xc3 of the source is four characters of reply that stand for one byte, so the
// decoded name is 5 bytes long.
constexpr char HOSTAPD_CONFIG_OPEN[] = "bssid=02:00:00:00:00:01\nssid=caf\\xc3\\xa9\nwps_state=disabled\n";

// The VLAN_ID part may be missing, as on the last line, so an address can end at a space or at the
// newline.
constexpr char ACL_SHOW[] = "00:11:22:33:44:55 VLAN_ID=0\n00:11:22:33:44:66 VLAN_ID=3\naa:bb:cc:dd:ee:ff\n";

// The first line is the bare station address, without a key, and that is what parse_sta_address
// needs. The lines after it are key=value pairs, and some of their values contain spaces.
constexpr char STA_REPLY[] = "02:00:00:00:02:00\nflags=[AUTH][ASSOC][AUTHORIZED][WMM][HT]\naid=1\n"
                             "capability=0x411\nlisten_interval=5\nsupported_rates=82 84 8b 96\n"
                             "timeout_next=NULLFUNC POLL\ndot11RSNAStatsSTAAddress=02:00:00:00:02:00\n"
                             "rx_packets=12\ntx_packets=8\nconnected_time=41\n";

// Keys have to be matched from the start of a line: \"address=\" also occurs inside
// \"ip_address=\", which comes first. bssid is the upstream access point, while address is the
// station's own.
constexpr char SUPPLICANT_COMPLETED[] = "bssid=02:00:00:00:03:00\nfreq=2412\nssid=upstream\nid=0\nmode=station\n"
                                        "wifi_generation=4\npairwise_cipher=CCMP\ngroup_cipher=CCMP\n"
                                        "key_mgmt=WPA2-PSK\nwpa_state=COMPLETED\nip_address=192.0.2.20\n"
                                        "address=02:00:00:00:02:00\nuuid=2460eebb-2d63-527f-ae80-9d6e24e52e97\n";

// Without a connection the reply has no bssid, ssid or freq lines, so a parser cannot count on
// them being there.
constexpr char SUPPLICANT_DISCONNECTED[] = "wpa_state=DISCONNECTED\naddress=ae:7f:fc:e7:bb:c0\n"
                                           "uuid=2460eebb-2d63-527f-ae80-9d6e24e52e97\n";

// The first line is a heading and not a network. Fields are separated by tabs: the second network
// ends right after its last tab, which means an empty name, as hidden networks have. In the third,
// the tab within the name arrives as a backslash and a 't', so it does not split the field.
constexpr char SCAN_RESULTS[] = "bssid / frequency / signal level / flags / ssid\n"
                                "02:00:00:00:03:00\t2412\t-30\t[WPA2-PSK-CCMP][ESS]\tupstream\n"
                                "02:00:00:00:04:00\t5180\t-61\t[ESS]\t\n"
                                "02:00:00:00:05:00\t2437\t-70\t[WPA-PSK-TKIP][ESS]\ttab\\there\n";

} // namespace fixtures
