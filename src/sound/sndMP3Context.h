// The MP3 side of a streamed sound buffer: the file and its decoder.
#pragma once

#include <string>

class sndMP3Context {
public:
    // Opens an MP3 file for decoding: 0 on success, 2 when the file cannot be decoded.
    // No decoder is built in yet, so every file is refused.
    int Open(const char* path);
    void Close();
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};
