// Special-effect presets: the temporary effects built from the dialogs, the preset file, and the
// preset save, preset use and explosion preset dialogs.
#include "studio/EffectPresets.h"

#include <algorithm>
#include <cctype>
#include <istream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string_view>

#include "gfx/gfxdebug.h"
#include "gfx/zqModel.h"
#include "gfx/zqSpecialFX.h"
#include "platform/appkit/appkit.h"
#include "platform/file_read.h"
#include "platform/fs.h"
#include "platform/profile.h"
#include "platform/text_lines.h"
#include "studio/studio_files.h"
#include "studio/zqStudio.h"

namespace appkit = plat::appkit;

ParamFile PresetDatabase;

namespace {

std::string start_file(const char* name) { return StartFolder.empty() ? std::string(name) : StartFolder + "/" + name; }

bool same_text(const std::string& a, const std::string& b) { return ParamEntry(a).NameEquals(b); }

// A segment count as the dialogs take it (a value set before the range was known is held to it).
int segments(int n) { return std::clamp(n, 1, kMaxEffectSegments); }

const char* texture_of(const EffectSettingsDialog& d, int id) { return d.Name(id).c_str(); }

// The dialogs' control ids the presets read.
namespace id {
constexpr int kFile = 1081, kFlareFile = 1089, kShockTex1 = 1111, kShockTex2 = 1109, kSpray = 1111, kSplat = 1109;
}

// A bolt from the origin to the origin. The preset has no model to take a length from, so it
// keeps the dialog's thickness, spread and animation strength as they are; the decay speed is
// drawn between Min and Max.
std::unique_ptr<SpecialEffect> electricity(const EffectSettingsDialog& d, const EffectPlace& at) {
    const auto r = [] { return static_cast<float>(EffectRand()); };
    ElectricityParams p;
    p.endPoint = Vector3(0, 0, 0);
    p.thickness = d.Float(1074);
    p.spread = d.Float(1077);
    p.animStrength = d.Float(1078);
    // The decay speed lies between Min and Max.
    const float lo = d.Float(1075), hi = d.Float(1076);
    p.alphaSpeed = lo + r() * (hi - lo) / 32767.0f;
    return std::make_unique<ElectricityEffect>(at.at, &p, BLEND_ADD_ALPHA, texture_of(d, id::kFile),
                                               EFFECT_ELECTRICITY);
}

std::unique_ptr<SpecialEffect> sparks(const EffectSettingsDialog& d, const EffectPlace& at) {
    SparksParams p;
    p.speed = d.Float(1072);
    p.size = d.Float(1083);
    p.variation = d.Float(1077);
    p.gravity = -d.Float(1084);
    return std::make_unique<SparksEffect>(DialogParticles(d), at.at, &p, BLEND_ADD_ALPHA,
                                          texture_of(d, id::kFile), EFFECT_SPARKS);
}

// "Laser 2", "Contrail 2" (particles) and "Armor".
std::unique_ptr<SpecialEffect> particle_sparks(const EffectSettingsDialog& d, bool armor, const EffectPlace& at) {
    SparksParams p;
    p.speed = d.Float(1072);
    p.size = d.Float(1083);
    p.decaySpeed = d.Float(1084);
    if (at.aimed) {
        p.useDirection = true;
        p.direction = at.end - at.at;
        p.direction.Normalize();
    }
    if (armor) {
        // Hits on armour spray every way at once.
        p.variation = 200.0f;
        p.birthRate = 1000.0f;
    } else {
        p.variation = d.Float(1077);
        p.birthRate = static_cast<float>(d.Int(1079));
        p.colorify = d.Int(1112) != 0;
    }
    return std::make_unique<SparksEffect>(DialogParticles(d), at.at, &p, BLEND_ADD_ALPHA,
                                          texture_of(d, id::kFile), EFFECT_SPARKS);
}

// "Laser 1" and "Contrail 1": a beam one tag vector long along +Z.
std::unique_ptr<SpecialEffect> laser(const EffectSettingsDialog& d, bool contrail, const EffectPlace& at) {
    LaserParams p;
    p.endPoint = at.end;
    p.startAlphaSpeed = d.Float(1087);
    p.endAlphaSpeed = d.Float(1077);
    p.scrollSpeed = d.Float(1085);
    p.tiling = d.Float(1086);
    p.thickness = d.Float(1074);
    if (d.Int(1115)) p.flareTexture = d.Name(id::kFlareFile);
    if (contrail) p.fadeFlare = d.Int(1160) != 0;
    return std::make_unique<LaserEffect>(at.at, &p, BLEND_ADD_ALPHA, texture_of(d, id::kFile), EFFECT_LASER);
}

std::unique_ptr<SpecialEffect> smoke(const EffectSettingsDialog& d, const EffectPlace& at) {
    SmokeParams p;
    p.scaleSpeed = d.Float(1121);
    p.energySpeed = d.Float(1127);
    p.initSizeMin = d.Float(1122);
    p.initSizeMax = d.Float(1123);
    p.initEnergyMin = d.Float(1125);
    p.initEnergyMax = d.Float(1124);
    p.windDistortion = d.Float(1086);
    const float speed = d.Float(1072);
    p.windDirection = Vector3(0.0f, 0.5f * speed, 0.0f);  // the smoke rises
    return std::make_unique<SmokeEffect>(DialogParticles(d), at.at, &p, BLEND_ALPHA_BLEND,
                                         texture_of(d, id::kFile), EFFECT_SMOKE);
}

std::unique_ptr<SpecialEffect> shock_wave(const EffectSettingsDialog& d, const EffectPlace& at) {
    ShockWaveParams p;
    p.innerAlphaSpeed = d.Float(1088);
    p.outerAlphaSpeed = d.Float(1091);
    p.innerAlpha = d.Float(1089);
    p.outerAlpha = d.Float(1092);
    p.innerScaleSpeed = d.Float(1090);
    p.outerScaleSpeed = d.Float(1093);
    p.segments = segments(d.Int(1094));
    p.uSpeed = d.Float(1095);
    p.vSpeed = d.Float(1096);
    p.textureTiling = static_cast<float>(d.Int(1086));
    p.secUSpeed = d.Float(1099);
    p.secVSpeed = d.Float(1100);
    p.secondTiling = static_cast<float>(d.Int(1087));
    if (d.Int(1104)) p.secondTexture = d.Name(id::kShockTex2);
    return std::make_unique<ShockWaveEffect>(at.at, &p, BLEND_ADD_ALPHA, texture_of(d, id::kShockTex1),
                                             EFFECT_SHOCKWAVE);
}

std::unique_ptr<SpecialEffect> shock_shell(const EffectSettingsDialog& d, const EffectPlace& at) {
    ShockWave3DParams p;
    p.alphaSpeed = d.Float(1091);
    p.startAlpha = d.Float(1092);
    p.uSegs = segments(d.Int(1094));
    p.vSegs = segments(d.Int(1103));
    p.uScrollSpeed = d.Float(1095);
    p.vScrollSpeed = d.Float(1096);
    p.scrollFX = d.Int(1108) != 0;
    p.secUScrollSpeed = d.Float(1099);
    p.secVScrollSpeed = d.Float(1100);
    p.secScrollFX = d.Int(1110) != 0;
    if (d.Int(1104)) p.secondTexture = d.Name(id::kShockTex2);
    p.radius = d.Float(1105);
    p.radiusSpeed = d.Float(1106);
    p.backfaceCull = d.Int(1107) != 0;
    return std::make_unique<ShockWave3DEffect>(at.at, &p, BLEND_ADD_ALPHA, texture_of(d, id::kShockTex1),
                                               EFFECT_SHOCKWAVE3D);
}

// The hyper-jump ring round an empty box: its radius and particle size come out 0; "Transport"
// turns it in the horizontal plane, drifting up, instead of about the long axis.
std::unique_ptr<SpecialEffect> hyper_jump(const EffectSettingsDialog& d, const EffectPlace& at) {
    SparkRingParams p;
    p.radius = 0.0f;
    p.size = 0.2f * p.radius;
    p.decaySpeed = d.Float(1084);
    p.colorify = d.Int(1112) != 0;
    if (d.Int(1120)) {
        p.axis0 = Vector3(1, 0, 0);
        p.axis1 = Vector3(0, 0, 1);
        p.moveAxis = Vector3(0, 1, 0);
    }
    return std::make_unique<SparkRingEffect>(DialogParticles(d), at.at, &p, BLEND_ADD_ALPHA,
                                             texture_of(d, id::kFile), EFFECT_SPARKRING);
}

std::unique_ptr<SpecialEffect> blood(const EffectSettingsDialog& d, const EffectPlace& at) {
    BloodParams p;
    p.size = d.Float(1128);
    p.speed = d.Float(1072);
    p.variation = d.Float(1129);
    p.birthRate = d.Float(1097);
    p.gravity = -d.Float(1084);
    p.splatTexture = d.Name(id::kSplat);
    p.splat.lifeTime = d.Float(1130);
    p.splat.fadeSpeed = d.Float(1131);
    p.splat.size = d.Float(1132);
    return std::make_unique<BloodEffect>(DialogParticles(d), at.at, &p, BLEND_ALPHA_BLEND,
                                         texture_of(d, id::kSpray), EFFECT_BLOOD);
}

std::unique_ptr<SpecialEffect> decal(const EffectSettingsDialog& d, const EffectPlace&) {
    AnimationParams p;
    p.lifetime = d.Float(1147);
    p.decayTime = d.Float(1084);
    p.size = d.Float(1149);
    p.fps = d.Float(1150);
    p.loop = d.Int(1148) != 0;
    p.centre = Vector3(d.Float(1151), d.Float(1153), d.Float(1154));
    p.plane0 = Vector3(d.Float(1155), d.Float(1156), d.Float(1157));
    p.plane1 = Vector3(d.Float(1158), d.Float(1159), d.Float(1160));
    return std::make_unique<AnimationEffect>(&p, d.Int(1161) ? BLEND_ADD_ALPHA : BLEND_ALPHA_BLEND,
                                             texture_of(d, id::kFile));
}

}  // namespace

