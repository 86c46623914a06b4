#include "gfx/gfxdebug.h"

#include <cstdlib>

#include "platform/file_open.h"
#include "platform/debugout.h"

int GraphicsLoggingFlag = 0;
GfxDebugLog GfxLog;

GfxDebugLog::GfxDebugLog() { Open(); }

GfxDebugLog::~GfxDebugLog() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

void GfxDebugLog::Open() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (GraphicsLoggingFlag) {
        // Never through a link (what it leads to would be overwritten), never a pipe (the
        // program would wait for its reader): a log that cannot be had is gone without, once said.
        // Another program started in the same folder keeps its log whole: this one then writes
        // the next numbered name and says so.
        std::string why;
        open_name_ = file_name_;
        file_ = plat::log_file_fopen(file_name_, &why, &open_name_);
        if (!file_) plat::file_refusal_report(file_name_, why + "; the program runs without it");
        else if (open_name_ != file_name_)
            plat::file_refusal_report(file_name_, "another program running in this folder writes it; this one writes " +
                                                      open_name_);
    }
    Write("--- Debug log opened ---");
}

void GfxDebugLog::Close() {
    Write("--- Debug log closed ---");
    if (file_) {
        std::fflush(file_);
        std::fclose(file_);
        file_ = nullptr;
    }
}

void GfxDebugLog::Reopen() {
    Close();
    Open();
}

void GfxDebugLog::file_line(std::string_view text) {
    if (!GraphicsLoggingFlag || !file_) return;
    std::fwrite(text.data(), 1, text.size(), file_);
    std::fputc('\n', file_);
    std::fflush(file_);
}

void GfxDebugLog::Write(std::string_view text) {
    plat::debug_output(text);
    plat::debug_output("\n");
    file_line(text);
}

void GfxDebugLog::Write2(std::string_view text, std::string_view more) {
    std::string line;
    line.reserve(text.size() + more.size());
    line.append(text).append(more);
    Write(line);
}

void GfxDebugLog::WriteInt(std::string_view label, long long value) {
    file_line(std::string(label) + std::to_string(value));
}

void GfxDebugLog::WriteFloat(std::string_view label, double value) {
    char number[512];  // room for any double in %f
    std::snprintf(number, sizeof number, "%f", value);
    file_line(std::string(label) + number);
}

void GfxDebugLog::Fatal(std::string_view text) {
    if (!GraphicsLoggingFlag) return;
    Write("Fatal Error!");
    Write(text);
    if (file_) std::fflush(file_);
}
