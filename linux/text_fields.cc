#include "text_fields.h"

#include <stdio.h>
#include <string.h>

#include "hex_digit.h"

namespace tavrin_linux {

bool span_is(const text_span &span, const char *word)
{
    const size_t n = strlen(word);
    return n == span.size && memcmp(span.data, word, n) == 0;
}

bool span_has(const text_span &span, char c) { return span.size > 0 && memchr(span.data, c, span.size) != nullptr; }

bool span_copy(const text_span &span, char *field, size_t size)
{
    if (span.size >= size) {
        field[0] = '\0';
        return false;
    }
    memcpy(field, span.data, span.size);
    field[span.size] = '\0';
    return true;
}

void span_copy_cut(const text_span &span, char *field, size_t size)
{
    size_t n = span.size < size - 1 ? span.size : size - 1;
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(span.data[i]);
        field[i] = c < 0x20 || c == 0x7f ? '?' : static_cast<char>(c);
    }
    field[n] = '\0';
}

bool span_number(const text_span &span, uint32_t low, uint32_t high, uint32_t *out)
{
    if (span.size == 0 || span.size > 10)
        return false;
    uint64_t value = 0;
    for (size_t i = 0; i < span.size; ++i) {
        const char c = span.data[i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    if (value < low || value > high)
        return false;
    *out = static_cast<uint32_t>(value);
    return true;
}

bool span_ipv4(const text_span &span, uint32_t *out)
{
    uint8_t octets[4];
    size_t at = 0;
    for (int part = 0; part < 4; ++part) {
        size_t digits = 0;
        uint32_t value = 0;
        while (at < span.size && span.data[at] >= '0' && span.data[at] <= '9' && digits < 4) {
            value = value * 10 + static_cast<uint32_t>(span.data[at] - '0');
            ++at;
            ++digits;
        }
        if (digits == 0 || digits > 3 || value > 255)
            return false;
        octets[part] = static_cast<uint8_t>(value);
        if (part < 3) {
            if (at >= span.size || span.data[at] != '.')
                return false;
            ++at;
        }
    }
    if (at != span.size)
        return false;
    memcpy(out, octets, sizeof octets);
    return true;
}

void ipv4_text(uint32_t ip, char out[16])
{
    uint8_t o[4];
    memcpy(o, &ip, sizeof o);
    snprintf(out, 16, "%u.%u.%u.%u", o[0], o[1], o[2], o[3]);
}

bool mac_parse(const char *text, size_t length, uint8_t mac[6])
{
    if (length != 17)
        return false;
    uint8_t parsed[6];
    for (int i = 0; i < 6; ++i) {
        const int hi = hex_digit(text[3 * i]);
        const int lo = hex_digit(text[3 * i + 1]);
        if (hi < 0 || lo < 0 || (i < 5 && text[3 * i + 2] != ':'))
            return false;
        parsed[i] = static_cast<uint8_t>(hi << 4 | lo);
    }
    memcpy(mac, parsed, sizeof parsed);
    return true;
}

} // namespace tavrin_linux
