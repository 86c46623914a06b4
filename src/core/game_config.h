// The game's settings and key bindings, kept in kvlconfig.ini, and the input devices through
// which bound commands are detected.
//
// Settings are typed values looked up by name without regard to case. Bindings tie a command
// id to a key (with Shift, Ctrl and Alt), a mouse button or a joystick button; their text
// forms are "F1", "SHIFT+A", "Ctrl+Shift+T", "MBUTTON00" (mouse button 0-7), "JBUTTON1"
// (joystick button, counted from 1). The file keeps whatever a user adds to it: Save updates
// each key in place.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/input.h"

namespace plat {
class ProfileFile;
}

// ---- key names and key texts ----

// Modifier combination of a key slot: Shift x 4 + Ctrl x 2 + Alt x 1.
constexpr int kModShift = 4;
constexpr int kModCtrl = 2;
constexpr int kModAlt = 1;
constexpr int kModCombinations = 8;

// The name of a scan code ("ESC", "F1", "NUM-", "PGUP"); "" for codes without a name.
const char* key_name(int scan_code);
// The scan code a key name stands for (any case; the names of key_name and the longer names
// "PAGEUP", "PAGEDOWN", "INSERT", "DELETE", "BACKSPACE", "ENTER", "NUMLOCK", "NUMPAD0"-"NUMPAD9",
// "NUMPAD.", "NUMPAD*", "NUMPAD+", "NUMPAD-", "NUMPAD/"). The empty name is scan code 0.
// -1 when the name is unknown.
int key_scan_code(std::string_view name);

// What a key text names.
struct KeyText {
    enum Kind { Nothing, Key, MouseButton, JoystickButton } kind = Nothing;
    int index = 0;      // scan code, mouse button 0-7 or joystick button 0-127
    int modifiers = 0;  // kModShift | kModCtrl | kModAlt (keys only)
};
// Takes a key text apart. With modifier parsing the text splits at '_', '+', tab and line
// feed into modifier tokens (ALT, CTRL, SHIFT, any case) and a key name (the last other token
// wins); a '+' that ends a key name belongs to it ("NUM+", "SHIFT+NUM+"). Without modifier
// parsing the whole text is the key name. The empty text names nothing; modifiers alone
// ("ALT") name scan code 0 with those modifiers, which no key delivers.
KeyText parse_key_text(std::string_view text, bool modifier_parsing = true);
// The text naming a key slot: "A", "SHIFT+A", "SHIFT+CTRL+ALT+A"; at scan code 0 the modifiers
// alone ("CTRL", "" without modifiers).
std::string key_slot_text(int scan_code, int modifiers);

// ---- the two tables of bound commands ----

// Which commands an input delivers depends on where the player is. The management screens read
// the screens' table (the bindings of the section "frontend": the screen keys, Esc, Alt+Q, the
// time keys); flight and the person on foot read the play table (every other section: the
// joystick's commands in a craft, the on-foot commands on foot). One input may serve one command
// in each, as the shipped F8 opens the options on a screen and is the camera type on foot.
enum class CommandScope : int { Screens = 0, Play = 1 };
constexpr int kCommandScopes = 2;
// The table of a binding's section: "frontend" (any case) the screens', any other play's.
CommandScope section_scope(std::string_view section);

// ---- settings ----

enum class SettingType : int32_t { None = 0, Bool = 1, Int = 2, Float = 3, Level = 4, String = 5 };

// A row of a default table: the setting's place in the file, its type and default text.
struct SettingRow {
    const char* section;
    const char* name;
    SettingType type;
    const char* default_text;  // "" for none
};

// A default binding: its place in the file, its key text and the command id it delivers.
struct BindingRow {
    const char* section;
    const char* command;
    const char* key_text;
    int32_t command_id;
};

struct ConfigSetting {
    SettingType type = SettingType::None;
    bool has_value = false;
    bool bool_value = false;
    int32_t int_value = 0;     // int, and level (0 none, 1 low, 2 medium, 3 high)
    double float_value = 0.0;
    std::string string_value;
    std::string default_text;
    std::string name;          // at most 255 characters
    std::string section;       // at most 255 characters
};

