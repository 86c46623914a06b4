/*
 * Turns six signed text tables into records held in one shared DataTables, which other code reads
 * through data_tables() and the lookup functions. Each loader hands load_table a file name, a
 * loaded flag and a parser; load_table gets the checked text from signed_table_read, and the
 * parser builds its result in local variables, moving it out only on success. Fixed-column fields
 * are cut by columns, and numbers go through LineNumbers, which names the line and field in its
 * messages. The asset maps are built per planet, so the star chart has to be loaded before them.
 * LineReader is separate from the tables and serves callers that walk a stream line by line.
 */
#include "player/datatables.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <strings.h>

#include "platform/text_lines.h"
#include "player/baseprop.h"
#include "player/pl_log.h"
#include "resource/digest.h"
#include "resource/mfs.h"

namespace {

// The one instance behind data_tables(). The loaders fill it and set its loaded flags;
// data_tables_free replaces it with an empty one, which also clears the flags.
DataTables g_tables;

// Line numbers in messages count the digest line as line 1.
constexpr int kFirstTextLine = 2;

// A line ends at LF, CR LF or a lone CR.
using plat::text_lines;

bool blank(char c) { return c == ' ' || c == '\t'; }
// The cast matters where char is signed: a byte such as 0xE9 would be negative, compare below ' '
// and be trimmed away as if it were a control character.
bool space_or_control(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Strips blanks and control characters from both ends, so a padded column such as "  ENGINE   "
// becomes "ENGINE" and a column of blanks becomes an empty string.
std::string trimmed(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && space_or_control(s[b])) ++b;
    while (e > b && space_or_control(s[e - 1])) --e;
    return std::string(s.substr(b, e - b));
}

// Characters [col, col + width) of a line; what lies beyond its end reads as nothing.
std::string_view columns(std::string_view line, size_t col, size_t width) {
    // string_view::substr throws when the start is past the end, so a short line has to be caught
    // here. This is what lets the parsers read late columns of a short line as empty text or 0.
    if (col >= line.size()) return {};
    return line.substr(col, width);
}

// Takes the word that starts exactly at col, without skipping leading blanks: a blank at col gives
// an empty string. A word longer than max is cut, not refused.
std::string first_word(std::string_view line, size_t col, size_t max) {
    std::string_view s = columns(line, col, std::string_view::npos);
    size_t n = 0;
    while (n < s.size() && !space_or_control(s[n])) ++n;
    return std::string(s.substr(0, std::min(n, max)));
}

std::string cut(std::string_view s, size_t width) { return std::string(s.substr(0, std::min(s.size(), width))); }

// Reads the numbers of one line: each a decimal after optional blanks (a missing number is 0),
// checked against its field's range.
class LineNumbers {
public:
    // Keeps a view of the line, not a copy, so the line's text must outlive the object. error may
    // be null; ok() still tells whether a number was refused.
    LineNumbers(std::string_view line, int line_no, std::string* error) : line_(line), no_(line_no), error_(error) {}
    bool ok() const { return ok_; }
    // A number that starts at column col; at most max_digits characters (sign included) when given.
    int64_t at(size_t col, const char* field, int64_t lo, int64_t hi, size_t max_chars = 20) {
        std::string_view s = columns(line_, col, std::string_view::npos);
        size_t i = 0;
        while (i < s.size() && blank(s[i])) ++i;
        // The character limit counts from the first character that is not blank, not from col.
        // With a limit of 3, "  1234" reads as 123.
        s = s.substr(i, max_chars);
        i = 0;
        bool neg = false;
        // A sign with no digit after it reads as 0. Reading stops at the first non-digit, so
        // "12abc" gives 12 and a word gives 0; neither is an error by itself.
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
        int64_t v = 0;
        bool big = false;
        for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
            v = v * 10 + (s[i] - '0');
            // Holding v at 2^40 keeps the next v * 10 far from overflowing int64_t however many
            // digits follow. The limit is above the largest range asked for here (UINT32_MAX), and
            // the big flag makes the number refused even though v itself was cut.
            if (v > (int64_t{1} << 40)) big = true, v = int64_t{1} << 40;
        }
        if (neg) v = -v;
        if (big || v < lo || v > hi) {
            // Only the first bad number of this object writes the message. Later calls go on
            // working, so a parser can read the whole line and test ok() once at its end.
            if (ok_ && error_)
                *error_ = "line " + std::to_string(no_) + ": " + field + " " + std::string(s.substr(0, i)) +
                          " is out of range " + std::to_string(lo) + ".." + std::to_string(hi);
            ok_ = false;
            return 0;
        }
        return v;
    }

private:
    std::string_view line_;
    int no_;
    std::string* error_;
    bool ok_ = true;
};

// The limit counts the characters of a line without its line end (plat::text_lines drops it).
bool too_long(std::string_view line, size_t limit, int line_no, std::string* error) {
    if (line.size() <= limit) return false;
    if (error) *error = "line " + std::to_string(line_no) + " is longer than " + std::to_string(limit) + " characters";
    return true;
}

