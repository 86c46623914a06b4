// Mesh drawing, and the triangle-strip builder.
#include <algorithm>

#include "gfx/GfxD3D.h"
#include "gfx/gfxdebug.h"
#include "gfx/zqMesh.h"
#include "platform/d3d/d3d.h"

namespace d3d = plat::d3d;

// Draws a built mesh one material at a time and, separately, chains its raw triangles into strips.
// Draw relies on the indices being in material order: it walks materialTriangles with a running
// triangle offset and pops the culling and blend-factor states after each material. BuildStrips
// first links triangles that share an edge, then lets grow extend a chain from each unused
// triangle, one way and then the other. It reads the raw triangles, so it has to run before
// BuildVertices frees them.
void zqMesh::Draw(GfxDevice* renderer) {
    if (!renderer) renderer = RendererList;
    if (!renderer || (flags & (MESH_HIDDEN | MESH_HIDDEN2)) || !built_) return;
    int current = -1;
    int first = 0;
    for (int m = 0; m < materialCount; ++m) {
        const int n = materialTriangles[static_cast<size_t>(m)];
        if (n == 0) continue;
        const MeshMaterial& mat = materials[static_cast<size_t>(m)];
        const int h = mat.texture[0];
        // Neighbouring materials that share a texture handle skip the rebind.
        if (h != current) {
            current = h;
            if (h < 0) {
                GfxLog.Write("Negative Current Texture index in zqMesh::Draw");
            } else {
                const int kind = renderer->GetTextureKind(h);
                if (kind == 0) renderer->SetTexture(h, 0);
                else if (kind == 1) renderer->SetBumpTexture(h);
            }
        }
        renderer->PushState(RS_CULLMODE);
        if (mat.twoSided == 1) renderer->SetState(RS_CULLMODE, 0);
        const bool translucent = mat.opacity < 1.0f;
        if (translucent) {
            // The opacity goes into the top byte of the texture factor, cut to a whole number: 0.5
            // gives 127, so 0x7F000000. The stage then multiplies it with the texture's own alpha.
            renderer->SetTextureFactor(static_cast<uint32_t>(static_cast<int32_t>(mat.opacity * 255.0f)) << 24);
            renderer->SetTextureStageState(0, static_cast<int>(d3d::TextureStageState::AlphaOp), d3d::kTopModulate);
            renderer->SetTextureStageState(0, static_cast<int>(d3d::TextureStageState::AlphaArg2), d3d::kTaTFactor);
            renderer->SetTextureStageState(0, static_cast<int>(d3d::TextureStageState::AlphaArg1), d3d::kTaTexture);
        }
        renderer->SetState(RS_ALPHABLENDENABLE, 1);
        renderer->PushState(RS_SRCBLEND, 4);
        renderer->PushState(RS_DESTBLEND, 5);
        // The offset counts triangles and the index array holds three entries for each. With 2, 0
        // and 5 triangles in three materials, the last one starts at index 6 and draws 15 indices.
        renderer->DrawIndexedStrided(vertices.data(), &vertexNormals.data()->x, 1, vertexCount,
                                     indices.data() + 3 * first, 3 * n,
                                     static_cast<int>(d3d::PrimitiveType::TriangleList));
        // Stage state is not pushed, so alpha is set back by hand to the texture's alpha alone;
        // otherwise the next opaque material would still be multiplied by this opacity.
        if (translucent) {
            renderer->SetTextureStageState(0, static_cast<int>(d3d::TextureStageState::AlphaOp), d3d::kTopSelectArg1);
            renderer->SetTextureStageState(0, static_cast<int>(d3d::TextureStageState::AlphaArg1), d3d::kTaTexture);
        }
        first += n;
        renderer->PopState(RS_CULLMODE);
        renderer->PopState(RS_SRCBLEND);
        renderer->PopState(RS_DESTBLEND);
    }
}

// --- Strips ---

