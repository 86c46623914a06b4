// Resource library speed: reading every member of a 50 MB archive of mixed stored and deflated
// members through the library, opening that 700-member archive (which reads its directory only:
// the read_percent counter is the share of the archive's bytes read, to stay under 1), and
// looking names up (which must not slow down as libraries grow). The bench writes its archives into a temporary folder with the zip writer and removes
// them at exit; set KVL_BENCH_KEEP=1 to keep them (the path is printed) for comparing with
// `unzip -p`.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "resource/mfs.h"
#include "resource/zipwriter.h"

namespace {

std::string noise(size_t n, uint64_t seed) {
    std::string out(n, '\0');
    for (auto& c : out) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        c = static_cast<char>(seed >> 56);
    }
    return out;
}

std::string text(size_t n, uint64_t seed) {
    static const char* const kWords[] = {"shield ", "hull ", "fighter ", "shuttle ", "region ", "orbit\n",
                                         "capital ", "drone ", "marine ", "engine\n", "Korvane ", "1024 "};
    std::string out;
    while (out.size() < n) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        out += kWords[(seed >> 33) % 12];
    }
    out.resize(n);
    return out;
}

struct Fixture {
    std::string folder;
    std::string mixed;                 // the 50 MB archive
    uint64_t mixed_bytes = 0;          // uncompressed bytes in it
    std::vector<std::string> names;    // member names of the mixed archive
    Fixture() {
        std::string templ = (std::filesystem::temp_directory_path() / "kvlbench.XXXXXX").string();
        std::vector<char> buf(templ.begin(), templ.end());
        buf.push_back('\0');
        if (!::mkdtemp(buf.data())) std::abort();
        folder = buf.data();

        // 700 members of 64 KB to 192 KB: half stored (incompressible), half deflated (text);
        // about 52 MB on disk.
        zipw::ZipWriter w;
        for (int i = 0; i < 700; ++i) {
            const size_t size = 65536 + static_cast<size_t>(i % 3) * 65536;
            zipw::MemberOptions o;
            o.deflate = (i % 2) == 0;
            const std::string name = "data\\member" + std::to_string(i) + (o.deflate ? ".txt" : ".bin");
            w.add(name, o.deflate ? text(size, i) : noise(size, i), o);
            names.push_back("member" + std::to_string(i) + (o.deflate ? ".txt" : ".bin"));
            mixed_bytes += size;
        }
        mixed = folder + "/mixed.zip";
        if (!w.write(mixed)) std::abort();

        // Libraries of 1000 and 100000 names (the latter over two archives: a zip holds at
        // most 65535 members).
        auto names_zip = [&](const std::string& file, int first, int count) {
            zipw::ZipWriter many;
            zipw::MemberOptions stored;
            stored.deflate = false;
            for (int i = first; i < first + count; ++i) many.add("names/file" + std::to_string(i) + ".dat", "x", stored);
            if (!many.write(folder + "/" + file)) std::abort();
        };
        names_zip("names1000.zip", 0, 1000);
        names_zip("names100000a.zip", 0, 50000);
        names_zip("names100000b.zip", 50000, 50000);
        std::FILE* f = std::fopen((folder + "/kvlsetup.ini").c_str(), "wb");
        std::fprintf(f,
                     "[RESOURCE]\narchive=MIXED.RES\ndirectory=%s/mixed.zip\ninclude=*.*\n"
                     "archive=NAMES1000.RES\ndirectory=%s/names1000.zip\ninclude=*.*\n"
                     "archive=NAMES100000.RES\ndirectory=%s/names100000a.zip\ninclude=*.*\n"
                     "directory=%s/names100000b.zip\ninclude=*.*\n",
                     folder.c_str(), folder.c_str(), folder.c_str(), folder.c_str());
        std::fclose(f);
        if (!MFSinit(folder + "/kvlsetup.ini")) std::abort();
        std::fprintf(stderr, "bench archive: %s (%.1f MB on disk, %.1f MB of data)\n", mixed.c_str(),
                     std::filesystem::file_size(mixed) / 1e6, mixed_bytes / 1e6);
    }
    ~Fixture() {
        MFScloseall();
        if (!std::getenv("KVL_BENCH_KEEP")) std::filesystem::remove_all(folder);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_ReadEveryMember(benchmark::State& state) {
    Fixture& f = fixture();
    const int h = MFSopen(0, "MIXED.RES");
    if (!h) {
        state.SkipWithError("library did not open");
        return;
    }
    for (auto _ : state) {
        for (const auto& name : f.names) {
            const uint8_t* p = MFSload(h, name.c_str());
            if (!p) {
                state.SkipWithError("read failed");
                break;
            }
            benchmark::DoNotOptimize(p);
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.mixed_bytes));
    MFScloseall();
}
BENCHMARK(BM_ReadEveryMember)->Unit(benchmark::kMillisecond);

// Opening the 700-member library: only the end record and the central directory are read.
void BM_OpenArchive(benchmark::State& state) {
    Fixture& f = fixture();
    uint64_t bytes = 0;
    for (auto _ : state) {
        const int h = MFSopen(0, "MIXED.RES");
        const ResourceLibrary* lib = MFSlibrary(h);
        if (!lib || lib->archives.size() != 1) {
            state.SkipWithError("library did not open");
            break;
        }
        bytes = lib->archives[0]->source().bytes_read();
        MFScloseall();
    }
    const double size = static_cast<double>(std::filesystem::file_size(f.mixed));
    state.counters["bytes_read"] = static_cast<double>(bytes);
    state.counters["read_percent"] = 100.0 * static_cast<double>(bytes) / size;
}
BENCHMARK(BM_OpenArchive)->Unit(benchmark::kMicrosecond);

// 100000 look-ups of names that exist, in a library of 1000 or 100000 names.
void BM_LookUpNames(benchmark::State& state) {
    fixture();
    const int count = static_cast<int>(state.range(0));
    const int h = MFSopen(0, ("NAMES" + std::to_string(count) + ".RES").c_str());
    if (!h) {
        state.SkipWithError("library did not open");
        return;
    }
    std::vector<std::string> asked;
    for (int i = 0; i < 100000; ++i) asked.push_back("Textures\\FILE" + std::to_string((i * 7919) % count) + ".DAT");
    for (auto _ : state) {
        for (const auto& name : asked) {
            ResourceEntry* e = MFSstat(h, name.c_str());
            if (!e) {
                state.SkipWithError("name not found");
                break;
            }
            benchmark::DoNotOptimize(e);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * asked.size()));
    MFScloseall();
}
BENCHMARK(BM_LookUpNames)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Indexing a library of 100000 names (done once, when it opens).
void BM_OpenLibrary(benchmark::State& state) {
    fixture();
    for (auto _ : state) {
        const int h = MFSopen(0, "NAMES100000.RES");
        benchmark::DoNotOptimize(h);
        MFScloseall();
    }
}
BENCHMARK(BM_OpenLibrary)->Unit(benchmark::kMillisecond);

}  // namespace
