#include "game/App.h"

void appCreateCameraAndLevels(App&) {
    // The main camera, the level manager with level 1, and the camera's turn
    // to look along +x.
}

void appCreateFrameState(App&) {
    // The follow-camera, picking and free-camera state and the free camera.
}

void appNextLevel(App&) {
    // The level manager builds the next level.
}

void appPreviousLevel(App&) {
    // The level manager builds the previous level.
}

bool appUpdateFrame(App&) {
    // The level update, the cameras, the free-camera switch, picking and the
    // end screens; false once the player ends the game.
    return true;
}
