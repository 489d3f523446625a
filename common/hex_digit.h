/* The value of one hexadecimal digit, in either case, for every reader of
 * hex in outside text (the parameter file's \x escapes, the WISP file,
 * the stock platform's files); -1 for any other character. */
#ifndef HEX_DIGIT_H
#define HEX_DIGIT_H

static inline int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

#endif