// Returns false in every case, so a parser can store the reason and leave in one statement: return
// fail(error, ...).
bool fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return false;
}

// Indexed by system row, and systems_ini_parse pairs these names with the rows of the table purely
// by position, so the order here must follow the order of the lines there. Names repeat between
// the blocks ("ENGINE" is in all four), so the row number identifies a system and the name does
// not.
const char* const kSystemRowNames[kSystemRows] = {
    // own ship 0..64
    "BRIDGEVIEWER", "BRIDGE", "NAVITRON COMPUTER", "MAIN COMPUTER", "COMMLINK COMPUTER", "AUX. LIFE SUPPORT",
    "TRANSPORTER ROOM", "OPERATIONS", "PERSONNEL QTRS 1", "TROOP QTRS 1", "PERSONNEL QTRS 2", "TROOP QTRS 2",
    "TACTICAL COMPUTER", "WEAPONS COMPUTER", "MAIN LIFE SUPPORT", "LOGISTIX COMPUTER", "OFFICERS QTRS", "MEDIBAY",
    "RESEARCH LAB", "DETENTION HOLD", "CLOAKING SYSTEM", "CARGO BAY 1", "CARGO BAY 2", "CLONING MODULE",
    "ION-DISRUPTOR ARRAY", "WEAPONS POD 1", "MINE LAUNCH BAY", "PRIMARY TURRET ARRAY", "WEAPONS POD 2",
    "TRACTOR BEAM CONTROL", "PROBE LAUNCH BAY", "ENGINEERING", "FC CHARGER 1", "FC CHARGER 2", "FC BAY 1",
    "FC BAY 2", "FC BAY 3", "FC BAY 4", "FC BAY 5", "FC BAY 6", "FC BAY 7", "FC BAY 8", "FC BAY 9", "FC BAY 10",
    "FC BAY 11", "FC BAY 12", "FC BAY 13", "FC BAY 14", "FC BAY 15", "FC BAY 16", "N/REACTOR COOLING SYSTEM",
    "N/REACTOR", "ENGINE", "S/REACTOR", "N/REACTOR CORE", "FLIGHT DECK", "SOLAR PANEL 1", "AUXILIARY CHARGER",
    "SHUTTLE LAUNCH BAY", "SOLAR PANEL 2", "TROOP DEPLOYMENT BAY", "SECONDARY TURRET ARRAY",
    "AUXILIARY TURRET ARRAY", "HULL/ARMOR", "SHIELD",
    // fighter 65..80
    "HEADS UP DISPLAY", "INBOUND LAUNCH DISPLAY", "ELECTROMAGNETICDISRUPTOR", "COMPUTER VIDEO DISPLAY",
    "COMMUNICATIONS", "WEAPON PODS", "NUCLEAR REACTOR", "ENGINE", "SHIELD", "MAIN LIFE SUPPORT", "MAIN COMPUTER",
    "GUN", "NAVIGATION COMPUTER", "HULL INTEGRITY DISPLAY", "TACSCAN COMPUTER", "HULL/ARMOR",
    // shuttle 81..92
    "HEADS UP DISPLAY", "COMPUTER VIDEO DISPLAY", "COMMUNICATIONS", "NUCLEAR REACTOR", "ENGINE",
    "NAVIGATION COMPUTER", "HULL INTEGRITY DISPLAY", "TACSCAN COMPUTER", "MAIN COMPUTER", "MAIN LIFE SUPPORT",
    "TRACTOR BEAM", "HULL/ARMOR",
    // ground vehicle 93..106
    "HEADS UP DISPLAY", "INBOUND LAUNCH DISPLAY", "COMPUTER VIDEO DISPLAY", "COMMUNICATIONS", "WEAPON PODS",
    "NUCLEAR REACTOR", "ENGINE", "NAVIGATION COMPUTER", "GUN", "HULL INTEGRITY DISPLAY", "TACSCAN COMPUTER",
    "MAIN COMPUTER", "MAIN LIFE SUPPORT", "HULL/ARMOR"};

std::string g_load_error;  // the last table refused: "<FILE>: <reason>"

// Common loading steps: read, check the digest, parse; failures go to the general debug log and
// are kept for data_tables_error.
template <class Parse>
int load_table(int library, const char* name, bool& loaded, Parse parse) {
    // A table is read once; later calls return success without touching the library. The flag is
    // set only after the parser succeeds, so a refused table can be tried again by a later call.
    if (loaded) return 0;
    std::string upper = upper_name(name);
    SignedTable t = signed_table_read(library, name);
    // kMissing covers both a file not found and one found but not readable;
    // signed_table_missing_reason picks the detailed reason when there is one.
    if (t.result == SignedTable::kMissing) {
        debug_log_write("unable to access " + upper);
        g_load_error = upper + ": " + signed_table_missing_reason(t);
        return 1;
    }
    if (t.result == SignedTable::kBadDigest) {
        debug_log_write("File " + upper + " authenticity verification failed");
        g_load_error = upper + ": " + kTableDigestMismatch;
        return 1;
    }
    std::string error;
    if (!parse(t.text, &error)) {
        debug_log_write(upper + " " + error);
        g_load_error = upper + ": " + error;
        return 1;
    }
    loaded = true;
    return 0;
}