const SfxPresetKind kSfxPresetKinds[kSfxPresetKindCount] = {
    {"Electricity", "Electricity", EFFECT_ELECTRICITY, FX_ELECTRICITY},
    {"Sparks", "Sparks", EFFECT_SPARKS, FX_SPARKS},
    {"Laser 1", "Laser", EFFECT_LASER, FX_LASER},
    {"Laser 2", "Sparks", EFFECT_SPARKS, FX_LASER_PARTICLES},
    {"Contrail 1", "Laser", EFFECT_LASER, FX_CONTRAIL_BITMAP},
    {"Contrail 2", "Sparks", EFFECT_SPARKS, FX_CONTRAIL_PARTICLES},
    {"Contrail 3", "Smoke", EFFECT_SMOKE, FX_CONTRAIL_SMOKE},
    {"Contrail 4", "Smoke", EFFECT_SMOKE, FX_CONTRAIL_DUST},
    {"Shockwave 2D", "ShockWave", EFFECT_SHOCKWAVE, FX_SHOCKWAVE},
    {"Shockwave 3D", "ShockWave3D", EFFECT_SHOCKWAVE3D, FX_SHOCKWAVE},
    {"Armor", "Sparks", EFFECT_SPARKS, FX_ARMOR},
    {"Hyperjump", "SparkRing", EFFECT_SPARKRING, FX_HYPERJUMP},
    {"Cloak", "Electricity", EFFECT_ELECTRICITY, FX_ELECTRICITY},
    {"Blood", "Blood", EFFECT_BLOOD, FX_BLOOD},
    {"Decal", "Decal", EFFECT_DECAL, FX_DECAL},
};