namespace {

constexpr size_t kStripVertices = 24000, kStripTriangles = 8000, kVertexEdges = 40, kMaxStrips = 300;
// A strip of n triangles takes n + 2 vertices, so this holds a single strip of all 8000 triangles.
constexpr size_t kStripLength = 8002;

struct StripTriangle {
    int v[3] = {};
    std::vector<int> neighbours;  // at most 3
    bool used = false;
    bool has(int x) const { return v[0] == x || v[1] == x || v[2] == x; }
};

struct Edge {
    int first = -1, second = -1;
};

// The first corner of t (0, 1, else 2) that n lacks.
int vertex_not_in(const StripTriangle& t, const StripTriangle& n) {
    if (!n.has(t.v[0])) return t.v[0];
    if (!n.has(t.v[1])) return t.v[1];
    return t.v[2];
}

// Together with second_shared this yields the two corners of an edge common to t and n. This one
// tries corners 0 and 1, the other tries 2 and then 1, so when exactly two corners are shared the
// results differ.
int first_shared(const StripTriangle& t, const StripTriangle& n) {
    if (n.has(t.v[0])) return t.v[0];
    if (n.has(t.v[1])) return t.v[1];
    GfxLog.Write("firstSharedVertex: only one shared?  Internal error.");
    return -1;
}

int second_shared(const StripTriangle& t, const StripTriangle& n) {
    if (n.has(t.v[2])) return t.v[2];
    if (n.has(t.v[1])) return t.v[1];
    GfxLog.Write("secondSharedVertex: less than two shared?  Internal error.");
    return -1;
}

// Extends the strip from triangle t, which the caller has already marked used. An empty strip is
// seeded from t and its first unused neighbour, or from t alone when there is none; a filled strip
// must end in two corners of t. Each triangle taken is marked used and counted in added, which
// leaves out the starting triangle.
void grow(std::vector<StripTriangle>& tris, int t, std::vector<int>& strip, int& added) {
    if (strip.empty()) {
        int n = -1;
        for (int c : tris[static_cast<size_t>(t)].neighbours)
            if (!tris[static_cast<size_t>(c)].used) {
                n = c;
                break;
            }
        const StripTriangle& T = tris[static_cast<size_t>(t)];
        if (n < 0) {
            strip.assign(T.v, T.v + 3);
            return;
        }
        const StripTriangle& N = tris[static_cast<size_t>(n)];
        // The corner missing from the neighbour goes first so that the shared edge ends up last,
        // ready for the neighbour's own corner. T = (5, 6, 7) and N = (6, 8, 7) give 5, 6, 7 and
        // then 8.
        strip = {vertex_not_in(T, N), first_shared(T, N), second_shared(T, N)};
        GfxLog.WriteInt("Adding to strip:", n);
        ++added;
        strip.push_back(vertex_not_in(N, T));
        tris[static_cast<size_t>(n)].used = true;
        t = n;
    }
    while (strip.size() < kStripLength) {
        const int a = strip[strip.size() - 2], b = strip.back();
        int n = -1;
        for (int c : tris[static_cast<size_t>(t)].neighbours) {
            const StripTriangle& C = tris[static_cast<size_t>(c)];
            // The next triangle must contain the last two vertices of the strip, since those form
            // the edge it continues from; sharing some other edge with t is not enough.
            if (!C.used && C.has(a) && C.has(b)) {
                n = c;
                break;
            }
        }
        if (n < 0) return;
        GfxLog.WriteInt("Adding to strip:", n);
        ++added;
        strip.push_back(vertex_not_in(tris[static_cast<size_t>(n)], tris[static_cast<size_t>(t)]));
        tris[static_cast<size_t>(n)].used = true;
        t = n;
    }
}

}  // namespace