// Read as [row][column], and the two directions differ: [0][1] is 117 but [1][0] is 89. The
// diagonal is 200. relation_table_get supplies the values for indexes beyond these 13.
const std::array<std::array<int32_t, 13>, 13> kRelations = {{
    {200, 117, 114, 98, 92, 110, 100, 85, 110, 102, 83, 109, 124},
    {89, 200, 174, 145, 41, 100, 87, 92, 22, 85, 0, 111, 106},
    {82, 180, 200, 10, 100, 106, 119, 112, 123, 100, 18, 142, 163},
    {124, 149, 122, 200, 29, 99, 79, 180, 123, 108, 121, 77, 80},
    {76, 14, 80, 106, 200, 142, 122, 42, 86, 106, 105, 94, 77},
    {107, 116, 81, 108, 81, 200, 157, 102, 51, 111, 12, 76, 111},
    {106, 84, 100, 101, 124, 170, 200, 120, 17, 82, 43, 119, 103},
    {118, 123, 85, 166, 33, 89, 96, 200, 118, 90, 118, 77, 107},
    {85, 40, 99, 87, 100, 28, 34, 83, 200, 94, 158, 124, 122},
    {98, 92, 96, 79, 77, 176, 189, 88, 10, 200, 25, 79, 103},
    {118, 0, 97, 119, 99, 50, 46, 123, 166, 57, 200, 55, 30},
    {122, 96, 171, 117, 81, 120, 77, 78, 20, 84, 22, 200, 183},
    {91, 93, 152, 107, 97, 79, 115, 98, 30, 99, 46, 165, 200},
}};