std::string PresetFilePath() { return start_file("kvlsfx.ini"); }
std::string ExplosionFilePath() { return start_file("kvlxpl.ini"); }

bool ReadPresetFile() { return ParamFileLoad(PresetFilePath()); }

std::unique_ptr<SpecialEffect> BuildDialogEffect(int kind, const EffectPlace& at) {
    if (kind < 0 || kind >= kSfxPresetKindCount) return nullptr;
    const EffectSettingsDialog& d = EffectDialog(kSfxPresetKinds[kind].values);
    switch (kind) {
    case SFX_ELECTRICITY:
    case SFX_CLOAK: return electricity(d, at);
    case SFX_SPARKS: return sparks(d, at);
    case SFX_LASER_BEAM: return laser(d, false, at);
    case SFX_CONTRAIL_BITMAP: return laser(d, true, at);
    case SFX_LASER_SPARKS:
    case SFX_CONTRAIL_SPARKS: return particle_sparks(d, false, at);
    case SFX_ARMOR: return particle_sparks(d, true, at);
    case SFX_CONTRAIL_SMOKE:
    case SFX_CONTRAIL_DUST: return smoke(d, at);
    case SFX_SHOCKWAVE_2D: return shock_wave(d, at);
    case SFX_SHOCKWAVE_3D: return shock_shell(d, at);
    case SFX_HYPERJUMP: return hyper_jump(d, at);
    case SFX_BLOOD: return blood(d, at);
    default: return decal(d, at);
    }
}

