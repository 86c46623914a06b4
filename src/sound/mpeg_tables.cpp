/*
 * Holds constant lookup data for MPEG audio decoding and picks the Huffman source arrays that
 * huff_set turns into decoders. For layer II, make_table expands short group descriptions into one
 * row per subband, and an allocation index then leads through klass to an entry of kLayer2Classes.
 * The header must be included here, because its extern declarations give these const arrays
 * external linkage.
 */
#include "sound/mpeg_tables.h"
#include <initializer_list>

namespace mpeg {

// There are 15 columns, so a 4-bit index of 15 has to be rejected before the look-up.
const uint16_t kBitrateKbps[2][3][15] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}},
};

const uint32_t kSampleRate[3] = {44100, 48000, 32000};

// Band b covers lines edge[b] up to but not including edge[b + 1], so 23 edges make 22 bands and
// each row ends at 576.
const uint16_t kSfbLong[9][23] = {
    {0, 4, 8, 12, 16, 20, 24, 30, 36, 44, 52, 62, 74, 90, 110, 134, 162, 196, 238, 288, 342, 418, 576},
    {0, 4, 8, 12, 16, 20, 24, 30, 36, 42, 50, 60, 72, 88, 106, 128, 156, 190, 230, 276, 330, 384, 576},
    {0, 4, 8, 12, 16, 20, 24, 30, 36, 44, 54, 66, 82, 102, 126, 156, 194, 240, 296, 364, 448, 550, 576},
    {0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 576},
    {0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 114, 136, 162, 194, 232, 278, 332, 394, 464, 540, 576},
    {0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 576},
    {0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 576},
    {0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 576},
    {0, 12, 24, 36, 48, 60, 72, 88, 108, 132, 160, 192, 232, 280, 336, 400, 476, 566, 568, 570, 572, 574, 576},
};

// Edges count the lines of one short window, hence the end at 192 = 576 / 3.
const uint16_t kSfbShort[9][14] = {
    {0, 4, 8, 12, 16, 22, 30, 40, 52, 66, 84, 106, 136, 192},
    {0, 4, 8, 12, 16, 22, 28, 38, 50, 64, 80, 100, 126, 192},
    {0, 4, 8, 12, 16, 22, 30, 42, 58, 78, 104, 138, 180, 192},
    {0, 4, 8, 12, 18, 24, 32, 42, 56, 74, 100, 132, 174, 192},
    {0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 136, 180, 192},
    {0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 134, 174, 192},
    {0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 134, 174, 192},
    {0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 134, 174, 192},
    {0, 8, 16, 24, 36, 52, 72, 96, 124, 160, 162, 164, 166, 192},
};

const uint8_t kPretab[22] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 3, 3, 3, 2, 0};

// One column gives a pair of scale-factor widths in bits: column 4 means 3 bits for the first part
// and 0 for the second.
const uint8_t kSlen[2][16] = {
    {0, 0, 0, 0, 3, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4},
    {0, 1, 2, 3, 0, 1, 2, 3, 1, 2, 3, 1, 2, 3, 2, 3},
};

// The parts of a row sum to 21 for long blocks, 36 for short (12 bands of 3 windows) and 33 for
// mixed (6 long, 9 short of 3 windows).
const uint8_t kLsfSfbCount[6][3][4] = {
    {{6, 5, 5, 5}, {9, 9, 9, 9}, {6, 9, 9, 9}},
    {{6, 5, 7, 3}, {9, 9, 12, 6}, {6, 9, 12, 6}},
    {{11, 10, 0, 0}, {18, 18, 0, 0}, {15, 18, 0, 0}},
    {{7, 7, 7, 0}, {12, 12, 12, 0}, {6, 15, 12, 0}},
    {{6, 6, 6, 3}, {12, 9, 9, 6}, {6, 12, 9, 6}},
    {{8, 8, 5, 0}, {15, 12, 9, 0}, {6, 18, 9, 0}},
};

