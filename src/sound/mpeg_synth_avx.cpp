// The full-rate synthesis with AVX2 and FMA: the cosine transforms of eight rows at a time (one
// row in each lane), V into the rotating buffer and the windowing with fused multiply-adds.
// Every function here carries the target itself and lives in this file alone, so that nothing
// compiled for AVX2 can be picked by the linker for a caller on a processor without it; the
// decoder calls it only after asking the processor (see mpeg::cpu_has_avx_fma).
#include "sound/mpeg_lanes.h"

#if KVL_MPEG_HAVE_AVX

#define KVL_AVX_FN inline __attribute__((always_inline, target("avx2,fma")))

namespace mpeg {
namespace {

struct F8 {
    __m256 v;
};

KVL_AVX_FN F8 add(F8 a, F8 b) { return {_mm256_add_ps(a.v, b.v)}; }
KVL_AVX_FN F8 sub(F8 a, F8 b) { return {_mm256_sub_ps(a.v, b.v)}; }
KVL_AVX_FN F8 mul(F8 a, float s) { return {_mm256_mul_ps(a.v, _mm256_set1_ps(s))}; }

// X[m] = sum of x[k] cos((2k + 1) m pi / 2N), the same recursion as the decoder's other forms.
template <int N>
KVL_AVX_FN void dct8(const F8* x, F8* out, const float* fac) {
    if constexpr (N == 1) {
        out[0] = x[0];
    } else {
        constexpr int H = N / 2;
        F8 g[H], h[H], ge[H], ho[H];
#pragma GCC unroll 16
        for (int k = 0; k < H; ++k) {
            g[k] = add(x[k], x[N - 1 - k]);
            h[k] = mul(sub(x[k], x[N - 1 - k]), fac[H + k]);
        }
        dct8<H>(g, ge, fac);
        dct8<H>(h, ho, fac);
#pragma GCC unroll 16
        for (int m = 0; m < H; ++m) out[2 * m] = ge[m];
#pragma GCC unroll 16
        for (int m = 0; m < H - 1; ++m) out[2 * m + 1] = add(ho[m], ho[m + 1]);
        out[N - 1] = ho[H - 1];
    }
}

// Rows r[0..7] become columns.
KVL_AVX_FN void transpose8(__m256* r) {
    __m256 t0 = _mm256_unpacklo_ps(r[0], r[1]), t1 = _mm256_unpackhi_ps(r[0], r[1]);
    __m256 t2 = _mm256_unpacklo_ps(r[2], r[3]), t3 = _mm256_unpackhi_ps(r[2], r[3]);
    __m256 t4 = _mm256_unpacklo_ps(r[4], r[5]), t5 = _mm256_unpackhi_ps(r[4], r[5]);
    __m256 t6 = _mm256_unpacklo_ps(r[6], r[7]), t7 = _mm256_unpackhi_ps(r[6], r[7]);
    __m256 u0 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
    __m256 u1 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
    __m256 u2 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
    __m256 u3 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2));
    __m256 u4 = _mm256_shuffle_ps(t4, t6, _MM_SHUFFLE(1, 0, 1, 0));
    __m256 u5 = _mm256_shuffle_ps(t4, t6, _MM_SHUFFLE(3, 2, 3, 2));
    __m256 u6 = _mm256_shuffle_ps(t5, t7, _MM_SHUFFLE(1, 0, 1, 0));
    __m256 u7 = _mm256_shuffle_ps(t5, t7, _MM_SHUFFLE(3, 2, 3, 2));
    r[0] = _mm256_permute2f128_ps(u0, u4, 0x20);
    r[1] = _mm256_permute2f128_ps(u1, u5, 0x20);
    r[2] = _mm256_permute2f128_ps(u2, u6, 0x20);
    r[3] = _mm256_permute2f128_ps(u3, u7, 0x20);
    r[4] = _mm256_permute2f128_ps(u0, u4, 0x31);
    r[5] = _mm256_permute2f128_ps(u1, u5, 0x31);
    r[6] = _mm256_permute2f128_ps(u2, u6, 0x31);
    r[7] = _mm256_permute2f128_ps(u3, u7, 0x31);
}

KVL_AVX_FN __m256 negate(__m256 x) { return _mm256_xor_ps(x, _mm256_set1_ps(-0.0f)); }