std::unique_ptr<SpecialEffect> BuildPresetEffect(int kind, EffectList& list, const EffectPlace& place) {
    if (kind < 0 || kind >= kSfxPresetKindCount) return nullptr;
    // Effects that start others (rings, blood splats) put them into the current list: this one.
    list.Add(new SpecialEffect(0, Vector3(0, 0, 0), BLEND_ADD_ALPHA, nullptr, EFFECT_MANUAL, 0));
    list.Clear();
    return BuildDialogEffect(kind, place);
}

namespace {

// The keys each entry's effect takes from its dialog (or sets itself, as "Armor" does); a preset
// it replaces keeps its stored values of every other key.
std::vector<std::string_view> dialog_keys(int kind) {
    switch (kind) {
    case SFX_ELECTRICITY:
    case SFX_CLOAK: return {"Texture", "Thickness", "Spread", "AnimStrength", "AlphaSpeed"};
    case SFX_SPARKS: return {"Texture", "NumParticles", "Speed", "Size", "Variation", "Gravity"};
    case SFX_LASER_BEAM:
        return {"Texture", "StartAlphaSpeed", "EndAlphaSpeed", "ScrollSpeed", "Tiling", "Thickness", "FlareTexture",
                "Length"};
    case SFX_CONTRAIL_BITMAP:
        return {"Texture", "StartAlphaSpeed", "EndAlphaSpeed", "ScrollSpeed", "Tiling", "Thickness", "FlareTexture",
                "FadeFlare", "Length"};
    case SFX_LASER_SPARKS:
    case SFX_CONTRAIL_SPARKS:
        return {"Texture", "NumParticles", "BirthRate", "Colorify", "Speed", "Size", "Variation", "DecaySpeed"};
    case SFX_ARMOR: return {"Texture", "NumParticles", "Speed", "Size", "DecaySpeed", "Variation", "BirthRate"};
    case SFX_CONTRAIL_SMOKE:
    case SFX_CONTRAIL_DUST:
        return {"Texture", "NumParticles", "ScaleSpeed", "EnergySpeed", "InitSizeMin", "InitSizeMax",
                "InitEnergyMin", "InitEnergyMax", "WindDistortion", "WindDirection"};
    case SFX_SHOCKWAVE_2D:
        return {"Texture", "InnerAlphaSpeed", "OuterAlphaSpeed", "InnerAlpha", "OuterAlpha", "InnerScaleSpeed",
                "OuterScaleSpeed", "NRSegments", "uSpeed", "vSpeed", "TextureTiling", "secUSpeed", "secVSpeed",
                "SecondTiling", "SecondTexture"};
    case SFX_SHOCKWAVE_3D:
        return {"Texture", "AlphaSpeed", "StartAlpha", "nrUSegs", "nrVSegs", "uScrollSpeed", "vScrollSpeed",
                "ScrollFX", "secUScrollSpeed", "secVScrollSpeed", "secScrollFX", "SecondTexture", "Radius",
                "RadiusSpeed", "BackfaceCull"};
    case SFX_HYPERJUMP: return {"Texture", "NumParticles", "DecaySpeed", "Colorify", "Axis0", "Axis1", "MoveAxis"};
    case SFX_BLOOD:
        return {"Texture", "NumParticles", "Size", "Speed", "Variation", "BirthRate", "Gravity", "SplatTexture"};
    case SFX_DECAL:
        return {"Texture", "BlendMode", "LifeTime", "DecayTime", "Size", "Plane0", "Plane1", "Center", "FPS", "Loop"};
    default: return {};
    }
}

bool is_beam_kind(int kind) { return kind == SFX_LASER_BEAM || kind == SFX_CONTRAIL_BITMAP; }

// The first tag of a kind in a model tree (the node's own tags before its children's).
const ModelTag* first_tag(const zqModel* node, int type) {
    if (!node) return nullptr;
    for (const ModelTag* t = node->tags; t; t = t->next)
        if (t->type == type) return t;
    for (int i = 0; i < node->GetChildCount(); ++i)
        if (const ModelTag* t = first_tag(node->GetChild(i), type)) return t;
    return nullptr;
}

void remove_key(ParamSection& section, std::string_view key) {
    std::erase_if(section.values, [&](const std::unique_ptr<ParamValue>& v) { return v->NameEquals(key); });
}

}  // namespace

