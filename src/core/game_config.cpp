/*
 * Keeps the game's settings and key bindings in a text file and turns the state of keyboard, mouse
 * and joystick into command numbers. Loading fills the settings by type and passes each binding
 * text through parse_key_text into a slot table that maps an input to a command; there is one such
 * table per scope, so screens and play can share a key. Each command also remembers its own input,
 * and the slot decides which command really owns it. NextCommand reads the devices and starts a
 * scan of those tables, and ScanCommands goes on with it. Save writes the current texts back.
 */
#include "core/game_config.h"

#include <algorithm>
#include <unordered_map>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/game_log.h"
#include "platform/fs.h"
#include "platform/profile.h"

namespace {

// Key names by scan code; codes not listed have the empty name.
struct KeyNameRow {
    // A byte, so any code is a valid index into the 256-entry name table without a check.
    uint8_t code;
    const char* name;
};
constexpr KeyNameRow kKeyNameRows[] = {
    {0x01, "ESC"}, {0x02, "1"}, {0x03, "2"}, {0x04, "3"}, {0x05, "4"}, {0x06, "5"}, {0x07, "6"},
    {0x08, "7"}, {0x09, "8"}, {0x0A, "9"}, {0x0B, "0"}, {0x0C, "MINUS"}, {0x0D, "EQUAL"},
    {0x0E, "BACK"}, {0x0F, "TAB"}, {0x10, "Q"}, {0x11, "W"}, {0x12, "E"}, {0x13, "R"}, {0x14, "T"},
    {0x15, "Y"}, {0x16, "U"}, {0x17, "I"}, {0x18, "O"}, {0x19, "P"}, {0x1A, "["}, {0x1B, "]"},
    {0x1C, "RETURN"}, {0x1D, "LCONTROL"}, {0x1E, "A"}, {0x1F, "S"}, {0x20, "D"}, {0x21, "F"},
    {0x22, "G"}, {0x23, "H"}, {0x24, "J"}, {0x25, "K"}, {0x26, "L"}, {0x27, ";"}, {0x28, "'"},
    {0x29, "`"}, {0x2A, "LSHIFT"}, {0x2B, "\\"}, {0x2C, "Z"}, {0x2D, "X"}, {0x2E, "C"}, {0x2F, "V"},
    {0x30, "B"}, {0x31, "N"}, {0x32, "M"}, {0x33, ","}, {0x34, "."}, {0x35, "/"}, {0x36, "RSHIFT"},
    {0x37, "NUM*"}, {0x38, "LALT"}, {0x39, "SPACE"}, {0x3A, "CAPS"}, {0x3B, "F1"}, {0x3C, "F2"},
    {0x3D, "F3"}, {0x3E, "F4"}, {0x3F, "F5"}, {0x40, "F6"}, {0x41, "F7"}, {0x42, "F8"},
    {0x43, "F9"}, {0x44, "F10"}, {0x45, "NUM"}, {0x46, "SCROLL"}, {0x47, "NUM7"}, {0x48, "NUM8"},
    {0x49, "NUM9"}, {0x4A, "NUM-"}, {0x4B, "NUM4"}, {0x4C, "NUM5"}, {0x4D, "NUM6"}, {0x4E, "NUM+"},
    {0x4F, "NUM1"}, {0x50, "NUM2"}, {0x51, "NUM3"}, {0x52, "NUM0"}, {0x53, "NUM."}, {0x57, "F11"},
    {0x58, "F12"}, {0x64, "F13"}, {0x65, "F14"}, {0x66, "F15"}, {0x9C, "NUMENTER"},
    {0x9D, "RCONTROL"}, {0xB5, "NUM/"}, {0xB7, "SYSRQ"}, {0xB8, "RALT"}, {0xC5, "PAUSE"},
    {0xC7, "HOME"}, {0xC8, "UP"}, {0xC9, "PGUP"}, {0xCB, "LEFT"}, {0xCD, "RIGHT"}, {0xCF, "END"},
    {0xD0, "DOWN"}, {0xD1, "PGDN"}, {0xD2, "INS"}, {0xD3, "DEL"}, {0xDB, "LWIN"}, {0xDC, "RWIN"},
};

// Longer names that the file's header and the default bindings use.
constexpr KeyNameRow kKeyAliases[] = {
    {0xC9, "PAGEUP"}, {0xD1, "PAGEDOWN"}, {0xD2, "INSERT"}, {0xD3, "DELETE"}, {0x0E, "BACKSPACE"},
    {0x1C, "ENTER"}, {0x0D, "="}, {0x45, "NUMLOCK"},
    {0x52, "NUMPAD0"}, {0x4F, "NUMPAD1"}, {0x50, "NUMPAD2"}, {0x51, "NUMPAD3"}, {0x4B, "NUMPAD4"},
    {0x4C, "NUMPAD5"}, {0x4D, "NUMPAD6"}, {0x47, "NUMPAD7"}, {0x48, "NUMPAD8"}, {0x49, "NUMPAD9"},
    {0x53, "NUMPAD."}, {0x37, "NUMPAD*"}, {0x4E, "NUMPAD+"}, {0x4A, "NUMPAD-"}, {0xB5, "NUMPAD/"},
};

// Spreads the sparse rows over a full table, so that a name is found by plain indexing. The table
// is built on the first call and shared by key_name and key_scan_code.
const std::array<const char*, 256>& key_names() {
    static const std::array<const char*, 256> names = [] {
        std::array<const char*, 256> n;
        n.fill("");
        for (const auto& r : kKeyNameRows) n[r.code] = r.name;
        return n;
    }();
    return names;
}

// Both command scan and key capture skip these keys: they count as part of another key's binding,
// through HeldModifiers, and not as keys of their own.
bool is_modifier_key(int scan) {
    return scan == plat::kScanLeftCtrl || scan == plat::kScanRightCtrl || scan == plat::kScanLeftAlt ||
           scan == plat::kScanRightAlt || scan == plat::kScanLeftShift || scan == plat::kScanRightShift;
}

// Modifier bit of a token, 0 for a key name.
int modifier_of(std::string_view token) {
    // The whole token must match, so "ALT" is a modifier while "LALT" goes on to be looked up as a
    // key name.
    if (plat::fs_name_equal(token, "ALT")) return kModAlt;
    if (plat::fs_name_equal(token, "CTRL")) return kModCtrl;
    if (plat::fs_name_equal(token, "SHIFT")) return kModShift;
    return 0;
}

// "CTRL_A" and "CTRL+A" therefore read the same. The '_' matters for BindRow, which puts it in
// place of line breaks.
bool is_separator(char c) { return c == '_' || c == '+' || c == '\t' || c == '\n'; }

bool starts_with_nocase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && plat::fs_name_equal(s.substr(0, prefix.size()), prefix);
}

// The decimal number after a prefix ("MBUTTON03" -> 3); -1 when it is not a plain number.
int number_after(std::string_view s, size_t at) {
    long v = 0;
    size_t i = at;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
    bool digits = false;
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
        digits = true;
        // Further digits are read but dropped once the value has reached 100000. It stays below
        // 1000000, so a long run of digits cannot overflow and still fails the callers' range
        // checks.
        if (v < 100000) v = v * 10 + (s[i] - '0');
    }
    if (!digits) return 0;  // no number reads as 0, as the file's readers always did
    return static_cast<int>(neg ? -v : v);
}

