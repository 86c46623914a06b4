// Fuzz target: AutoGen object file headers and records. A refused header is the reader's answer;
// a crash, a sanitizer report, or an accepted header that does not write back to the bytes it was
// read from (maps 0..7) is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "terrain/ptepof.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PofHeader h;
    std::string error;
    if (!pte_parse_pof_header(data, size, h, error)) {
        if (error.empty() || size >= kPofHeaderBytes) std::abort();
        return 0;
    }
    if (h.name.size() > 8) std::abort();
    for (int i = kPofFileMaps; i < kPofMaps; ++i)
        if (h.first[i] || h.last[i]) std::abort();
    const std::vector<uint8_t> back = pte_pof_header_bytes(h);
    if (back.size() != kPofHeaderBytes) std::abort();
    if (std::memcmp(back.data(), data, 16) || std::memcmp(back.data() + 25, data + 25, kPofHeaderBytes - 25)) std::abort();
    for (size_t at = kPofHeaderBytes; at + kPofRecordBytes <= size; at += kPofRecordBytes) {
        const PofRecord r = pte_parse_pof_record(data + at);
        const auto bytes = pte_pof_record_bytes(r);
        if (std::memcmp(bytes.data(), data + at, kPofRecordBytes)) std::abort();
    }
    // Mending a file left open: every chain of maps 0..7 then walks, within the whole records,
    // to its last position, each record linked back to the one before.
    std::vector<uint8_t> mended(data, data + size);
    PofHeader m = h;
    pte_pof_mend(mended, m);
    if (m.closed != 1 || mended.size() < kPofHeaderBytes || (mended.size() - kPofHeaderBytes) % kPofRecordBytes) std::abort();
    const size_t records = (mended.size() - kPofHeaderBytes) / kPofRecordBytes;
    for (int map = 0; map < kPofFileMaps; ++map) {
        int64_t at = m.first[map];
        uint32_t previous = 0;
        size_t steps = 0;
        while (at != 0) {
            if (at < static_cast<int64_t>(kPofHeaderBytes) || static_cast<size_t>(at) + kPofRecordBytes > mended.size() ||
                ++steps > records)
                std::abort();
            const PofRecord r = pte_parse_pof_record(mended.data() + at);
            if (r.previous != previous) std::abort();
            previous = static_cast<uint32_t>(at);
            at = r.next;
        }
        if (m.last[map] != static_cast<int64_t>(previous)) std::abort();
    }
    return 0;
}