bool PresetBeamPlace(int kind, const zqModel* model, EffectPlace& place) {
    if (!is_beam_kind(kind)) return false;
    const ModelTag* tag = first_tag(model, kind == SFX_LASER_BEAM ? TAG_GUN : TAG_CONTRAIL);
    if (!tag) return false;
    Vector3 d = tag->quad[1] - tag->quad[0];
    if (d.Length() <= 0.0f) return false;
    d.Normalize();
    // As the view makes a tag's beam: the dialog's multiple of the tag's direction.
    place.at = Vector3(0, 0, 0);
    place.end = d * EffectDialog(kSfxPresetKinds[kind].values).Float(1083);
    return true;
}

int StorePreset(int kind, const std::string& model, const std::string& preset, const zqModel* sceneModel) {
    if (kind < 0 || kind >= kSfxPresetKindCount) return -1;
    const char* type = kSfxPresetKinds[kind].fxName;
    // The values the preset holds now, for the keys the dialog does not set.
    std::vector<std::pair<std::string, std::string>> stored;
    if (const ParamSection* old = PresetDatabase.FindSection(model.c_str(), type, preset.c_str()))
        for (const auto& v : old->values) stored.emplace_back(v->name, v->value);
    EffectPlace place;
    const bool measured = PresetBeamPlace(kind, sceneModel, place);
    int result = -1;
    bool flare = false;
    {
        EffectList scratch;  // the temporary effect's companions end with it
        std::unique_ptr<SpecialEffect> effect = BuildPresetEffect(kind, scratch, place);
        if (effect) result = effect->SaveParams(model.c_str(), preset.c_str());
        if (const auto* beam = dynamic_cast<const LaserEffect*>(effect.get())) flare = !beam->params.flareTexture.empty();
        effect.reset();
    }
    ParamSection* section = PresetDatabase.FindSection(model.c_str(), type, preset.c_str());
    if (result != 0 || !section) return result;
    if (is_beam_kind(kind)) {
        // A beam without a tag has no length of its own: the preset keeps the one it has (none
        // for a new one). No flare is no key.
        if (!measured) remove_key(*section, "Length");
        if (!flare) remove_key(*section, "FlareTexture");
    }
    const std::vector<std::string_view> shown = dialog_keys(kind);
    for (const auto& [key, value] : stored) {
        const bool fromDialog = std::any_of(shown.begin(), shown.end(), [&](std::string_view k) {
            return ParamEntry(key).NameEquals(k) && !(k == "Length" && !measured);
        });
        if (!fromDialog) PresetDatabase.SetString(section, key.c_str(), value.c_str());
    }
    return 0;
}

int EffectPresetWriter(std::ostream& out) { return WriteParamFile(out, "\r\n"); }

namespace {

// One line of a preset file: its text and its own line end ("\r\n", "\n", "\r" or "" for a last
// line without one).
struct FileLine {
    std::string_view text, end;
};

// The lines as every reader takes them (plat::text_lines), each with the end it has in the file.
std::vector<FileLine> split_lines(std::string_view file) {
    std::vector<FileLine> lines;
    for (const std::string_view text : plat::text_lines(file)) {
        const size_t end = static_cast<size_t>(text.data() - file.data()) + text.size();
        lines.push_back({text, file.substr(end, plat::text_line_end_after(file, end) - end)});
    }
    return lines;
}

bool blank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
}

// A section of the file as the reader takes it: its header line and the lines up to the next
// line that begins with "[".
struct FileSection {
    size_t header = 0, end = 0;
    std::string_view model, type, preset;
};

std::vector<FileSection> file_sections(const std::vector<FileLine>& lines) {
    std::vector<FileSection> sections;
    for (size_t i = 0; i < lines.size();) {
        FileSection s;
        if (!ParamFileHeader(lines[i].text, s.model, s.type, s.preset)) {
            ++i;
            continue;
        }
        s.header = i++;
        while (i < lines.size() && (lines[i].text.empty() || lines[i].text[0] != '[')) ++i;
        s.end = i;
        sections.push_back(s);
    }
    return sections;
}

// Where a new section goes after an existing one: after its last line that is neither blank nor
// a comment and the blank lines right after that (comments before the next header stay with it).
size_t after_section(const std::vector<FileLine>& lines, const FileSection& s) {
    size_t last = s.header;
    for (size_t i = s.header + 1; i < s.end; ++i)
        if (!blank(lines[i].text) && lines[i].text[0] != ';') last = i;
    size_t at = last + 1;
    while (at < s.end && blank(lines[at].text)) ++at;
    return at;
}

}  // namespace

