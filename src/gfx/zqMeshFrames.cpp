// Mesh frames: per-frame matrices and, for vertex-animated meshes, per-frame positions, normals
// and boxes, read from animation files and blended into the drawable arrays.
#include <algorithm>
#include <cmath>

#include "gfx/gfxdebug.h"
#include "gfx/zqMesh.h"

namespace {

// Stores animation frames for a mesh and blends two of them into its drawable vertices.
// AllocateFrames sizes the arrays, each ReadFrames call appends one animation's frames, and
// SetFrame later writes a blend of two frames through FramePosition and FrameNormal. While
// loading, frameB counts the frames read so far, but SetFrame reuses it for the second blended
// frame, so loading has to be finished before playback starts. Positions and normals are kept in
// the mesh's own format, whatever format the animation block uses.
Vector3 step_of(const Vector3& lo, const Vector3& hi) {
    return Vector3(std::fabs(hi.x - lo.x) / 2047.0f, std::fabs(hi.y - lo.y) / 2047.0f, std::fabs(hi.z - lo.z) / 1023.0f);
}

// The x index takes the top 11 bits, y the next 11 and z the low 10, which is why step_of divides
// by 2047, 2047 and 1023.
Vector3 unpack(uint32_t p, const Vector3& step, const Vector3& lo) {
    return Vector3(static_cast<float>(p >> 21) * step.x + lo.x, static_cast<float>((p >> 10) & 0x7FF) * step.y + lo.y,
                   static_cast<float>(p & 0x3FF) * step.z + lo.z);
}

// Worked in double so that finite floats of any size give a finite quotient.
uint32_t pack_axis(float v, float lo, float hi, double top, uint32_t mask) {
    const double span = std::fabs(static_cast<double>(hi) - lo);
    // A box with no extent on this axis packs to 0, which unpacks to lo and avoids a division by
    // zero.
    if (!(span > 0.0)) return 0;
    // Rounds down and pins values outside the box to its ends. For v = 0 in a box from -1 to 1
    // with top 2047 this gives 1023, which unpacks to about -0.0005.
    const double q = std::floor(top * (static_cast<double>(v) - lo) / span);
    return static_cast<uint32_t>(std::clamp(q, 0.0, top)) & mask;
}

}  // namespace

void zqMesh::AllocateFrames(int animationTotal, int frames) {
    if (animationTotal <= 0 || frames <= 0) return;
    animations.assign(static_cast<size_t>(animationTotal), MeshAnimation{});
    frameMatrices.assign(static_cast<size_t>(frames), Matrix4());
    frameCount = frames;
    frameB = 0;  // frames loaded so far
    // From here on this counts the animation records filled, and ReadFrames uses it as the index
    // of the next one.
    animationCount = 0;
    if (!(flags & MESH_ANIMATED)) return;
    // Frames lie end to end, positionCount entries each: 30 frames of 100 positions need 3000
    // entries, and position p of frame f is at f * 100 + p.
    const size_t n = static_cast<size_t>(frames) * static_cast<size_t>(positionCount);
    if (flags & MESH_PACKED_POSITIONS) framePacked.assign(n, 0);
    else framePositions.assign(n, Vector3());
    if (flags & MESH_INDEXED_NORMALS) frameNormalIndices.assign(n, 0);
    else frameNormals.assign(n, Vector3());
    frameBoxMin.assign(static_cast<size_t>(frames), Vector3());
    frameBoxMax.assign(static_cast<size_t>(frames), Vector3());
    frameStep.assign(static_cast<size_t>(frames), Vector3());
}

