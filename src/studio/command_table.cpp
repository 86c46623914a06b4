// The editor's command table and what is built from it: menu 128, the view-type pop-up 162, the
// accelerators and toolbar 128.
#include "studio/command_table.h"

#include <SDL_keycode.h>

#include <cstring>

#include "studio/resource.h"

namespace appkit = plat::appkit;
using appkit::MenuItem;

// One static table of commands supplies the menus, the enabling rules and the toolbar's tooltips.
// Row order matters: studio_main_menu creates each pop-up where its path first occurs and appends
// items as it meets them. In a path '>' parts the levels, a null path keeps a row out of the
// menus, and a text of "-" makes a separator. The accelerators and the toolbar keep their own
// lists and refer to commands by id alone, so a changed id must be changed there too. The table is
// built on the first call and then shared by reference.
const std::vector<CommandRow>& studio_command_table() {
    using R = CommandRule;
    // The main menu in order, then the commands of the toolbar and the keys alone (named here
    // for their tooltips). Commands whose handlers are not there are shown greyed.
    static const std::vector<CommandRow> table = {
        {"&File", "&New\tCtrl+N", 57600, R::Always},
        {"&File", "&Open...\tCtrl+O", 57601, R::Always},
        {"&File", "Save", 32987, R::SceneNotEmptyAndPath},
        {"&File", "&Save As...\tCtrl+S", 57603, R::SceneNotEmpty},
        {"&File", "-", 0, R::Always},
        {"&File", "Screen Shot\tF4", 32777, R::Always},
        {"&File", "Movie Shot", 32931, R::Always},
        {"&File", "-", 0, R::Always},
        {"&File", "Recent File", 57616, R::Always},
        {"&File", "-", 0, R::Always},
        {"&File", "E&xit", 57665, R::Always},
        {"&Draw", "&Rectangle", 32990, R::SingleModel},
        {"&Draw", "&Line", 32988, R::SingleModel},
        {"&Draw", "&Polygon", 32989, R::SingleModel},
        {"&Draw", "-", 0, R::Always},
        {"&Draw>Units", "Meters", 32837, R::Always},
        {"&Draw>Units", "Feet", 32838, R::Always},
        {"&Draw>Units", "Miles", 32904, R::Always},
        {"&Draw", "Polygon Sides..", 32991, R::Always},
        {"&Draw", "Jump to nearest point", 33014, R::Always},
        {"&Model", "Info", 32786, R::SceneNotEmpty},
        {"&Model>Instance", "Load", 32824, R::Always},
        {"&Model>Instance>Unload", "All", 32905, R::Always},
        {"&Model>Instance>Select", "None", 32906, R::Always},
        {"&Model", "-", 0, R::Always},
        {"&Model", "Move", 32797, R::Always},
        {"&Model", "Rotate", 32796, R::Always},
        {"&Model", "Reset", 32799, R::Always},
        {"&Model", "-", 0, R::Always},
        {"&Model", "Reload Textures", 32774, R::Always},
        {"&Model", "Load New Textrue", 33029, R::SingleModel},
        {"&Model", "Restore Base Textures", 33031, R::SingleModel},
        {"&Model", "Validate Scene", 33018, R::SceneNotEmpty},
        {"&Model", "Set Opacity", 33032, R::Always},
        {"&Model", "-", 0, R::Always},
        {"&Model", "Bounding Boxes", 32791, R::Always},
        {"&Model", "Matrices", 32793, R::Always},
        {"&Model", "Normals", 32794, R::Always},
        {"&Model>Tags", "Primitives", 32891, R::Always},
        {"&Model>Tags", "Names", 32993, R::Always},
        {"&Model>Tags", "&Tags List", 32992, R::SingleModel},
        {"&Model>Tags", "&Filter", 33021, R::SingleModel},
        {"&Model", "-", 0, R::Always},
        {"&Model", "Zoom Extents", 32884, R::Always},
        {"&Model", "&Ground Reposition", 32974, R::Always},
        {"&Animations", "None", 32882, R::Always},
        {"&View", "Split View", 33005, R::Always},
        {"&View", "&Link Views", 33015, R::Always},
        {"&View", "&Parallel Projection", 33016, R::Always},
        {"&View>Type", "&Free\tAlt-F1", 32978, R::Always},
        {"&View>Type", "&Top\tAlt-F2", 32979, R::Always},
        {"&View>Type", "&Bottom\tAlt-F3", 32980, R::Always},
        {"&View>Type", "&Left\tAlt-F4", 32981, R::Always},
        {"&View>Type", "&Right\tAlt-F5", 32982, R::Always},
        {"&View>Type", "F&ront\tAlt-F6", 32983, R::Always},
        {"&View>Type", "B&ack\tAlt-F7", 32984, R::Always},
        {"&View>Type", "&Isometric\tAlt-F8", 32985, R::Always},
        {"&View", "ISO Angles", 33013, R::Always},
        {"&View", "2D Rotation Angle", 33017, R::Always},
        {"&View", "-", 0, R::Always},
        {"&View", "&Font", 32930, R::Always},
        {"&View", "&Toolbar", 59392, R::Always},
        {"&View", "&Status Bar", 59393, R::Always},
        {"&View", "&FPS", 32958, R::Always},
        {"&View", "Mipmaps", 32929, R::Always},
        {"&View", "Depth Buffer", 32927, R::Always},
        {"&View", "-", 0, R::Always},
        {"&View>Background", "Toggle", 32806, R::Always},
        {"&View>Background", "Load Image", 32853, R::Always},
        {"&View>Background", "Load Skybox", 32926, R::Always},
        {"&View>Grid", "&Toggle", 32864, R::Always},
        {"&View>Grid", "&Settings", 32848, R::Always},
        {"&View>Groundplane", "Toggle", 32865, R::Always},
        {"&View>Groundplane", "Settings", 32867, R::Always},
        {"&View>Resolution", "320 x 240", 33033, R::Always},
        {"&View>Resolution", "640 x 480", 32814, R::Always},
        {"&View>Resolution", "800 x 600", 32815, R::Always},
        {"&View>Resolution", "1024 x 768", 32816, R::Always},
        {"&View>Playback", "1x", 32826, R::Always},
        {"&View>Playback", "2x", 32827, R::Always},
        {"&View>Playback", "1/2x", 32831, R::Always},
        {"&View>Playback", "1/4x", 32828, R::Always},
        {"&View>Playback", "1/10x", 32829, R::Always},
        {"&View>Playback", "-", 0, R::Always},
        {"&View>Playback", "Interpolation", 32832, R::Always},
        {"&View>Camera", "Track", 32782, R::Always},
        {"&View>Camera", "Fly", 32783, R::Always},
        {"&View>Camera", "Orbit", 32935, R::Always},
        {"&View>Rendering", "Textured", 32771, R::Always},
        {"&View>Rendering", "Wireframe", 32773, R::Always},
        {"&View", "-", 0, R::Always},
        {"&View", "Redraw", 32825, R::Always},
        {"&View", "Set Clip Planes", 32885, R::Always},
        {"&View", "Set Move Step", 32907, R::Always},
        {"&View", "-", 0, R::Always},
        {"&View", "Dual &Head View", 32897, R::Always},
        {"&View>Second Type", "&Free", 32996, R::Always},
        {"&View>Second Type", "&Top", 32997, R::Always},
        {"&View>Second Type", "&Bottom", 32998, R::Always},
        {"&View>Second Type", "&Left", 32999, R::Always},
        {"&View>Second Type", "&Right", 33000, R::Always},
        {"&View>Second Type", "F&ront", 33001, R::Always},
        {"&View>Second Type", "B&ack", 33002, R::Always},
        {"&View>Second Type", "&Isometric", 33003, R::Always},
        {"&Effects>&Electricity", "&On", 32933, R::Always},
        {"&Effects>&Electricity", "&Settings", 32934, R::Always},
        {"&Effects>&Sparks", "&On", 32936, R::Always},
        {"&Effects>&Sparks", "&Settings", 32937, R::Always},
        {"&Effects>&Laser", "&Off", 32949, R::Always},
        {"&Effects>&Laser", "Type &1", 32950, R::Always},
        {"&Effects>&Laser", "Type &2", 32951, R::Always},
        {"&Effects>&Laser", "&Settings", 32940, R::Always},
        {"&Effects>&Contrail", "&Off", 32942, R::Always},
        {"&Effects>&Contrail", "Type &1 (Bitmap)", 32943, R::Always},
        {"&Effects>&Contrail", "Type &2 (Sparks)", 32944, R::Always},
        {"&Effects>&Contrail", "Type &3 (Smoke)", 32964, R::Always},
        {"&Effects>&Contrail", "Type &4 (Dust)", 32968, R::Always},
        {"&Effects>&Contrail", "&Settings", 32945, R::Always},
        {"&Effects>&Shockwave", "&On", 32946, R::Always},
        {"&Effects>&Shockwave", "Singl&e", 32948, R::Always},
        {"&Effects>&Shockwave", "&Settings", 32947, R::Always},
        {"&Effects>S&hield", "&On", 32954, R::Always},
        {"&Effects>S&hield", "&Settings", 32955, R::Always},
        {"&Effects>Armor", "&On", 32956, R::Always},
        {"&Effects>Armor", "&Settings", 32957, R::Always},
        {"&Effects>HyperJump", "&On", 32959, R::Always},
        {"&Effects>HyperJump", "&Settings", 32960, R::Always},
        {"&Effects>Cloaking", "&On", 32962, R::Always},
        {"&Effects>&Blood", "&On", 32966, R::Always},
        {"&Effects>&Blood", "&Settings", 32967, R::Always},
        {"&Effects>&Decal", "&On", 33025, R::Always},
        {"&Effects>&Decal", "&Create (Single)", 33023, R::Always},
        {"&Effects>&Decal", "&Settings", 33024, R::Always},
        {"&Effects>Environment", "&On", 32899, R::Always},
        {"&Effects>Environment", "Nebula", 32855, R::Always},
        {"&Effects>Environment", "Load", 32856, R::Always},
        {"&Effects>Shadows", "&On", 32900, R::Always},
        {"&Effects>Shadows", "Simple", 32868, R::Always},
        {"&Effects>Shadows", "Volumes", 32870, R::Always},
        {"&Effects>Shadows", "Stenciled", 32869, R::Always},
        {"&Effects>Bump mapping", "&On", 32892, R::Always},
        {"&Effects>Bump mapping", "&Auto-Fallback", 32894, R::Always},
        {"&Effects>Bump mapping", "&Enviroment", 32895, R::Always},
        {"&Effects", "Reflections", 32862, R::Always},
        {"&Effects", "Motion Blur", 32873, R::Always},
        {"&Effects", "-", 0, R::Always},
        {"&Effects", "SFX Preset Save..", 33026, R::Always},
        {"&Effects", "SFX Preset Load..", 33027, R::Always},
        {"&Effects", "SFX Base Reload", 33030, R::Always},
        {"&Effects", "XPL Preset Load", 33028, R::SingleModel},
        {"&Effects", "-", 0, R::Always},
        {"&Effects", "&Destroy Object", 32901, R::Always},
        {"&Lights", "Toggle", 32787, R::Always},
        {"&Lights", "Lights Dialog", 32928, R::Always},
        {"&Help", "&About zqStudio...", 57664, R::Always},
        {nullptr, "Select Object", 32798, R::Always},
        {nullptr, "Select Sub-Object", 32809, R::Always},
        {nullptr, "Spawn Mode", 32810, R::Always},
        {nullptr, "Select Mode Toggle", 32913, R::Always},
        {nullptr, "Unload Instance", 32811, R::Always},
        {nullptr, "Pick Up Object", 32975, R::Always},
        {nullptr, "Cancel", 32925, R::Always},
        {nullptr, "Next Animation", 32775, R::Always},
        {nullptr, "Previous Animation", 32779, R::Always},
        {nullptr, "Play/Stop Animation", 32776, R::Always},
        {nullptr, "Pause", 32800, R::Always},
        {nullptr, "Next Frame", 32781, R::Always},
        {nullptr, "Previous Frame", 32780, R::Always},
        {nullptr, "Play Shockwave", 32948, R::Always},
        {nullptr, "Move Step Up", 32908, R::Always},
        {nullptr, "Move Step Down", 32922, R::Always},
        {nullptr, "Near Clip Up", 32910, R::Always},
        {nullptr, "Near Clip Down", 32923, R::Always},
        {nullptr, "Far Clip Up", 32911, R::Always},
        {nullptr, "Far Clip Down", 32924, R::Always},
        {nullptr, "Camera Mode Toggle", 32912, R::Always},
        {nullptr, "Camera Forward", 32914, R::Always},
        {nullptr, "Camera Back", 32915, R::Always},
        {nullptr, "Pan Left", 32916, R::Always},
        {nullptr, "Pan Right", 32917, R::Always},
        {nullptr, "Pan Up", 32918, R::Always},
        {nullptr, "Pan Down", 32919, R::Always},
        {nullptr, "Turn Up", 32920, R::Always},
        {nullptr, "Turn Down", 32921, R::Always},
        {nullptr, "Turn Left", 32976, R::Always},
        {nullptr, "Turn Right", 32977, R::Always},
        {nullptr, "Grid Cycle", 32973, R::Always},
        {nullptr, "View Type Menu", 33006, R::Always},
        {nullptr, "Cursor Left", 33007, R::Always},
        {nullptr, "Cursor Right", 33008, R::Always},
        {nullptr, "Cursor Down", 33009, R::Always},
        {nullptr, "Cursor Up", 33010, R::Always},
        {nullptr, "Cursor Back", 33011, R::Always},
        {nullptr, "Cursor Forward", 33012, R::Always},
        {nullptr, "Place Point", 33019, R::Always},
    };
    // The table is constant and lives to the end of the run, so the row pointers that
    // studio_command hands out stay valid.
    return table;
}