std::string PresetFileWithSection(const std::string& file, const std::string& model, const std::string& type,
                                  const std::string& preset) {
    const ParamCategory* category = nullptr;
    for (const auto& c : ParamFile::Categories())
        if (c->NameEquals(model)) category = c.get();
    const ParamGroup* group = category ? category->Find(type) : nullptr;
    const ParamSection* section = group ? group->Find(preset) : nullptr;
    if (!section) return file;
    const std::vector<FileLine> lines = split_lines(file);
    // New lines end as the file's first line does; a file without line ends gets CR LF.
    const std::string eol(lines.empty() || lines[0].end.empty() ? std::string_view("\r\n") : lines[0].end);
    std::vector<std::string> out;  // the new text of each line, its line end included
    for (const FileLine& l : lines) out.emplace_back(std::string(l.text) + std::string(l.end));
    std::vector<std::vector<std::string>> inserted(lines.size() + 1);  // lines put in before line i

    const std::vector<FileSection> sections = file_sections(lines);
    auto same = [](std::string_view a, const std::string& b) { return ParamEntry(std::string(a)).NameEquals(b); };
    const FileSection* own = nullptr;  // the last section of these names (the reader merges them)
    const FileSection* sameType = nullptr;
    const FileSection* sameModel = nullptr;
    for (const FileSection& s : sections) {
        if (!same(s.model, model)) continue;
        sameModel = &s;
        if (!same(s.type, type)) continue;
        sameType = &s;
        if (same(s.preset, preset)) own = &s;
    }
    if (own) {
        // Calls visit(section, line, key) for each key line of every section of these names.
        auto each_key_line = [&](const auto& visit) {
            for (const FileSection& s : sections) {
                if (!same(s.model, model) || !same(s.type, type) || !same(s.preset, preset)) continue;
                for (size_t i = s.header + 1; i < s.end; ++i) {
                    const std::string_view t = lines[i].text;
                    const size_t eq = t.find('=');
                    if (t.empty() || t[0] == ';' || eq == std::string_view::npos) continue;
                    std::string key, value;
                    if (ParamFileKeyValue(t.substr(0, eq), t.substr(eq + 1), key, value)) visit(s, i, key);
                    else visit(s, i, std::string());
                }
            }
        };
        // A key line whose key the section no longer holds goes.
        each_key_line([&](const FileSection&, size_t i, const std::string& key) {
            if (!key.empty() && !section->Find(key)) out[i].clear();
        });
        // A key set anew takes its value on the line the reader takes last, keeping the text up
        // to the value.
        for (const auto& v : section->values) {
            size_t found = lines.size();
            size_t lastKey = own->header;
            each_key_line([&](const FileSection& s, size_t i, const std::string& key) {
                if (&s == own) lastKey = i;
                if (!key.empty() && same(key, v->name)) found = i;
            });
            if (found < lines.size()) {
                const std::string_view t = lines[found].text;
                std::string key, value;
                ParamFileKeyValue(t.substr(0, t.find('=')), t.substr(t.find('=') + 1), key, value);
                if (value == v->value) continue;
                size_t keep = t.find('=') + 1;
                while (keep < t.size() && (t[keep] == ' ' || t[keep] == '\t')) ++keep;
                out[found] = std::string(t.substr(0, keep)) + v->value + std::string(lines[found].end);
            } else {
                inserted[lastKey + 1].push_back(v->name + "=" + v->value);
            }
        }
    } else {
        const size_t at = sameType ? after_section(lines, *sameType)
                          : sameModel ? after_section(lines, *sameModel)
                                      : lines.size();
        std::vector<std::string>& add = inserted[at];
        if (at > 0 && !blank(lines[at - 1].text)) add.emplace_back();  // a blank line between sections
        add.push_back("[" + category->name + "." + group->name + "." + section->name + "]");  // as first spelt
        for (const auto& v : section->values) add.push_back(v->name + "=" + v->value);
        add.emplace_back();
    }

    std::string text;
    for (size_t i = 0; i <= lines.size(); ++i) {
        if (!inserted[i].empty()) {
            // A last line without a line end gets one before the new lines.
            if (i > 0 && lines[i - 1].end.empty()) text += eol;
            for (const std::string& l : inserted[i]) text += l + eol;
        }
        if (i < lines.size()) text += out[i];
    }
    return text;
}

// --- SFX Preset Save ---

