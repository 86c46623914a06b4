// The tag-section writer: a model's tags written back into its own model file.

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "gfx/zqModel.h"
#include "platform/file_open.h"
#include "platform/file_read.h"
#include "platform/file_replace.h"
#include "platform/fs.h"

#include <zlib.h>

uint8_t EditorPalette[768] = {};

bool LoadEditorPalette(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::string why;
    const plat::FileRead read = plat::fs_read_plain_file(path, plat::kPaletteFileLimit, bytes, &why);
    if (read != plat::FileRead::ok) {
        if (read != plat::FileRead::missing) plat::file_refusal_report(path, why);
        return false;
    }
    if (bytes.size() < 768) return false;
    std::copy(bytes.begin(), bytes.begin() + 768, EditorPalette);
    return true;
}

int NearestPaletteIndex(uint32_t colour, const uint8_t palette[768]) {
    const int r = static_cast<int>((colour >> 18) & 0x3F);
    const int g = static_cast<int>((colour >> 10) & 0x3F);
    const int b = static_cast<int>((colour >> 2) & 0x3F);
    int best = 0x30000, index = 0;
    for (int i = 0; i < 256; ++i) {
        // Palette bytes count as signed values.
        const int pr = static_cast<int8_t>(palette[i * 3]), pg = static_cast<int8_t>(palette[i * 3 + 1]),
                  pb = static_cast<int8_t>(palette[i * 3 + 2]);
        const int d = std::abs(pr - r) + std::abs(pg - g) + std::abs(pb - b);
        if (d < best) {
            best = d;
            index = i;
        }
    }
    return index;
}

Vector3 TagPointFromFile(const std::array<int32_t, 3>& stored) {
    return Vector3(-static_cast<float>(stored[1]) * 0.001f, static_cast<float>(stored[2]) * 0.001f,
                   static_cast<float>(stored[0]) * 0.001f);
}

std::array<int32_t, 3> TagPointToFile(const Vector3& p) {
    // The nearest thousandth: the two ends of a tag that lie either side of 0 move alike, so a
    // tag moved keeps its size to the thousandth. A point beyond what the integers hold stops at
    // their ends (one that is no number at 0).
    auto thousandths = [](float v) {
        if (std::isnan(v)) return int32_t{0};
        const double t = std::round(static_cast<double>(v) * 1000.0);
        return static_cast<int32_t>(std::clamp(t, double{std::numeric_limits<int32_t>::min()},
                                               double{std::numeric_limits<int32_t>::max()}));
    };
    return {thousandths(p.z), thousandths(-p.x), thousandths(p.y)};
}

Vector3 ModelTag::Point(int i) const {
    if (i >= 0 && i < 4) return quad[i];
    const size_t k = static_cast<size_t>(i < 0 ? 0 : i);
    return k < storedPoints.size() ? TagPointFromFile(storedPoints[k]) : quad[(i < 0 ? 0 : i) % 4];
}

uint32_t ModelFileCrc(std::span<const uint8_t> bytes) {
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes at most 4 GB a call.
    for (size_t at = 0; at < bytes.size();) {
        const size_t n = std::min<size_t>(bytes.size() - at, 1u << 30);
        crc = crc32(crc, bytes.data() + at, static_cast<uInt>(n));
        at += n;
    }
    return static_cast<uint32_t>(crc);
}