// The size must match the arrays, since huff_set reads size * size entries from both.
HuffSource huff_source(int table) {
    switch (table) {
    case 1: return {kHuffCode1, kHuffLen1, 2};
    case 2: return {kHuffCode2, kHuffLen2, 3};
    case 3: return {kHuffCode3, kHuffLen3, 3};
    case 5: return {kHuffCode5, kHuffLen5, 4};
    case 6: return {kHuffCode6, kHuffLen6, 4};
    case 7: return {kHuffCode7, kHuffLen7, 6};
    case 8: return {kHuffCode8, kHuffLen8, 6};
    case 9: return {kHuffCode9, kHuffLen9, 6};
    case 10: return {kHuffCode10, kHuffLen10, 8};
    case 11: return {kHuffCode11, kHuffLen11, 8};
    case 12: return {kHuffCode12, kHuffLen12, 8};
    case 13: return {kHuffCode13, kHuffLen13, 16};
    case 15: return {kHuffCode15, kHuffLen15, 16};
    default:
        // Tables 16 to 23 share one code, as do 24 to 31; they differ only in linbits.
        if (table >= 16 && table < 24) return {kHuffCode16, kHuffLen16, 16};
        if (table >= 24 && table < 32) return {kHuffCode24, kHuffLen24, 16};
        // Null codes make huff_set skip the table, and huff_decode_pairs then writes zeros for it.
        return {nullptr, nullptr, 0};
    }
}

int huff_linbits(int table) {
    // The widest field is 13 bits, so a value reaches at most 15 + 8191 = 8206, the last index of
    // pow43.
    static const uint8_t kLinbits[32] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                         1, 2, 3, 4, 6, 8, 10, 13, 4, 5, 6, 7, 8, 9, 11, 13};
    return (table >= 0 && table < 32) ? kLinbits[table] : 0;
}

HuffSource huff_quad_source(int table) {
    return table ? HuffSource{kHuffCodeB, kHuffLenB, 4} : HuffSource{kHuffCodeA, kHuffLenA, 4};
}

namespace {
// Classes by allocation index for the subband groups of the layer II tables.
constexpr uint8_t kA0[16] = {0, 0, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
constexpr uint8_t kA1[16] = {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16};
// A 3-bit allocation reaches only the first 8 positions. The rest are zero-filled, which is not a
// "none" mark, as class 0 is a real class.
constexpr uint8_t kA2[16] = {0, 0, 1, 2, 3, 4, 5, 16};
constexpr uint8_t kA3[16] = {0, 0, 1, 16};
constexpr uint8_t kC0[16] = {0, 0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
constexpr uint8_t kC1[16] = {0, 0, 1, 3, 4, 5, 6, 7};
constexpr uint8_t kL0[16] = {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
constexpr uint8_t kL1[16] = {0, 0, 1, 3, 4, 5, 6, 7};
constexpr uint8_t kL2[16] = {0, 0, 1, 3};

// Both first and last are included; classes must point to 16 entries, because make_table copies
// that many.
struct Group {
    int first, last, nbal;
    const uint8_t* classes;
};

constexpr Layer2Table make_table(int sblimit, std::initializer_list<Group> groups) {
    // Zeroing leaves nbal at 0 for subbands that no group covers.
    Layer2Table t{};
    t.sblimit = sblimit;
    for (const Group& g : groups) {
        for (int sb = g.first; sb <= g.last; ++sb) {
            t.nbal[sb] = static_cast<uint8_t>(g.nbal);
            for (int a = 0; a < 16; ++a) t.klass[sb][a] = g.classes[a];
        }
    }
    return t;
}
}  // namespace

// Allocation index a (1..) selects class klass[sb][a]; index 0 means no samples. The class
// arrays above hold the class for index a at position a (position 0 unused).
const Layer2Table kLayer2Tables[5] = {
    make_table(27, {{0, 2, 4, kA0}, {3, 10, 4, kA1}, {11, 22, 3, kA2}, {23, 26, 2, kA3}}),
    make_table(30, {{0, 2, 4, kA0}, {3, 10, 4, kA1}, {11, 22, 3, kA2}, {23, 29, 2, kA3}}),
    make_table(8, {{0, 1, 4, kC0}, {2, 7, 3, kC1}}),
    make_table(12, {{0, 1, 4, kC0}, {2, 11, 3, kC1}}),
    make_table(30, {{0, 3, 4, kL0}, {4, 10, 3, kL1}, {11, 29, 2, kL2}}),
};

// A grouped code must hold levels cubed: 27 fits in 5 bits, 125 in 7 and 729 in 10.
const Layer2Class kLayer2Classes[17] = {
    {3, 5, true},       {5, 7, true},       {7, 3, false},      {9, 10, true},
    {15, 4, false},     {31, 5, false},     {63, 6, false},     {127, 7, false},
    {255, 8, false},    {511, 9, false},    {1023, 10, false},  {2047, 11, false},
    {4095, 12, false},  {8191, 13, false},  {16383, 14, false}, {32767, 15, false},
    {65535, 16, false},
};

}  // namespace mpeg