// The order is fixed as SHIFT, CTRL, ALT whatever order the binding was written in: "Ctrl+Shift+T"
// is shown as "SHIFT+CTRL+T". parse_key_text collects modifiers as bits, so both read back alike.
std::string modifier_prefix(int mods) {
    std::string s;
    if (mods & kModShift) s += "SHIFT+";
    if (mods & kModCtrl) s += "CTRL+";
    if (mods & kModAlt) s += "ALT+";
    return s;
}

std::string upper(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The leading decimal integer of a text, 0 when none; held to the int32 range.
int32_t leading_int(const std::string& s) {
    // strtoll stops at the first character that does not fit and saturates on overflow; the clamp
    // then brings the value into 32 bits. "12abc" gives 12 and "9999999999" gives 2147483647.
    long long v = std::strtoll(s.c_str(), nullptr, 10);
    return static_cast<int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

// The leading decimal number of a text (digits, point, exponent); 0.0 when none.
double leading_double(const std::string& s) {
    // The number's extent is found by hand first and only that part goes to strtod, which would
    // otherwise also accept hexadecimal, "inf" and "nan".
    size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    size_t b = i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t digits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
    }
    // Digits on either side of the point count together, so ".5" and "5." are numbers while a lone
    // "." or a sign is not.
    if (digits == 0) return 0.0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        // The exponent is looked at through a second index and taken only when a digit follows, so
        // "1.5e+" still reads as 1.5.
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        if (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) {
            while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
            i = j;
        }
    }
    double v = std::strtod(s.substr(b, i - b).c_str(), nullptr);
    // An exponent too large for a double makes strtod return infinity, which is turned into 0.0
    // here: "1e999" reads as 0.0.
    return std::isfinite(v) ? v : 0.0;
}

// Five significant digits; a whole number keeps a decimal point and a zero ("2.0").
std::string float_text(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.5g", v);
    std::string s = buf;
    // A point or an exponent already marks the text as a floating-point number: 2 becomes "2.0",
    // while 123456 prints as "1.2346e+05" and stays so. The 'n' keeps ".0" off "inf" and "nan".
    if (s.find_first_of(".eEnN") == std::string::npos) s += ".0";
    return s;
}

// A value as the file must hold it to read back the same: the reader trims blanks and drops
// a pair of matching quotes, so such a value goes in quotes.
std::string file_value(const std::string& v) {
    if (v.empty()) return v;
    bool blank_edge = v.front() == ' ' || v.front() == '\t' || v.back() == ' ' || v.back() == '\t';
    bool quoted = v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front();
    // A text that already has matching quotes gets a second pair, because the reader takes one
    // pair off: 'a' in single quotes is written as "'a'" and comes back with its own quotes.
    return blank_edge || quoted ? '"' + v + '"' : v;
}

// Mouse buttons are counted from 0 in texts, with at least two digits, so the first is
// "MBUTTON00". parse_key_text takes the number back unchanged, unlike the joystick's.
std::string mouse_button_text(int button) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "MBUTTON%02d", button);
    return buf;
}

// Joystick buttons are counted from 1 in texts.
std::string joystick_button_text(int button) { return "JBUTTON" + std::to_string(button + 1); }

// Read cuts longer values to this length, so a longer string set at run time comes back shortened
// after it has been saved and loaded.
constexpr size_t kValueChars = 79;  // the longest value text read from the file
constexpr size_t kNameChars = 255;

}  // namespace

// ---- key names and texts ----

const char* key_name(int scan_code) {
    // The check comes before the cast to size_t, where a negative code would turn into a huge
    // index.
    if (scan_code < 0 || scan_code > 255) return "";
    return key_names()[static_cast<size_t>(scan_code)];
}

int key_scan_code(std::string_view name) {
    // Upper-case name to scan code: the lowest code of a name, then the longer names.
    static const std::unordered_map<std::string, int> codes = [] {
        std::unordered_map<std::string, int> m;
        const auto& names = key_names();
        // try_emplace keeps the first entry, so a name held by several codes belongs to the
        // lowest. The codes without a name share one entry at code 0, which is where
        // parse_key_text sends a text of modifiers alone.
        for (int i = 0; i < 255; ++i) m.try_emplace(upper(names[static_cast<size_t>(i)]), i);
        // Aliases come last and so cannot take over a name from the main table. They work for
        // reading only: "PAGEUP" gives 0xC9, but key_name(0xC9) gives "PGUP".
        for (const auto& a : kKeyAliases) m.try_emplace(upper(a.name), a.code);
        return m;
    }();
    auto it = codes.find(upper(std::string(name)));
    return it == codes.end() ? -1 : it->second;
}

// Splits the text into modifier bits and one name, then tries the name as a mouse button, a
// joystick button and a key, in that order. "Ctrl+Shift+T" gives the bits of CTRL and SHIFT and
// the name "T". Without modifier_parsing the whole text is the name. A name that fits nothing
// comes back with no modifiers, and kind and index are then left as KeyText starts them.
KeyText parse_key_text(std::string_view text, bool modifier_parsing) {
    KeyText out;
    std::string name;
    if (!modifier_parsing) {
        name = std::string(text);
    } else {
        std::string token;
        auto finish = [&] {
            if (token.empty()) return;
            if (int m = modifier_of(token)) out.modifiers |= m;
            else name = token;
            token.clear();
        };
        for (size_t i = 0; i < text.size(); ++i) {
            char c = text[i];
            if (!is_separator(c)) {
                token += c;
                continue;
            }
            // A '+' that closes a key name is part of it ("NUM+").
            bool last_of_token = i + 1 == text.size() || is_separator(text[i + 1]);
            // In "CTRL+NUM+" the first '+' is followed by a letter and separates; the second ends
            // the text, and "NUM+" is a known key, so it joins the token. In "NUM+A" the '+' is
            // followed by a letter and separates.
            if (c == '+' && last_of_token && !token.empty() && key_scan_code(token + '+') > 0) {
                token += c;
                continue;
            }
            finish();
        }
        finish();
    }
    if (starts_with_nocase(name, "MBUTTON")) {
        // Without digits the number is 0, so a bare "MBUTTON" means button 0.
        int n = number_after(name, 7);
        if (n >= 0 && n < plat::kMouseButtons) {
            out.kind = KeyText::MouseButton;
            out.index = n;
        }
        // Modifiers belong to keys only: "SHIFT+MBUTTON01" binds button 1 whether or not Shift is
        // held.
        out.modifiers = 0;
        return out;
    }
    if (starts_with_nocase(name, "JBUTTON")) {
        // Texts count from 1 and slots from 0: "JBUTTON1" is index 0. "JBUTTON0" and a bare
        // "JBUTTON" come out as -1 and are turned down by the range check.
        int n = number_after(name, 7) - 1;
        if (n >= 0 && n < plat::kJoystickButtons) {
            out.kind = KeyText::JoystickButton;
            out.index = n;
        }
        out.modifiers = 0;
        return out;
    }
    // The empty text is how an unbound command is written; modifiers alone bind scan code 0.
    int scan = name.empty() && out.modifiers == 0 ? -1 : key_scan_code(name);
    if (scan >= 0) {
        out.kind = KeyText::Key;
        out.index = scan;
    } else {
        out.modifiers = 0;
    }
    return out;
}