namespace {


void write_stored_string(plat::ByteWriter& w, const std::string& bytes) {
    w.i32(static_cast<int32_t>(bytes.size()));
    w.bytes(bytes.data(), bytes.size());
}

// One tag entry. What the tag still holds as it was read goes back as it was stored: its text
// (unless renamed), its palette index (unless recoloured), each point it still has where it was
// read, and its points past the four quad corners. The rest is written from the tag's fields.
void write_tag_entry(plat::ByteWriter& w, const ModelTag& t) {
    if (t.storedText) write_stored_string(w, *t.storedText);
    else WriteTagString(w, t.Format());
    w.i32(t.storedPalette && t.colour == t.storedColour ? *t.storedPalette
                                                        : NearestPaletteIndex(t.colour, EditorPalette));
    w.u32(t.colour);
    const int32_t count = t.pointCount < 0 ? 0 : t.pointCount;
    w.i32(count);
    // The four quad corners: each coordinate still as it was read keeps its stored integer (a
    // thousandth read and converted back may land one below it), so that a corner moved along
    // one axis changes only that axis in the file.
    std::array<int32_t, 3> slots[4];
    for (size_t k = 0; k < 4; ++k) {
        const Vector3& q = t.quad[k];
        slots[k] = TagPointToFile(q);
        if (k < t.storedPoints.size()) {
            const Vector3 read = TagPointFromFile(t.storedPoints[k]);
            // The file holds z, -x, y in that order.
            if (read.z == q.z) slots[k][0] = t.storedPoints[k][0];
            if (read.x == q.x) slots[k][1] = t.storedPoints[k][1];
            if (read.y == q.y) slots[k][2] = t.storedPoints[k][2];
        }
    }
    for (int32_t i = 0; i < count; ++i) {
        const size_t k = static_cast<size_t>(i);
        // Past the corners, the stored points; a point with none stored repeats slot i mod 4.
        const std::array<int32_t, 3>& point = k < 4 ? slots[k] : k < t.storedPoints.size() ? t.storedPoints[k] : slots[k % 4];
        for (const int32_t v : point) w.i32(v);
    }
}

}  // namespace

void zqModel::WriteTagNode(plat::ByteWriter& w) const {
    w.u32(kTagSectionMagic);
    const char* nodeName = GetName();
    if (tagBlockName) write_stored_string(w, *tagBlockName);
    else WriteTagString(w, nodeName && *nodeName ? nodeName : "Noname");
    w.i32(tagCount);
    int written = 0;
    for (const ModelTag* t = tags; t && written < tagCount; t = t->next, ++written) write_tag_entry(w, *t);
    // A list shorter than its count: the missing entries are written empty so that the block
    // still holds as many entries as it announces.
    for (; written < tagCount; ++written) {
        WriteTagString(w, "");
        w.i32(0);
        w.u32(0);
        w.i32(0);
    }
    w.i32(childCount);
    for (int i = 0; i < childCount; ++i) children[i]->WriteTagNode(w);
}

bool zqModel::WriteTagSection(const std::string& path, const std::string& palettePath, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    // The file must be one we may change in place (not missing, not read-only).
    std::string refused;
    FILE* check = plat::fs_fopen_plain(path, "r+b", &refused);
    if (!check) return fail("the file cannot be opened for writing (" + refused + ")");
    std::fclose(check);
    std::vector<uint8_t> bytes;
    if (std::string why; plat::fs_read_plain_file(path, plat::kModelFileLimit, bytes, &why) != plat::FileRead::ok)
        return fail("the file cannot be read: " + why);
    // The section's offset holds only in the file that was read: a file replaced since (another
    // model, a re-export) would get the old section written into its node records.
    if (bytes.size() != loadedFileSize || ModelFileCrc(bytes) != loadedFileCrc)
        return fail(path + " has changed on disk since it was opened");
    const size_t offset = static_cast<size_t>(tagSectionOffset);
    const size_t end = static_cast<size_t>(tagSectionEnd);
    if (tagSectionOffset < 0 || offset > bytes.size() || end < offset || end > bytes.size())
        return fail("the file is shorter than the model's node records");
    if (!palettePath.empty()) LoadEditorPalette(palettePath);
    plat::ByteWriter w;
    WriteTagNode(w);
    const std::vector<uint8_t>& section = w.data();
    // The new section replaces the old one whole: nothing of a longer old section stays behind
    // a shorter new one, and what followed the old section follows the new one.
    std::vector<uint8_t> out(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
    out.insert(out.end(), section.begin(), section.end());
    out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(end), bytes.end());

    const std::optional<std::string> real = plat::fs_resolve(path);
    if (!real) return fail("the file cannot be found");
    plat::FileReplace file;
    std::string why;
    if (!file.open(*real, &why)) return fail(why);
    errno = 0;
    if (std::fwrite(out.data(), 1, out.size(), file.file()) != out.size())
        return fail(std::string("the file cannot be written (") + std::strerror(errno ? errno : EIO) + ")");
    if (!file.commit(&why)) return fail(why);
    tagSectionEnd = static_cast<int64_t>(offset + section.size());
    loadedFileSize = out.size();
    loadedFileCrc = ModelFileCrc(out);
    return true;
}