// The first row with the id wins. 32948 stands twice, so this finds the menu's "Singl&e" and not
// the later "Play Shockwave". Id 0 finds the first separator row, not null, so a caller that uses
// 0 for a gap must test for it first, as studio_toolbar does.
const CommandRow* studio_command(int id) {
    for (const CommandRow& row : studio_command_table())
        if (row.id == id) return &row;
    return nullptr;
}

CommandRule studio_command_rule(int id) {
    const CommandRow* row = studio_command(id);
    // An id without a row counts as Always. The accelerators rely on ids of this kind: 57634,
    // bound to Ctrl+C, has no row in the table.
    return row ? row->rule : CommandRule::Always;
}

// Decides from the number of models in the scene and whether it has a path. With two models and no
// path, SceneNotEmpty passes while SceneNotEmptyAndPath and SingleModel fail.
bool studio_rule_passes(CommandRule rule, int models, bool hasPath) {
    switch (rule) {
    case CommandRule::Always: return true;
    case CommandRule::SceneNotEmpty: return models > 0;
    // "Save" uses this rule: models alone are not enough, whereas "&Save As..." needs only a scene
    // that is not empty.
    case CommandRule::SceneNotEmptyAndPath: return models > 0 && hasPath;
    // Exactly one: an empty scene fails, and so does one with a second model loaded.
    case CommandRule::SingleModel: return models == 1;
    }
    // Reached only by a value that none of the cases handles, which is refused. A new rule needs
    // its own case above, or its commands will fail this test.
    return false;
}

