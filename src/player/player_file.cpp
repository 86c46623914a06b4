// The player file and the saved-game slot file: one framing, written whole and read whole.
#include "player/player_file.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <utility>

#include "core/data_error.h"
#include "core/flight_state.h"
#include "core/game_config.h"
#include "platform/file_open.h"
#include "platform/file_read.h"
#include "platform/file_replace.h"
#include "platform/fs.h"
#include "player/assetmgr.h"
#include "player/baseprop.h"
#include "player/compartment.h"
#include "player/crew_member.h"
#include "player/launch_bases.h"
#include "player/pl_log.h"
#include "player/player.h"
#include "player/setup_paths.h"

namespace {

constexpr uint16_t kCompartmentLink = kCompartmentLinkMark;
constexpr uint16_t kCompartmentEnd = kCompartmentLinksEnd;
constexpr const char* kPlayerFileTitle = "AUTOSAVE";

bool (*g_flight_save_writer)(std::string*) = nullptr;
bool (*g_flight_save_checker)(std::span<const uint8_t>, std::string*) = nullptr;

std::string home_base() {
    std::string home = home_folder();
    while (!home.empty() && (home.back() == '\\' || home.back() == '/')) home.pop_back();
    return home.empty() ? std::string(".") : home;
}

// The bytes of the career log or the flight save (none when it is missing); false, with the
// reason naming the file in error, when it is there but cannot be read (no plain file, too large).
bool career_file_read(const std::string& name, std::vector<uint8_t>& bytes, std::string* error) {
    std::string why;
    const plat::FileRead read = plat::fs_read_plain_file(name, plat::kPlayerFileLimit, bytes, &why);
    if (read == plat::FileRead::ok || read == plat::FileRead::missing) return true;
    if (error) *error = name + ": " + why;
    return false;
}

// A career log's entries from its bytes. An entry longer than the stored limit goes on as the
// next entry, so nothing of the log is lost.
std::vector<std::string> career_log_parse(std::span<const uint8_t> bytes) {
    std::vector<std::string> entries;
    std::string entry;
    for (uint8_t b : bytes) {
        if (b == 0) {
            entries.push_back(std::move(entry));
            entry.clear();
            continue;
        }
        if (entry.size() == kLogEntryMax) {
            entries.push_back(std::move(entry));
            entry.clear();
        }
        entry.push_back(static_cast<char>(b));
    }
    if (!entry.empty()) entries.push_back(std::move(entry));
    return entries;
}

// The bytes of a career file on disk now; none when it is missing or cannot be read.
std::vector<uint8_t> career_file_bytes(const char* name) {
    std::vector<uint8_t> bytes;
    career_file_read(save_file_path(name), bytes, nullptr);
    return bytes;
}

// The career log's entries for the record's file: as they are on disk (none when it is missing),
// after the entries the record keeps from a load that could not put them back. A log that is
// there but cannot be read is named with the reason in error.
std::optional<std::vector<std::string>> career_log_entries(const PlayerRecord& rec, std::string* error) {
    std::vector<uint8_t> bytes;
    const bool kept_for_it = rec.CareerLogIsKept && !rec.CareerLogUnread;
    if (!career_file_read(save_file_path(kCareerLogName), bytes, kept_for_it ? nullptr : error)) {
        if (!kept_for_it) return std::nullopt;
        bytes.clear();
    }
    if (!rec.CareerLogIsKept) return career_log_parse(bytes);
    // Only what the run has added since the load follows the kept entries.
    const std::vector<uint8_t>& then = rec.CareerLogOnDisk;
    if (bytes.size() >= then.size() && std::equal(then.begin(), then.end(), bytes.begin()))
        bytes.erase(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(then.size()));
    std::vector<std::string> entries = rec.CareerLogKept;
    for (std::string& e : career_log_parse(bytes)) entries.push_back(std::move(e));
    return entries;
}

void save_folder_make() { plat::fs_make_directory(home_base() + "\\save"); }

}  // namespace

uint32_t GetHash() {
    // FNV-1a over the format's name and the record size: fixed for every build of this format.
    static const uint32_t hash = [] {
        const std::string key = "kvl player body " + std::to_string(kPlayerRecordSize);
        uint32_t h = 2166136261u;
        for (char c : key) {
            h ^= static_cast<uint8_t>(c);
            h *= 16777619u;
        }
        return h;
    }();
    return hash;
}

