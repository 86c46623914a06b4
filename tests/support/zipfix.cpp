/*
 * Overwrites header fields in a zip image held in memory and makes repeatable filler for its
 * members. The 32-bit store is two 16-bit ones, low half first, and the member patch uses both to
 * change a member's local and central headers together. The fillers depend only on length and
 * seed, so a failing case can be repeated.
 */
#include "support/zipfix.h"

namespace testsupport {

void patch16(std::vector<uint8_t>& bytes, size_t offset, uint16_t value) {
    // at() throws std::out_of_range instead of writing outside the image; 0x1234 is stored as 34
    // 12.
    bytes.at(offset) = static_cast<uint8_t>(value);
    bytes.at(offset + 1) = static_cast<uint8_t>(value >> 8);
}

void patch32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
    patch16(bytes, offset, static_cast<uint16_t>(value));
    patch16(bytes, offset + 2, static_cast<uint16_t>(value >> 16));
}

void patch_member(std::vector<uint8_t>& bytes, const zipw::MemberLayout& member, MemberField field, uint32_t value) {
    using namespace zipfield;
    switch (field) {
    case MemberField::Method:
        // The method field has 16 bits, so the upper half of value is dropped.
        patch16(bytes, member.local_offset + kLocalMethod, static_cast<uint16_t>(value));
        patch16(bytes, member.central_offset + kCentralMethod, static_cast<uint16_t>(value));
        break;
    case MemberField::Crc:
        patch32(bytes, member.local_offset + kLocalCrc, value);
        patch32(bytes, member.central_offset + kCentralCrc, value);
        break;
    case MemberField::CompressedSize:
        patch32(bytes, member.local_offset + kLocalCompressed, value);
        patch32(bytes, member.central_offset + kCentralCompressed, value);
        break;
    case MemberField::Size:
        patch32(bytes, member.local_offset + kLocalSize, value);
        patch32(bytes, member.central_offset + kCentralSize, value);
        break;
    }
}

std::string noise(size_t n, uint32_t seed) {
    std::string out(n, '\0');
    // Computed in 32 bits and may wrap before it is widened; seed 0 starts from 1.
    uint64_t s = seed * 2654435761u + 1;
    for (auto& c : out) {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        // The top byte is used because the low bits of this kind of generator repeat after short
        // periods.
        c = static_cast<char>(s >> 56);
    }
    return out;
}

std::string words(size_t n, uint32_t seed) {
    static const char* const kWords[] = {"shield ", "hull ", "fighter ", "shuttle ", "region ", "orbit\n",
                                         "capital ", "drone ", "marine ", "engine\n"};
    std::string out;
    uint64_t s = seed + 7;
    while (out.size() < n) {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        out += kWords[(s >> 33) % 10];
    }
    // Cuts the last word: n = 3 with "hull " leaves "hul".
    out.resize(n);
    return out;
}

}  // namespace testsupport
