// The world tables freed by the orderly shutdown: the texture cache goes with them, logging what
// it frees.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "hud/animate.h"
#include "platform/image/pcx.h"
#include "core/game_log.h"
#include "shell/zqmain.h"

namespace {

TEST(WorldTables, FreeTheTextureCacheWithItsLogLines) {
    std::map<std::string, std::vector<uint8_t>> files;
    const std::vector<uint8_t> palette(768, 0);
    const uint8_t pixels[6] = {1, 2, 3, 4, 5, 6};
    files["icons.pcx"] = plat::pcx_write(3, 2, pixels, palette.data());
    files["panel.pcx"] = plat::pcx_write(2, 3, pixels, palette.data());
    resource_file_reader_set([&files](const char* name, size_t* size) -> const uint8_t* {
        auto it = files.find(name);
        if (it == files.end()) return nullptr;
        *size = it->second.size();
        return it->second.data();
    });
    char* text = nullptr;
    size_t size = 0;
    FILE* log = open_memstream(&text, &size);
    game_log_set(log, 2);
    ASSERT_NE(texture_load("icons.pcx", kImagePcx, kFormatIndexed), nullptr);
    ASSERT_NE(texture_load("panel.pcx", kImagePcx, kFormatIndexed), nullptr);
    std::fflush(log);
    const size_t loaded_at = size;

    world_tables_free();
    EXPECT_EQ(texture_cache_head(), nullptr);
    std::fflush(log);
    // Each bitmap counts 40 bytes, 4 per row and its pixels; the newest is freed first.
    EXPECT_EQ(std::string(text + loaded_at, size - loaded_at),
              "Total bitmaps loaded: 112 bytes\nFreeing texture panel.pcx\nFreeing texture icons.pcx\n");
    game_log_set(nullptr, 0);
    std::fclose(log);
    std::free(text);
    resource_file_reader_set({});
}

}  // namespace
