// Standard tables of MPEG audio (ISO/IEC 11172-3 and 13818-3): bit rates, sampling rates,
// Huffman codes, scale-factor bands, bit allocation, and the synthesis window.
#pragma once

#include <cstdint>

namespace mpeg {

// Bit rate in kbit/s by [lower sampling frequencies ? 1 : 0][layer 0..2][index 0..14].
extern const uint16_t kBitrateKbps[2][3][15];
// Sampling rate of MPEG-1 by index (the lower versions shift it right by 1 or 2).
extern const uint32_t kSampleRate[3];

// Layer III scale-factor band boundaries by rate group (0..8: 44.1, 48, 32 kHz, then 22.05,
// 24, 16, then 11.025, 12, 8 kHz): long bands (23 edges) and short bands (14 edges).
extern const uint16_t kSfbLong[9][23];
extern const uint16_t kSfbShort[9][14];
extern const uint8_t kPretab[22];
extern const uint8_t kSlen[2][16];
// Scale factors per partition of the lower sampling frequencies [table][block kind][part].
extern const uint8_t kLsfSfbCount[6][3][4];

// Huffman code tables (code words and lengths by x * size + y) and the two quadruple tables.
struct HuffSource {
    const uint16_t* codes;
    const uint8_t* lengths;
    int size;  // values per dimension (0: table unused)
};
// The code table behind big-value table 0..31 and its linbits.
HuffSource huff_source(int table);
int huff_linbits(int table);
HuffSource huff_quad_source(int table);  // 0: table A, 1: table B

extern const uint16_t kHuffCode1[4], kHuffCode2[9], kHuffCode3[9], kHuffCode5[16], kHuffCode6[16],
    kHuffCode7[36], kHuffCode8[36], kHuffCode9[36], kHuffCode10[64], kHuffCode11[64],
    kHuffCode12[64], kHuffCode13[256], kHuffCode15[256], kHuffCode16[256], kHuffCode24[256],
    kHuffCodeA[16], kHuffCodeB[16];
extern const uint8_t kHuffLen1[4], kHuffLen2[9], kHuffLen3[9], kHuffLen5[16], kHuffLen6[16],
    kHuffLen7[36], kHuffLen8[36], kHuffLen9[36], kHuffLen10[64], kHuffLen11[64], kHuffLen12[64],
    kHuffLen13[256], kHuffLen15[256], kHuffLen16[256], kHuffLen24[256], kHuffLenA[16],
    kHuffLenB[16];

// Synthesis window D[0..256] in units of 1/65536; the rest follows from symmetry
// (D[512 - i] = -D[i], except D[512 - 64k] = D[64k]).
extern const int32_t kSynthWindow[257];

// Layer II bit allocation: one table of subbands.
struct Layer2Table {
    int sblimit;
    uint8_t nbal[32];      // allocation bits per subband
    uint8_t klass[32][16];  // quantisation class by [subband][allocation], class 0..16
};
// 0..3: the MPEG-1 tables for 27, 30, 8 and 12 subbands; 4: the lower sampling frequencies.
extern const Layer2Table kLayer2Tables[5];
// Quantisation classes: levels, and whether three samples share one code.
struct Layer2Class {
    uint32_t levels;
    uint8_t bits;  // bits per code (per three samples when grouped)
    bool grouped;
};
extern const Layer2Class kLayer2Classes[17];

}  // namespace mpeg