// The sizes are compared first, so this is a full match and not a prefix match, and strncasecmp
// stays inside views that have no terminating zero.
bool iequal(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

// The cast to unsigned char is required by toupper, whose behaviour is undefined for negative
// values other than EOF.
std::string upper_name(std::string_view name) {
    std::string s(name);
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Starts from kMissing and changes the result only when a later step decides it. An entry that
// exists but gives no bytes keeps kMissing and gets a reason in why; one that does not exist
// leaves why empty.
SignedTable signed_table_read(int library, std::string_view name) {
    SignedTable t;
    std::string n(name);
    ResourceEntry* e = MFSstat(library, n.c_str());
    const uint8_t* bytes = e ? MFSread(library, e) : nullptr;
    if (!bytes) {
        if (e) t.why = MFSentry_location(library, e) + " cannot be read: " + MFSlast_error();
        return t;
    }
    std::string copy(reinterpret_cast<const char*>(bytes), e->size);
    // A negative value means the digest check failed; otherwise it is the offset where the text
    // after the digest line begins, and only that part reaches the parsers.
    long at = digest_verify_buffer(copy.data(), copy.size());
    if (at < 0) {
        t.result = SignedTable::kBadDigest;
        return t;
    }
    // A table in UTF-16 would read as rows of nothing: it cannot be read, and says why.
    if (plat::text_is_utf16(std::string_view(copy).substr(static_cast<size_t>(at)))) {
        t.why = MFSentry_location(library, e) + " cannot be read: " + plat::kUtf16Refused;
        return t;
    }
    t.result = SignedTable::kOk;
    t.text = copy.substr(static_cast<size_t>(at));
    return t;
}

const char* system_row_name(int row) { return row >= 0 && row < kSystemRows ? kSystemRowNames[row] : ""; }

DataTables& data_tables() { return g_tables; }

// The bound is the number of items actually loaded, not kItemRecords, since items_ini_parse
// accepts a table with fewer records. Before items.ini is loaded every item gives 0.
int item_displacement(int item) {
    const auto& items = g_tables.items;
    return item >= 0 && item < static_cast<int>(items.size()) ? items[static_cast<size_t>(item)].Displacement() : 0;
}

// Rows are matched to lines by position: lines beginning with ';' are skipped and the next other
// line belongs to the next row. Text that runs out before the last row is an error, while anything
// after the last row is not looked at.
bool systems_ini_parse(std::string_view text, std::vector<SystemIndexRow>& out, std::string* error) {
    auto lines = text_lines(text);
    std::vector<SystemIndexRow> rows(kSystemRows);
    size_t li = 0;
    for (int row = 0; row < kSystemRows; ++row) {
        rows[row].name = kSystemRowNames[row];
        for (;; ++li) {
            if (li >= lines.size())
                return fail(error, "ends before row " + std::to_string(row) + " (" + kSystemRowNames[row] + ")");
            if (too_long(lines[li], 92, static_cast<int>(li) + kFirstTextLine, error)) return false;
            // An empty line is not a comment: it is taken as the current row, and all its values
            // read as 0.
            if (lines[li].empty() || lines[li][0] != ';') break;
        }
        LineNumbers nums(lines[li], static_cast<int>(li) + kFirstTextLine, error);
        // Value k starts at column 4 * (k + 1) and has at most three characters: the count at
        // column 4, the first component at 8, the repair hours (k = 21) at 88 to 90. That last
        // column fits inside the limit of 92, and -99..999 is all that three characters can
        // express.
        for (int k = 0; k < 22; ++k)
            rows[row].values[k] = static_cast<int16_t>(nums.at(4 * (k + 1), "value", -99, 999, 3));
        if (!nums.ok()) return false;
        ++li;
    }
    out = std::move(rows);
    return true;
}

// An item's number is its position in the result, so each accepted line takes the next number.
// Lines starting with ';' take none, but an empty line does and becomes an item with no name and
// zero values. Reading ends at a '$' line or once kItemRecords items are held.
bool items_ini_parse(std::string_view text, std::vector<ItemRecord>& out, std::string* error) {
    std::vector<ItemRecord> items;
    auto lines = text_lines(text);
    for (size_t li = 0; li < lines.size() && items.size() < kItemRecords; ++li) {
        std::string_view line = lines[li];
        int no = static_cast<int>(li) + kFirstTextLine;
        if (too_long(line, 255, no, error)) return false;
        if (!line.empty() && line[0] == ';') continue;
        if (!line.empty() && line[0] == '$') break;
        // The length check has already passed on the whole line; this only hides what lies beyond
        // column 87, so the last field, which starts at column 81, has at most seven characters.
        line = line.substr(0, std::min<size_t>(line.size(), 88));
        ItemRecord it;
        LineNumbers nums(line, no, error);
        it.name = trimmed(columns(line, 3, 20));
        it.price = static_cast<uint32_t>(nums.at(23, "Price", 0, UINT32_MAX));
        it.cargo_bay = static_cast<uint8_t>(nums.at(30, "Cargo Bay", 0, 255));
        it.type = trimmed(columns(line, 36, 2));
        it.sys_component = trimmed(columns(line, 42, 10));
        it.displacement = static_cast<int16_t>(nums.at(55, "Component Disp", INT16_MIN, INT16_MAX));
        char index = 60 < line.size() ? line[60] : ' ';
        // The text counts from 1 and the record from 0: '3' is stored as 2. A blank leaves 0, the
        // same as '1'. Other characters, '0' included, refuse the table.
        if (index >= '1' && index <= '9') it.index_number = static_cast<uint8_t>(index - '1');
        else if (!space_or_control(index))
            return fail(error, "line " + std::to_string(no) + ": Index Number '" + std::string(1, index) +
                                   "' is out of range 1..9");
        it.category = trimmed(columns(line, 61, 9));
        it.default_stock = static_cast<int16_t>(nums.at(75, "Default Invent", INT16_MIN, INT16_MAX));
        it.max_inventory = static_cast<int16_t>(nums.at(81, "Maximum Invent", INT16_MIN, INT16_MAX));
        if (!nums.ok()) return false;
        items.push_back(std::move(it));
    }
    out = std::move(items);
    return true;
}

// The first character decides the line: ':' is a star with comma-separated fields, '.' is a planet
// with fixed columns, '$' ends the chart, and other lines are ignored. Planets take the name of
// the star line most recently read, so a star has to come before its planets; a planet ahead of
// the first star gets an empty star name.
bool navchart_ini_parse(std::string_view text, std::vector<StarRecord>& out_stars,
                        std::vector<PlanetRecord>& out_planets, std::string* error) {
    std::vector<StarRecord> stars;
    std::vector<PlanetRecord> planets;
    std::string current_star;
    auto lines = text_lines(text);
    for (size_t li = 0; li < lines.size(); ++li) {
        std::string_view line = lines[li];
        int no = static_cast<int>(li) + kFirstTextLine;
        if (too_long(line, 254, no, error)) return false;
        if (line.empty()) continue;
        if (line[0] == '$') break;
        if (line[0] == ':') {
            if (stars.size() >= kMaxStars)
                return fail(error, "line " + std::to_string(no) + ": more than " + std::to_string(kMaxStars) + " stars");
            std::vector<std::string> f;
            std::string_view rest = line.substr(1);
            if (!rest.empty() && rest.back() == '\r') rest.remove_suffix(1);
            for (size_t at = 0;;) {
                size_t comma = rest.find(',', at);
                f.push_back(std::string(rest.substr(at, comma == std::string_view::npos ? comma : comma - at)));
                if (comma == std::string_view::npos) break;
                at = comma + 1;
            }
            // A star line may have fewer than ten fields: the added empty ones read as empty text
            // or 0, and f[0] to f[9] can be used below without checks. Extra fields are kept in f
            // but not used.
            f.resize(std::max<size_t>(f.size(), 10));
            StarRecord s;
            s.name = cut(f[0], 19);
            s.species = cut(f[1], 11);
            s.alliance = cut(f[2], 9);
            s.location = cut(f[3], 14);
            s.image_filename = cut(f[7], 8);
            LineNumbers n4(f[4], no, error), n5(f[5], no, error), n6(f[6], no, error), n8(f[8], no, error),
                n9(f[9], no, error);
            s.planets = static_cast<uint8_t>(n4.at(0, "Planets", 0, 255));
            s.starstations = static_cast<uint8_t>(n5.at(0, "Starstations", 0, 255));
            s.starbases = static_cast<uint8_t>(n6.at(0, "Starbases", 0, 255));
            s.x = static_cast<int16_t>(n8.at(0, "X Coordinate", INT16_MIN, INT16_MAX));
            s.y = static_cast<int16_t>(n9.at(0, "Y Coordinate", INT16_MIN, INT16_MAX));
            if (!(n4.ok() && n5.ok() && n6.ok() && n8.ok() && n9.ok())) return false;
            current_star = s.name;
            stars.push_back(std::move(s));
        } else if (line[0] == '.') {
            if (planets.size() >= kMaxPlanets)
                return fail(error,
                            "line " + std::to_string(no) + ": more than " + std::to_string(kMaxPlanets) + " planets");
            PlanetRecord p;
            LineNumbers n(line, no, error);
            // Gives '\0' for a column past the end of a short line, so type, weather and temp can
            // be '\0' as well as a blank or a letter.
            auto ch = [&](size_t col) { return col < line.size() ? line[col] : '\0'; };
            p.name = first_word(line, 1, 9);
            p.star = current_star;
            p.type = ch(12);
            p.size = static_cast<uint8_t>(n.at(14, "Size", 0, 255));
            p.ov = static_cast<uint8_t>(n.at(17, "O.V.", 0, 255));
            p.opr = static_cast<uint8_t>(n.at(20, "O.P.R.", 0, 255));
            p.ev = static_cast<uint8_t>(n.at(23, "E.V.", 0, 255));
            // Whole part and tenths are read separately, since the number at column 26 stops at
            // the point. "1.2" starting there gives 10 * 1 + 2 = 12 tenths. The extreme, 10 * 3000
            // + 9 = 30009, still fits int16_t.
            int64_t g = 10 * n.at(26, "Gravity", -3000, 3000) + n.at(28, "Gravity tenths", -9, 9);
            p.gravity = static_cast<int16_t>(g);
            p.weather = ch(31);
            p.temp = ch(34);
            p.satellites = static_cast<uint8_t>(n.at(36, "Satellites", 0, 255));
            p.lifeforms = static_cast<uint8_t>(n.at(39, "Lifeforms", 0, 255));
            p.minerals = static_cast<uint8_t>(n.at(42, "Minerals", 0, 255));
            p.station = trimmed(columns(line, 46, 12));
            p.starbase = trimmed(columns(line, 59, 12));
            p.tech_level = static_cast<uint8_t>(n.at(72, "Tech Level", 0, 255));
            p.class_level = first_word(line, 75, 2);
            p.influence_level = static_cast<uint8_t>(n.at(78, "Infl. Level", 0, 255));
            p.security_level = static_cast<uint8_t>(n.at(81, "Sec. Level", 0, 255));
            p.filename = first_word(line, 83, 8);
            p.xloc = static_cast<int16_t>(n.at(93, "XLoc", INT16_MIN, INT16_MAX));
            p.yloc = static_cast<int16_t>(n.at(97, "YLoc", INT16_MIN, INT16_MAX));
            if (!n.ok()) return false;
            planets.push_back(std::move(p));
        }
    }
    out_stars = std::move(stars);
    out_planets = std::move(planets);
    return true;
}

// Walks down from the root, lower keys to one side, equal and higher ones to the other, until it
// reaches a node with no name. An empty name marks a free node, so callers must pass a name that
// is not empty; navdata_ini_parse refuses such lines.
void NavNameNode::Insert(std::string_view name, int16_t key) {
    if (nodes_.empty()) nodes_.push_back({});
    int32_t at = 0;
    for (;;) {
        if (nodes_[at].name.empty()) {
            nodes_[at].name = std::string(name);
            nodes_[at].key = key;
            return;
        }
        bool lower = key < nodes_[at].key;
        int32_t next = lower ? nodes_[at].lower : nodes_[at].higher;
        if (next < 0) {
            // Children are linked by index because push_back may move the whole array. The link is
            // therefore written through nodes_[at] after the push, not through a reference taken
            // before it.
            next = static_cast<int32_t>(nodes_.size());
            nodes_.push_back({});
            (lower ? nodes_[at].lower : nodes_[at].higher) = next;
        }
        at = next;
    }
}

// For a key inserted twice the first name wins: after inserting 5, 3 and 5 again, the second 5
// hangs below the root on the higher side and the search stops at the root. The reference points
// into the tree and holds only until the next Insert or Clear; "SPACE" is static so that a miss
// can return a reference too.
const std::string& NavNameNode::Lookup(int16_t key) const {
    static const std::string space = "SPACE";
    int32_t at = nodes_.empty() ? -1 : 0;
    while (at >= 0) {
        const Node& n = nodes_[at];
        if (n.key == key && !n.name.empty()) return n.name;
        at = key < n.key ? n.lower : n.higher;
    }
    return space;
}

bool navdata_ini_parse(std::string_view text, NavNameNode& out, std::string* error) {
    NavNameNode tree;
    auto lines = text_lines(text);
    for (size_t li = 0; li < lines.size(); ++li) {
        std::string_view line = lines[li];
        int no = static_cast<int>(li) + kFirstTextLine;
        if (too_long(line, 254, no, error)) return false;
        if (!line.empty() && line[0] == '$') break;
        if (!line.empty() && line[0] == ':') continue;
        if (trimmed(line).empty()) continue;
        size_t c1 = line.find(',');
        // When there is no first comma, c2 becomes npos as well, so the single test below catches
        // lines with no comma and lines with one.
        size_t c2 = c1 == std::string_view::npos ? c1 : line.find(',', c1 + 1);
        if (c2 == std::string_view::npos)
            return fail(error, "line " + std::to_string(no) + ": needs three fields separated by ','");
        size_t c3 = line.find(',', c2 + 1);
        std::string name = trimmed(line.substr(c1 + 1, c2 - c1 - 1));
        // The key is the third field, ending at a further comma or the line's end; the first field
        // and anything after the third are ignored. From "a, Earth , 12,b" come the name "Earth"
        // and the key 12.
        std::string_view key_text = line.substr(c2 + 1, c3 == std::string_view::npos ? c3 : c3 - c2 - 1);
        LineNumbers n(key_text, no, error);
        int16_t key = static_cast<int16_t>(n.at(0, "key", INT16_MIN, INT16_MAX));
        if (!n.ok()) return false;
        if (name.empty()) return fail(error, "line " + std::to_string(no) + ": the name is empty");
        tree.Insert(name, key);
    }
    out = std::move(tree);
    return true;
}

std::string message_text_upcase(std::string_view text) {
    std::string s(text);
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%') {
            // Together with the loop's own step this passes over the '%' and the character after
            // it: "%d of %s" becomes "%d OF %s". A '%' at the very end moves i past the size,
            // which simply ends the loop.
            ++i;  // the format code keeps its case
            continue;
        }
        s[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[i])));
    }
    return s;
}

