/*
 * Waits for Enter only when stdin is a terminal.
 */
#include "framework/Console.h"

#include <unistd.h>

#include <cstdio>

void pauseConsole() {
    if (isatty(STDIN_FILENO) == 0) {
        return;
    }
    std::printf("Press Enter to continue . . .");
    std::fflush(stdout);
    int c = 0;
    do {
        // Consumes the whole typed line, or stops at end of input.
        c = std::getchar();
    } while (c != '\n' && c != EOF);
}
