// The output file a tool is given on its command line (mp3dec's OUTPUT, mfs's extract OUT).
//
// - "-" is standard output.
// - A plain file, or a name where no file is yet, is replaced whole through FileReplace (a
//   temporary beside it, renamed at the end): a failed write leaves an earlier file as it was.
// - Anything else that exists and can be written (a device such as /dev/null, a pipe) is opened
//   and written directly; it cannot be renamed over, and its reader sees the bytes as they come.
//
// A file the program has read (file_read_before: its settings file, a library, an input) is
// refused by any name, link or hard link that leads to it; a tool may check its inputs before it
// reads them too (fs_same_file).
#pragma once

#include <cstdio>
#include <string>

#include "platform/file_replace.h"

namespace plat {

// True when two native paths lead to the same existing file, by device and inode: the same name,
// another spelling of it, a symbolic or a hard link.
bool fs_same_file(const std::string& a, const std::string& b);

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();  // an output not committed: a temporary is removed, a direct one closed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Opens a native path ("-": standard output). False with the reason in error. Opening a pipe
    // waits for its reader, as any writer of a pipe does.
    bool open(const std::string& path, std::string* error);
    std::FILE* file() const { return file_; }
    // True when the output is a plain file written through its temporary: it can be sought back
    // into (to patch a header). Standard output, a device and a pipe take the bytes in order.
    bool seekable() const { return replacing_; }
    // Puts the bytes in place (FileReplace::commit), or flushes a direct output (and closes it).
    // False with the reason in error when they could not all be written.
    bool commit(std::string* error);
    // Gives up: the temporary is removed and an earlier file stays as it was.
    void abandon();

private:
    FileReplace replace_;
    std::FILE* file_ = nullptr;
    bool replacing_ = false;
    bool standard_ = false;
};

}  // namespace plat