std::string key_slot_text(int scan_code, int modifiers) {
    std::string prefix = modifier_prefix(modifiers);
    // Scan code 0 stands for modifiers alone, so the '+' that modifier_prefix leaves at the end
    // has to go: "SHIFT+CTRL+" becomes "SHIFT+CTRL".
    if (scan_code == 0) {
        if (!prefix.empty()) prefix.pop_back();  // the modifiers alone
        return prefix;
    }
    return prefix + key_name(scan_code);
}

// ---- ConfigFile: file and settings ----

ConfigFile::~ConfigFile() { CloseInputDevices(); }

bool ConfigFile::Init(std::string_view file_name, const BindingRow* bindings, int binding_count,
                      const SettingRow* settings, int setting_count, bool modifier_parsing) {
    std::string name(file_name);
    // A name that starts with '/' is taken as a full path; any other is placed under the directory
    // that is current at this moment, so a later change of directory does not move the file.
    path_ = !name.empty() && name[0] == '/' ? name : plat::fs_current_directory() + "/" + name;
    SetTables(bindings, binding_count, settings, setting_count, modifier_parsing);
    // Must be set before Load, which calls Save when there is no file yet; Save refuses to write
    // while this is false.
    initialised_ = true;
    return Load();
}

// A null table or a count of 0 leaves the rows held so far in place, so bindings and settings can
// be replaced separately. The setting rows are copied with empty values; Read has to follow to
// fill them, from the file or from the default texts.
void ConfigFile::SetTables(const BindingRow* bindings, int binding_count, const SettingRow* settings,
                           int setting_count, bool modifier_parsing) {
    modifier_parsing_ = modifier_parsing;
    if (settings && setting_count > 0) {
        settings_.clear();
        settings_.reserve(static_cast<size_t>(setting_count));
        for (int i = 0; i < setting_count; ++i) {
            ConfigSetting s;
            s.section = std::string_view(settings[i].section).substr(0, kNameChars);
            s.name = std::string_view(settings[i].name).substr(0, kNameChars);
            s.type = settings[i].type;
            s.default_text = settings[i].default_text ? settings[i].default_text : "";
            settings_.push_back(std::move(s));
        }
    }
    if (bindings && binding_count > 0) {
        bindings_.clear();
        bindings_.reserve(static_cast<size_t>(binding_count));
        for (int i = 0; i < binding_count; ++i)
            bindings_.push_back(KeyBinding{bindings[i].section, bindings[i].command, bindings[i].key_text,
                                           bindings[i].command_id});
    }
}

// Fills the tables first and judges the file afterwards, so the defaults are in memory even when
// false is returned. A missing file is created through Save, and the result is then Save's. A file
// whose text or bytes are refused is not written to.
bool ConfigFile::Load() {
    plat::ProfileFile file(path_);
    // An empty file, read in place of one that failed to open: no key is found in it, so each
    // value falls back to its default.
    const plat::ProfileFile none;
    Read(file.ok() ? file : none);
    // A text in an encoding the settings cannot be read in, or a file whose bytes cannot be had
    // (no permission, a link to nothing): the defaults in memory, the file as it is.
    if (file.text_refused() || file.read_refused()) {
        Refused("Cannot read " + path_ + ": " + file.error() + " (the default settings are used; the file is left as it is)");
        return false;
    }
    if (!file.ok()) return SaveFailed(file.error());  // unreadable (a folder, no permission): defaults in memory
    if (!file.existed()) return Save();
    return true;
}

// Looks up each row's value and falls back to the default text in the row. Bindings go through
// BindRow, which also stores the text in the row, so a second Read would fall back to the texts of
// the first for keys the file lacks. Settings fall back to default_text, which Read does not
// change.
void ConfigFile::Read(const plat::ProfileFile& file) {
    // Rows come in runs of one section: it is looked up once per run.
    std::string_view section_name;
    int section = -1;
    bool looked_up = false;
    auto value = [&](std::string_view in, std::string_view key, const std::string& def) {
        if (!looked_up || in != section_name) {
            section_name = in;
            section = file.section_handle(in);
            looked_up = true;
        }
        // The view may point into the file's data or into the default text; the lambda returns a
        // string of its own, so that BindRow can change the row while the text is in use.
        std::string_view v = file.peek(section, key).value_or(std::string_view(def));
        // A lone carriage return inside a line ends the value as a line break would: Save
        // could not write it back (a CR before the line end is dropped, and in a key text
        // a line break becomes the separator '_').
        v = v.substr(0, std::min(v.find_first_of("\r\n"), kValueChars));
        return std::string(v);
    };
    // The row a command's text goes to is its first in the table.
    std::vector<std::pair<int32_t, size_t>> rows;  // (command, row), the first row of each command first
    rows.reserve(bindings_.size());
    for (size_t i = 0; i < bindings_.size(); ++i) rows.emplace_back(bindings_[i].command_id, i);
    // Pairs sort by command and then by row, so searching for (id, 0) lands on the smallest row of
    // that command. If rows 2 and 7 both hold command 5, the search for (5, 0) finds (5, 2).
    std::sort(rows.begin(), rows.end());
    for (size_t i = 0; i < bindings_.size(); ++i) {
        std::string text = value(bindings_[i].section, bindings_[i].command, bindings_[i].key_text);
        const int32_t id = bindings_[i].command_id;
        const size_t first = std::lower_bound(rows.begin(), rows.end(), std::make_pair(id, size_t{0}))->second;
        // Without taking from others, a later row wins the slot and the earlier row keeps its
        // text. In the default table PitchLeft (43) and Run (50) both name SHIFT+W: the slot ends
        // up with 50, and GetCommandKeyName gives nothing for 43.
        BindRow(&bindings_[first], id, text, false);  // table order settles shared inputs
    }
    for (auto& s : settings_) ReadSetting(s, value(s.section, s.name, s.default_text));
}

void ConfigFile::Write(plat::ProfileFile& file) const {
    // Must outlive set_all. The two loops that fill it and the two that use it run in the same
    // order, bindings before settings, since v is all that pairs a text with its key; a change to
    // one order needs the same change to the other.
    std::vector<std::string> values;  // the texts the assignments point into
    values.reserve(bindings_.size() + settings_.size());
    for (const auto& b : bindings_) values.push_back(file_value(b.key_text));
    for (const auto& s : settings_) values.push_back(file_value(SettingText(s)));
    std::vector<plat::ProfileFile::Assignment> all;
    all.reserve(values.size());
    size_t v = 0;
    for (const auto& b : bindings_) all.push_back({b.section, b.command, values[v++]});
    for (const auto& s : settings_) all.push_back({s.section, s.name, values[v++]});
    file.set_all(all);
}

