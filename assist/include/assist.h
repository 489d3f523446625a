/* libassist: the functions the outside host calls on behalf of the phone app,
 * and the records they take. Usable from C (C11) and C++; needs nothing but
 * this file and the C library's headers.
 *
 * Conventions shared by every family:
 * - every function returns an int: 0 (or a count) on success, a negative
 *   code on failure, numbered per function from -1 in the order of its
 *   checks; a null argument gives -1;
 * - records are plain fixed-layout structs in the device's byte order; their
 *   sizes and field offsets are part of the interface and are checked below;
 * - texts are NUL-terminated inside fixed fields and are written with their
 *   NUL only, so zero a record before a read;
 * - writes first read the current settings and return a code of their own
 *   when the request changes nothing;
 * - bands are named "2.4G" (band 0) and "5G" (band 1), compared exactly.
 *
 * Each family has a section of its own below. */
#ifndef ASSIST_H
#define ASSIST_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define ASS_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define ASS_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

/* Layout checks, in C as in C++. */
#define ASS_CHECK_SIZE(type, size) \
    ASS_STATIC_ASSERT(sizeof(type) == (size), #type " must be " #size " bytes")
#define ASS_CHECK_OFFSET(type, field, off) \
    ASS_STATIC_ASSERT(offsetof(type, field) == (off), #type "." #field " must sit at byte " #off)

/* Marks the functions the library exports. */
#if defined(__GNUC__)
#define ASS_API __attribute__((visibility("default")))
#else
#define ASS_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ======================================================================
 * Advanced radio settings: channel and channel bandwidth of each band.
 * ====================================================================== */

/* One band's advanced settings (40 bytes; arrays have a stride of 40). */
typedef struct ass_wifi_adv_conf {
    char band[16];      /* "2.4G" or "5G" */
    uint32_t channel;   /* the band's channel; a write stores the low byte */
    uint32_t aux_value; /* reported by the reads, ignored by the write */
    char bandwidth[16]; /* "20", "40", "80", "20/40" or "20/40/80" */
} ass_wifi_adv_conf;
ASS_CHECK_SIZE(ass_wifi_adv_conf, 40);
ASS_CHECK_OFFSET(ass_wifi_adv_conf, band, 0);
ASS_CHECK_OFFSET(ass_wifi_adv_conf, channel, 16);
ASS_CHECK_OFFSET(ass_wifi_adv_conf, aux_value, 20);
ASS_CHECK_OFFSET(ass_wifi_adv_conf, bandwidth, 24);

/* Fills `out` for the named band.
 * 0 success; -1 `out` or `band` null; -2 `band` neither "2.4G" nor "5G";
 * -4 the band is not available; -5 reading the band's settings failed. */
ASS_API int get_ass_wifi_adv_conf_by_mode(ass_wifi_adv_conf *out, const char *band);

/* Fills out[0] for band 0 and, when `count` is 2 or more, out[1] for band 1;
 * never touches out[2] and beyond.
 * The number of records filled (1 or 2); -1 `count` <= 0 or `out` null;
 * -2 a band is not available; -3 reading a band's settings failed (a failure
 * on band 1 leaves out[0] complete and out[1].band written). */
ASS_API int get_all_ass_wifi_adv_conf(ass_wifi_adv_conf *out, int count);

/* Applies `conf` (channel and bandwidth) to the band it names.
 * 0 success; -1 `conf` null; -2 `band` neither "2.4G" nor "5G"; -3 reading
 * the current settings failed; -4 the record changes nothing (all 40 bytes,
 * `aux_value` aside, equal what a read into a zeroed record gives); -5
 * reading the band's settings failed; -6 writing them failed. A bandwidth
 * text outside the table keeps the band's bandwidth. */
ASS_API int set_ass_wifi_adv_conf(const ass_wifi_adv_conf *conf);

#ifdef __cplusplus
}
#endif

#endif
