// pte.cfg: the two-pass reader of the terrain configuration text.
//
// Pass 1 counts the sections so that the tables are sized once; pass 2 reads the same text
// again and fills one record per section. [include] continues reading in another file until
// its [end] line (or its end); includes may nest up to kMaxIncludeDepth files deep.
#include <cctype>
#include <climits>
#include <cstdlib>

#include "platform/profile.h"
#include "terrain/pte.h"
#include "terrain/ptestream.h"
#include "terrain/ptetext.h"

namespace {

using ptetext::content_of;
using ptetext::trim;
using ptetext::value_of;

// Turns the configuration text into the tables of a PteConfig. pteParseConfig runs walk twice over
// the same stream: the first run only counts section lines by kind, the second hands each section
// to the reader function for its kind, which fills the next pre-sized record. Walk and the section
// readers share one CfgReader, a stack of open files with line numbers, so a section reader must
// leave the position on the next section line for walk to find. Section does that by stepping back
// over the line that ended it. Bad input leaves through pteFatalError; no function here returns an
// error code.
constexpr size_t kMaxIncludeDepth = 8;

// A configuration text in UTF-16 would read as tables without a section: it is named instead.
void refuse_utf16(const TerrainStream* s, const std::string& name) {
    // Only text held in memory (no s->file) is examined. The view borrows the stream's buffer and
    // does not move the read position.
    if (!s || s->file) return;
    const std::string_view text(reinterpret_cast<const char*>(s->buffer.data()), s->buffer.size());
    if (plat::text_is_utf16(text)) pteFatalError("pteParseCfg(): " + name + ": " + plat::kUtf16Refused);
}

// The files being read, innermost last, with the line number of each.
class CfgReader {
public:
    CfgReader(TerrainStream* main, std::string name, PteIncludeOpener open) : open_(open) {
        refuse_utf16(main, name);
        files_.push_back({main, std::move(name), 0});
    }
    // Closes the included files still open, which happens when the exception thrown by
    // pteFatalError leaves walk in the middle of an include.
    ~CfgReader() {
        while (files_.size() > 1) pop();
    }
    // A copy would hold the same included streams and close them a second time.
    CfgReader(const CfgReader&) = delete;
    CfgReader& operator=(const CfgReader&) = delete;

    struct Mark {
        long pos = 0;
        int line = 0;
    };

    // The next raw line of the current file; false at its end.
    bool read(std::string& line) {
        File& f = files_.back();
        if (!MFSfgetline(f.stream, line)) return false;
        ++f.line;
        return true;
    }
    Mark mark() const {
        Mark m;
        MFSfgetpos(files_.back().stream, &m.pos);
        m.line = files_.back().line;
        return m;
    }
    // The line number goes back with the position; otherwise a line read twice would count twice
    // and later messages would name the wrong line. The mark must come from the file that is
    // innermost now.
    void reset(const Mark& m) {
        MFSfsetpos(files_.back().stream, &m.pos);
        files_.back().line = m.line;
    }
    bool included() const { return files_.size() > 1; }
    // Callers check included() or the stack size first: popping the main file would close the
    // caller's stream and leave files_ empty for the next read.
    void pop() {
        MFSfclose(files_.back().stream);
        files_.pop_back();
    }
    // "pte.cfg, line 7"
    std::string where() const { return files_.back().name + ", line " + std::to_string(files_.back().line); }

