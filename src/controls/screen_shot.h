// The screen-shot key (Ctrl+G): the drawn frame goes to the first free ".\SHOTS\PHOTO%03d.TGA".
#pragma once

#include <cstdint>

constexpr int kKeyScreenShot = 34 + 400;  // Ctrl+G

// The number the next search for a free file name starts from (0..998).
extern int32_t ShotNumber;
// Saves the frame to the first file "SHOTS\PHOTOnnn.TGA" from ShotNumber upward (below 999) that
// does not exist, drops every waiting key and closes the menus. False when all 999 names are
// taken or the picture cannot be written (the folder SHOTS must exist).
bool screen_shot_take();
