/* SPDX-License-Identifier: MIT */
/* The floor of checking many inputs: for each path of standard input (one a
 * line), what any checker must do and nothing more: stat it, and for a
 * folder take its tf.txt, open, read at most 101 bytes, close. Prints how
 * many inputs it read, so that the work cannot be left out. */
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

int main(void)
{
    char line[4096 + 8];
    char text[101];
    long inputs = 0;
    long bytes = 0;
    while (fgets(line, sizeof line - 8, stdin) != NULL) {
        size_t length = strcspn(line, "\n");
        line[length] = '\0';
        struct stat info;
        if (stat(line, &info) == 0 && S_ISDIR(info.st_mode)) {
            strcpy(line + length, "/tf.txt");
        }
        int fd = open(line, O_RDONLY);
        if (fd >= 0) {
            ssize_t got = read(fd, text, sizeof text);
            bytes += got > 0 ? got : 0;
            close(fd);
        }
        inputs += 1;
    }
    printf("%ld inputs, %ld bytes\n", inputs, bytes);
    return 0;
}