    // The [include] directive whose line was just read (pass names the pass in messages).
    void include(const char* pass) {
        std::string line;
        // The file name must stand on the very next line. A blank or comment line is not skipped
        // there; it is refused below for lack of an '='.
        if (!read(line)) pteFatalError("Invalid [include] directive");
        if (size_t cut = line.find(';'); cut != std::string::npos) line.erase(cut);
        const size_t eq = line.find('=');
        if (eq == std::string::npos) pteFatalError("Invalid [include] directive (" + where() + ")");
        std::string name = ptetext::trim(line.substr(eq + 1));
        // The extension is looked for anywhere in the name and in lower case only: "desert"
        // becomes "desert.cfg", "desert.ini" stays as it is, "DESERT.CFG" becomes
        // "DESERT.CFG.cfg".
        if (name.find(".cfg") == std::string::npos && name.find(".ini") == std::string::npos) name += ".cfg";
        // files_ counts the main file too, so eight nested includes make a size of 9 and the next
        // one is refused before it is opened. This also stops a file that includes itself.
        if (files_.size() > kMaxIncludeDepth)
            pteFatalError(std::string(pass) + "(): [include] nested too deeply (" + where() + ")");
        TerrainStream* s = open_(name.c_str());
        if (!s) pteFatalError(std::string(pass) + "(): Cannot open included file");
        refuse_utf16(s, name);
        files_.push_back({s, name, 0});
    }

private:
    struct File {
        TerrainStream* stream;
        std::string name;
        int line;
    };
    std::vector<File> files_;
    PteIncludeOpener open_;
};

// A key is matched anywhere in the line, not just at its start, and case matters. The readers test
// their keys with separate ifs, so one line can fill more than one field.
bool contains(const std::string& line, const char* key) { return line.find(key) != std::string::npos; }
// The brackets count anywhere in the line and in either order, so a value holding both, such as
// "name=a[1]", ends its section.
bool is_section_line(const std::string& line) { return contains(line, "[") && contains(line, "]"); }

std::string lower(std::string s) {
    // The step through unsigned char is needed because tolower is undefined for negative values
    // other than EOF, which a plain char above 127 can be.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The leading decimal integer of a text (blanks skipped, 0 when none), held within 32 bits.
int32_t to_int(const std::string& text) {
    const char* p = text.c_str();
    while (*p == ' ' || *p == '\t') ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    // The cap keeps a long run of digits from overflowing v: it is never above 2^32 between steps,
    // which still lies outside 32 bits and is clamped below. "5000000000" gives INT32_MAX,
    // "-5000000000" gives INT32_MIN, "12abc" gives 12 and "abc" gives 0.
    long long v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + (*p - '0');
        if (v > 1LL << 32) v = 1LL << 32;
    }
    if (negative) v = -v;
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// Whether a text is one whole decimal integer (blanks around it allowed).
bool is_int(const std::string& text) {
    const std::string t = trim(text);
    // One sign is stepped over and at least one digit must follow, so "" and "-" fail. "1 2" and
    // "12abc" fail too, although to_int would take their leading number.
    size_t i = (!t.empty() && (t[0] == '-' || t[0] == '+')) ? 1 : 0;
    if (i == t.size()) return false;
    for (; i < t.size(); ++i)
        if (t[i] < '0' || t[i] > '9') return false;
    return true;
}

// Empty parts are kept and there is always at least one part: "a,,b" gives three, "" gives one
// empty part. Callers that allow repeated or trailing separators skip the empty ones themselves.
std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(sep, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

// The lines of one section. The section ends at the next line holding both '[' and ']' (which
// is then read again as the next section name) or at the end of the file.
class Section {
public:
    Section(CfgReader& reader, const char* owner) : reader_(reader), owner_(owner) {}

    // The position is marked before each read so that the line ending the section can be given
    // back to walk. [include] and [end] lines hold brackets too and end a section like any other,
    // so keys that follow an included file's directive belong to no record.
    bool next(std::string& line) {
        for (;;) {
            const CfgReader::Mark m = reader_.mark();
            // The end of an included file also ends the section; it does not run on in the
            // including file. ended_by_section_ stays false then, so the required keys go
            // unchecked.
            if (!reader_.read(line)) return false;
            if (!content_of(line)) continue;
            if (is_section_line(line)) {
                reader_.reset(m);
                ended_by_section_ = true;
                return false;
            }
            return true;
        }
    }
    // Required keys are checked only when another section follows.
    bool ended_by_section() const { return ended_by_section_; }
    CfgReader& reader() { return reader_; }

    // Names the line read last. Once next() has given a section line back, that is the line before
    // it, so checks made after the loop use refuse_at or a message without a place.
    [[noreturn]] void refuse(const std::string& what) { refuse_at(what, reader_.where()); }
    // The same, naming a line read earlier (where() of that line).
    [[noreturn]] void refuse_at(const std::string& what, const std::string& where) {
        pteFatalError(std::string(owner_) + "(): " + what + " (" + where + ")");
    }
    // The file and line of the line read last.
    std::string where() const { return reader_.where(); }
    // Stores a text of at most max characters.
    void text(std::string& field, const std::string& value, size_t max, const char* key) {
        if (value.size() > max) refuse(std::string(key) + " longer than " + std::to_string(max) + " characters");
        field = value;
    }

private:
    CfgReader& reader_;
    const char* owner_;
    bool ended_by_section_ = false;
};

void read_planet(Section& sec, PlanetDescriptor& p) {
    bool type = false;
    // The tile table gives height maps the values 0 to 15 only (16 up are map zones), so a type
    // with more maps could never show them; the section is refused at its end, where its type
    // name and its whole count are known, naming the first map= line too many.
    int maps = 0;
    std::string first_extra_map;
    std::string line;
    while (sec.next(line)) {
        const std::string v = value_of(line);
        if (contains(line, "type=")) {
            sec.text(p.type, v, kPteNameChars, "type=");
            type = true;
        }
        if (contains(line, "climate=")) {
            if (p.climates.size() == kPteMaxClimates) sec.refuse("more than 8 climate= entries");
            sec.text(p.climates.emplace_back(), v, kPteNameChars, "climate=");
        }
        if (contains(line, "map=")) {
            std::string name;
            sec.text(name, v, kPteShortNameChars, "map=");
            // Only the place of the 17th map= line is remembered; later ones are counted but not
            // stored. With 18 such lines the message says 18 height maps and points at the 17th.
            if (++maps == kPteMaxMaps + 1) first_extra_map = sec.where();
            if (p.maps.size() < kPteMaxMaps) p.maps.push_back(std::move(name));
        }
    }
    if (maps > static_cast<int>(kPteMaxMaps))
        sec.refuse_at("planet type " + p.type + " lists " + std::to_string(maps) + " height maps, at most " +
                          std::to_string(kPteMaxMaps) + " can be shown",
                      first_extra_map);
    if (sec.ended_by_section() && (!type || p.climates.empty() || p.maps.empty()))
        pteFatalError("ReadPlanet(): required cfg entry missing");
}

void read_region(Section& sec, PhysicalPlanet& p, const std::string& v) {
    // x1,y1,x2,y2,race,caste,skill,techlev,deflev[,name]
    std::vector<std::string> f;
    size_t start = 0;
    // Stops after nine values with start behind the ninth comma, so the name is all the remaining
    // text and may contain commas: "1,1,4,4,2,default,3,0,5,Old,North" gives the name "Old,North".
    // Without a ninth comma start becomes npos and the name stays empty.
    while (f.size() < 9) {
        const size_t at = v.find(',', start);
        f.push_back(v.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) {
            start = std::string::npos;
            break;
        }
        start = at + 1;
    }
    if (f.size() < 9) sec.refuse("region= needs nine values");
    RegionOverride r;
    r.x1 = to_int(f[0]);
    r.y1 = to_int(f[1]);
    r.x2 = to_int(f[2]);
    r.y2 = to_int(f[3]);
    // For race, techlev and deflev the word "default" takes the planet's value as read so far, so
    // zq_race=, techlev= and deflev= lines count here only when they stand above the region= line.
    auto value = [&](const std::string& field, int32_t def) { return trim(field) == "default" ? def : to_int(field); };
    r.zq_race = value(f[4], p.zq_race);
    r.zq_caste = value(f[5], -1);
    r.zq_skill = value(f[6], -1);
    r.techlev = value(f[7], p.techlev);
    r.deflev = value(f[8], p.deflev);
    if (start != std::string::npos) sec.text(r.name, v.substr(start), kPteRegionNameChars, "region name");
    p.regions.push_back(std::move(r));
}

void read_physical_planet(Section& sec, PhysicalPlanet& p) {
    static const struct {
        const char* word;
        int32_t bit;
    } kFlags[] = {{"floating_objects", kPteFloatingObjects}, {"no_air_objects", kPteNoAirObjects},
                  {"no_dynamic_objects", kPteNoDynamicObjects}, {"no_compound_objects", kPteNoCompoundObjects},
                  {"no_naval_objects", kPteNoNavalObjects}, {"no_autogen", kPteNoAutogen},
                  {"ag_regions_only", kPteAgRegionsOnly}};
    // One bit for each required key; kAll is their sum, 1+2+4+8+16+32+64 = 127. Keys without a bit
    // are optional.
    enum { kType = 1, kName = 2, kSize = 4, kDeflev = 8, kTechlev = 16, kSeed = 32, kFog = 64, kAll = 127 };
    int seen = 0;
    bool gbm = false, gbmpal = false;
    std::string line;
    while (sec.next(line)) {
        const std::string v = value_of(line);
        if (contains(line, "region=")) read_region(sec, p, v);
        if (contains(line, "flags=")) {
            bool known = false;
            // The whole value must be one word of the table, so several flags take several flags=
            // lines, whose bits add up. An unknown word is fatal here, whereas read_object passes
            // over it.
            for (const auto& f : kFlags) {
                if (v == f.word) {
                    p.flags |= f.bit;
                    known = true;
                }
            }
            if (!known) pteFatalError("ReadPPlanet() configuration error: invalid flag");
        }
        if (contains(line, "type=")) {
            sec.text(p.type, v, kPteNameChars, "type=");
            seen |= kType;
        }
        if (contains(line, "gbmstyle=")) p.gbmstyle = to_int(v);
        if (contains(line, "seed=")) {
            p.seed = to_int(v);
            seen |= kSeed;
        }
        if (contains(line, "zq_race=")) p.zq_race = to_int(v);
        if (contains(line, "fog=")) {
            p.fog = to_int(v);
            seen |= kFog;
        }
        if (contains(line, "name=")) {
            sec.text(p.name, v, kPteNameChars, "name=");
            seen |= kName;
        }
        if (contains(line, "gbm=")) {
            sec.text(p.gbm, v, kPteShortNameChars, "gbm=");
            gbm = true;
        }
        if (contains(line, "gbmpal=")) {
            sec.text(p.gbmpal, v, kPteShortNameChars, "gbmpal=");
            gbmpal = true;
        }
        if (contains(line, "size=")) {
            p.size = to_int(v);
            // 1052 x 2040000 = 2146080000 still fits a signed 32-bit integer; 1053 x 2040000 =
            // 2148120000 does not.
            if (p.size > kPteMaxPlanetSize)
                sec.refuse("size=" + std::to_string(p.size) + " is larger than " + std::to_string(kPteMaxPlanetSize) +
                           ", the largest planet the engine holds");
            seen |= kSize;
        }
        if (contains(line, "techlev=")) {
            p.techlev = to_int(v);
            seen |= kTechlev;
        }
        if (contains(line, "deflev=")) {
            p.deflev = to_int(v);
            seen |= kDeflev;
        }
        if (contains(line, "mzone=")) {
            if (p.zones.size() == kPteMaxZones) sec.refuse("more than 64 mzone= entries");
            const std::vector<std::string> f = split(v, ',');
            // Fields after the third are ignored.
            if (f.size() < 3) sec.refuse("mzone= needs a name, x and y");
            MapZone z;
            sec.text(z.name, f[0], kPteShortNameChars, "mzone= map name");
            z.x = to_int(f[1]);
            z.y = to_int(f[2]);
            p.zones.push_back(std::move(z));
        }
    }
    if (sec.ended_by_section()) {
        if (seen != kAll) pteFatalError("ReadPPlanet(): required cfg entry missing");
        if (gbm && !gbmpal) pteFatalError("ReadPPlanet(): required cfg entry missing (gbmpal)");
        // A gbmpal= given without gbm= is dropped here as well: both names become "default".
        if (!gbm) p.gbm = p.gbmpal = "default";
    } else if (!gbm) {
        p.gbm = "gbm";
    }
}

void read_climate(Section& sec, ClimateDescriptor& c) {
    static const char* const kBase[4] = {"rock=", "soil=", "vegetation=", "water="};
    int seen = 0;  // type, planet, palette, then the four base textures
    std::string line;
    while (sec.next(line)) {
        const std::string v = value_of(line);
        if (contains(line, "site=")) {
            const size_t comma = v.find(',');
            if (comma == std::string::npos) pteFatalError("GetClimate(): second site texture entry is missing");
            c.site1 = static_cast<int16_t>(to_int(v.substr(0, comma)));
            c.site2 = static_cast<int16_t>(to_int(v.substr(comma + 1)));
        }
        if (contains(line, "type=")) {
            sec.text(c.type, v, kPteNameChars, "type=");
            seen |= 1;
        }
        if (contains(line, "planet=")) {
            sec.text(c.planet, v, kPteNameChars, "planet=");
            seen |= 2;
        }
        if (contains(line, "palette=")) {
            sec.text(c.palette, v, kPteShortNameChars, "palette=");
            seen |= 4;
        }
        for (int i = 0; i < 4; ++i) {
            if (!contains(line, kBase[i])) continue;
            sec.text(c.base[i], v, kPteShortNameChars, kBase[i]);
            // The four base textures get the bits 8, 16, 32 and 64, which with 1, 2 and 4 make the
            // 127 tested at the end. site= has no bit and may be left out.
            seen |= 8 << i;
        }
    }
    if (sec.ended_by_section() && seen != 127) pteFatalError("ReadClimate(): required cfg entry missing");
}

// Matches exact lower-case words; any other word, "Red" included, gives 0 without a message.
int32_t colour_by_name(const std::string& word) {
    if (word == "grey") return 32;
    if (word == "green") return 160;
    if (word == "brown") return 192;
    if (word == "red") return 64;
    if (word == "blue") return 224;
    return 0;
}

void read_texture(Section& sec, TextureDescriptor& t) {
    bool name = false, format = false, base = false, mapto = false;
    std::string line;
    while (sec.next(line)) {
        const std::string v = value_of(line);
        if (contains(line, "format=")) {
            sec.text(t.format, lower(v), kPteFormatChars, "format=");
            format = true;
        }
        if (contains(line, "id=")) t.id = static_cast<int16_t>(to_int(v));
        if (contains(line, "size=")) t.size = to_int(v);
        if (contains(line, "scale=")) t.scale = to_int(v);
        if (contains(line, "name=")) {
            // The name is stored in lower case, like the format; transition= keeps the case of the
            // file.
            sec.text(t.name, lower(v), kPteShortNameChars, "name=");
            name = true;
        }
        if (contains(line, "transition=")) sec.text(t.transition, v, kPteShortNameChars, "transition=");
        if (contains(line, "base=")) {
            // base= writes into the open pair and mapto= completes it and moves on, so a base=
            // must stand before its mapto=. The lines base=1, mapto=red, base=2, mapto=grey leave
            // base {1, 2}, mapto {64, 32} and pair_count 2. After four pairs the index would lie
            // past the arrays, hence the refusal.
            if (t.pair_count == static_cast<int32_t>(kPteMaxTexturePairs)) sec.refuse("more than 4 base/mapto pairs");
            t.base[t.pair_count] = to_int(v);
            base = true;
        }
        if (contains(line, "mapto=")) {
            if (t.pair_count == static_cast<int32_t>(kPteMaxTexturePairs)) sec.refuse("more than 4 base/mapto pairs");
            t.mapto[t.pair_count++] = colour_by_name(v);
            mapto = true;
        }
    }
    // Besides its name a texture needs either a format= or both a base= and a mapto= line.
    if (sec.ended_by_section() && (!name || !(format || (base && mapto))))
        pteFatalError("ReadTexture(): required cfg entry missing");
}

// tcoords=x,y,x,y,... where a value ending in '\\' continues on the next line.
void read_tcoords(Section& sec, ObjectDescriptor& o, std::string v) {
    // Values are gathered in one list before they are paired, so a pair may be split between two
    // lines: "1,2,3,\" followed by "4" gives x {1, 3} and y {2, 4}.
    std::vector<int32_t> values;
    for (;;) {
        bool more = false;
        if (!v.empty() && v.back() == '\\') {
            v.pop_back();
            more = true;
        }
        for (const std::string& item : split(v, ',')) {
            // The comma before a trailing backslash leaves an empty last part, which is not a
            // value.
            if (trim(item).empty()) continue;
            if (!is_int(item)) sec.refuse("tcoords= value \"" + trim(item).substr(0, 16) + "\" is not a number");
            // The limit is 512 values, that is 256 pairs; the 513th is fatal.
            if (values.size() == 2 * kPteMaxTcoords) pteFatalError("pteReadObject(): too many ioo_coords");
            values.push_back(to_int(item));
        }
        // Reads through the reader and not through next(), because the line after a backslash is
        // list data whatever it looks like: a blank line ends the list, and "[object]" is refused
        // as not a number. At the end of the file the list closes with what it has.
        if (!more || !sec.reader().read(v)) break;
        if (size_t cut = v.find(';'); cut != std::string::npos) v.erase(cut);
        v = trim(v);
    }
    if (values.size() % 2) pteFatalError("pteReadObject(): odd number of ioo_coords is invalid");
    // A second tcoords= line in the same section replaces the first list instead of adding to it.
    o.tcoords_x.clear();
    o.tcoords_y.clear();
    for (size_t i = 0; i < values.size(); i += 2) {
        o.tcoords_x.push_back(values[i]);
        o.tcoords_y.push_back(values[i + 1]);
    }
}

void read_object(Section& sec, ObjectDescriptor& o, PteConfig& config) {
    bool type = false, techlev = false, cls = false, type_id = false, extents = false;
    std::string line;
    while (sec.next(line)) {
        const std::string v = value_of(line);
        if (contains(line, "tcoords=")) read_tcoords(sec, o, v);
        if (contains(line, "flags=")) {
            for (const std::string& word : split(v, ' ')) {
                if (word == "no_autogen") o.flags |= kPteObjectNoAutogen;
                if (word == "ioo") o.flags |= kPteObjectIoo;
            }
        }
        if (contains(line, "type=")) {
            sec.text(o.type, v, kPteLongNameChars, "type=");
            type = true;
        }
        if (contains(line, "tag_colour=")) sec.text(o.tag_colour, v, kPteLongNameChars, "tag_colour=");
        if (contains(line, "class=")) {
            sec.text(o.class_name, v, kPteShortNameChars, "class=");
            cls = true;
            // Counts matching lines as they are read, while class_lists is built later from the
            // final class_name. A record with two such lines is counted twice but listed at most
            // once.
            for (int i = 0; i < kPteClassCount; ++i)
                if (v == kPteClassWords[i]) ++config.class_counts[i];
        }
        if (contains(line, "techlev=")) {
            o.techlev = to_int(v);
            techlev = true;
        }
        if (contains(line, "altitude=")) o.altitude = to_int(v);
        if (contains(line, "zq_class=")) o.zq_class = to_int(v);
        if (contains(line, "zq_race=")) o.zq_race = to_int(v);
        if (contains(line, "zq_caste=")) o.zq_caste = to_int(v);
        if (contains(line, "zq_skill=")) o.zq_skill = to_int(v);
        if (contains(line, "type_id=")) {
            o.type_id = to_int(v);
            type_id = true;
        }
        if (contains(line, "site_tx")) o.site_texture = static_cast<int16_t>(to_int(v));
        if (contains(line, "extents=")) {
            size_t n = 0;
            // Empty parts are skipped, so several blanks between numbers do no harm. Fewer than
            // nine numbers leave the remaining extents as they were, and numbers after the ninth
            // are ignored.
            for (const std::string& item : split(v, ' ')) {
                if (item.empty()) continue;
                if (n == o.extents.size()) break;
                o.extents[n++] = to_int(item);
            }
            extents = true;
        }
    }
    if (sec.ended_by_section() && (!type || !techlev || !cls)) pteFatalError("ReadObject(): required cfg entry missing");
    // A missing type_id= or extents= is only logged and the record is kept with its defaults. This
    // check also runs when the section ends with its file.
    if (!type_id || !extents) pteLogString("$CFG$  readobject() \"" + o.type + "\" mandatory entry missing\n");
}

void read_foreign(Section& sec, const std::string& header, ForeignSection& f) {
    const size_t open = header.find('[');
    const size_t close = header.find(']', open + 1);
    // The name is the text between the first '[' and the next ']', or the rest of the line when no
    // ']' follows.
    sec.text(f.name, header.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1),
             kPteNameChars, "section name");
    std::string line;
    while (sec.next(line))
        if (contains(line, "=")) f.lines.push_back(trim(line));
}

// kNone must stay last: it is the size of the counting arrays, which are indexed by the kinds
// before it. The kInclude and kEnd slots stay 0 because walk deals with those lines itself.
enum SectionKind { kPlanet, kPhysical, kClimate, kTexture, kObject, kInclude, kEnd, kForeign, kNone };

SectionKind kind_of(const std::string& line) {
    if (contains(line, "[planet]")) return kPlanet;
    if (contains(line, "[physical_planet]")) return kPhysical;
    if (contains(line, "[climate]")) return kClimate;
    if (contains(line, "[texture]")) return kTexture;
    if (contains(line, "[object]")) return kObject;
    if (contains(line, "[include]")) return kInclude;
    if (contains(line, "[end]")) return kEnd;
    // Must come after the known names, since their lines hold both brackets as well.
    if (is_section_line(line)) return kForeign;
    return kNone;
}

// Runs over the section lines of the text with its includes; calls found(kind, line) for
// each table section. pass names the pass in messages.
template <typename Found>
void walk(CfgReader& reader, const char* pass, Found found) {
    std::string line;
    for (;;) {
        // After the end of an included file, reading goes on in the including file behind the line
        // that named it. The end of the main file ends the pass.
        if (!reader.read(line)) {
            if (!reader.included()) return;
            reader.pop();
            continue;
        }
        if (!content_of(line)) continue;
        const SectionKind kind = kind_of(line);
        if (kind == kInclude) {
            reader.include(pass);
        } else if (kind == kEnd) {
            // An [end] in the main file stops the pass, so neither pass sees the text below it.
            if (!reader.included()) return;
            reader.pop();
        } else if (kind != kNone) {
            // found may read on through the same reader, as pass 2 does. In pass 1 it reads
            // nothing, and the section's own lines come through this loop as kNone and are
            // skipped.
            found(kind, line);
        }
    }
}

// Hands out the next record of a table sized by pass 1.
template <typename T>
T& next_record(std::vector<T>& table, size_t& used) {
    // The section reader holds a reference to its record while it reads, so the tables must not
    // grow during pass 2. Running out is therefore fatal instead of adding a record.
    if (used == table.size()) pteFatalError("pteParseCfg2(): more sections than counted");
    return table[used++];
}

// Gives each table as many records as counted for its section kind.
void size_tables(PteConfig& config, const std::array<size_t, kNone>& counts) {
    // Serves twice: first it makes default records for pass 2 to fill, then it cuts the tables
    // down to the records really used.
    config.planets.resize(counts[kPlanet]);
    config.physical_planets.resize(counts[kPhysical]);
    config.climates.resize(counts[kClimate]);
    config.textures.resize(counts[kTexture]);
    config.objects.resize(counts[kObject]);
    config.foreign.resize(counts[kForeign]);
}

}  // namespace

void pteParseConfig(TerrainStream* cfg, const char* file_name, PteIncludeOpener open, PteConfig& config) {
    config = PteConfig{};
    std::array<size_t, kNone> counts{};
    long start = 0;
    // The text begins where the caller left the stream, which need not be position 0, and both
    // passes must start from the same place to meet the same sections.
    MFSfgetpos(cfg, &start);
    {
        CfgReader reader(cfg, file_name, open);
        walk(reader, "pteParseCfg1", [&](SectionKind kind, const std::string&) { ++counts[kind]; });
    }
    MFSfsetpos(cfg, &start);

    try {
        size_tables(config, counts);
    } catch (const std::bad_alloc&) {
        pteFatalError("pteConfigure: out of memory");
    }

    std::array<size_t, kNone> used{};
    {
        // A new reader restarts the line numbers at 0, matching the rewound stream.
        CfgReader reader(cfg, file_name, open);
        walk(reader, "pteParseCfg2", [&](SectionKind kind, const std::string& line) {
            // Each section kind fills the next record of its table with its reader.
            auto fill = [&](const char* owner, auto& table, auto read) {
                // Each record gets a fresh Section, so ended_by_section() starts out false. The
                // owner text heads its refusals.
                Section sec(reader, owner);
                read(sec, next_record(table, used[kind]));
            };
            switch (kind) {
            case kPlanet: fill("ReadPlanet", config.planets, read_planet); break;
            case kPhysical: fill("ReadPPlanet", config.physical_planets, read_physical_planet); break;
            case kClimate: fill("ReadClimate", config.climates, read_climate); break;
            case kTexture: fill("ReadTexture", config.textures, read_texture); break;
            case kObject:
                fill("pteReadObject", config.objects, [&](Section& sec, ObjectDescriptor& o) { read_object(sec, o, config); });
                break;
            // Only kForeign arrives here; walk keeps kInclude, kEnd and kNone to itself.
            default:
                fill("ReadForeignEntries", config.foreign, [&](Section& sec, ForeignSection& f) { read_foreign(sec, line, f); });
                break;
            }
        });
    }
    // If pass 1 counted three objects and pass 2 filled two, the third record would otherwise stay
    // in the table as an empty object.
    size_tables(config, used);  // a section line pass 2 read as a continuation is no record

    // The lists hold pointers into config.objects, so they are built after its last resize; adding
    // objects later could leave them dangling. An object whose class word matches none of the
    // seven is in no list.
    for (const ObjectDescriptor& o : config.objects)
        for (int i = 0; i < kPteClassCount; ++i)
            if (o.class_name == kPteClassWords[i]) config.class_lists[i].push_back(&o);
}