SfxPresetSaveDialog::SfxPresetSaveDialog() : Dialog("SFX Preset Save") {
    AddList(kKind, "Save/Load Preset of", [this] { KindChosen(); });
    SetDropDown(kKind);
    for (int k = 0; k < kSfxPresetKindCount; ++k) ListAdd(kKind, kSfxPresetKinds[k].entry, k);
    AddTree(kTree, "", [this] { TreeItemChosen(); });
    AddText(kModel, "Model Name", &model);
    AddText(kFx, "FX Name", &fx);
    EnableItem(kFx, false);
    AddText(kPreset, "Preset Name", &preset);
    AddButton(kSave, "Save", [this] { Save(); });
    AddStatic(kSaved, "");
}

bool SfxPresetSaveDialog::Store() {
    const int chosen = ListChosen(kKind);
    if (chosen >= 0) kind = chosen;
    return UpdateData(true);
}

void SfxPresetSaveDialog::Load() {
    ListChoose(kKind, kind);
    UpdateData(false);
}

bool SfxPresetSaveDialog::OnInitDialog() {
    ReadPresetFile();
    SetItemText(kSaved, "");
    Dialog::OnInitDialog();
    Load();
    PresetTreeFill();
    return true;
}

void SfxPresetSaveDialog::PresetTreeFill() {
    TreeReset(kTree);
    for (const auto& c : ParamFile::Categories()) {
        const int m = TreeInsert(kTree, -1, c->name);
        for (const auto& g : c->groups) {
            const int t = TreeInsert(kTree, m, g->name);
            for (const auto& s : g->sections) TreeInsert(kTree, t, s->name);
        }
    }
}

void SfxPresetSaveDialog::TreeItemChosen() {
    Store();
    std::vector<std::string> path;  // the selection, then its ancestors
    const std::vector<TreeItem>* items = TreeItems(kTree);
    for (int item = Dialog::TreeSelected(kTree); items && item >= 0 && path.size() < 3;
         item = (*items)[static_cast<size_t>(item)].parent)
        path.push_back((*items)[static_cast<size_t>(item)].text);
    std::reverse(path.begin(), path.end());
    model.clear();
    fx.clear();
    preset.clear();
    if (path.size() > 0) model = path[0];
    if (path.size() > 1) fx = path[1];
    if (path.size() > 2) preset = path[2];
    // The list follows the effect type shown, so that Save stores the kind the fields name: the
    // entry chosen stays when it saves that type, else the first entry that does is chosen.
    if (!fx.empty() && (kind < 0 || kind >= kSfxPresetKindCount || !same_text(kSfxPresetKinds[kind].fxName, fx)))
        for (int k = 0; k < kSfxPresetKindCount; ++k)
            if (same_text(kSfxPresetKinds[k].fxName, fx)) {
                kind = k;
                break;
            }
    Load();
}

void SfxPresetSaveDialog::KindChosen() {
    Store();
    if (kind >= 0 && kind < kSfxPresetKindCount) fx = kSfxPresetKinds[kind].fxName;
    Load();
}

bool SfxPresetSaveDialog::Save() {
    Store();
    // A refused save leaves no "Saved" line of an earlier one.
    SetItemText(kSaved, "");
    if (preset.empty() || model.empty()) {
        appkit::MessageBox(kPresetNamesMissing);
        return false;
    }
    const std::string type = kind >= 0 && kind < kSfxPresetKindCount ? kSfxPresetKinds[kind].fxName : "";
    const std::string full = model + "." + type + "." + preset;
    // The tree's names only fill the fields: the dialog's values are what Save writes, so an
    // existing preset loses its own values only when the user says so.
    if (PresetDatabase.FindSection(model.c_str(), type.c_str(), preset.c_str()) &&
        appkit::MessageBox("Preset " + full + " exists. Replace its values?", Title(), appkit::MB_YESNO) != appkit::IDYES)
        return false;
    // From here a refusal takes the database back to the file, which holds no trace of this save.
    auto refuse = [](const std::string& message) {
        ReadPresetFile();
        appkit::MessageBox(message);
        return false;
    };
    if (StorePreset(kind, model, preset, sceneModel) != 0) return refuse(kPresetNamesRefused);
    // Only the saved section changes in the file: every other byte, the file's line ends
    // included, stays as it is on disk now.
    const std::string path = PresetFilePath();
    std::string file, error;
    // Read with the readers' own limit: a file they refuse as too large gets nothing added that
    // could never be read back.
    if (plat::fs_exists(path) &&
        plat::fs_read_plain_file(path, plat::kSettingsFileLimit, file, &error) != plat::FileRead::ok)
        return refuse("Can't read file " + path + ": " + error);
    // A file in UTF-16 would get a section in another encoding: it is refused as the game's
    // settings file is, and stays as it is.
    if (plat::text_is_utf16(file)) return refuse("Can't write file " + path + ": " + plat::kUtf16Refused);
    const std::string written = PresetFileWithSection(file, model, type, preset);
    if (written.size() > plat::kSettingsFileLimit)
        return refuse("Can't write file " + path + ": the preset would make it too large (" +
                      std::to_string(written.size()) + " bytes; at most " + std::to_string(plat::kSettingsFileLimit) +
                      " are read)");
    if (!studio_write_file(path, written, error)) return refuse("Can't write file " + path + ": " + error);
    GfxLog.Write("Preset saved: " + full);
    SetItemText(kSaved, "Saved " + full);
    return true;
}