// Starts from the file as it now is on disk and puts the current values into it, instead of
// writing out a copy kept since Load. Any failure leaves a message in last_error_ and returns
// false; only a successful write clears it.
bool ConfigFile::Save() {
    if (!initialised_) return false;
    plat::ProfileFile file(path_);
    if (!file.ok()) {
        last_error_ = path_ + ": " + file.error();
        return false;
    }
    if (!file.existed()) file.parse(WriteHeader());
    Write(file);
    std::string why;
    if (!file.save(path_, &why)) return SaveFailed(why);
    // Forgetting the reported lines lets the same failure be reported anew if it comes back after
    // a write that worked.
    reported_.clear();
    logged_.clear();
    last_error_.clear();
    return true;
}

// Returns false in all cases, so that callers can report the failure and return in one statement.
bool ConfigFile::SaveFailed(const std::string& why) {
    last_error_ = path_ + ": " + why;
    Refused("Cannot write " + last_error_);
    return false;
}

// Prints a line once, not on each repeated failure. The error stream and the game log have
// separate memories because the log may not be open yet at the first failure: the line then goes
// to the log on a later call, without being printed a second time. Only the latest line is
// remembered, so two alternating messages are both repeated.
void ConfigFile::Refused(const std::string& line) {
    if (line != reported_) std::fprintf(stderr, "%s\n", line.c_str());
    reported_ = line;
    if (game_log() && line != logged_) {
        game_log_printf("%s\n", line.c_str());
        logged_ = line;
    }
}

std::string ConfigFile::WriteHeader() const { return ""; }

void ConfigFile::ReadSetting(ConfigSetting& s, const std::string& text) {
    // Upper-casing makes the words for Bool and Level work in any case; String must keep the text
    // as written.
    std::string t = s.type == SettingType::String ? text : upper(text);
    switch (s.type) {
    case SettingType::Bool:
        // Any other text reads as false, a misspelt word included; it does not fall back to the
        // default.
        s.bool_value = t == "TRUE" || t == "YES" || t == "ON" || t == "1";
        break;
    case SettingType::Int:
        s.int_value = leading_int(t);
        break;
    case SettingType::Float:
        s.float_value = leading_double(t);
        break;
    case SettingType::Level:
        // Unknown words read as 0, the same as "NONE".
        s.int_value = t == "HIGH" ? 3 : t == "MEDIUM" ? 2 : t == "LOW" ? 1 : 0;
        break;
    case SettingType::String:
        s.string_value = t;
        break;
    case SettingType::None:
        // Returns before has_value is set, so the typed getters do not find the setting and
        // SettingText keeps giving its default text.
        return;
    }
    s.has_value = true;
}

// The reverse of ReadSetting, used by Write. It gives the normal form of a value and not the text
// that was read: "yes" in the file is written back as "TRUE", and "07" for an Int as "7".
std::string ConfigFile::SettingText(const ConfigSetting& s) const {
    if (!s.has_value) return s.default_text;
    switch (s.type) {
    case SettingType::Bool: return s.bool_value ? "TRUE" : "FALSE";
    case SettingType::Int: return std::to_string(s.int_value);
    case SettingType::Float: return float_text(s.float_value);
    case SettingType::Level: {
        static const char* const kLevels[] = {"NONE", "LOW", "MEDIUM", "HIGH"};
        return kLevels[std::clamp(s.int_value, 0, 3)];
    }
    case SettingType::String: return s.string_value;
    case SettingType::None: break;
    }
    return s.default_text;
}

// Goes by the name alone and ignores the section, so of two settings with one name in different
// sections only the first in the table can be reached. The setters search in the same way.
const ConfigSetting* ConfigFile::FindSetting(std::string_view name) const {
    for (const auto& s : settings_)
        if (plat::fs_name_equal(s.name, name)) return &s;
    return nullptr;
}

const ConfigSetting* ConfigFile::FindTyped(std::string_view name, SettingType type) const {
    const ConfigSetting* s = FindSetting(name);
    // A setting without a value counts as not found here; the non-const overload drops that
    // condition, since a setter may be the one that stores the first value.
    return s && s->type == type && s->has_value ? s : nullptr;
}

ConfigSetting* ConfigFile::FindTyped(std::string_view name, SettingType type) {
    // The search ends at the first match by name even when its type is wrong, so it agrees with
    // FindSetting on which setting a name means.
    for (auto& s : settings_)
        if (plat::fs_name_equal(s.name, name)) return s.type == type ? &s : nullptr;
    return nullptr;
}

SettingType ConfigFile::GetType(std::string_view name) const {
    const ConfigSetting* s = FindSetting(name);
    return s ? s->type : SettingType::None;
}

// False also stands for an unknown name or a setting of another type; the number getters return 0
// in the same cases. GetType tells these apart from a real false or 0.
bool ConfigFile::GetBool(std::string_view name) const {
    const ConfigSetting* s = FindTyped(name, SettingType::Bool);
    return s && s->bool_value;
}

int32_t ConfigFile::GetInt(std::string_view name) const {
    const ConfigSetting* s = FindTyped(name, SettingType::Int);
    return s ? s->int_value : 0;
}

double ConfigFile::GetFloat(std::string_view name) const {
    const ConfigSetting* s = FindTyped(name, SettingType::Float);
    return s ? s->float_value : 0.0;
}

int32_t ConfigFile::GetLevel(std::string_view name) const {
    const ConfigSetting* s = FindTyped(name, SettingType::Level);
    return s ? s->int_value : 0;
}

// The pointer leads into the setting's own string and holds only until that string is changed, by
// SetString or a new Read. Null means no such String setting, as opposed to one that is empty.
const char* ConfigFile::GetString(std::string_view name) const {
    const ConfigSetting* s = FindTyped(name, SettingType::String);
    return s ? s->string_value.c_str() : nullptr;
}

// Stores through fn into the setting of that name when it has that type.
template <typename Fn>
static bool store_setting(ConfigSetting* s, Fn&& fn) {
    if (!s) return false;
    fn(*s);
    // Without this, SettingText would go on writing the default text. The change is in memory only
    // until Save is called.
    s->has_value = true;
    return true;
}

bool ConfigFile::SetBool(std::string_view name, bool value) {
    return store_setting(FindTyped(name, SettingType::Bool), [&](ConfigSetting& s) { s.bool_value = value; });
}

bool ConfigFile::SetInt(std::string_view name, int32_t value) {
    return store_setting(FindTyped(name, SettingType::Int), [&](ConfigSetting& s) { s.int_value = value; });
}

bool ConfigFile::SetFloat(std::string_view name, double value) {
    // Infinity or NaN would be written as a word that leading_double reads back as 0.0, so they
    // are turned down and the old value stays.
    if (!std::isfinite(value)) return false;
    return store_setting(FindTyped(name, SettingType::Float), [&](ConfigSetting& s) { s.float_value = value; });
}

bool ConfigFile::SetLevel(std::string_view name, int32_t level) {
    // Held to 0..3, the four words SettingText can write: 7 is stored as 3 and written as "HIGH".
    return store_setting(FindTyped(name, SettingType::Level),
                         [&](ConfigSetting& s) { s.int_value = std::clamp(level, 0, 3); });
}

