#include "tool_main.h"

#include <cerrno>
#include <cstring>
#include <string>

int tool_finish_output(const char* program, int status, std::FILE* out) {
    const bool failed_before = std::ferror(out) != 0;
    errno = 0;
    const bool flushed = std::fflush(out) == 0;
    // A tool that failed already has said so (its "-" output that could not be written, say):
    // only bytes lost at this flush are told again.
    if (flushed && (!failed_before || status != 0)) return status;
    // A flush that failed says why; an earlier write that failed left only its mark on the stream.
    const int e = flushed ? 0 : errno;
    const std::string reason = e ? std::strerror(e) : "a write to it failed";
    std::fprintf(stderr, "%s: cannot write standard output: %s\n", program, reason.c_str());
    std::fflush(stderr);
    return status == 0 ? 1 : status;
}

int main(int argc, char** argv) {
    std::string program = argc > 0 && argv[0] ? argv[0] : "tool";
    const size_t slash = program.find_last_of('/');
    if (slash != std::string::npos) program.erase(0, slash + 1);
    const int status = tool_main(argc, argv);
    return tool_finish_output(program.c_str(), status);
}
