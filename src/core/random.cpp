/*
 * Runs a linear congruential generator on one shared state, so every draw or reseed affects all
 * later draws.
 */
#include "core/random.h"

namespace {
uint32_t g_state = 1;
}

namespace kvl {

void srand(uint32_t seed) { g_state = seed; }

int rand() {
    // From seed 4 the state becomes 3387063, whose bits 16 to 30 give 51.
    g_state = g_state * 214013u + 2531011u;
    return static_cast<int>((g_state >> 16) & 0x7fff);
}

}  // namespace kvl

uint16_t noise_words[kNoiseWordCount];

void random_seed_pair(int& a, int& b) {
    kvl::srand(4);
    a = kvl::rand();
    b = kvl::rand();
}

void random_init(int a, int /*b*/) { kvl::srand(static_cast<uint32_t>(a)); }

void random_randomise() {
    int a, b;
    random_seed_pair(a, b);
    random_init(a, b);
    for (auto& w : noise_words) w = static_cast<uint16_t>(kvl::rand());
}
