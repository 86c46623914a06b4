/*
 * Redirects the game log and the resource library to temporary files while a test object lives.
 * The log is read back through the stream it is written to, so reads put the position back at the
 * end.
 */
#include "support/gamefix.h"

#include <string_view>

#include "resource/mfs.h"
#include "core/game_log.h"

namespace testsupport {

CapturedLog::CapturedLog(int level) : file_(std::tmpfile()) { game_log_set(file_, level); }

CapturedLog::~CapturedLog() {
    // Detach the log first, so that it never holds a closed file.
    game_log_set(nullptr, 0);
    if (file_) std::fclose(file_);
}

std::string CapturedLog::text() const {
    std::string out;
    if (!file_) return out;
    std::fflush(file_);
    long end = std::ftell(file_);
    std::rewind(file_);
    out.resize(static_cast<size_t>(end));
    out.resize(std::fread(out.data(), 1, out.size(), file_));
    // Back to the end, or the next log line would overwrite earlier ones.
    std::fseek(file_, 0, SEEK_END);
    return out;
}

std::string CapturedLog::text_since(long& offset) const {
    std::string out;
    if (!file_) return out;
    std::fflush(file_);
    const long end = std::ftell(file_);
    // With offset 10 and end 25 this reads 15 bytes and moves offset to 25; with nothing new,
    // offset stays.
    if (end > offset) {
        std::fseek(file_, offset, SEEK_SET);
        out.resize(static_cast<size_t>(end - offset));
        out.resize(std::fread(out.data(), 1, out.size(), file_));
        std::fseek(file_, 0, SEEK_END);
        offset = end;
    }
    return out;
}

int CapturedLog::count(const std::string& prefix, const std::string& needle) const {
    const std::string t = text();
    int n = 0;
    for (size_t at = 0; at < t.size();) {
        size_t end = t.find('\n', at);
        // A last line without a newline still counts.
        if (end == std::string::npos) end = t.size();
        const std::string_view line(t.data() + at, end - at);
        if (line.starts_with(prefix) && line.find(needle) != std::string_view::npos) ++n;
        at = end + 1;
    }
    return n;
}

FolderLibrary::FolderLibrary(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files) {
    for (const auto& [name, bytes] : files) write_file(dir_ / ("data/" + name), bytes);
    write_file(dir_ / "data/.keep", "");
    write_file(dir_ / "kvlsetup.ini", "[RESOURCE]\narchive=RESLIB1A.RES\ndirectory=.\\data\\\ninclude=*.*\n");
    // The set-up file and its data directory are relative paths, so enter the folder before
    // MFSinit.
    cwd_ = std::make_unique<ScopedCwd>(dir_.path());
    std::string error;
    EXPECT_TRUE(MFSinit("kvlsetup.ini", &error)) << error;
    handle_ = MFSopen(0, "RESLIB1A.RES");
    EXPECT_GT(handle_, 0);
}

FolderLibrary::~FolderLibrary() {
    // Close the archives before leaving the folder they were opened from.
    MFScloseall();
    cwd_.reset();
}

}  // namespace testsupport
