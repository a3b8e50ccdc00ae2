/* SPDX-License-Identifier: MIT */
/* The yardstick for bench/startup.sh: the run written as plain C with stdio
 * and printf, as a C programmer would write it without thinking of cost.
 * It behaves as kelvash does for every statement of at most 99 characters. */
#include <stdio.h>
#include <unistd.h>

/* Loads at most 99 bytes of tf.txt, checks for the keyword at the start and the ';' at the end,
   and walks the text backwards to turn its digits into place values that are summed. Both checks
   clear the same flag, so both errors can be printed before the result is withheld. A file that
   cannot be opened returns 1; a rejected statement still returns 0. */
int main(void)
{
    char text[100] = {0};
    int table[100] = {0};
    int length = 0, c, ok = 1, token = 0, code = 0;
    FILE* in;

    if (isatty(1)) fputs("\33[H\33[2J\33[3J", stdout);
    in = fopen("tf.txt", "r");
    if (in == NULL) return 1;
    while ((c = getc(in)) != EOF && length < 99) text[length++] = (char)c;
    /* Counts again up to the first NUL, so a file with a NUL byte in it is cut there. text[99]
       stays zero and ends the scan. */
    for (length = 0; text[length] != 0; length++) {
    }

    if (text[0] == 'p') {
        puts("OORAHHH");
        while (code < length && code < 8 && text[code] == "printcal"[code]) code++;
    }
    if (code == 8) {
        unsigned exponent = 1;
        int slot = 0;
        /* In 12+3 the walk stores 3, resets the exponent at '+', then stores 2 and 10, which sum
           to 15. */
        for (int pos = length - 1;; pos--, slot++) {
            unsigned char ch = (unsigned char)text[pos];
            if (ch >= '0' && ch <= '9') {
                unsigned value = ch - '0';
                token = 1;
                printf("NUMBER: %c\n", ch);
                printf("STORED NUM: %d\n", (int)value);
                value *= exponent;
                printf("STORED NUM: %d\n", (int)value);
                table[slot] = (int)value;
                exponent *= 10;
            } else {
                token = 3;
                puts("not a number!");
                exponent = 1;
            }
            if (pos <= 0 || ch == '\n') break;
        }
    } else {
        printf("\33[31mError: no \"printcal([])\" function was called! : '%s'\n"
               "                                                 ~~~\n\33[0m", text);
        ok = 0;
    }
    if (length == 0 || text[length - 1] != ';') {
        printf("Error: Missing ';' : \33[31m%s ';' <-------- add this at the end!.\n"
               "                               ~~\n\33[0m", text);
        ok = 0;
    }
    if (ok) {
        unsigned total = 0;
        printf("Token PRE_UNKNOWN: %d\n", token);
        for (int i = 0; i < 100; i++) total += (unsigned)table[i];
        printf("results: %d", (int)total);
    } else {
        fputs("\33[31munexpected event has occured!\n\33[0m", stdout);
    }
    fclose(in);
    return 0;
}
