/*
 * Runs the game and returns runGame's result as the exit status.
 */
#include "game/App.h"

int main() { return runGame(); }