struct KeyBinding {
    const char* section;
    const char* command;
    std::string key_text;      // the current key text, written by Save
    int32_t command_id;
};

// The settings file and the command tables; GameConfig fills it with the game's own tables.
class ConfigFile {
public:
    ConfigFile() = default;
    virtual ~ConfigFile();
    ConfigFile(const ConfigFile&) = delete;
    ConfigFile& operator=(const ConfigFile&) = delete;

    // Sets the file (a relative name is taken in the current folder), copies the tables, then
    // loads. Returns what Load returns.
    bool Init(std::string_view file_name, const BindingRow* bindings, int binding_count,
              const SettingRow* settings, int setting_count, bool modifier_parsing);
    // Reads every binding and setting (defaults for what the file lacks); creates the file
    // with every default when it is missing. False when a missing file cannot be created or
    // the file cannot be read (a folder in its place: named on standard error as for Save).
    bool Load();
    // Writes every binding and setting into the file, keeping all else in it; a new file gets
    // the header first. False before Init or when the file cannot be written; a file that
    // cannot be written is named on standard error with the reason (once until it changes).
    bool Save();
    // Why the last Save or Load did not write or read the file ("<file>: <reason>"); empty after
    // one that worked.
    const std::string& LastError() const { return last_error_; }
    // Load and Save over a profile held in memory: Read takes every binding and setting from it
    // (defaults for what it lacks); Write sets every binding and setting in it, keeping all else.
    void Read(const plat::ProfileFile& file);
    void Write(plat::ProfileFile& file) const;
    // The comment header of a new file (each line ends in "\n").
    virtual std::string WriteHeader() const;

    const std::string& path() const { return path_; }

    // Settings, by name without regard to case. Getters of a missing setting, or of one of
    // another type, give false, 0, 0.0 or null. Setters store in memory only (Save writes);
    // they refuse (false) a missing setting or one of another type.
    const ConfigSetting* FindSetting(std::string_view name) const;
    SettingType GetType(std::string_view name) const;
    bool GetBool(std::string_view name) const;
    int32_t GetInt(std::string_view name) const;
    double GetFloat(std::string_view name) const;
    int32_t GetLevel(std::string_view name) const;
    // The text, valid until the setting changes; null when there is no such string setting.
    const char* GetString(std::string_view name) const;
    bool SetBool(std::string_view name, bool value);
    bool SetInt(std::string_view name, int32_t value);
    bool SetFloat(std::string_view name, double value);
    bool SetLevel(std::string_view name, int32_t level);
    // A null text stores the empty text; a text is cut at its first line break.
    bool SetString(std::string_view name, const char* value);

    // Binds the input a key text names to the command, in the table of the command's section.
    // The command's binding row takes the text (the next Save writes it) and the command leaves
    // every input it was bound to before; the named input now delivers this command only in
    // that table, and a command of that table that held it is left unbound with an empty key
    // text (a command of the other table keeps it). A text naming no known input (the empty
    // text too) leaves the command unbound. (Load binds the file's texts in table order instead:
    // where two rows of one table name one input, the later row holds it and the earlier keeps
    // its text.)
    void BindKey(int32_t command_id, std::string_view key_text);
    // The text naming the input bound to the command (keys first, by scan code, then mouse
    // buttons "MBUTTON%02d", then joystick buttons "JBUTTON%d" counted from 1); empty when
    // the command is bound to nothing.
    std::optional<std::string> GetCommandKeyName(int32_t command_id) const;
    // The command of a table bound to the input a key text names (the one that delivers it);
    // 0 for none.
    int32_t KeyTextCommand(std::string_view key_text, CommandScope scope) const;
    // The command's binding row names the same input as the key text (how it is written aside).
    bool RowNamesInput(int32_t command_id, std::string_view key_text) const;
    // The command in a slot of a table; 0 for none or an index out of range.
    int32_t KeyCommand(int scan_code, int modifiers, CommandScope scope) const;
    int32_t MouseButtonCommand(int button, CommandScope scope) const;
    int32_t JoystickButtonCommand(int button, CommandScope scope) const;
    // The table of a command: its section's; play's for a command without a binding row.
    CommandScope CommandTable(int32_t command_id) const;
    const std::vector<KeyBinding>& Bindings() const { return bindings_; }
    const std::vector<ConfigSetting>& Settings() const { return settings_; }