std::string save_file_path(const std::string& name) { return home_base() + "\\save\\" + name; }
std::string player_file_path(int profile) { return save_file_path("player" + std::to_string(profile) + ".sgd"); }
std::string saved_game_path(int profile, int slot) {
    return save_file_path("player" + std::to_string(profile) + ".sg" + std::to_string(slot));
}

std::string saved_game_title(const std::string& title) {
    std::string t = title.substr(0, 25);
    t.resize(static_cast<size_t>(trim_trailing_blanks(t.data(), static_cast<int>(t.size()) - 1) + 1));
    return t;
}

void player_file_set_flight_save_writer(bool (*writer)(std::string*)) { g_flight_save_writer = writer; }
void player_file_set_flight_save_checker(bool (*checker)(std::span<const uint8_t>, std::string*)) {
    g_flight_save_checker = checker;
}
bool player_file_flight_save_write(std::string* error) { return !g_flight_save_writer || g_flight_save_writer(error); }

// ---- The body ----

namespace {

constexpr int kCompartmentIds = 109;  // compartment ids 0..108
constexpr int kReserveEngineers = 10;
constexpr int kLastCrewIndex = 236;

CrewMember& reserve_engineer(PlayerRecord& rec, int k) {
    return *rec.Crew[static_cast<size_t>(kCrewSystemEngineers + 20 + k)];
}

void compartments_write(const PlayerRecord& rec, plat::ByteWriter& out) {
    if (rec.Compartments) {
        for (auto* n = rec.Compartments->Head(); n; n = n->next) {
            out.u16(static_cast<uint16_t>(n->entry->GetId()));
            n->entry->Write(out);
        }
        for (auto* n = rec.Compartments->Head(); n; n = n->next) n->entry->WriteLinks(out);
    }
    out.u16(kCompartmentEnd);
}

// The record's values that the game would fail on later, far from the file (an assertion in
// flight, the program ending at once, counters that overflow): the field and why, or empty.
std::string record_values_refused(const PlayerRecord& rec) {
    const uint16_t screen = static_cast<uint16_t>(rec.SavedReturnScreen);
    if (!screen_known(screen)) return "SavedReturnScreen " + std::to_string(rec.SavedReturnScreen) + " is no screen of the game";
    if (rec.GameClock < 0 || rec.GameClock > kLastGameMinute)
        return "GameClock " + std::to_string(rec.GameClock) + " lies outside 0.." + std::to_string(kLastGameMinute);
    if (rec.MinutesElapsed < 0) return "MinutesElapsed " + std::to_string(rec.MinutesElapsed) + " is negative";
    // Where the player is: a craft-slot group, and within a fighter, shuttle or ground vehicle
    // group one of its 16 records.
    if (rec.PlayerCraftGroup < 0 || rec.PlayerCraftGroup > 4)
        return "PlayerCraftGroup " + std::to_string(rec.PlayerCraftGroup) + " lies outside 0..4";
    if (rec.PlayerCraftGroup >= 1 && rec.PlayerCraftGroup <= 3 && (rec.PlayerCraftIndex < 0 || rec.PlayerCraftIndex > 15))
        return "PlayerCraftIndex " + std::to_string(rec.PlayerCraftIndex) + " lies outside 0..15";
    if (rec.Status > 5) return "Status " + std::to_string(rec.Status) + " lies outside 0..5";
    if (rec.PayCountdown < 0 || rec.PayCountdown >= PlayerRecord::kPayMinutes)
        return "PayCountdown " + std::to_string(rec.PayCountdown) + " lies outside 0.." +
               std::to_string(PlayerRecord::kPayMinutes - 1);
    // Checked against the asset table the game loaded (none loaded: nothing to check against).
    if (asset_manager().Count() > 0 && !asset_model_is_none(rec.AssetModel) && !asset_manager().FindByModel(rec.AssetModel))
        return "AssetModel '" + rec.AssetModel + "' names no asset class of ASSETS.INI";
    return {};
}

// Reads a body into rec: the record image, new lists, a new crew and new compartments bound to
// rec's fields, every system and member placed by its compartment id; the base markets go to
// `bases` (all or none, the table's service state kept), or are only checked when it is null. A body cut short or inconsistent anywhere fails with the reason and leaves rec partly
// overwritten, so a body is always read into a scratch record first (body_check). A stray byte in
// a list section is skipped; only the read that loads (log_stray) reports it in the debug log, so
// that each shows once per load however often the body was checked before.
bool body_load(PlayerRecord& rec, plat::ByteReader& in, BasePropertiesTable* bases, std::string* error,
               bool log_stray) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (!in.ok()) return fail("the file ends before the player record");
    const uint8_t* image = in.take(kPlayerRecordSize);
    if (!image) return fail("the file ends inside the player record");
    if (!player_record_read(rec, std::span<const uint8_t>(image, kPlayerRecordSize), error)) return false;
    if (const std::string refused = record_values_refused(rec); !refused.empty()) return fail(refused);
    rec.AssetClassCache = nullptr;
    rec.Commands = std::make_unique<CommandList>();
    rec.Checks = std::make_unique<CheckList>();
    // The members leave the compartments they stood in before the old compartments go.
    rec.CreateCrew();
    rec.Compartments = std::make_unique<CompartmentList>();

