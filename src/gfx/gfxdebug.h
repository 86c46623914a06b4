// The graphics debug log. Every ordinary line goes to the debugger output (platform/debugout.h);
// while graphics logging is on, lines are also written to "zqgfxdebug.log" in the current folder
// and flushed at once, so the file is complete even if the program ends abruptly.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// 1 while graphics logging is on (the game's start-up sets it for a debug level above 1 and then
// reopens the log), else 0.
extern int GraphicsLoggingFlag;

class GfxDebugLog {
public:
    // Opens the file when logging is on (see Open).
    GfxDebugLog();
    // Closes the file quietly if it is still open.
    ~GfxDebugLog();
    GfxDebugLog(const GfxDebugLog&) = delete;
    GfxDebugLog& operator=(const GfxDebugLog&) = delete;

    // What construction does: when logging is on, creates (empties) the file, or, while another
    // program running in the same folder writes it, the first free numbered name after it
    // ("zqgfxdebug2.log", ..., named on standard error and the game log); a file that cannot
    // be had (a link, a pipe, no permission) is named once a run with the reason (standard error
    // and the game log, platform/file_open.h) and the program goes on without it. Then writes "--- Debug log opened ---".
    void Open();
    // Writes "--- Debug log closed ---", then flushes and closes the file.
    void Close();
    // Close followed by Open: how the start-up applies a changed logging flag.
    void Reopen();

    // The text and a line end to the debugger output; with logging on also to the file.
    void Write(std::string_view text);
    // Write of the two texts joined (a fixed text and a file name or error name).
    void Write2(std::string_view text, std::string_view more);
    // "label" followed by the number and a line end, to the file only (nothing when logging is off).
    void WriteInt(std::string_view label, long long value);
    void WriteFloat(std::string_view label, double value);
    // With logging on: "Fatal Error!" and the text; with logging off nothing at all.
    void Fatal(std::string_view text);

    bool file_open() const { return file_ != nullptr; }
    const std::string& file_name() const { return file_name_; }
    // The name the file was opened under ("zqgfxdebug.log", or a numbered one).
    const std::string& open_name() const { return open_name_; }

private:
    void file_line(std::string_view text);
    std::FILE* file_ = nullptr;
    std::string file_name_ = "zqgfxdebug.log";
    std::string open_name_ = "zqgfxdebug.log";
};

// The one graphics debug log of the program, constructed before any graphics code runs.
extern GfxDebugLog GfxLog;