// Turns a menu text into plain words for a tooltip: "&Open...\tCtrl+O" becomes "Open...". The text
// must not be null, since it is read at once.
std::string studio_plain_text(const char* text) {
    std::string out;
    // The tab starts the shortcut part of a menu text, so copying ends there.
    for (const char* p = text; *p && *p != '\t'; ++p) {
        // A single '&' marks the access key and is dropped. Of a doubled one the first is copied,
        // because another follows, and the second is dropped, so "A && B" gives "A & B". Reading
        // p[1] stays within the string: after the last character it is the terminator.
        if (*p == '&' && p[1] != '&') continue;
        out += *p;
    }
    return out;
}

namespace {

// The pop-up called `name` among items (made at the end when it is not there yet).
std::vector<MenuItem>& popup_in(std::vector<MenuItem>& items, const std::string& name) {
    // Id 0 tells a pop-up from a command, so no command may use that id. Names are compared with
    // their '&' included: "&View" and "View" would become two pop-ups, so rows of one menu must
    // spell its name alike.
    for (MenuItem& m : items)
        if (!m.separator && m.id == 0 && m.text == name) return m.items;
    items.push_back(MenuItem::Popup(name, {}));
    // Taken after push_back, which may move the elements. The reference holds only until items
    // grows again, so the caller must not keep it while adding to the same list.
    return items.back().items;
}

MenuItem item_of(const CommandRow& row) {
    // The text decides, not the id, so the 0 in the table's separator rows is never passed on as a
    // command.
    if (std::strcmp(row.text, "-") == 0) return MenuItem::Separator();
    // The text goes in whole, with its '&' and its shortcut after the tab. That shortcut is only a
    // label; the key itself works through studio_accelerators, and the two must be kept in step by
    // hand.
    return MenuItem::Command(row.text, row.id);
}

}  // namespace