    std::string why;
    if (!command_list_read(*rec.Commands, in, &why, log_stray) || !in.ok())
        return fail("command list: " + (why.empty() ? std::string("the file ends inside it") : why));
    if (!check_list_read(*rec.Checks, in, &why, log_stray) || !in.ok())
        return fail("check list: " + (why.empty() ? std::string("the file ends inside it") : why));

    std::array<Compartment*, kCompartmentIds> by_id{};
    auto known = [&](int id) { return id >= 0 && id < kCompartmentIds ? by_id[static_cast<size_t>(id)] : nullptr; };
    for (;;) {
        const uint16_t v = in.u16();
        if (!in.ok()) return fail("the file ends inside the compartment section");
        if (v == kCompartmentEnd) break;
        if (v == kCompartmentLink) {
            const int a = in.i16(), b = in.i16();
            if (!in.ok()) return fail("the file ends inside a compartment link");
            if (!known(a) || !known(b))
                return fail("a link joins compartment " + std::to_string(a) + " to unknown " + std::to_string(b));
            known(a)->AddNeighbour(known(b));
            continue;
        }
        if (v >= kCompartmentIds) return fail("compartment id " + std::to_string(v) + " is outside 0..108");
        if (known(v)) return fail("compartment " + std::to_string(v) + " is stored twice");
        std::unique_ptr<Compartment> c = rec.CreateCompartment(v);
        if (!c->Read(in)) return fail("compartment " + std::to_string(v) + " is cut short or its name is too long");
        if (c->GetId() != v)
            return fail("compartment " + std::to_string(v) + " carries id " + std::to_string(c->GetId()));
        by_id[v] = c.get();
        rec.Compartments->Append(c.release());
    }

    // Every system is bound again by the compartment id the image holds. A record never set up
    // holds systems of compartment 0 without any compartment: they stay unbound.
    for (int i = 0; i <= kLastSystemIndex; ++i) {
        SystemRecord& s = rec.GetSystemRecord(i);
        const int id = s.GetCompartmentId();
        s.UnbindCompartment();
        if (id == -1) continue;
        if (id < 0 || id >= kCompartmentIds)
            return fail("system " + std::to_string(i) + " stands in compartment " + std::to_string(id) +
                        ", outside 0..108");
        if (known(id)) known(id)->AddSystem(&s);
    }
    rec.LinkLifeSupportPower();

    auto place = [&](CrewMember& m, int index) {
        const auto who = [index] { return "crew member " + std::to_string(index); };  // for a failure only
        if (!m.Read(in)) return fail(who() + " is cut short or damaged");
        const int id = m.GetCompartmentId();
        m.LeaveCompartment();
        if (id == -1) return true;
        if (!known(id)) return fail(who() + " stands in unknown compartment " + std::to_string(id));
        known(id)->AddCrew(&m);
        m.SetTarget(-1);
        return true;
    };
    for (int index = 0; index <= kLastCrewIndex; ++index)
        if (!place(*rec.GetCrewMember(index), index)) return false;
    for (int k = 0; k < kReserveEngineers; ++k) {
        CrewMember& m = reserve_engineer(rec, k);
        if (!m.Read(in)) return fail("reserve engineer " + std::to_string(k + 1) + " is cut short or damaged");
        m.LeaveCompartment();
    }

    const bool markets_ok = bases ? bases->Read(in, &why) : BasePropertiesTable::Check(in, &why);
    if (!markets_ok) return fail("base markets: " + why);
    return true;
}

// Reads a body into a scratch record and moves past it; false with the reason when it would not
// load. Nothing of the game changes and nothing is logged.
bool body_check(plat::ByteReader& in, std::string* error) {
    const uint8_t keep_flag = new_player_flag;  // a new record clears the flag
    auto scratch = std::make_unique<PlayerRecord>();
    new_player_flag = keep_flag;
    return body_load(*scratch, in, nullptr, error, false);
}

}  // namespace