    // ---- input devices and the command scan ----
    // Takes the input object whose keyboard, mouse and joystick the scan reads, and opens the
    // first joystick when there is one. False without an input object.
    bool OpenInputDevices(plat::Input* input);
    void CloseInputDevices();
    // Reads the keyboard, mouse and joystick states (nothing held while the window lacks
    // focus). False when there are no devices or a joystick could not be read (no focus: it
    // then reads at rest).
    bool ReadDevices();
    bool ReadJoystick() { return ReadDevices(); }
    // Reads the devices and returns the first command of the table that fired (mouse buttons,
    // then joystick buttons, then keys by scan code, with the modifiers held), or 0.
    int32_t NextCommand(CommandScope scope);
    // The next command of the same table that fired since the last NextCommand, without reading
    // again; 0 at the end.
    int32_t ScanCommands();
    // Reads the devices and names the input held now ("MBUTTON%02d", "JBUTTON%d", or the
    // modifiers held as "SHIFT+", "CTRL+", "ALT+" and the first named key held that is not a
    // modifier); empty when nothing is held.
    std::optional<std::string> GetPressedKeyName();
    // Axis 0 X, 1 Y, 2 Z, 6 the first slider, 0..65535 from the last read; 0 for any other
    // index or without a joystick.
    int32_t GetJoystickAxis(int index) const;
    // Hat direction in hundredths of a degree clockwise from up (centred reads -1, as any value
    // other than 0, 9000, 18000, 27000 and the diagonals); -1 when the index is not a hat.
    int32_t GetJoystickHat(int index) const;
    int GetJoystickAxisCount() const { return joystick_caps_.axes; }
    int GetJoystickHatCount() const { return joystick_caps_.hats; }
    int GetJoystickButtonCount() const { return joystick_caps_.buttons; }

    // The raw states of the last read (the scan clears the bytes it has delivered).
    const std::array<uint8_t, 256>& LastKeyboard() const { return keyboard_state_; }
    const plat::MouseState& LastMouse() const { return mouse_state_; }
    const plat::JoystickState& LastJoystick() const { return joystick_state_; }

protected:
    // Copies the tables (a null or empty table keeps the present one).
    void SetTables(const BindingRow* bindings, int binding_count, const SettingRow* settings,
                   int setting_count, bool modifier_parsing);

private:
    void ReleaseCommand(int32_t command_id, CommandScope scope);
    void Bind(int32_t command_id, std::string_view key_text, bool take_from_others);
    // Bind with the command's first row already found (nullptr when the table has none).
    void BindRow(KeyBinding* row, int32_t command_id, std::string_view key_text, bool take_from_others);
    // The command slot of a key, mouse or joystick button in a table; null for nothing.
    int32_t* Slot(const KeyText& k, CommandScope scope);
    void ReadSetting(ConfigSetting& s, const std::string& text);
    std::string SettingText(const ConfigSetting& s) const;
    ConfigSetting* FindTyped(std::string_view name, SettingType type);
    const ConfigSetting* FindTyped(std::string_view name, SettingType type) const;
    int HeldModifiers() const;

