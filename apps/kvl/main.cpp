// kvl: the game.
#include "shell/winmain.h"

int main(int argc, char** argv) { return kvl_entry(argc, argv); }
