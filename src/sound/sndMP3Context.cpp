#include "sound/sndMP3Context.h"

int sndMP3Context::Open(const char* path) {
    Close();
    if (!path) return 2;
    path_ = path;
    return 2;
}

void sndMP3Context::Close() { path_.clear(); }
