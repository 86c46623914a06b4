// Model break-up: explosion quads from the preset file (kvlxpl.ini), the break-up clock, and the
// motion of the flying pieces that the drawing pass applies.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "gfx/zqModel.h"
#include "gfx/zqSpecialFX.h"
#include "platform/text_lines.h"

namespace {

// Places explosion quads on a model and moves its pieces apart. ApplyExplosionPreset turns the
// lines of a preset section into tags on the nodes they are meant for. StartBreakUp draws random
// delays and spins for the pieces, AdvanceBreakUp moves their clocks on, and ApplyBreakUpMotion
// turns a clock into a place, a turn and an opacity while drawing. A breakTime of 0 means that a
// node is not breaking up. ResetBreakUp clears the gravity too, so SetBreakUpGravity belongs after
// it and before StartBreakUp, which already reads the gravity.
std::string trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

bool equal_nocase(const std::string& a, const char* b) {
    const size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Text that is too long is cut, and the result ends in a zero either way. The width must be at
// least 1, because width - 1 would wrap at 0.
void copy_field(char* out, size_t width, const std::string& s) {
    const size_t n = std::min(s.size(), width - 1);
    std::memcpy(out, s.data(), n);
    out[n] = 0;
}

// Largest edge a preset quad may have (model units); larger or non-finite sizes are damage.
constexpr float kMaxQuadSize = 1.0e6f;

}  // namespace

// One line of a preset section, parsed; ok false for a damaged line.
struct ExplosionPresetLine {
    bool ok = false;
    std::string node;
    bool sizeGiven = false;
    float size = 0.0f;
    std::string effectGroup, effectName;
    int effectKind = 0;
    bool raise = false;
    std::string tagText;
};

static ExplosionPresetLine parse_preset_line(const std::string& line) {
    ExplosionPresetLine out;
    std::string fields[4];
    size_t at = 0;
    // Four commas part node, size, effect and raise mark from the tag text, which keeps further
    // commas of its own. An early return leaves ok false, so callers must test it before using the
    // other fields.
    for (std::string& f : fields) {
        const size_t comma = line.find(',', at);
        if (comma == std::string::npos) return out;
        f = line.substr(at, comma - at);
        at = comma + 1;
    }
    out.tagText = trim(line.substr(at));
    out.node = trim(fields[0]);
    const std::string size = trim(fields[1]);
    // An empty size means the caller's default, while "0" is a given size of zero. "12x" is
    // refused because strtof stops before the end.
    if (!size.empty()) {
        char* end = nullptr;
        const float v = std::strtof(size.c_str(), &end);
        if (!end || *end != 0 || !std::isfinite(v) || v < 0.0f || v > kMaxQuadSize) return out;
        out.sizeGiven = true;
        out.size = v;
    }
    const std::string effect = trim(fields[2]);
    const size_t d1 = effect.find('.');
    const size_t d2 = d1 == std::string::npos ? std::string::npos : effect.find('.', d1 + 1);
    // "fx.shockwave3d.ring" gives group "fx", name "ring" and kind 3; "fx.puff.a.tga" gives name
    // "a.tga" and kind 2. With fewer than two dots the kind stays 0 and the tag text alone
    // decides.
    if (d2 != std::string::npos) {
        out.effectGroup = effect.substr(0, d1);
        out.effectName = effect.substr(d2 + 1);
        out.effectKind = equal_nocase(effect.substr(d1 + 1, d2 - d1 - 1), "shockwave3d") ? 3 : 2;
    }
    const std::string raise = trim(fields[3]);
    out.raise = raise == "1";
    out.ok = !out.tagText.empty();
    return out;
}

// The lines of section name (any case), or false when the text has no such section.
static bool preset_section(const std::string& text, const char* name, std::vector<std::string>& lines) {
    bool inside = false, found = false;
    for (const std::string_view view : plat::text_lines(text)) {
        const std::string line(view);
        if (!inside) {
            const std::string t = trim(line);
            if (t.size() >= 2 && t.front() == '[' && t.back() == ']' && equal_nocase(t.substr(1, t.size() - 2), name)) {
                inside = found = true;
            }
            continue;
        }
        // An empty line, a new header or a leading space ends the section; a comment line does
        // not.
        if (line.empty() || line[0] == '[' || line[0] == ' ') break;
        if (line[0] == ';') continue;
        lines.push_back(line);
    }
    return found;
}

int zqModel::ApplyExplosionPreset(const std::string& presetText, const char* sectionName, int removeOld) {
    std::vector<std::string> lines;
    // Old tags are removed only after the section is found, so an unknown section name leaves the
    // model unchanged.
    if (!sectionName || !preset_section(presetText, sectionName, lines)) return 1;
    if (removeOld) RemoveExplosionTags();
    Vector3 mn, mx;
    GetWorldBox(mn, mx);
    const Vector3 extent = mx - mn;
    const float defaultSize = (std::fabs(extent.x) + std::fabs(extent.y) + std::fabs(extent.z)) / 3.0f;
    const char* myName = GetName();
    for (const std::string& text : lines) {
        const ExplosionPresetLine line = parse_preset_line(text);
        if (!line.ok) continue;
        // A line without a node name belongs to the root alone; otherwise each node would add its
        // own copy during the recursion.
        if (line.node.empty() ? parent != nullptr : !(myName && equal_nocase(line.node, myName))) continue;
        ModelTag tag;
        tag.type = TAG_ANIMATE;
        std::string tagText = line.tagText;
        if (!tag.Parse(tagText) || (tag.type != TAG_ANIMATE && tag.type != TAG_SINGLEFRAME)) continue;
        tag.effectKind = line.effectKind;
        if (line.effectKind) {
            copy_field(tag.text2, sizeof tag.text2, line.effectGroup);
            copy_field(tag.text, sizeof tag.text, line.effectName);
        }
        const float size = line.sizeGiven ? line.size : defaultSize;
        Vector3 c;
        if (line.node.empty()) {
            const auto r = [] { return static_cast<float>(EffectRand()); };
            c = Vector3(mn.x + r() * extent.x / 32767.0f, mn.y + r() * extent.y / 32767.0f,
                        mn.z + r() * extent.z / 32767.0f);
        } else {
            Vector3 a, b;
            GetMeshBox(a, b);
            c = Vector3((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f);
        }
        // Raising sets the height outright and does not add to it: a size of 8 puts the quad at y
        // = 4.
        if (line.raise) c.y = size / 2.0f;
        const float h = size / 2.0f;
        tag.quad[0] = c + Vector3(-h, 0, h);
        tag.quad[1] = c + Vector3(h, 0, h);
        tag.quad[2] = c + Vector3(h, 0, -h);
        tag.quad[3] = c + Vector3(-h, 0, -h);
        tag.pointCount = 4;
        tag.colour = kExplosionQuadColour;
        AddTag(tag);
    }
    for (int i = 0; i < childCount; ++i) children[i]->ApplyExplosionPreset(presetText, sectionName, removeOld);
    return 0;
}

int zqModel::RemoveExplosionTags() {
    // Going backwards keeps the indices still to be visited valid when a tag is removed.
    for (int i = tagCount - 1; i >= 0; --i) {
        const ModelTag* t = GetTag(i);
        if (!t || t->type != TAG_ANIMATE) continue;
        std::string text = t->Format();
        for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (text.find("xpl") != std::string::npos) RemoveTag(i);
    }
    return 0;
}

void zqModel::ResetBreakUp() {
    breakTime = tagClockOrigin = breakDelay = segmentStart = clockShift = 0;
    offset.SetZero();
    velocity.SetZero();
    spinAxis = Vector3(0, 1, 0);
    spinRate = 0.0f;
    gravity = 0.0f;
    opacity = 1.0f;
    for (ModelTag* t = tags; t; t = t->next) t->effectStarted = 0;
    for (int i = 0; i < childCount; ++i) children[i]->ResetBreakUp();
}

void zqModel::SetBreakUpGravity(float g) {
    gravity = g;
    for (int i = 0; i < childCount; ++i) children[i]->SetBreakUpGravity(g);
}

void zqModel::StartBreakUp() {
    if (parent) {
        // The delay is in milliseconds, 0 to 14999 for a draw that is not negative, and is
        // measured on the parent's clock.
        breakDelay = EffectRand() % 15000;
        spinRate = static_cast<float>(EffectRand() % 100 - 50);
        const float ax = static_cast<float>(EffectRand());
        const float ay = static_cast<float>(EffectRand());
        const float az = static_cast<float>(EffectRand());
        spinAxis = Vector3(ax, ay, az);
        if (spinAxis.Normalize() == 0.0f) spinAxis = Vector3(0, 1, 0);
        offset = centre - parent->centre;
        offset.w = 1.0f;
        Vector3 mn, mx;
        GetWorldBox(mn, mx);
        // A piece centred on its parent has no direction to fly in and stays where it is.
        velocity = offset;
        velocity.Normalize();
        velocity *= (mx - mn).Length();
        // With gravity the ground lies at y = 0, so a piece that starts below it is mirrored
        // above. The velocity was taken before this and keeps its direction.
        if (gravity != 0.0f && offset.y < 0.0f) offset.y = -offset.y;
    }
    int64_t m = 0;
    for (const ModelTag* t = tags; t; t = t->next)
        if (t->type == TAG_ANIMATE) m = std::min<int64_t>(m, t->delay);
    breakTime = 1;
    segmentStart = 0;
    // The earliest negative delay shifts the clock: a delay of -2 makes m = -2, clockShift 2000
    // and tagClockOrigin 2001. The extra 1 matches breakTime, which starts at 1 because 0 means
    // not broken.
    clockShift = -1000 * m;
    tagClockOrigin = clockShift + 1;
    for (int i = 0; i < childCount; ++i) children[i]->StartBreakUp();
}

void zqModel::AdvanceBreakUp(int64_t dtMs) {
    if (breakTime == 0) return;
    // A waiting piece also holds back its own children, since the walk ends here. The parent has
    // already added dtMs when this is tested.
    if (parent && parent->breakTime <= breakDelay) return;
    breakTime += dtMs;
    for (int i = 0; i < childCount; ++i) children[i]->AdvanceBreakUp(dtMs);
}

int zqModel::AnyPieceFlying() const {
    for (int i = 0; i < childCount; ++i) {
        const zqModel* c = children[i];
        // StartBreakUp sets breakTime to 1, so a piece still waiting for its delay counts as
        // flying.
        if ((c->breakTime > 0 && c->breakTime < kBreakUpFlightEnd) || c->AnyPieceFlying()) return 1;
    }
    return 0;
}

void zqModel::ApplyBreakUpMotion(Matrix4& e) {
    if (!parent || breakTime == 0 || parent->breakTime <= breakDelay) return;
    const float t = static_cast<float>(breakTime - segmentStart) * 0.001f;
    Vector3 p = offset + velocity * (t * 0.1f);
    if (gravity != 0.0f) {
        p.y -= gravity * t * t * 0.01f;
        // On reaching the ground a new segment starts from this point with half the speed and
        // spin. The tiny positive height keeps the next call at the same time from counting as
        // another landing.
        if (p.y <= 0.0f) {
            p.y = 0.00001f;
            offset = p;
            segmentStart = breakTime;
            velocity *= 0.5f;
            spinRate *= 0.5f;
        }
    }
    Matrix4 r;
    r.RotateAxis(spinAxis, t * spinRate);
    r.SetTranslation(p);
    e.PreMultiply(r);
    // The fade takes 30 seconds of the current segment: after 15 seconds the opacity is 0.5.
    opacity = std::clamp(1.0f - t / 30.0f, 0.0f, 1.0f);
}