    struct CommandSlots {
        std::array<std::array<int32_t, kModCombinations>, 256> keys{};
        std::array<int32_t, plat::kJoystickButtons> joystick{};
        std::array<int32_t, plat::kMouseButtons> mouse{};
    };
    std::array<CommandSlots, kCommandScopes> slots_{};  // by CommandScope
    // The input each command was last bound to (another command may since have taken it): a
    // command holds at most one slot, found here without a search of every slot.
    std::vector<std::pair<int32_t, KeyText>> command_inputs_;  // in order of command
    const KeyText* InputOf(int32_t command_id) const;
    KeyText* InputOf(int32_t command_id) { return const_cast<KeyText*>(std::as_const(*this).InputOf(command_id)); }
    KeyText& InputFor(int32_t command_id);  // added, bound to nothing, when missing
    bool initialised_ = false;
    bool modifier_parsing_ = true;
    std::vector<KeyBinding> bindings_;
    std::string path_;
    // The settings file refused or not written: the line goes to standard error once until it
    // changes, and to the game log once it is open (a save that works clears both).
    std::string reported_, logged_;
    std::string last_error_;
    void Refused(const std::string& line);
    bool SaveFailed(const std::string& why);  // reports "Cannot write <file>: <why>"; false
    std::vector<ConfigSetting> settings_;

    plat::Input* input_ = nullptr;
    plat::MouseState mouse_state_{};
    plat::JoystickState joystick_state_ = plat::JoystickState::neutral();
    std::array<uint8_t, 256> keyboard_state_{};
    plat::DeviceCaps mouse_caps_{};
    plat::DeviceCaps joystick_caps_{};
    plat::DeviceCaps keyboard_caps_{};
    int scan_position_ = 768;
    CommandScope scan_scope_ = CommandScope::Play;
};

// The game's settings object: the default bindings and settings, the file kvlconfig.ini.
class GameConfig : public ConfigFile {
public:
    static constexpr int kBindingCount = 83;
    static constexpr int kSettingCount = 65;
    static const BindingRow kDefaultBindings[kBindingCount];
    static const SettingRow kDefaultSettings[kSettingCount];

    // Registers the defaults and loads the file (a relative name is taken in the current
    // folder), creating it when it is missing.
    explicit GameConfig(std::string_view file_name = "kvlconfig.ini");
    // The defaults read from a profile in memory, with no file (Save refuses; Write writes).
    explicit GameConfig(const plat::ProfileFile& file);
    ~GameConfig() override;

    std::string WriteHeader() const override;

    // Names the other parts of the game use for single settings.
    int32_t GetExitOption() const { return GetInt("ExitOption"); }
    bool SetExitOption(int32_t v) { return SetInt("ExitOption", v); }
    int32_t GetPlayerProfile() const { return GetInt("PlayerProfile"); }
    bool SetPlayerProfile(int32_t v) { return SetInt("PlayerProfile", v); }
    bool IsEffectsOn() const { return GetBool("Effects"); }
    bool IsMusicOn() const { return GetBool("Music"); }
    bool IsBridgeCommsChatterOn() const { return GetBool("BridgeCommsChatter"); }
    int32_t GetSoundFXVolume() const { return GetInt("SoundFXVolume"); }  // 0..10
    int32_t GetMusicVolume() const { return GetInt("MusicVolume"); }      // 0..10
    const char* GetPlanetaryVisibility() const { return GetString("PlanetaryVisibility"); }
    bool SetGearWeight(double v) { return SetFloat("GearWeight", v); }
    bool SetPrimaryGear(const char* v) { return SetString("PrimaryGear", v); }
    bool SetSecondaryGear(const char* v) { return SetString("SecondaryGear", v); }
    bool SetArmor(const char* v) { return SetString("Armor", v); }
    bool SetAmmo(const char* v) { return SetString("Ammo", v); }
    // The options screen's names for the binding calls.
    std::optional<std::string> BindingText(int32_t command_id) const { return GetCommandKeyName(command_id); }
    void SetBinding(int32_t command_id, std::string_view key_text) { BindKey(command_id, key_text); }
    std::optional<std::string> CaptureBinding() { return GetPressedKeyName(); }
};

// The one settings object of the game, made (and kvlconfig.ini read from the current folder)
// on first use.
GameConfig& game_config();
