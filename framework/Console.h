#pragma once

// Stands in for the console's "PAUSE" before a fatal exit: when standard
// input is a terminal, asks for Enter and waits for it; otherwise (a script,
// a test, a pipe) returns at once.
void pauseConsole();
