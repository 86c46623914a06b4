// Four floats worked on side by side: the decoder's transforms run on four subbands or four
// rows at once through this type. F4 is plain C++ (the compiler's vectoriser maps it where it
// can); F4Sse is the same with SSE2 intrinsics where the target has them. The decoder picks one
// at Open (see MpegAudioDecoder::SetVectorPath); both give the same results to the last bit
// or so, and the tests run both.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#define KVL_MPEG_HAVE_SSE2 1
#else
#define KVL_MPEG_HAVE_SSE2 0
#endif

// x86-64 with GCC or Clang: the synthesis windowing also has an AVX2/FMA form, compiled for
// that target alone and taken at run time when the processor has it.
#if KVL_MPEG_HAVE_SSE2 && defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define KVL_MPEG_HAVE_AVX 1
#else
#define KVL_MPEG_HAVE_AVX 0
#endif

// The small transforms on these types are meant to melt into their callers.
#if defined(__GNUC__)
#define KVL_MPEG_INLINE inline __attribute__((always_inline))
#else
#define KVL_MPEG_INLINE inline
#endif

namespace mpeg {

struct alignas(16) F4 {
    float v[4];

    static F4 load(const float* p) { return {{p[0], p[1], p[2], p[3]}}; }
    static F4 set(float a, float b, float c, float d) { return {{a, b, c, d}}; }
    static F4 splat(float x) { return {{x, x, x, x}}; }
    static F4 zero() { return {{0.0f, 0.0f, 0.0f, 0.0f}}; }
    void store(float* p) const {
        for (int i = 0; i < 4; ++i) p[i] = v[i];
    }
    float lane(int i) const { return v[i]; }
    friend F4 operator+(F4 a, F4 b) {
        for (int i = 0; i < 4; ++i) a.v[i] += b.v[i];
        return a;
    }
    friend F4 operator-(F4 a, F4 b) {
        for (int i = 0; i < 4; ++i) a.v[i] -= b.v[i];
        return a;
    }
    friend F4 operator*(F4 a, F4 b) {
        for (int i = 0; i < 4; ++i) a.v[i] *= b.v[i];
        return a;
    }
    friend F4 operator*(F4 a, float s) {
        for (int i = 0; i < 4; ++i) a.v[i] *= s;
        return a;
    }
    friend F4 operator-(F4 a) {
        for (int i = 0; i < 4; ++i) a.v[i] = -a.v[i];
        return a;
    }
    // The lanes in the opposite order.
    F4 reversed() const { return {{v[3], v[2], v[1], v[0]}}; }
    // Rows a..d become columns: lane l of the k-th result is lane k of the l-th argument.
    static void transpose(F4& a, F4& b, F4& c, F4& d) {
        F4 r[4] = {a, b, c, d};
        F4* out[4] = {&a, &b, &c, &d};
        for (int k = 0; k < 4; ++k)
            for (int l = 0; l < 4; ++l) out[k]->v[l] = r[l].v[k];
    }
};

#if KVL_MPEG_HAVE_SSE2
struct F4Sse {
    __m128 v;

    static F4Sse load(const float* p) { return {_mm_loadu_ps(p)}; }
    static F4Sse set(float a, float b, float c, float d) { return {_mm_setr_ps(a, b, c, d)}; }
    static F4Sse splat(float x) { return {_mm_set1_ps(x)}; }
    static F4Sse zero() { return {_mm_setzero_ps()}; }
    void store(float* p) const { _mm_storeu_ps(p, v); }
    float lane(int i) const {
        alignas(16) float t[4];
        _mm_store_ps(t, v);
        return t[i];
    }
    friend F4Sse operator+(F4Sse a, F4Sse b) { return {_mm_add_ps(a.v, b.v)}; }
    friend F4Sse operator-(F4Sse a, F4Sse b) { return {_mm_sub_ps(a.v, b.v)}; }
    friend F4Sse operator*(F4Sse a, F4Sse b) { return {_mm_mul_ps(a.v, b.v)}; }
    friend F4Sse operator*(F4Sse a, float s) { return {_mm_mul_ps(a.v, _mm_set1_ps(s))}; }
    friend F4Sse operator-(F4Sse a) { return {_mm_xor_ps(a.v, _mm_set1_ps(-0.0f))}; }
    F4Sse reversed() const { return {_mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 1, 2, 3))}; }
    static void transpose(F4Sse& a, F4Sse& b, F4Sse& c, F4Sse& d) { _MM_TRANSPOSE4_PS(a.v, b.v, c.v, d.v); }
};
#endif

// Whether the decoders opened from now on use the SSE2 forms (when built with them).
bool vector_path();
void set_vector_path(bool on);
// Whether the processor runs AVX2 and FMA instructions.
bool cpu_has_avx_fma();
// Whether the decoders opened from now on on the vector path take the AVX2/FMA synthesis where
// the processor has it (the default) or keep to the SSE2 forms.
bool wide_path();
void set_wide_path(bool on);

#if KVL_MPEG_HAVE_AVX
// Full-rate synthesis of nrows rows of 32 subband samples of one channel (row r at
// rows + r * stride) into pcm (32 samples a row), with AVX2 and FMA: only when cpu_has_avx_fma().
// vbuf is the channel's 16 slots of 64, slot its newest slot; fac and window the start-up tables'.
void synth_full_avx(const float* rows, int stride, int nrows, float* vbuf, int* slot, const float* fac,
                    const float* window, float* pcm);
#endif

}  // namespace mpeg