// --- Use SFX Preset ---

UseSfxPresetDialog::UseSfxPresetDialog() : Dialog("Use SFX Preset") {
    AddCheck(kUse, "Use SFX Pesets", &use);
    AddText(kModel, "", &modelName);
}

UseSfxPresetDialog& UseSfxPreset() {
    static auto* dialog = new UseSfxPresetDialog();  // never destroyed (see EffectDialog)
    return *dialog;
}

bool UseSfxPresetDialog::OnInitDialog() {
    // The list shows the database as it was; the file is read again after it is filled.
    std::vector<std::string> names;
    for (const auto& c : ParamFile::Categories()) names.push_back(c->name);
    size_t at = 0;
    for (size_t k = 0; k < names.size(); ++k)
        if (same_text(names[k], modelName)) {
            at = k;
            break;
        }
    SetChoices(kModel, names);
    ReadPresetFile();
    Dialog::OnInitDialog();
    if (at < names.size()) SetItemText(kModel, names[at]);
    return true;
}

// --- Xplosion Preset ---

std::optional<std::string> ReadExplosionFile() {
    const std::string path = ExplosionFilePath();
    std::string text, why;
    const plat::FileRead read = plat::fs_read_plain_file(path, plat::kSettingsFileLimit, text, &why);
    // A file in UTF-16 would show no preset: it is named.
    if (read == plat::FileRead::ok && plat::text_is_utf16(text)) {
        appkit::MessageBox("Can't open file " + path + ": " + plat::kUtf16Refused);
        return std::nullopt;
    }
    if (read != plat::FileRead::ok) {
        appkit::MessageBox("Can't open file " + path + (read == plat::FileRead::missing ? "" : ": " + why));
        return std::nullopt;
    }
    return text;
}

std::vector<std::string> ExplosionPresetNames(std::string_view text) {
    std::vector<std::string> names;
    for (const std::string_view line : plat::text_lines(text)) {
        size_t a = 0;
        while (a < line.size() && std::isspace(static_cast<unsigned char>(line[a]))) ++a;
        if (a >= line.size() || line[a] != '[') continue;
        const size_t close = line.find(']', a + 1);
        if (close == std::string_view::npos) continue;
        names.emplace_back(line.substr(a + 1, close - a - 1));
    }
    std::stable_sort(names.begin(), names.end(), [](const std::string& x, const std::string& y) {
        return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), [](char p, char q) {
            return std::tolower(static_cast<unsigned char>(p)) < std::tolower(static_cast<unsigned char>(q));
        });
    });
    return names;
}

XplosionPresetDialog::XplosionPresetDialog() : Dialog("Xplosion Preset") {
    AddList(kList, "Preset Name", {});
    AddCheck(kRemove, "Remove Xpl", &remove);
}

bool XplosionPresetDialog::OnInitDialog() {
    Dialog::OnInitDialog();
    ListReset(kList);
    const std::optional<std::string> text = ReadExplosionFile();
    if (!text) return true;
    for (const std::string& n : ExplosionPresetNames(*text)) {
        ListAdd(kList, n, 0);
        GfxLog.Write("Xplosion Preset: " + n);
    }
    return true;
}

void XplosionPresetDialog::OnOK() {
    const Control* c = FindControl(kList);
    const int line = ListChosen(kList);
    name = c && line >= 0 && line < static_cast<int>(c->lines.size()) ? c->lines[static_cast<size_t>(line)] : "";
    Dialog::OnOK();
}
