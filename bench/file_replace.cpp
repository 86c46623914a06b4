// What a save costs on the disk: replacing a file whole the way every save does (a temporary
// beside it, flushed with fsync, renamed over it, the folder flushed), against the same write and
// rename without the two flushes, for a settings file (4 KB), a player file (300 KB) and a large
// saved game (2 MB). The difference is the price of a save that survives a power loss. The files
// go into a temporary folder under TMPDIR (the disk measured; /tmp by default), removed at exit.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/file_replace.h"

namespace {

struct Folder {
    std::string path;
    Folder() {
        std::string templ = (std::filesystem::temp_directory_path() / "kvlbench.XXXXXX").string();
        if (!::mkdtemp(templ.data())) std::abort();
        path = templ;
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

std::string bytes_of(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 131 + 7);
    return s;
}

void BM_ReplaceWithFlush(benchmark::State& state) {
    Folder folder;
    const std::string file = folder.path + "/player0.sgd";
    const std::string bytes = bytes_of(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        std::string error;
        if (!plat::fs_replace_file(file, bytes, &error)) state.SkipWithError(error.c_str());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

// The same temporary and rename, without fsync of the file or its folder.
void BM_ReplaceWithoutFlush(benchmark::State& state) {
    Folder folder;
    const std::string file = folder.path + "/player0.sgd", temporary = file + ".new";
    const std::string bytes = bytes_of(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        std::FILE* f = std::fopen(temporary.c_str(), "wb");
        if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0 ||
            std::rename(temporary.c_str(), file.c_str()) != 0)
            state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

BENCHMARK(BM_ReplaceWithFlush)->Arg(4 << 10)->Arg(300 << 10)->Arg(2 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReplaceWithoutFlush)->Arg(4 << 10)->Arg(300 << 10)->Arg(2 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