bool ConfigFile::SetString(std::string_view name, const char* value) {
    // Null is stored as an empty text.
    std::string v = value ? value : "";
    // One line per key: a line break would let the text write keys of its own.
    v.resize(std::min(v.size(), v.find_first_of("\r\n")));
    return store_setting(FindTyped(name, SettingType::String), [&](ConfigSetting& s) { s.string_value = std::move(v); });
}

// ---- bindings ----

CommandScope section_scope(std::string_view section) {
    // Only the "frontend" section belongs to the screens; "Joystick", "FP" and any other section
    // share the play table. ESC can thus mean one thing on a screen and another in play.
    return plat::fs_name_equal(section, "frontend") ? CommandScope::Screens : CommandScope::Play;
}

// Takes the section of the command's first row, the same row that Bind uses, so that looking up a
// key name searches the table the binding went into.
CommandScope ConfigFile::CommandTable(int32_t command_id) const {
    for (const auto& b : bindings_)
        if (b.command_id == command_id) return section_scope(b.section);
    return CommandScope::Play;
}

void ConfigFile::ReleaseCommand(int32_t command_id, CommandScope scope) {
    KeyText* input = InputOf(command_id);
    // 0 marks a free slot and so cannot be a command to release.
    if (command_id == 0 || !input) return;
    int32_t* slot = Slot(*input, scope);
    // The slot may have passed to another command since, and then it must stay as it is; only the
    // slot that still names this command is freed.
    if (slot && *slot == command_id) *slot = 0;
    *input = KeyText{};
}

// Gives the table cell for an input, or null when the text named none. The index is not checked
// here: it relies on parse_key_text, which lets through only codes and buttons within range and
// modifiers built from the three bits.
int32_t* ConfigFile::Slot(const KeyText& k, CommandScope scope) {
    CommandSlots& t = slots_[static_cast<size_t>(scope)];
    switch (k.kind) {
    case KeyText::Key: return &t.keys[static_cast<size_t>(k.index)][static_cast<size_t>(k.modifiers)];
    case KeyText::MouseButton: return &t.mouse[static_cast<size_t>(k.index)];
    case KeyText::JoystickButton: return &t.joystick[static_cast<size_t>(k.index)];
    case KeyText::Nothing: break;
    }
    return nullptr;
}

void ConfigFile::BindKey(int32_t command_id, std::string_view key_text) { Bind(command_id, key_text, true); }

void ConfigFile::Bind(int32_t command_id, std::string_view key_text, bool take_from_others) {
    // Only the first row of the command takes the new text; a command without a row is still
    // bound, but there is no row from which Save could write it.
    auto row = std::find_if(bindings_.begin(), bindings_.end(), [&](const KeyBinding& b) { return b.command_id == command_id; });
    BindRow(row == bindings_.end() ? nullptr : &*row, command_id, key_text, take_from_others);
}

// Binds a command in three steps: the text goes into the row, the old input is released, and the
// new slot is taken. With take_from_others false, a command that held the slot loses it but keeps
// its text, as Read needs; with true its text is cleared as well.
void ConfigFile::BindRow(KeyBinding* row, int32_t command_id, std::string_view key_text, bool take_from_others) {
    std::string stored(key_text);
    if (row) {
        // One line per key in the file: a line break becomes the separator '_'.
        row->key_text = std::string(key_text);
        std::replace_if(row->key_text.begin(), row->key_text.end(), [](char c) { return c == '\n' || c == '\r'; }, '_');
        stored = row->key_text;
    }
    // The command's table: a row's section; a command without a row plays.
    const CommandScope scope = row ? section_scope(row->section) : CommandScope::Play;
    // The release must come before the new slot is set: when a command is bound again to the key
    // it already has, a later release would find its number there and clear it.
    ReleaseCommand(command_id, scope);
    // The input is the one the row's text names, so the next start reads the same binding.
    KeyText k = parse_key_text(stored, modifier_parsing_);
    int32_t* slot = Slot(k, scope);
    // An empty or unknown text ends here with the command unbound, though its row keeps the text
    // given.
    if (!slot) return;
    // A command of the same table that loses its input to this one is left unbound, and its row
    // says so, so that the file and the next start agree with what the player sees now.
    if (take_from_others && *slot != 0 && *slot != command_id)
        for (auto& b : bindings_)
            if (b.command_id == *slot) b.key_text.clear();
    *slot = command_id;
    // A displaced command's own entry is left as it was. That does no harm because
    // GetCommandKeyName and ReleaseCommand compare such an entry with the slot before they rely on
    // it.
    InputFor(command_id) = k;
}

// command_inputs_ is kept sorted by command number, which this binary search depends on. Null
// means the command has had no input since the object was made; a released one has an entry whose
// kind is that of an empty KeyText.
const KeyText* ConfigFile::InputOf(int32_t command_id) const {
    auto it = std::lower_bound(command_inputs_.begin(), command_inputs_.end(), command_id,
                               [](const auto& e, int32_t id) { return e.first < id; });
    return it != command_inputs_.end() && it->first == command_id ? &it->second : nullptr;
}

KeyText& ConfigFile::InputFor(int32_t command_id) {
    auto it = std::lower_bound(command_inputs_.begin(), command_inputs_.end(), command_id,
                               [](const auto& e, int32_t id) { return e.first < id; });
    // Inserting at the place the search found keeps the numbers sorted, so no separate sort is
    // needed.
    if (it == command_inputs_.end() || it->first != command_id) it = command_inputs_.insert(it, {command_id, KeyText{}});
    return it->second;
}

// Names the command's input only if the slot still points back at the command. A command whose key
// was taken by another gets no name, so a screen that shows it does not list one key for two
// commands of the same table.
std::optional<std::string> ConfigFile::GetCommandKeyName(int32_t command_id) const {
    const KeyText* input = InputOf(command_id);
    if (command_id == 0 || !input) return std::nullopt;
    const KeyText& k = *input;
    const CommandScope scope = CommandTable(command_id);
    switch (k.kind) {
    case KeyText::Key:
        if (KeyCommand(k.index, k.modifiers, scope) == command_id) return key_slot_text(k.index, k.modifiers);
        break;
    case KeyText::MouseButton:
        if (MouseButtonCommand(k.index, scope) == command_id) return mouse_button_text(k.index);
        break;
    case KeyText::JoystickButton:
        if (JoystickButtonCommand(k.index, scope) == command_id) return joystick_button_text(k.index);
        break;
    case KeyText::Nothing: break;
    }
    return std::nullopt;
}

// Answers which command an input text would trigger in a scope, for instance before binding it. 0
// covers both an input that is free and a text that names no input.
int32_t ConfigFile::KeyTextCommand(std::string_view key_text, CommandScope scope) const {
    const KeyText k = parse_key_text(key_text, modifier_parsing_);
    switch (k.kind) {
    case KeyText::Key: return KeyCommand(k.index, k.modifiers, scope);
    case KeyText::MouseButton: return MouseButtonCommand(k.index, scope);
    case KeyText::JoystickButton: return JoystickButtonCommand(k.index, scope);
    case KeyText::Nothing: break;
    }
    return 0;
}