// Builds the menu tree in one pass over the table, following each row's path from the top and
// creating the levels that do not exist yet. The rows of one pop-up need not stand together:
// "&View>Second Type" comes long after "&View>Type", and both land under the same "&View".
std::vector<MenuItem> studio_main_menu() {
    std::vector<MenuItem> menu;
    for (const CommandRow& row : studio_command_table()) {
        // Rows without a path only name commands of the toolbar and the keys.
        if (!row.menu) continue;
        // Each row starts again from the top, since pointers from an earlier row may be stale once
        // a list has grown. Within one row the pointer is good: a step grows only the list it
        // stands in and then moves on into the pop-up found or made there.
        std::vector<MenuItem>* list = &menu;
        const std::string path = row.menu;
        size_t start = 0;
        // Takes one level per turn. "&Model>Instance>Unload" is cut at 6 and 15, giving "&Model"
        // from 0, "Instance" from 7 and "Unload" from 16.
        while (start <= path.size()) {
            const size_t cut = path.find('>', start);
            // substr takes a length, hence cut - start; npos takes the rest of the path for the
            // last level.
            list = &popup_in(*list, path.substr(start, cut == std::string::npos ? std::string::npos : cut - start));
            // This is the way out of the loop: start is at most path.size() after a cut, so the
            // loop condition stays true.
            if (cut == std::string::npos) break;
            start = cut + 1;
        }
        // By now list is the innermost pop-up of the path, and the item goes to its end.
        list->push_back(item_of(row));
    }
    // The switches the menu resource shows checked at start.
    for (int id : {32838, 32826, 32832}) {
        // By the table these are "Feet", "1x" and "Interpolation". Only the starting look is set
        // here; a different default elsewhere needs a matching change in this list.
        for (MenuItem& top : menu) {
            // Walks the whole tree below one top menu with a stack of its own, since pop-ups nest
            // to different depths. The pointers stay valid because nothing is added to the menu
            // any more, and the order of visits does not matter, as only a flag is set.
            std::vector<MenuItem*> stack{&top};
            while (!stack.empty()) {
                MenuItem* m = stack.back();
                stack.pop_back();
                // Only entries without children are compared, so a pop-up is never checked. The
                // search does not stop at a match: if an id stood in several menus, each entry
                // would be checked.
                if (m->items.empty() && m->id == id) m->checked = true;
                for (MenuItem& child : m->items) stack.push_back(&child);
            }
        }
    }
    return menu;
}