bool soundfx_ini_parse(std::string_view text, MessageTable& out, std::string* error) {
    // Starts at full size with empty entries, so a text with fewer messages still gives a table in
    // which indexes 0 to TOTAL_MESSAGES - 1 can be read.
    MessageTable table(TOTAL_MESSAGES);
    size_t next = 0;
    auto lines = text_lines(text);
    for (size_t li = 0; li < lines.size(); ++li) {
        std::string_view line = lines[li];
        int no = static_cast<int>(li) + kFirstTextLine;
        if (too_long(line, 254, no, error)) return false;
        if (!line.empty() && line[0] == '$') break;
        if (!line.empty() && line[0] == '!') continue;
        size_t sp = line.find(' ');
        if (sp == std::string_view::npos) continue;
        std::string_view sound = line.substr(0, sp);
        // Drops the extension: everything from the first '.' on. Without a '.', find gives npos
        // and the whole word stays.
        sound = sound.substr(0, sound.find('.'));
        std::string_view rest = line.substr(sp + 1);
        std::vector<std::string_view> pieces;
        // Splits the rest at quotes and drops empty pieces; the second piece is the message. For
        // `beep.wav 1 "Fire at %s"` the pieces are `1 ` and `Fire at %s`, which gives the sound
        // "beep" and the text "FIRE AT %s". Since empty pieces are dropped, something must stand
        // between the first space and the opening quote, or the message would be the first piece.
        for (size_t at = 0; at <= rest.size();) {
            size_t q = rest.find('"', at);
            std::string_view piece = rest.substr(at, q == std::string_view::npos ? q : q - at);
            if (!piece.empty()) pieces.push_back(piece);
            if (q == std::string_view::npos) break;
            at = q + 1;
        }
        // A line without two pieces is skipped and takes no index. Message numbers therefore
        // follow the accepted lines, not the lines of the text.
        if (pieces.size() < 2) continue;
        if (next >= TOTAL_MESSAGES)
            return fail(error, "line " + std::to_string(no) + ": more than " + std::to_string(TOTAL_MESSAGES) +
                                   " messages");
        table[next++] = {message_text_upcase(pieces[1]), std::string(sound)};
    }
    out = std::move(table);
    return true;
}