bool ConfigFile::RowNamesInput(int32_t command_id, std::string_view key_text) const {
    auto row = std::find_if(bindings_.begin(), bindings_.end(), [&](const KeyBinding& b) { return b.command_id == command_id; });
    if (row == bindings_.end()) return false;
    // The two texts are compared as inputs and not letter by letter, so "PGUP" matches "PAGEUP"
    // and "Ctrl+Shift+T" matches "SHIFT+CTRL+T".
    const KeyText a = parse_key_text(row->key_text, modifier_parsing_), b = parse_key_text(key_text, modifier_parsing_);
    if (a.kind != b.kind) return false;
    // Two texts that both name no input count as equal. Modifiers are compared for keys only,
    // since buttons carry none.
    return a.kind == KeyText::Nothing || (a.index == b.index && (a.kind != KeyText::Key || a.modifiers == b.modifiers));
}

int32_t ConfigFile::KeyCommand(int scan_code, int modifiers, CommandScope scope) const {
    // Unlike Slot, this takes numbers straight from a caller, so each index is checked before the
    // casts; anything out of range reads as unbound.
    if (scan_code < 0 || scan_code > 255 || modifiers < 0 || modifiers >= kModCombinations) return 0;
    return slots_[static_cast<size_t>(scope)].keys[static_cast<size_t>(scan_code)][static_cast<size_t>(modifiers)];
}

int32_t ConfigFile::MouseButtonCommand(int button, CommandScope scope) const {
    if (button < 0 || button >= plat::kMouseButtons) return 0;
    return slots_[static_cast<size_t>(scope)].mouse[static_cast<size_t>(button)];
}

int32_t ConfigFile::JoystickButtonCommand(int button, CommandScope scope) const {
    if (button < 0 || button >= plat::kJoystickButtons) return 0;
    return slots_[static_cast<size_t>(scope)].joystick[static_cast<size_t>(button)];
}

// ---- input devices and the command scan ----

bool ConfigFile::OpenInputDevices(plat::Input* input) {
    if (!input) return false;
    // The pointer is only borrowed: CloseInputDevices and the destructor drop it without deleting
    // it, so the input object must live until then.
    input_ = input;
    input_->open_joystick();
    // The capabilities are read after open_joystick, so that a joystick opened by that call is
    // counted.
    keyboard_caps_ = input_->keyboard_caps();
    mouse_caps_ = input_->mouse_caps();
    joystick_caps_ = input_->joystick_caps();
    return true;
}

void ConfigFile::CloseInputDevices() {
    input_ = nullptr;
    keyboard_caps_ = mouse_caps_ = joystick_caps_ = plat::DeviceCaps{};
    keyboard_state_.fill(0);
    mouse_state_ = plat::MouseState{};
    joystick_state_ = plat::JoystickState::neutral();
    // 768 is the end of the scan, so ScanCommands delivers nothing until NextCommand has started a
    // new one.
    scan_position_ = 768;
}

// Takes one snapshot of all devices, which the scan and the key capture then work on. Without an
// input object the snapshot is set to nothing held, so keys from an earlier read cannot linger.
bool ConfigFile::ReadDevices() {
    if (!input_) {
        keyboard_state_.fill(0);
        mouse_state_ = plat::MouseState{};
        joystick_state_ = plat::JoystickState::neutral();
        return false;
    }
    // A joystick may come or go between reads.
    mouse_caps_ = input_->mouse_caps();
    joystick_caps_ = input_->joystick_caps();
    // Without the focus the keyboard and mouse read as nothing held; only a failed joystick
    // read is reported, as the joystick code asks for it.
    input_->read_keyboard(keyboard_state_);
    input_->read_mouse(mouse_state_);
    // No joystick at all counts as success; false means that one is present but could not be read.
    return input_->read_joystick(joystick_state_) || !input_->has_joystick();
}

// Left and right keys set the same bit, so a binding cannot tell them apart. It reads the
// snapshot, and so works only as long as the scan leaves the modifier keys in it untouched.
int ConfigFile::HeldModifiers() const {
    auto down = [&](int scan) { return (keyboard_state_[static_cast<size_t>(scan)] & plat::kInputDown) != 0; };
    int mods = 0;
    if (down(plat::kScanLeftShift) || down(plat::kScanRightShift)) mods |= kModShift;
    if (down(plat::kScanLeftCtrl) || down(plat::kScanRightCtrl)) mods |= kModCtrl;
    if (down(plat::kScanLeftAlt) || down(plat::kScanRightAlt)) mods |= kModAlt;
    return mods;
}

// Reads the devices and returns the first command held down in the scope. Further commands of the
// same snapshot come from ScanCommands, called until it returns 0; calling NextCommand again
// starts over with a new read and could deliver a held key again.
int32_t ConfigFile::NextCommand(CommandScope scope) {
    ReadDevices();
    scan_position_ = 0;
    scan_scope_ = scope;
    return ScanCommands();
}

// Walks one line of positions, mouse from 0, joystick from 256 and keyboard from 512, and stops at
// each command found. The position is a member, so the next call goes on behind the last hit; at
// 768 the scan is over and returns 0.
int32_t ConfigFile::ScanCommands() {
    int& pos = scan_position_;
    CommandSlots& table = slots_[static_cast<size_t>(scan_scope_)];
    // Buttons at positions base.. of the scan: a button down below the device's count with a
    // command bound is cleared and delivers its command.
    auto buttons = [&](int base, uint8_t* states, const int32_t* commands, int count) -> int32_t {
        for (; pos < base + count; ++pos) {
            int i = pos - base;
            if ((states[i] & plat::kInputDown) && commands[i] != 0) {
                states[i] = 0;
                // Steps past the button before returning, so the next call starts behind it: at
                // position 258 with base 256 it returns commands[2] and leaves 259.
                return commands[pos++ - base];
            }
        }
        return 0;
    };
    if (int32_t cmd = buttons(0, mouse_state_.buttons.data(), table.mouse.data(),
                              std::min(mouse_caps_.buttons, plat::kMouseButtons)))
        return cmd;
    // Jumps over the positions the mouse does not use. The test keeps a resumed scan that is
    // already further on from being set back.
    if (pos < 256) pos = 256;
    if (int32_t cmd = buttons(256, joystick_state_.buttons.data(), table.joystick.data(),
                              std::min(joystick_caps_.buttons, plat::kJoystickButtons)))
        return cmd;
    if (pos < 512) pos = 512;
    for (; pos < 768; ++pos) {
        int scan = pos - 512;
        // Skipped without being cleared, because HeldModifiers still needs them for the keys that
        // follow.
        if (is_modifier_key(scan)) continue;
        uint8_t& b = keyboard_state_[static_cast<size_t>(scan)];
        if (!(b & plat::kInputDown)) continue;
        b = 0;
        // Scan code 0 holds bindings of modifiers alone; no key delivers them.
        int32_t cmd = scan == 0 ? 0 : table.keys[static_cast<size_t>(scan)][static_cast<size_t>(HeldModifiers())];
        if (cmd != 0) {
            ++pos;
            return cmd;
        }
    }
    pos = 768;
    return 0;
}

