// The game's one random generator: the same sequence on every run from the same seed.
// Every random choice of the game draws from here; never from the C library.
#pragma once

#include <cstdint>

namespace kvl {

// Sets the generator's state.
void srand(uint32_t seed);
// Advances the generator; returns 0..32767.
int rand();
// One draw 0..n-1 (rand() x n / 32768): a chance of one in n is a draw of 0.
inline int rand_below(int n) { return rand() * n / 32768; }

}  // namespace kvl

// srand(4), then two draws (51 and 17945).
void random_seed_pair(int& a, int& b);
// srand(a); b has no further effect.
void random_init(int a, int b);

// 97 words of random bits for screen noise; filled once at start-up.
constexpr int kNoiseWordCount = 97;
extern uint16_t noise_words[kNoiseWordCount];
// The start-up "randomising" step: reseeds through random_seed_pair and random_init, then
// fills noise_words with 97 draws.
void random_randomise();