int PlayerRecord::WriteBody(plat::ByteWriter& out) {
    // A saved career stands at a whole minute: the minute begun is completed first.
    if (HasCareer()) AdvanceMinutes(0);
    SavedReturnScreen = static_cast<int16_t>(ReturnScreen);
    // A record never set up has no crew objects yet: its crew is stored as made empty.
    if (!Crew[0]) CreateCrew();
    // Room for the whole body at once: the record, the crew, the markets, and a margin for the
    // lists, the compartments and the longer records of some crew classes.
    out.data().reserve(out.size() + kPlayerRecordSize + (kLastCrewIndex + 1 + kReserveEngineers) * kCrewMemberSaveSize +
                       kBaseCount * kBaseRecordSize + 65536);
    player_record_write(*this, out);
    CommandList empty_commands;
    CheckList empty_checks;
    command_list_write(Commands ? *Commands : empty_commands, out);
    check_list_write(Checks ? *Checks : empty_checks, out);
    compartments_write(*this, out);
    for (int index = 0; index <= kLastCrewIndex; ++index) GetCrewMember(index)->Write(out);
    for (int k = 0; k < kReserveEngineers; ++k) reserve_engineer(*this, k).Write(out);
    base_properties_table().Write(out);
    return 0;
}

int PlayerRecord::ReadBody(plat::ByteReader& in, std::string* error) {
    if (!in.ok()) {
        if (error) *error = "the file ends before the player record";
        return 1;
    }
    plat::ByteReader probe = in;
    if (!body_check(probe, error)) return 1;
    // Read once already: cannot fail here. The markets go straight into the game's table, which
    // keeps its own service state.
    if (!body_load(*this, in, &base_properties_table(), error, true)) return 1;
    ReturnScreen = static_cast<uint16_t>(SavedReturnScreen);
    player_record_replaced();
    return 0;
}

// ---- Whole files ----

std::optional<std::vector<uint8_t>> player_file_image(PlayerRecord& rec, const std::string& title, std::string* error,
                                                      bool saved_game) {
    const std::optional<std::vector<std::string>> log = career_log_entries(rec, error);
    if (!log) return std::nullopt;
    // A flight save the load kept stands in while save\player.sav holds what it held after the
    // load (or cannot be read): no flight of this run has been written there since, and what is
    // there is no flight of this career.
    const bool keeping = !rec.FlightSaveKept.empty();
    std::vector<uint8_t> flight;
    if (!career_file_read(save_file_path(kFlightSaveName), flight, keeping ? nullptr : error)) {
        if (!keeping) return std::nullopt;
        flight = rec.FlightSaveOnDisk;
    }
    if (keeping && flight == rec.FlightSaveOnDisk)
        flight = !saved_game || rec.FlightSaveKeptWhole ? rec.FlightSaveKept : std::vector<uint8_t>{};
    plat::ByteWriter out;
    out.u32(GetHash());
    out.fixed_text(title, kTitleBytes);
    rec.WriteBody(out);
    for (const std::string& entry : *log) {
        out.bytes(entry.data(), entry.size());
        out.u8(0);
    }
    out.bytes(kLogEndMarker, std::string_view(kLogEndMarker).size() + 1);
    out.bytes(flight);
    return std::move(out.data());
}

bool player_file_parse(std::span<const uint8_t> bytes, PlayerFileContents& out, std::string* error, bool check_flight) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    plat::ByteReader in(bytes);
    const uint32_t hash = in.u32();
    if (!in.ok() || hash != GetHash()) return fail("not a saved game of this program (check value differs)");
    std::string title = in.fixed_text(kTitleBytes);
    if (!in.ok()) return fail("the file ends inside the title");
    const size_t body_start = in.pos();
    std::string why;
    if (!body_check(in, &why)) return fail(why);
    std::vector<uint8_t> body(bytes.begin() + static_cast<ptrdiff_t>(body_start),
                              bytes.begin() + static_cast<ptrdiff_t>(in.pos()));
    std::vector<std::string> log;
    for (;;) {
        std::string entry;
        bool ended = false;
        while (in.has(1)) {
            const uint8_t b = in.u8();
            if (b == 0) {
                ended = true;
                break;
            }
            if (entry.size() == kLogEntryMax) return fail("a career log entry is longer than " + std::to_string(kLogEntryMax) + " characters");
            entry.push_back(static_cast<char>(b));
        }
        if (!ended) return fail("the career log has no end marker");
        if (entry == kLogEndMarker) break;
        log.push_back(std::move(entry));
    }
    out.title = std::move(title);
    out.body = std::move(body);
    out.log = std::move(log);
    out.flight.assign(bytes.begin() + static_cast<ptrdiff_t>(in.pos()), bytes.end());
    out.flight_error.clear();
    // Fewer than 2 bytes are no flight save: restoring them deletes save\player.sav.
    if (check_flight && g_flight_save_checker && out.flight.size() >= 2 && !g_flight_save_checker(out.flight, &why))
        out.flight_error = "the flight save in it cannot be read: " + why;
    return true;
}