int32_t StationAssetMap::Find(std::string_view key) const {
    for (auto& e : entries_)
        if (iequal(e.key, key) && (e.count > 0 || e.count == -1)) return e.count;
    return 0;
}

// With entries ("-1", 5) and ("X", 3), class "X" gets 3 and another class gets 5, in whichever
// order the two stand: the default is used only while the result is 0, and a class entry replaces
// it. Unlike Find, it returns a count below -1 as it is.
int32_t StationAssetMap::FindFor(std::string_view key, std::string_view class_name) const {
    int32_t result = 0;
    for (auto& e : entries_) {
        if (!iequal(e.key, key)) continue;
        if (e.class_name == "-1" && result == 0) result = e.count;
        if (iequal(e.class_name, class_name)) result = e.count;
    }
    return result;
}

bool StationAssetMap::ReadSection(std::string_view name, const std::vector<std::string>& lines,
                                  std::vector<std::string>* problems) {
    // The old entries go before the search, so a map is empty after a call that returns false,
    // ready for a second try with another section name.
    entries_.clear();
    size_t li = 0;
    for (; li < lines.size(); ++li) {
        const std::string& l = lines[li];
        // Compares only as many characters after '[' as name has, ignoring case, and takes the
        // first section that fits: "station.ab" also meets "[station.abc]". The size test makes
        // sure the line is long enough for the comparison.
        if (l.size() > name.size() && l[0] == '[' && strncasecmp(l.c_str() + 1, name.data(), name.size()) == 0) break;
    }
    if (li == lines.size()) return false;
    for (++li; li < lines.size(); ++li) {
        const std::string& l = lines[li];
        if (!l.empty() && l[0] == '[') break;
        if (l.empty() || l[0] == '\r' || l[0] == '\n' || l[0] == ';') continue;
        std::vector<std::string_view> f;
        std::string_view s = l;
        for (size_t at = 0;;) {
            size_t comma = s.find(',', at);
            f.push_back(s.substr(at, comma == std::string_view::npos ? comma : comma - at));
            if (comma == std::string_view::npos) break;
            at = comma + 1;
        }
        std::string err;
        // The line number comes from the position in lines, so lines must be the complete table
        // text from its first line after the digest, not just one section.
        LineNumbers n(f.size() >= 4 ? f[3] : std::string_view{}, static_cast<int>(li) + kFirstTextLine, &err);
        int32_t count = f.size() >= 4 ? static_cast<int32_t>(n.at(0, "count", INT32_MIN, INT32_MAX)) : 0;
        if (f.size() < 4) err = "line " + std::to_string(li + kFirstTextLine) + ": needs four fields separated by ','";
        // Tested before the zero count below: a line with too few fields also has count 0 and
        // would otherwise vanish without being reported. Reading goes on after a bad line, so one
        // call can collect several problems.
        if (!err.empty()) {
            if (problems) problems->push_back(err);
            continue;
        }
        // Entries with count 0 are not stored, so the two lookups return 0 only for "nothing
        // found".
        if (count == 0) continue;
        entries_.push_back({trimmed(f[0]), trimmed(f[1]), trimmed(f[2]), count});
    }
    return true;
}

