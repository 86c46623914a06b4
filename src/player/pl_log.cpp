#include "player/pl_log.h"

#include <cstdio>
#include <filesystem>

void debug_log_write(std::string_view text) {
    std::error_code ec;
    auto size = std::filesystem::file_size(kGeneralDebugLog, ec);
    if (!ec && size > 16384) std::filesystem::remove(kGeneralDebugLog, ec);
    std::FILE* f = std::fopen(kGeneralDebugLog, "ab");
    if (!f) return;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fputc('\n', f);
    std::fclose(f);
}