bool zqMesh::ReadFrames(plat::ByteReader& r, int n) {
    const int k = frameB;
    // Failing the reader as well as returning false lets a caller that only checks the reader
    // notice that frames or animation records ran out.
    if (n < 0 || k + n > frameCount || animationCount >= static_cast<int>(animations.size())) {
        r.fail();
        return false;
    }
    const uint32_t blockFlags = r.u32();
    const bool blockPacked = blockFlags & 1, blockIndexed = blockFlags & 2;
    // Animated meshes whose name starts with '~' have only matrices in the block, so the vertex
    // part must not be read for them.
    const bool vertexFrames = (flags & MESH_ANIMATED) && !(name.size() && name[0] == '~');
    const auto P = static_cast<size_t>(positionCount);
    const auto& table = NormalTable();
    MeshAnimation& record = animations[static_cast<size_t>(animationCount)];
    // A block holding a NaN or an infinity is damaged: such a value would reach the packer's
    // integer conversion and every blend made from its frame.
    auto refuse = [&r] {
        r.fail();
        return false;
    };
    for (int f = k; f < k + n; ++f) {
        Matrix4& m = frameMatrices[static_cast<size_t>(f)];
        for (int row = 0; row < 4; ++row)
            for (int c = 0; c < 3; ++c) {
                m.m[row * 4 + c] = r.f32();
                if (!std::isfinite(m.m[row * 4 + c])) return refuse();
            }
        m.NormalizeAxes();
        if (!vertexFrames) continue;
        // One check covers the rest of the frame: 24 bytes of box, the positions and normals, and
        // 12 bytes of frame vector. With 100 positions, a packed and indexed block needs 636 bytes
        // and a plain one 2436.
        if (!r.has(24 + P * ((blockPacked ? 4 : 12) + (blockIndexed ? 2 : 12)) + 12)) {
            r.fail();
            return false;
        }
        const auto F = static_cast<size_t>(f);
        const Vector3 lo = read_vector(r), hi = read_vector(r);
        if (!is_finite(lo) || !is_finite(hi)) return refuse();
        frameBoxMin[F] = lo;
        frameBoxMax[F] = hi;
        const bool meshPacked = flags & MESH_PACKED_POSITIONS;
        // A packed block needs the step now, to unpack its words; a packed mesh needs it later, in
        // FramePosition.
        if (meshPacked || blockPacked) frameStep[F] = step_of(lo, hi);
        if (meshPacked != blockPacked)
            GfxLog.Write(meshPacked ? "Mesh is packed, animation is not!" : "Mesh is NOT packed, animation IS!");
        for (size_t p = 0; p < P; ++p) {
            const size_t at = F * P + p;
            if (blockPacked) {
                const uint32_t word = r.u32();
                // A packed word is relative to its frame's box, and that box was stored just
                // above, so the word can be copied unchanged.
                if (meshPacked) framePacked[at] = word;
                else framePositions[at] = unpack(word, frameStep[F], lo);
            } else {
                const Vector3 v = read_vector(r);
                if (!is_finite(v)) return refuse();
                if (meshPacked)
                    framePacked[at] = pack_axis(v.x, lo.x, hi.x, 2047, 0x7FF) << 21 |
                                      pack_axis(v.y, lo.y, hi.y, 2047, 0x7FF) << 10 | pack_axis(v.z, lo.z, hi.z, 1023, 0x3FF);
                else framePositions[at] = v;
            }
        }
        const bool meshIndexed = flags & MESH_INDEXED_NORMALS;
        if (meshIndexed != blockIndexed)
            GfxLog.Write(meshIndexed ? "Mesh normals INDEXED, animation is NOT!" : "Mesh NOT indexed, animation IS!");
        for (size_t p = 0; p < P; ++p) {
            const size_t at = F * P + p;
            if (blockIndexed) {
                // Indices past the end of the table are pinned to its last entry, 811, so the
                // lookups here and in FrameNormal stay inside it.
                const uint16_t i = static_cast<uint16_t>(std::min<uint32_t>(r.u16(), kNormalTableSize - 1));
                if (meshIndexed) frameNormalIndices[at] = i;
                else frameNormals[at] = table[i];
            } else {
                const Vector3 v = read_vector(r);
                if (!is_finite(v)) return refuse();
                if (meshIndexed) frameNormalIndices[at] = static_cast<uint16_t>(QuantizeNormal(v.x, v.y, v.z));
                else frameNormals[at] = v;
            }
        }
        record.frameVector = read_vector(r);
        if (!is_finite(record.frameVector)) return refuse();
    }
    // Matrix-only frames have no size check of their own, so a block cut short in them is caught
    // here. The frame range and both counters change only after this point, so a failed block is
    // not counted.
    if (!r.ok()) return false;
    // The end is exclusive: with 10 frames loaded, a block of 5 becomes frames 10 to 14, stored as
    // 10 and 15.
    record.firstFrame = static_cast<uint16_t>(k);
    record.endFrame = static_cast<uint16_t>(k + n);
    frameB = k + n;
    ++animationCount;
    return true;
}

// Unpacks with the frame's own box and step. The same packed word can mean different points in two
// frames, so blending has to work on the unpacked positions.
Vector3 zqMesh::FramePosition(int frame, int p) const {
    const size_t at = static_cast<size_t>(frame) * static_cast<size_t>(positionCount) + static_cast<size_t>(p);
    if (flags & MESH_PACKED_POSITIONS)
        return unpack(framePacked[at], frameStep[static_cast<size_t>(frame)], frameBoxMin[static_cast<size_t>(frame)]);
    return framePositions[at];
}

Vector3 zqMesh::FrameNormal(int frame, int p) const {
    const size_t at = static_cast<size_t>(frame) * static_cast<size_t>(positionCount) + static_cast<size_t>(p);
    if (flags & MESH_INDEXED_NORMALS) return NormalTable()[frameNormalIndices[at]];
    return frameNormals[at];
}

void zqMesh::SetFrame(int a, int b, float t) {
    frameA = a;
    frameB = b;
    blend = t;
    // The three values above are stored for other meshes too; only the vertex blend is skipped, as
    // it is for frame numbers out of range.
    if (!(flags & MESH_ANIMATED) || animations.empty() || frameBoxMin.empty()) return;
    if (a < 0 || b < 0 || a >= frameCount || b >= frameCount) return;
    for (size_t v = 0; v < vertices.size(); ++v) {
        // Vertices that differ only in texture coordinates share a position, so the frame data is
        // looked up by position index and not by vertex.
        const int p = vertexPosition[v];
        Vector3 pos;
        pos.Lerp(FramePosition(a, p), FramePosition(b, p), t);
        vertices[v].x = pos.x;
        vertices[v].y = pos.y;
        vertices[v].z = pos.z;
        Vector3 n;
        n.Lerp(FrameNormal(a, p), FrameNormal(b, p), t);
        vertexNormals[v] = n;
    }
    // The mesh's box follows the blended pose; the origin of the base packed positions is kept
    // apart in packOrigin.
    boxMin.Lerp(frameBoxMin[static_cast<size_t>(a)], frameBoxMin[static_cast<size_t>(b)], t);
    boxMax.Lerp(frameBoxMax[static_cast<size_t>(a)], frameBoxMax[static_cast<size_t>(b)], t);
}

// Values other than -1 are only stored, and the vertices keep the pose last written to them.
void zqMesh::SetAnimation(int animation, float blendValue) {
    currentAnimation = animation;
    blend = blendValue;
    if (animation != -1 || !(flags & MESH_ANIMATED)) return;
    for (size_t v = 0; v < vertices.size(); ++v) {
        const Vector3 p = Position(vertexPosition[v]);
        vertices[v].x = p.x;
        vertices[v].y = p.y;
        vertices[v].z = p.z;
    }
}