// Each planet's maps sit at its index in planets, so the chart given here must be the one the maps
// are later used with. A name of "-" leaves the map empty; other names take their own section or,
// if there is none, the default one. Only sections reached this way are parsed, so a bad entry
// elsewhere is not noticed.
bool assetsmp_ini_parse(std::string_view text, const std::vector<PlanetRecord>& planets,
                        std::array<StationAssetMap, kMaxPlanets>& out_stations,
                        std::array<StationAssetMap, kMaxPlanets>& out_bases, std::string* error) {
    std::vector<std::string> lines;
    int no = kFirstTextLine;
    for (auto l : text_lines(text)) {
        if (too_long(l, 254, no++, error)) return false;
        lines.emplace_back(l);
    }
    std::array<StationAssetMap, kMaxPlanets> stations, bases;
    std::vector<std::string> problems;
    for (size_t i = 0; i < planets.size() && i < kMaxPlanets; ++i) {
        const PlanetRecord& p = planets[i];
        // The default is tried only when the named section does not exist. A section that exists
        // but yields no entries counts as found and gives an empty map.
        if (!iequal(p.station, "-") && !stations[i].ReadSection("station." + p.station, lines, &problems))
            stations[i].ReadSection("station.default", lines, &problems);
        if (!iequal(p.starbase, "-") && !bases[i].ReadSection("base." + p.starbase, lines, &problems))
            bases[i].ReadSection("base.default", lines, &problems);
    }
    // Any bad entry line refuses the whole table; the message is the first one found, in planet
    // order.
    if (!problems.empty()) return fail(error, problems.front());
    out_stations = std::move(stations);
    out_bases = std::move(bases);
    return true;
}