std::optional<PlayerFileContents> player_file_load(const std::string& name, std::string* error, bool check_flight) {
    std::string why;
    auto bytes = file_read_whole(name, &why);
    if (!bytes) {
        if (error) *error = name + ": " + why;
        return std::nullopt;
    }
    PlayerFileContents contents;
    if (!player_file_parse(*bytes, contents, &why, check_flight)) {
        if (error) *error = name + ": " + why;
        return std::nullopt;
    }
    return contents;
}

CareerFilesRestored career_files_restore(const PlayerFileContents& contents) {
    CareerFilesRestored result;
    const std::string log_name = save_file_path(kCareerLogName);
    if (contents.log.empty()) {
        plat::fs_remove(log_name);
    } else {
        std::vector<uint8_t> bytes;
        for (const std::string& e : contents.log) {
            bytes.insert(bytes.end(), e.begin(), e.end());
            bytes.push_back(0);
        }
        file_write_whole(log_name, bytes, &result.log_error);
    }
    const std::string flight_name = save_file_path(kFlightSaveName);
    if (contents.flight.size() < 2) plat::fs_remove(flight_name);
    else file_write_whole(flight_name, contents.flight, &result.flight_error);
    return result;
}

void career_file_refusal_tell(const std::string& file, const std::string& text) {
    if (!plat::file_refusal_first(file, text)) return;
    debug_log_write(text);
    notice_post(text);  // standard error, the game log and a box
}

void career_files_remove() {
    plat::fs_remove(save_file_path(kFlightSaveName));
    plat::fs_remove(save_file_path(kCareerLogName));
}

std::string player_file_damage(int profile) {
    if (profile < 0 || profile > 9 || !plat::fs_exists(player_file_path(profile))) return {};
    std::string why;
    return player_file_load(player_file_path(profile), &why, false) ? std::string() : why;
}

bool file_write_whole(const std::string& name, std::span<const uint8_t> bytes, std::string* error) {
    if (!plat::fs_resolve_for_create(name)) save_folder_make();
    std::string why;
    if (plat::fs_replace_file(name, bytes, &why)) return true;
    if (error) *error = name + ": " + why;
    return false;
}

std::optional<std::vector<uint8_t>> file_read_whole(const std::string& name, std::string* why) {
    std::vector<uint8_t> bytes;
    if (plat::fs_read_plain_file(name, plat::kPlayerFileLimit, bytes, why) != plat::FileRead::ok) return std::nullopt;
    return bytes;
}

// ---- The player file of a profile ----

int PlayerRecord::SaveToFile(int profile) {
    if (profile < 0 || profile > 9) return 1;
    // A flight save that cannot be written fails the whole save: the file would otherwise hold the
    // flight of before.
    std::string error;
    std::optional<std::vector<uint8_t>> image;
    // A flight save that could not be read stays in the file until a flight of this run replaces
    // it: dropped, it could never be mended by hand.
    if (!player_file_flight_save_write(&error) || !(image = player_file_image(*this, kPlayerFileTitle, &error)) ||
        !file_write_whole(player_file_path(profile), *image, &error)) {
        debug_log_write("Error saving profile: " + error);
        notice_post("CAREER NOT SAVED: " + error);
        return 1;
    }
    return 0;
}

int PlayerRecord::LoadFromFile(int profile) {
    if (profile < 0 || profile > 9) return 1;
    std::string error;
    auto contents = player_file_load(player_file_path(profile), &error);
    if (!contents) {
        if (plat::fs_exists(player_file_path(profile))) debug_log_write(error);
        return 1;
    }
    plat::ByteReader in(contents->body);
    if (ReadBody(in, &error) != 0) return 1;
    CareerFilesPutBack(*contents, player_file_path(profile));
    return 0;
}