// Names the first input held down, as text that parse_key_text can read back, for use when the
// player picks a new key. Mouse buttons come before joystick buttons and those before keys. It
// reads the devices afresh, which replaces the snapshot of a scan in progress, and it clears
// nothing.
std::optional<std::string> ConfigFile::GetPressedKeyName() {
    ReadDevices();
    for (int i = 0; i < plat::kMouseButtons; ++i)
        if (mouse_state_.buttons[static_cast<size_t>(i)] & plat::kInputDown) return mouse_button_text(i);
    for (int i = 0; i < plat::kJoystickButtons; ++i)
        if (joystick_state_.buttons[static_cast<size_t>(i)] & plat::kInputDown) return joystick_button_text(i);
    for (int scan = 0; scan < 256; ++scan) {
        // A modifier held alone is not reported; it shows up only as the prefix of another key.
        if (is_modifier_key(scan) || !(keyboard_state_[static_cast<size_t>(scan)] & plat::kInputDown)) continue;
        // A key without a name would give a text that does not lead back to it.
        if (*key_name(scan) == '\0') continue;
        return modifier_prefix(HeldModifiers()) + key_name(scan);
    }
    return std::nullopt;
}

int32_t ConfigFile::GetJoystickAxis(int index) const {
    // Reads the last snapshot and does not poll the device, so ReadDevices must have run for the
    // value to be current. No joystick reads as 0, the same as an index without a case below.
    if (!input_ || !input_->has_joystick()) return 0;
    switch (index) {
    case 0: return joystick_state_.x;
    case 1: return joystick_state_.y;
    case 2: return joystick_state_.z;
    case 6: return joystick_state_.sliders[0];
    default: return 0;
    }
}

int32_t ConfigFile::GetJoystickHat(int index) const {
    // -1 here means that the device has no such hat. The limit is the device's own count as of the
    // last ReadDevices or open, not the size of the array.
    if (index < 0 || index >= joystick_caps_.hats) return -1;
    return static_cast<int32_t>(joystick_state_.hats[static_cast<size_t>(index)]);
}

// ---- GameConfig ----

const BindingRow GameConfig::kDefaultBindings[GameConfig::kBindingCount] = {
    {"frontend", "saveStats", "NUM-", 14},
    {"frontend", "quit", "ESC", 15},
    {"frontend", "exit", "ALT+Q", 11},
    {"frontend", "logistix", "F1", 1},
    {"frontend", "tactical", "F2", 2},
    {"frontend", "navitron", "F3", 3},
    {"frontend", "tradcom", "F4", 4},
    {"frontend", "miscon", "F5", 5},
    {"frontend", "roster", "F6", 6},
    {"frontend", "commlink", "F7", 7},
    {"frontend", "config", "F8", 8},
    {"frontend", "ElapseTime1", "Ctrl+T", 12},
    {"frontend", "ElapseTime2", "Ctrl+Shift+T", 13},
    {"Joystick", "HatMode", "ALT+J", 16},
    {"Joystick", "FireLaser", "JBUTTON1", 17},
    {"Joystick", "Roll", "JBUTTON2", 18},
    {"Joystick", "ClosestEnemyTrgt", "JBUTTON3", 21},
    {"Joystick", "ClosestAttacker", "JBUTTON4", 22},
    {"Joystick", "ClosestAttackerToCurTrgt", "JBUTTON5", 23},
    {"Joystick", "NearestTrgtInLineOfSight", "JBUTTON6", 24},
    {"Joystick", "PrevEnemyTrgt", "JBUTTON7", 19},
    {"Joystick", "NextEnemyTrgt", "JBUTTON8", 20},
    {"Joystick", "CycleWeapon", "JBUTTON9", 25},
    {"FP", "FireWeapon", "MBUTTON00", 32},
    {"FP", "MoveForward", "W", 33},
    {"FP", "MoveBackward", "S", 34},
    {"FP", "StrafeLeft", "A", 35},
    {"FP", "StrafeRight", "D", 36},
    {"FP", "TurnLeft", "Q", 37},
    {"FP", "TurnRight", "E", 38},
    {"FP", "MoveUp", "F", 39},
    {"FP", "MoveDown", "Z", 40},
    {"FP", "RollLeft", "SHIFT+A", 41},
    {"FP", "RollRight", "SHIFT+D", 42},
    {"FP", "PitchLeft", "SHIFT+W", 43},
    {"FP", "PitchRight", "SHIFT+S", 44},
    {"FP", "Crouch", "C", 45},
    {"FP", "Jump", "SPACE", 46},
    {"FP", "Prone", "X", 47},
    {"FP", "Strafe", "ALT", 48},
    {"FP", "RunWalkToggle", "N", 49},
    {"FP", "Run", "SHIFT+W", 50},
    {"FP", "Hover", "F", 51},
    {"FP", "Salute", ";", 52},
    {"FP", "Wave", "'", 53},
    {"FP", "FollowMe", "SHIFT+;", 54},
    {"FP", "HoldPosition", "SHIFT+'", 55},
    {"FP", "Mouselook", "F12", 56},
    {"FP", "CenterView", "V", 57},
    {"FP", "CameraPivot", "P", 58},
    {"FP", "CameraType", "F8", 59},
    {"FP", "Mapview", "F9", 60},
    {"FP", "TargetView", "F10", 61},
    {"FP", "HudMode", "H", 62},
    {"FP", "SwitchToTargetedCraft", "/", 63},
    {"FP", "LookLeft", "HOME", 64},
    {"FP", "LookRight", "END", 65},
    {"FP", "LookUp", "PAGEUP", 66},
    {"FP", "LookDown", "PAGEDOWN", 67},
    {"FP", "ZoomIn", "INSERT", 68},
    {"FP", "ZoomOut", "DELETE", 69},
    {"FP", "HolsterWeapon", "0", 70},
    {"FP", "Wristlaser", "1", 71},
    {"FP", "Scat1Pistol", "2", 72},
    {"FP", "Zs10CombatAssaultRifle", "3", 73},
    {"FP", "Bmp9SniperRifle", "4", 74},
    {"FP", "Hd4sgShotgun", "5", 75},
    {"FP", "Lr12RocketLauncher", "6", 76},
    {"FP", "SabreMlsSpaceAssaultRifle", "7", 77},
    {"FP", "GrenadeFrag", "8", 78},
    {"FP", "GrenadeSmoke", "9", 79},
    {"FP", "DIE", "O", 80},
    {"FP", "TDU", "P", 81},
    {"FP", "IRDesignator", "I", 82},
    {"FP", "Medkit", "M", 83},
    {"FP", "Toolkit", "T", 84},
    {"FP", "NextWeapon", ".", 85},
    {"FP", "PreviousWeapon", ",", 86},
    {"FP", "NextInventoryItem", "[", 87},
    {"FP", "PreviousInventoryItem", "]", 88},
    {"FP", "DropSelectedInventoryItem", "BACKSPACE", 89},
    {"FP", "UseSelectedInventoryItem", "U", 90},
    {"FP", "BackpackTransfer", "L", 91},
};

