// The hooks through which the lower floors of the game reach the higher ones: the message pump
// and repaint of the window, the game-time step of the management screens, the world's sounds
// and forgotten objects, the facts the sound layer places its sounds by, and the terrain
// engine's host. Start-up installs them before anything else runs.
#pragma once

// Installs every hook (again: no harm).
void game_hooks_install();