// V[0..63] of one row from its 32 cosine sums A: V[i] = A[i + 16] below 16, V[16] = 0,
// V[i] = -A[48 - i] up to 48, -A[i - 48] above.
KVL_AVX_FN void fill_v(const float* a, float* v) {
    const __m256i reverse = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
    _mm256_storeu_ps(v, _mm256_loadu_ps(a + 16));
    _mm256_storeu_ps(v + 8, _mm256_loadu_ps(a + 24));
    for (int b = 0; b < 4; ++b)
        _mm256_storeu_ps(v + 17 + 8 * b, negate(_mm256_permutevar8x32_ps(_mm256_loadu_ps(a + 24 - 8 * b), reverse)));
    v[16] = 0.0f;
    // 49..56 and 56..63 (V[56] = -A[8] in both).
    _mm256_storeu_ps(v + 49, negate(_mm256_loadu_ps(a + 1)));
    _mm256_storeu_ps(v + 56, negate(_mm256_loadu_ps(a + 8)));
}

// The 32 outputs of one row from the rotating buffer (slot: the newest entry); the even and the
// odd slots are summed apart so that eight chains of multiply-adds run side by side.
KVL_AVX_FN void window_row(const float* base, int slot, const float* window, float* out) {
    __m256 e0 = _mm256_setzero_ps(), e1 = e0, e2 = e0, e3 = e0, o0 = e0, o1 = e0, o2 = e0, o3 = e0;
    for (int i = 0; i < 8; ++i) {
        const float* v0 = base + ((slot + 2 * i) & 15) * 64;
        const float* v1 = base + ((slot + 2 * i + 1) & 15) * 64 + 32;
        const float* w0 = window + 64 * i;
        const float* w1 = w0 + 32;
        e0 = _mm256_fmadd_ps(_mm256_loadu_ps(v0), _mm256_loadu_ps(w0), e0);
        e1 = _mm256_fmadd_ps(_mm256_loadu_ps(v0 + 8), _mm256_loadu_ps(w0 + 8), e1);
        e2 = _mm256_fmadd_ps(_mm256_loadu_ps(v0 + 16), _mm256_loadu_ps(w0 + 16), e2);
        e3 = _mm256_fmadd_ps(_mm256_loadu_ps(v0 + 24), _mm256_loadu_ps(w0 + 24), e3);
        o0 = _mm256_fmadd_ps(_mm256_loadu_ps(v1), _mm256_loadu_ps(w1), o0);
        o1 = _mm256_fmadd_ps(_mm256_loadu_ps(v1 + 8), _mm256_loadu_ps(w1 + 8), o1);
        o2 = _mm256_fmadd_ps(_mm256_loadu_ps(v1 + 16), _mm256_loadu_ps(w1 + 16), o2);
        o3 = _mm256_fmadd_ps(_mm256_loadu_ps(v1 + 24), _mm256_loadu_ps(w1 + 24), o3);
    }
    _mm256_storeu_ps(out, _mm256_add_ps(e0, o0));
    _mm256_storeu_ps(out + 8, _mm256_add_ps(e1, o1));
    _mm256_storeu_ps(out + 16, _mm256_add_ps(e2, o2));
    _mm256_storeu_ps(out + 24, _mm256_add_ps(e3, o3));
}

}  // namespace

__attribute__((target("avx2,fma"))) void synth_full_avx(const float* rows, int stride, int nrows, float* vbuf,
                                                        int* slot, const float* fac, const float* window,
                                                        float* pcm) {
    alignas(32) static const float kZeroRow[32] = {};
    for (int r0 = 0; r0 < nrows; r0 += 8) {
        const int nl = nrows - r0 < 8 ? nrows - r0 : 8;
        const float* src[8];
        for (int l = 0; l < 8; ++l) src[l] = l < nl ? rows + (r0 + l) * stride : kZeroRow;
        F8 x[32], a[32];
        for (int k = 0; k < 32; k += 8) {
            __m256 c[8];
            for (int l = 0; l < 8; ++l) c[l] = _mm256_loadu_ps(src[l] + k);
            transpose8(c);
            for (int j = 0; j < 8; ++j) x[k + j].v = c[j];
        }
        dct8<32>(x, a, fac);
        alignas(32) float af[8][32];
        for (int m = 0; m < 32; m += 8) {
            __m256 c[8];
            for (int j = 0; j < 8; ++j) c[j] = a[m + j].v;
            transpose8(c);
            for (int l = 0; l < 8; ++l) _mm256_store_ps(af[l] + m, c[l]);
        }
        for (int l = 0; l < nl; ++l) {
            int s = *slot = (*slot + 15) & 15;
            fill_v(af[l], vbuf + s * 64);
            window_row(vbuf, s, window, pcm + (r0 + l) * 32);
        }
    }
}

}  // namespace mpeg

#endif
