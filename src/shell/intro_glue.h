// Connects the intro, the main menu and the film player to the shell's window, input,
// renderer, settings and game log. Called once the window and its renderer exist.
#pragma once

void intro_connect_shell();