// Gives the eight view types as a flat pop-up made from the same rows as the main menu, so a type
// added to the table appears in both. The path is matched as a whole: "&View>Second Type" stays
// out, and renaming "&View>Type" in the table without changing it here would leave the pop-up
// empty.
MenuItem studio_view_type_popup() {
    MenuItem popup = MenuItem::Popup("View Type", {});
    for (const CommandRow& row : studio_command_table())
        if (row.menu && std::strcmp(row.menu, "&View>Type") == 0) popup.items.push_back(item_of(row));
    return popup;
}

// Each entry is a key, its modifiers and a command id. A key may return with other modifiers: S
// alone gives 32908, with Ctrl 57603, with Shift 32907 and with both 32922. No pair of key and
// modifiers stands twice, and a new entry should keep it so, or one key press would name two
// commands. One command may have several keys, as 57634 has Ctrl+C and Ctrl+Insert.
std::vector<appkit::Accelerator> studio_accelerators() {
    using A = appkit::Accelerator;
    // The modifiers are bit flags, so CS stands for Ctrl and Shift held together.
    constexpr int C = A::Ctrl, S = A::Shift, L = A::Alt, CS = A::Ctrl | A::Shift;
    // F4 alone takes a screen shot, while Alt+F4 is bound to the left view and not to "E&xit",
    // whose menu text names no key.
    return {
        {SDLK_n, C, 57600},        {SDLK_o, C, 57601},         {SDLK_s, C, 57603},        {SDLK_F4, 0, 32777},
        {SDLK_r, 0, 32990},        {SDLK_l, 0, 32988},         {SDLK_p, 0, 32989},        {SDLK_TAB, 0, 33014},
        {SDLK_i, 0, 32824},        {SDLK_m, 0, 32797},         {SDLK_n, 0, 32796},        {SDLK_F5, C, 32774},
        {SDLK_t, 0, 32992},        {SDLK_f, 0, 33021},         {SDLK_z, 0, 32884},        {SDLK_g, 0, 32974},
        {SDLK_F1, L, 32978},       {SDLK_F2, L, 32979},        {SDLK_F3, L, 32980},       {SDLK_F4, L, 32981},
        {SDLK_F5, L, 32982},       {SDLK_F6, L, 32983},        {SDLK_F7, L, 32984},       {SDLK_F8, L, 32985},
        {SDLK_F8, 0, 33013},       {SDLK_F7, 0, 33017},        {SDLK_F5, 0, 32825},       {SDLK_s, S, 32907},
        {SDLK_m, C, 32913},        {SDLK_d, 0, 32811},         {SDLK_SPACE, 0, 32975},    {SDLK_ESCAPE, 0, 32925},
        {SDLK_s, 0, 32908},        {SDLK_s, CS, 32922},        {SDLK_n, S, 32910},        {SDLK_n, CS, 32923},
        {SDLK_f, S, 32911},        {SDLK_f, CS, 32924},        {SDLK_HOME, 0, 32914},     {SDLK_END, 0, 32915},
        {SDLK_LEFT, C, 32916},     {SDLK_RIGHT, C, 32917},     {SDLK_UP, C, 32918},       {SDLK_DOWN, C, 32919},
        {SDLK_PAGEUP, C, 32920},   {SDLK_PAGEDOWN, C, 32921},  {SDLK_INSERT, 0, 32976},   {SDLK_DELETE, 0, 32977},
        {SDLK_g, C, 32973},        {SDLK_F9, 0, 33006},        {SDLK_LEFT, 0, 33007},     {SDLK_RIGHT, 0, 33008},
        {SDLK_DOWN, 0, 33009},     {SDLK_UP, 0, 33010},        {SDLK_PAGEDOWN, 0, 33011}, {SDLK_PAGEUP, 0, 33012},
        {SDLK_RETURN, 0, 33019},   {SDLK_c, C, 57634},         {SDLK_INSERT, C, 57634},   {SDLK_x, C, 57635},
        {SDLK_DELETE, S, 57635},   {SDLK_v, C, 57637},         {SDLK_INSERT, S, 57637},   {SDLK_z, C, 57643},
        {SDLK_BACKSPACE, L, 57643}, {SDLK_F6, 0, 57680},       {SDLK_F6, S, 57681},
    };
}

