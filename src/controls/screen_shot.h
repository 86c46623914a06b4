// The screen-shot key (Ctrl+G): the drawn frame goes to the first free ".\SHOTS\PHOTO%03d.TGA".
#pragma once

#include <cstdint>

constexpr int kKeyScreenShot = 34 + 400;  // Ctrl+G

// The number the next search for a free file name starts from (0..998).
extern int32_t ShotNumber;
// Saves the frame to the first file "SHOTS\PHOTOnnn.TGA" from ShotNumber upward (below 999) that
// does not exist, drops every waiting key and closes the menus. A missing folder SHOTS is created
// first. False when all 999 names are taken, or when the folder cannot be made or the picture
// cannot be written (both told on standard error and in the game log).
bool screen_shot_take();