void PlayerRecord::CareerFilesKeptClear() {
    FlightSaveKept.clear();
    FlightSaveOnDisk.clear();
    FlightSaveKeptWhole = false;
    CareerLogIsKept = false;
    CareerLogKept.clear();
    CareerLogOnDisk.clear();
    CareerLogUnread = false;
}

void PlayerRecord::CareerLogKeep(const std::vector<std::string>& records) {
    // What the file would take now (the entries kept before and what the log gained since, or the
    // log as it is), then these; the log's bytes now mark where its later gains start. A log that
    // cannot be read gives nothing of its own.
    std::optional<std::vector<std::string>> entries = career_log_entries(*this, nullptr);
    if (!entries) {
        // Kept while the log cannot be read: whatever it holds is not known.
        entries.emplace(CareerLogIsKept ? CareerLogKept : std::vector<std::string>{});
        CareerLogUnread = true;
    }
    entries->insert(entries->end(), records.begin(), records.end());
    CareerLogKept = std::move(*entries);
    CareerLogIsKept = true;
    CareerLogOnDisk = career_file_bytes(kCareerLogName);
}

void PlayerRecord::CareerFilesPutBack(PlayerFileContents& contents, const std::string& file) {
    CareerFilesKeptClear();
    // A flight save that would not restore is left out: the record keeps it for the file.
    std::string left_out = contents.flight_error;
    if (!left_out.empty()) FlightSaveKept = std::exchange(contents.flight, {});
    const CareerFilesRestored put = career_files_restore(contents);
    if (!put.log_error.empty()) {
        CareerLogIsKept = true;
        CareerLogKept = contents.log;
        CareerLogOnDisk = career_file_bytes(kCareerLogName);
        career_file_refusal_tell(save_file_path(kCareerLogName),
                                 file + ": its career log cannot be put back: " + put.log_error + "; its " +
                                     std::to_string(contents.log.size()) + " entries stay in " + file);
    }
    // The file the notice is about: told again only once it has changed.
    std::string about = file;
    if (!put.flight_error.empty()) {
        // Whole, but not in place: a flight started now would not start from it, so the career
        // goes on from its base and the file keeps its world. The flight save's place is left as
        // the player made it (never written through a link nor over a read-only file), so no
        // flight can be saved there either until the player mends it.
        FlightSaveKept = std::exchange(contents.flight, {});
        FlightSaveKeptWhole = true;
        about = save_file_path(kFlightSaveName);
        left_out = "the flight save in it cannot be put back: " + put.flight_error +
                   "; no flight of this career can be saved until " + about + " is mended, and its world stays in " +
                   file + " until then";
    }
    FlightSaveLeftOut = !left_out.empty();
    if (!FlightSaveLeftOut) return;
    FlightSaveOnDisk = career_file_bytes(kFlightSaveName);
    const std::string base = DockAtLaunchBase() ? "docked at " + DockLocation : "from its start region";
    career_file_refusal_tell(about, file + ": " + left_out + ". The career goes on " + base + ".");
}

bool PlayerRecord::DockAtLaunchBase() {
    // The career's own base; else the base it was docked at, or the base of its start region.
    const LaunchBaseRow* base = launch_base_find(PrimaryLaunchBase);
    if (!base) base = launch_base_find(DockLocation);
    if (!base) base = launch_base_of_start_region(StartRegion);
    if (!base) return false;
    DockLocation = base->launch_base;
    ReturnScreen = static_cast<uint16_t>(launch_base_dock_screen(*base));
    SavedReturnScreen = static_cast<int16_t>(ReturnScreen);
    return true;
}

int PlayerRecord::SaveProfileSlot() { return SaveToFile(game_config().GetPlayerProfile()); }

int PlayerRecord::LoadProfileSlot() {
    auto& c = game_config();
    if (c.GetPlayerProfile() > 9 || c.GetPlayerProfile() < 0) {
        c.SetPlayerProfile(0);
        c.Save();
    }
    if (LoadFromFile(c.GetPlayerProfile()) != 0) {
        c.SetExitOption(0x4000);
        c.Save();
        return 1;
    }
    return 0;
}

std::optional<std::string> player_file_player_name(int profile, std::string* error) {
    auto contents = player_file_load(player_file_path(profile), error, false);
    if (!contents) return std::nullopt;
    plat::ByteReader in(contents->body);
    return in.fixed_text(28);  // the record's first field
}
