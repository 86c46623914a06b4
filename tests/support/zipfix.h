// Helpers that damage chosen fields of an archive built by zipw::ZipWriter.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "resource/zipwriter.h"

namespace testsupport {

// Little-endian stores into an archive image.
void patch16(std::vector<uint8_t>& bytes, size_t offset, uint16_t value);
void patch32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value);

// Offsets of header fields (from the start of their header).
namespace zipfield {
constexpr size_t kLocalVersion = 4, kLocalFlags = 6, kLocalMethod = 8, kLocalTime = 10, kLocalDate = 12,
                 kLocalCrc = 14, kLocalCompressed = 18, kLocalSize = 22, kLocalNameLength = 26,
                 kLocalExtraLength = 28;
constexpr size_t kCentralMethod = 10, kCentralCrc = 16, kCentralCompressed = 20, kCentralSize = 24,
                 kCentralLocalOffset = 42;
constexpr size_t kEndDisk = 4, kEndTotal = 10, kEndCentralOffset = 16, kEndCommentLength = 20;
}  // namespace zipfield

// A field that both headers of a member hold; patch_member sets it in both, so the headers
// still agree and the damage reaches the data checks.
enum class MemberField { Method, Crc, CompressedSize, Size };
void patch_member(std::vector<uint8_t>& bytes, const zipw::MemberLayout& member, MemberField field, uint32_t value);

// Pseudo-random bytes that do not compress, from a fixed seed.
std::string noise(size_t n, uint32_t seed);
// Text that compresses well.
std::string words(size_t n, uint32_t seed);

}  // namespace testsupport