// The default texts go through the same ReadSetting as text from the file, so "true" and "TRUE"
// are equal here. kSettingCount has to match the number of rows: more do not compile, and fewer
// leave empty rows at the end that SetTables would still take. Rows of one section stand together,
// which lets Read look each section up once.
const SettingRow GameConfig::kDefaultSettings[GameConfig::kSettingCount] = {
    {"config", "Effects", SettingType::Bool, "true"},
    {"config", "Music", SettingType::Bool, "true"},
    {"config", "SoundFXVolume", SettingType::Int, "8"},
    {"config", "MusicVolume", SettingType::Int, "5"},
    {"config", "Resolution", SettingType::String, "640x480"},
    {"config", "ScreenBitDepth", SettingType::Int, "0"},
    {"config", "TextureBitDepth", SettingType::Int, "0"},
    {"config", "SpecularLighting", SettingType::Bool, "true"},
    {"config", "DynamicLighting", SettingType::Bool, "true"},
    {"config", "Shadows", SettingType::Bool, "true"},
    {"config", "MipMapping", SettingType::Bool, "true"},
    {"config", "PlayIntro", SettingType::Bool, "true"},
    {"config", "DynamicStarsFX", SettingType::Bool, "true"},
    {"config", "HyperspaceFX", SettingType::Bool, "true"},
    {"config", "HyperJumpFX", SettingType::Bool, "true"},
    {"config", "CloakFX", SettingType::Bool, "true"},
    {"config", "GLobalFX", SettingType::Bool, "true"},
    {"config", "NonPlayerFX", SettingType::Bool, "true"},
    {"config", "ContrailFX", SettingType::Bool, "true"},
    {"config", "PlanetaryClouds", SettingType::Bool, "true"},
    {"config", "PlanetaryVisibility", SettingType::String, "10KM"},
    {"config", "DualHeadDisplay", SettingType::Bool, "false"},
    {"config", "BridgeCommsChatter", SettingType::Bool, "true"},
    {"config", "FlightPathTrails", SettingType::Bool, "true"},
    {"config", "FlightDynamics", SettingType::Int, "0"},
    {"config", "Throttle", SettingType::Int, "0"},
    {"config", "PrimaryHatMode", SettingType::Int, "1"},
    {"config", "Controller", SettingType::Int, "0"},
    {"debug", "Debug", SettingType::Int, "0"},
    {"reserved", "Gamma", SettingType::Float, "2.0"},
    {"reserved", "Language", SettingType::Int, "0"},
    {"reserved", "PlayerProfile", SettingType::Int, "0"},
    {"reserved", "ExitOption", SettingType::Int, ""},
    {"player", "Name", SettingType::String, ""},
    {"player", "Sex", SettingType::String, ""},
    {"player", "Age", SettingType::Int, "0"},
    {"player", "Race", SettingType::String, ""},
    {"player", "Rank", SettingType::String, ""},
    {"player", "Status", SettingType::String, ""},
    {"player", "Craft", SettingType::String, ""},
    {"player", "Caste", SettingType::String, ""},
    {"player", "Career", SettingType::String, ""},
    {"player", "SelfModel", SettingType::String, ""},
    {"player", "AssetClass", SettingType::String, ""},
    {"player", "AssetModel", SettingType::String, ""},
    {"player", "AssetName", SettingType::String, ""},
    {"player", "PrimaryLaunchBase", SettingType::String, ""},
    {"player", "PrimaryLaunchZone", SettingType::String, ""},
    {"player", "Assignment", SettingType::String, ""},
    {"player", "ScenarioFile", SettingType::String, ""},
    {"player", "DockLocation", SettingType::String, ""},
    {"player", "StartRegion", SettingType::String, ""},
    {"player", "Currentloc", SettingType::String, ""},
    {"player", "Setnavpoint", SettingType::String, ""},
    {"player", "Sethsdnavpoint", SettingType::String, ""},
    {"player", "Fines", SettingType::Int, "0"},
    {"player", "Warrants", SettingType::Int, "0"},
    {"player", "Salary", SettingType::Int, "0"},
    {"player", "Finances", SettingType::Int, "0"},
    {"player", "Experience", SettingType::Int, "0"},
    {"player_gear", "GearWeight", SettingType::Float, "0.0"},
    {"player_gear", "PrimaryGear", SettingType::String, ""},
    {"player_gear", "SecondaryGear", SettingType::String, ""},
    {"player_gear", "Armor", SettingType::String, ""},
    {"player_gear", "Ammo", SettingType::String, ""},
};

GameConfig::GameConfig(std::string_view file_name) {
    // Called from the body, when the object is already a GameConfig, so that a Save for a new file
    // can reach this class's WriteHeader. The result is not looked at: after a failure the
    // defaults are in memory and last_error_ or the log tells why.
    Init(file_name, kDefaultBindings, kBindingCount, kDefaultSettings, kSettingCount, true);
}

GameConfig::GameConfig(const plat::ProfileFile& file) {
    // Fills the tables from a file that is already in memory. Init is not called, so there is no
    // path and initialised_ is not set; Save tests that first and so does not write such an object
    // to disk.
    SetTables(kDefaultBindings, kBindingCount, kDefaultSettings, kSettingCount, true);
    Read(file);
}

GameConfig::~GameConfig() = default;

// Save parses this text as the start of a file that does not exist yet, before Write adds the
// keys. Each line with text begins with ';' so that it is read as a comment and not as a key. A
// file that is already there does not get it.
std::string GameConfig::WriteHeader() const {
    return
        "; Game Configuration File\n"
        "; kvl settings: edit them while the game is not running; your own keys and comments are kept.\n"
        ";---------------------------------------------------------------\n"
        "; Assignable key names\n"
        ";\n"
        ";   1 - 0\n"
        ";   A - Z\n"
        ";   F1 - F24\n"
        ";   ;              Semicolon\n"
        ";   '              Apostrophe\n"
        ";   =              (on top numeric row)\n"
        ";   \\\n"
        ";   ,              Comma\n"
        ";   .              Period\n"
        ";   /\n"
        ";   `              Grave\n"
        ";   [\n"
        ";   ]\n"
        ";   CAPS BACKSPACE TAB ENTER CONTROL ESC SPACE\n"
        ";   PAGEUP PAGEDOWN END HOME INSERT DELETE\n"
        ";   LEFT UP RIGHT DOWN\n"
        ";   NUMLOCK SYSRQ SCROLL\n"
        ";   NUMPAD0-9      (numeric keypad)\n"
        ";   NUMPAD.  (numeric keypad)\n"
        ";   NUMPAD*     (numeric keypad)\n"
        ";   NUMPAD+     (numeric keypad)\n"
        ";   NUMPAD-    (numeric keypad)\n"
        ";   NUMPAD/    (numeric keypad)\n"
        ";   LBUTTON RBUTTON MBUTTON (mouse buttons)\n"
        ";   WHEELUP WHEELDOWN       (mouse wheel)\n"
        ";   BUTTON0-7               (joystick buttons 0-7\n"
        ";---------------------------------------------------------------\n"
        "\n";
}

GameConfig& game_config() {
    // Built on the first call, which therefore reads the settings file and may create it. Later
    // calls return the same object, so a change made through one is seen by the others.
    static GameConfig config;
    return config;
}