// Lists the buttons in the order they are shown and finds a tooltip for each in the command table,
// so a renamed command changes its tooltip too.
std::vector<appkit::ToolbarButton> studio_toolbar() {
    // A 0 is a gap between groups of buttons.
    static const int order[] = {57600, 57601, 57603, 0,     32798, 32809, 32797, 32796, 0,     32884, 0,
                                32771, 32773, 0,     32774, 0,     32824, 32786, 32974, 32864, 32865, 32787,
                                0,     32901, 32948, 0,     32779, 32780, 32776, 32800, 32781, 32775, 0,
                                32777, 32931, 32782, 32783, 32935, 0,     57664};
    std::vector<appkit::ToolbarButton> out;
    for (int id : order) {
        appkit::ToolbarButton b;
        b.id = id;
        // A gap gets no tooltip. Without this test the lookup of id 0 would find a separator row
        // and name the gap "-".
        if (id != 0) {
            // A toolbar name of its own comes first (the shockwave's button), else the menu text.
            const CommandRow* named = nullptr;
            // Looks for a row without a menu path. For 32948 that is "Play Shockwave", which says
            // more on a button than the menu's "Single", whose meaning comes from the pop-up
            // around it.
            for (const CommandRow& row : studio_command_table())
                if (row.id == id && !row.menu) named = &row;
            // Most buttons have no such row and use the menu text: 57603 shows "Save As...",
            // without its '&' and its shortcut.
            const CommandRow* row = named ? named : studio_command(id);
            // An id that is in no row still gets its button, only with an empty tooltip.
            if (row) b.tooltip = studio_plain_text(row->text);
        }
        out.push_back(std::move(b));
    }
    return out;
}
