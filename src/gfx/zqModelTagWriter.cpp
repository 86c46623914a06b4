// The tag-section writer: a model's tags written back into its own model file.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "gfx/zqModel.h"
#include "platform/file_read.h"
#include "platform/file_replace.h"
#include "platform/fs.h"

uint8_t EditorPalette[768] = {};

bool LoadEditorPalette(const std::string& path) {
    FILE* f = plat::fs_fopen(path, "rb");
    if (!f) return false;
    uint8_t buffer[768];
    const size_t n = std::fread(buffer, 1, sizeof buffer, f);
    std::fclose(f);
    if (n != sizeof buffer) return false;
    std::copy(buffer, buffer + sizeof buffer, EditorPalette);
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

namespace {

// Thousandths, truncated toward zero.
int32_t thousandths(float v) { return static_cast<int32_t>(v * 1000.0f); }


}  // namespace

void zqModel::WriteTagNode(plat::ByteWriter& w) const {
    w.u32(kTagSectionMagic);
    const char* nodeName = GetName();
    WriteTagString(w, nodeName && *nodeName ? nodeName : "Noname");
    w.i32(tagCount);
    int written = 0;
    for (const ModelTag* t = tags; t && written < tagCount; t = t->next, ++written) {
        WriteTagString(w, t->Format());
        w.i32(NearestPaletteIndex(t->colour, EditorPalette));
        w.u32(t->colour);
        const int32_t count = t->pointCount < 0 ? 0 : t->pointCount;
        w.i32(count);
        // Four point slots: point i comes from slot i mod 4.
        for (int32_t i = 0; i < count; ++i) {
            const Vector3& p = t->quad[i % 4];
            w.i32(thousandths(p.z));
            w.i32(thousandths(-p.x));
            w.i32(thousandths(p.y));
        }
    }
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
    FILE* check = plat::fs_fopen(path, "r+b");
    if (!check) return fail("the file cannot be opened for writing");
    std::fclose(check);
    std::vector<uint8_t> bytes;
    if (std::string why; plat::fs_read_plain_file(path, plat::kModelFileLimit, bytes, &why) != plat::FileRead::ok)
        return fail("the file cannot be read: " + why);
    if (tagSectionOffset < 0 || static_cast<size_t>(tagSectionOffset) > bytes.size())
        return fail("the file is shorter than the model's node records");
    if (!palettePath.empty()) LoadEditorPalette(palettePath);
    plat::ByteWriter w;
    WriteTagNode(w);
    const std::vector<uint8_t>& section = w.data();
    // As if written in place: the old bytes behind a shorter section stay.
    const size_t offset = static_cast<size_t>(tagSectionOffset);
    if (bytes.size() < offset + section.size()) bytes.resize(offset + section.size());
    std::copy(section.begin(), section.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));

    const std::optional<std::string> real = plat::fs_resolve(path);
    if (!real) return fail("the file cannot be found");
    plat::FileReplace out;
    std::string why;
    if (!out.open(*real, &why)) return fail(why);
    if (std::fwrite(bytes.data(), 1, bytes.size(), out.file()) != bytes.size()) return fail("the file cannot be written");
    if (!out.commit(&why)) return fail(why);
    return true;
}