// The new strips are moved into the mesh only at the end, so a return of -1 leaves its old ones in
// place. Position indices of the triangles must be below positionCount, as they index vertexEdges
// directly.
int BuildStrips(zqMesh& mesh) {
    if (static_cast<size_t>(mesh.positionCount) > kStripVertices || mesh.triangles.size() > kStripTriangles) return -1;
    std::vector<std::vector<std::pair<int, int>>> vertexEdges(static_cast<size_t>(mesh.positionCount));
    std::vector<Edge> edges;
    std::vector<StripTriangle> tris(mesh.triangles.size());
    for (size_t i = 0; i < tris.size(); ++i) {
        StripTriangle& t = tris[i];
        for (int c = 0; c < 3; ++c) t.v[c] = mesh.triangles[i].p[c];
        for (int c = 0; c < 3; ++c) {
            const int a = t.v[c], b = t.v[(c + 1) % 3];
            auto& list = vertexEdges[static_cast<size_t>(a)];
            // Edges are stored under both end vertices, so the direction of travel does not
            // matter: (0, 1, 2) stores edge 1-2, and (2, 1, 3) finds it again as 2-1.
            auto it = std::find_if(list.begin(), list.end(), [b](const auto& e) { return e.first == b; });
            if (it != list.end()) {
                Edge& e = edges[static_cast<size_t>(it->second)];
                e.second = static_cast<int>(i);
                // Links go to the first triangle seen on the edge, so a third triangle on it
                // becomes a neighbour of the first and not of the second.
                StripTriangle& other = tris[static_cast<size_t>(e.first)];
                if (other.neighbours.size() < 3) other.neighbours.push_back(static_cast<int>(i));
                if (t.neighbours.size() < 3) t.neighbours.push_back(e.first);
            } else {
                auto& back = vertexEdges[static_cast<size_t>(b)];
                if (list.size() >= kVertexEdges || back.size() >= kVertexEdges) return -1;
                const int number = static_cast<int>(edges.size());
                edges.push_back(Edge{static_cast<int>(i), -1});
                list.emplace_back(b, number);
                back.emplace_back(a, number);
            }
        }
    }
    std::vector<MeshStrip> strips;
    int added = 0;
    const auto& rand = gfx_shell_services().rand;
    auto next_random = [&]() { return rand ? rand() : 0; };
    for (size_t t = 0; t < tris.size(); ++t) {
        if (tris[t].used) continue;
        // Triangles still unused when 300 strips exist stay out of all strips; they are logged
        // below and the strips made so far are kept.
        if (strips.size() >= kMaxStrips) break;
        tris[t].used = true;
        std::vector<int> strip;
        grow(tris, static_cast<int>(t), strip, added);
        // Reversing puts the starting triangle's edge at the end, so the second call can grow from
        // the same triangle in the other direction.
        std::reverse(strip.begin(), strip.end());
        grow(tris, static_cast<int>(t), strip, added);
        MeshStrip s;
        // Both bytes are at least 1 for a non-negative random number; without a random service the
        // tag is 0x0101.
        const int hi = next_random() % 255 + 1, lo = next_random() % 255 + 1;
        s.colourTag = static_cast<uint16_t>(hi << 8 | lo);
        s.vertexCount = static_cast<uint16_t>(strip.size());
        // Reading backwards undoes the reversal, so the vertices run in the direction of the first
        // growth.
        for (auto it = strip.rbegin(); it != strip.rend(); ++it) s.indices.push_back(static_cast<uint16_t>(*it));
        strips.push_back(std::move(s));
    }
    GfxLog.WriteInt("Strip count:", static_cast<long long>(strips.size()));
    GfxLog.WriteInt("Total verts:", mesh.positionCount);
    GfxLog.WriteInt("Total added to strips:", added);
    for (size_t t = 0; t < tris.size(); ++t)
        if (!tris[t].used) GfxLog.WriteInt("Tris not added:", static_cast<long long>(t));
    mesh.strips = std::move(strips);
    mesh.stripCount = static_cast<int32_t>(mesh.strips.size());
    return mesh.stripCount;
}
