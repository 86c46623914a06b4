// Runs a fuzz target without libFuzzer: every file named on the command line (or found in a
// folder named there), then a fixed number of inputs derived from them by deterministic
// mutation, plus random inputs. Used by ctest as a regression and smoke run.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

struct Lcg {
    uint64_t s;
    uint32_t next() {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<uint32_t>(s >> 33);
    }
};

std::vector<uint8_t> read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void run(const std::vector<uint8_t>& input) {
    // Copy into an exactly sized buffer so AddressSanitizer sees reads past the end.
    std::vector<uint8_t> exact(input);
    LLVMFuzzerTestOneInput(exact.empty() ? nullptr : exact.data(), exact.size());
}

}  // namespace

int main(int argc, char** argv) {
    long runs = 1000;
    std::vector<std::vector<uint8_t>> seeds;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--runs=", 7) == 0) {
            runs = std::strtol(argv[i] + 7, nullptr, 10);
            continue;
        }
        std::filesystem::path p(argv[i]);
        std::error_code ec;
        if (std::filesystem::is_directory(p, ec)) {
            std::vector<std::filesystem::path> files;
            for (auto& e : std::filesystem::directory_iterator(p))
                if (e.is_regular_file()) files.push_back(e.path());
            std::sort(files.begin(), files.end());
            for (auto& f : files) seeds.push_back(read_file(f));
        } else if (std::filesystem::is_regular_file(p, ec)) {
            seeds.push_back(read_file(p));
        }
    }
    for (auto& s : seeds) run(s);

    Lcg rng{12345};
    for (long r = 0; r < runs; ++r) {
        std::vector<uint8_t> in;
        if (!seeds.empty() && (r % 4) != 0) {
            in = seeds[rng.next() % seeds.size()];
            int edits = 1 + static_cast<int>(rng.next() % 8);
            for (int e = 0; e < edits; ++e) {
                uint32_t kind = rng.next() % 4;
                if (in.empty() || kind == 0) {
                    in.insert(in.begin() + (in.empty() ? 0 : rng.next() % in.size()), static_cast<uint8_t>(rng.next()));
                } else if (kind == 1) {
                    in[rng.next() % in.size()] ^= static_cast<uint8_t>(1u << (rng.next() % 8));
                } else if (kind == 2) {
                    in[rng.next() % in.size()] = static_cast<uint8_t>((rng.next() & 1) ? 0xff : 0x00);
                } else {
                    in.resize(rng.next() % (in.size() + 1));
                }
            }
        } else {
            in.resize(rng.next() % 512);
            for (auto& b : in) b = static_cast<uint8_t>(rng.next());
        }
        run(in);
    }
    std::printf("fuzz driver: %zu seeds, %ld generated inputs, no crash\n", seeds.size(), runs);
    return 0;
}