int systems_ini_load(int library) {
    return load_table(library, "systems.ini", g_tables.systems_loaded,
                      [](const std::string& t, std::string* e) { return systems_ini_parse(t, g_tables.systems, e); });
}
int items_ini_load(int library) {
    return load_table(library, "items.ini", g_tables.items_loaded,
                      [](const std::string& t, std::string* e) { return items_ini_parse(t, g_tables.items, e); });
}
int navchart_ini_load(int library) {
    return load_table(library, "navchart.ini", g_tables.navchart_loaded, [](const std::string& t, std::string* e) {
        return navchart_ini_parse(t, g_tables.stars, g_tables.planets, e);
    });
}
int navdata_ini_load(int library) {
    return load_table(library, "navdata.ini", g_tables.navdata_loaded,
                      [](const std::string& t, std::string* e) { return navdata_ini_parse(t, g_tables.nav_names, e); });
}
int soundfx_ini_load(int library) {
    // Gives the message table its full size before the file is tried, so indexing it stays valid
    // even when the load then fails. The flag test keeps messages already loaded from being wiped.
    if (!g_tables.soundfx_loaded) g_tables.messages.assign(TOTAL_MESSAGES, {});
    return load_table(library, "soundfx.ini", g_tables.soundfx_loaded,
                      [](const std::string& t, std::string* e) { return soundfx_ini_parse(t, g_tables.messages, e); });
}
// Needs the planets from navchart_ini_load. If it ran first it would succeed with no planets, set
// its flag and leave the maps empty, and later calls would not read the file again.
int assetsmp_ini_load(int library) {
    return load_table(library, "assetsmp.ini", g_tables.assetsmp_loaded, [](const std::string& t, std::string* e) {
        return assetsmp_ini_parse(t, g_tables.planets, g_tables.station_maps, g_tables.base_maps, e);
    });
}

const std::string& data_tables_error() { return g_load_error; }

int16_t data_tables_load(int library) {
    // The order of this list is the load order; navchart_ini_load has to stay ahead of
    // assetsmp_ini_load. After a failure the tables already loaded keep their flags, so another
    // call goes straight on to the one that was refused.
    for (auto load : {systems_ini_load, items_ini_load, navchart_ini_load, navdata_ini_load, soundfx_ini_load,
                      assetsmp_ini_load}) {
        int r = load(library);
        if (r > 0) return static_cast<int16_t>(r);
    }
    // Reached only when all six tables are loaded. The Initialised() test keeps a second call from
    // running Init again.
    if (!base_properties_table().Initialised()) base_properties_table().Init();
    return 0;
}

void data_tables_free() {
    // References obtained earlier from the tables, such as names or asset entries, must not be
    // used after this. data_tables_error() keeps its last text.
    g_tables = DataTables{};
    base_properties_table().Clear();
}

// An index outside 0..kMaxPlanets - 1 gets a shared empty map, so the caller can look things up
// without checking; the lookups then return 0.
const StationAssetMap& station_map_of(int planet) {
    static const StationAssetMap empty;
    return planet >= 0 && planet < kMaxPlanets ? g_tables.station_maps[planet] : empty;
}
const StationAssetMap& base_map_of(int planet) {
    static const StationAssetMap empty;
    return planet >= 0 && planet < kMaxPlanets ? g_tables.base_maps[planet] : empty;
}

// Indexes up to 21 are accepted although the matrix holds 13 by 13. Row 13 towards columns 0 to 12
// is a flat 100; the other pairs outside the matrix give 0, including column 13 seen from row 5.
int32_t relation_table_get(int row, int column) {
    if (row < 0 || row > 21 || column < 0 || column > 21) return -1;
    if (row < 13 && column < 13) return kRelations[row][column];
    if (row == 13 && column < 13) return 100;
    return 0;
}

// Only stores the pointer and resets the position; nothing is read yet. The stream must therefore
// stay alive until the first ReadLine, which takes in all its text.
void LineReader::SetStream(std::istream* stream) {
    in_ = stream;
    read_ = false;
    text_.clear();
    lines_.clear();
    next_ = 0;
}

const char* LineReader::ReadLine() {
    if (!in_) return nullptr;
    if (!read_) {
        text_.assign(std::istreambuf_iterator<char>(*in_), std::istreambuf_iterator<char>());
        // The lines are views into text_, so text_ must not change while they are in use.
        // SetStream clears both together.
        lines_ = plat::text_lines(text_);
        read_ = true;
    }
    if (next_ >= lines_.size()) return nullptr;
    // The position moves on before the length check, so after a null for an overlong line the next
    // call returns the line that follows it. The result points to buffer_ and is overwritten by
    // the next successful call.
    const std::string_view line = lines_[next_++];
    // 255 characters plus the terminating zero exactly fill buffer_.
    if (line.size() > 255) return nullptr;
    line.copy(buffer_, line.size());
    buffer_[line.size()] = 0;
    return buffer_;
}

// Searches on from the current position and uses up the lines it passes, the match included, so
// prefixes must be looked for in the order they stand in the text. An overlong line ends the
// search just as the end of the text does.
const char* LineReader::FindLine(std::string_view prefix) {
    while (const char* line = ReadLine())
        if (std::string_view(line).substr(0, prefix.size()) == prefix) return line;
    return nullptr;
}
