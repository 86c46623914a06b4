/*
 * Turns crew reports and checks into bytes for the player file and back, and edits the two lists
 * the player record holds. Posting looks up the message texts, builds a CommandEntry that copies
 * them and appends it; the CurrentCommand getters then read the entry under the list's cursor,
 * which RewindCommandList sets to the start. Both list kinds share the templates list_read and
 * list_write, which leave the fields to each entry's Read and Write. Either list may still be
 * null: adding makes it, while queries and removals treat it as empty.
 */
#include "player/cmdlist.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "player/datatables.h"
#include "player/pl_log.h"
#include "player/player.h"

namespace {

constexpr uint8_t kMarker = '~';
constexpr uint8_t kEnd = '#';
constexpr size_t kPairTextMax = 255;

// The cut matches the limit in read_text, so a text written here is not refused for its length;
// 200 bytes go out as the length 127 and the first 127 bytes.
void write_text(plat::ByteWriter& out, const std::string& text) {
    const size_t n = std::min(text.size(), kCommandTextMax);
    out.u8(static_cast<uint32_t>(n));
    out.bytes(text.data(), n);
}

bool read_text(plat::ByteReader& in, std::string& text, std::string* error) {
    if (!in.has(1)) {
        if (error) *error = "the stream ends inside a text";
        return false;
    }
    const uint8_t n = in.u8();
    if (n > kCommandTextMax) {
        if (error) *error = "text length " + std::to_string(n) + " is above " + std::to_string(kCommandTextMax);
        return false;
    }
    const uint8_t* p = in.take(n);
    if (!p) {
        if (error) *error = "the stream ends inside a text";
        return false;
    }
    text.assign(reinterpret_cast<const char*>(p), n);
    return true;
}

// Reads '~' entries up to '#' or the end. A stray byte where a marker belongs is skipped (and
// logged when log_stray is set); a damaged entry fails the whole list. Entries go to the head of
// the list only when every one was read.
template <class Entry>
bool list_read(CursorList<Entry>& list, plat::ByteReader& in, const char* log_text, std::string* error,
               bool log_stray) {
    // The entries wait here under unique_ptr, so a return on a damaged one frees those already
    // read and leaves the list as it was.
    std::vector<std::unique_ptr<Entry>> read;
    while (in.has(1)) {
        const uint8_t b = in.u8();
        // The '#' is consumed, which leaves the reader at whatever follows the list. A '#' or '~'
        // inside a text does no harm, because Read takes texts by their length.
        if (b == kEnd) break;
        if (b != kMarker) {
            if (log_stray) debug_log_write(log_text);
            continue;
        }
        auto e = std::make_unique<Entry>();
        if (!e->Read(in, error)) return false;
        read.push_back(std::move(e));
    }
    // Entries read as 1, 2, 3 end up as 3, 2, 1. release() gives up the unique_ptr's hold, so the
    // entry is not deleted when the vector goes.
    for (auto& e : read) list.PushFront(e.release());
    return true;
}

template <class Entry>
void list_write(const CursorList<Entry>& list, plat::ByteWriter& out) {
    for (auto* n = list.Head(); n; n = n->next)
        if (n->entry) n->entry->Write(out);
    // Written for an empty list too, since list_read would otherwise run on into the data behind
    // it.
    out.u8(kEnd);
}

}  // namespace

CommandEntry::CommandEntry(int16_t id, uint8_t speaker, const char* text, const char* voice1, const char* voice2)
    : Id(id), Speaker(speaker), Text(text ? text : ""), Voice1(voice1 ? voice1 : ""), Voice2(voice2 ? voice2 : "") {}

// A report with the text "Hello" and no voices takes 12 bytes: marker 1, id 2, speaker 1, then 6
// for the text and 1 for each missing voice.
void CommandEntry::Write(plat::ByteWriter& out) const {
    if (IsEmpty()) return;
    out.u8(kMarker);
    out.i16(Id);
    out.u8(Speaker);
    write_text(out, Text);
    write_text(out, Voice1);
    write_text(out, Voice2);
}

bool CommandEntry::Read(plat::ByteReader& in, std::string* error) {
    if (!in.has(3)) {
        if (error) *error = "the stream ends inside an entry";
        return false;
    }
    Id = in.i16();
    Speaker = in.u8();
    // The && stops at the first text that fails, which leaves the entry partly filled; list_read
    // drops such an entry.
    return read_text(in, Text, error) && read_text(in, Voice1, error) && read_text(in, Voice2, error);
}

void CheckEntry::Write(plat::ByteWriter& out) const {
    out.u8(kMarker);
    out.i16(A);
    out.i16(B);
    out.i16(C);
}

bool CheckEntry::Read(plat::ByteReader& in, std::string* error) {
    if (!in.has(6)) {
        if (error) *error = "the stream ends inside a check";
        return false;
    }
    A = in.i16();
    B = in.i16();
    C = in.i16();
    return true;
}

void command_list_write(const CommandList& list, plat::ByteWriter& out) { list_write(list, out); }
void check_list_write(const CheckList& list, plat::ByteWriter& out) { list_write(list, out); }

bool command_list_read(CommandList& list, plat::ByteReader& in, std::string* error, bool log_stray) {
    return list_read(list, in, "error loading COMLST", error, log_stray);
}

bool check_list_read(CheckList& list, plat::ByteReader& in, std::string* error, bool log_stray) {
    return list_read(list, in, "error loading CHKLST", error, log_stray);
}

// "%s reports ready" with "Medic" gives "Medic reports ready". Without a "%s" the subject is left
// out, and a "%s" inside the subject stays as it is, since the search runs over the predicate
// alone.
std::string pair_text(std::string_view predicate, std::string_view subject) {
    std::string text;
    const size_t at = predicate.find("%s");
    if (at == std::string_view::npos) {
        text = predicate;
    } else {
        text.reserve(predicate.size() + subject.size());
        text.append(predicate.substr(0, at));
        text.append(subject);
        text.append(predicate.substr(at + 2));
    }
    // This limit holds in memory; write_text cuts the same text to 127 bytes when it is saved.
    if (text.size() > kPairTextMax) text.resize(kPairTextMax);
    return text;
}

// ---- the player record's two lists ----

namespace {

const MessageEntry& message_of(int n) {
    // Static, so that the reference given back for a number outside the table stays valid after
    // the call.
    static const MessageEntry none;
    const auto& table = data_tables().messages;
    return n >= 0 && n < static_cast<int>(table.size()) ? table[static_cast<size_t>(n)] : none;
}

// The lists are made on first use when no new-player set-up has made them yet.
CommandList& commands_of(PlayerRecord& p) {
    if (!p.Commands) p.Commands = std::make_unique<CommandList>();
    return *p.Commands;
}

CheckList& checks_of(PlayerRecord& p) {
    if (!p.Checks) p.Checks = std::make_unique<CheckList>();
    return *p.Checks;
}

const CommandEntry* current_command(const PlayerRecord& p) { return p.Commands ? p.Commands->Current() : nullptr; }

const std::string& no_text() {
    static const std::string none;
    return none;
}

}  // namespace

void PlayerRecord::PostCommand(int speaker, int message) {
    const MessageEntry& m = message_of(message);
    commands_of(*this).Append(new CommandEntry(static_cast<int16_t>(message), static_cast<uint8_t>(speaker),
                                               m.Text().c_str(), m.Sound().c_str(), nullptr));
}

void PlayerRecord::PostCommandPair(int speaker, int subject, int predicate) {
    const MessageEntry& s = message_of(subject);
    const MessageEntry& p = message_of(predicate);
    const std::string text = pair_text(p.Text(), s.Text());
    commands_of(*this).Append(new CommandEntry(static_cast<int16_t>(subject), static_cast<uint8_t>(speaker),
                                               text.c_str(), s.Sound().c_str(), p.Sound().c_str()));
}

// Walks the nodes and not the cursor, so a query does not disturb a walk in progress. The casts
// narrow as AddCheck does: 70000 is stored as 4464 and also searched for as 4464.
bool PlayerRecord::HasCheck(int a, int b, int c) const {
    if (!Checks) return false;
    for (auto* n = Checks->Head(); n; n = n->next)
        if (n->entry && n->entry->Matches(static_cast<int16_t>(a), static_cast<int16_t>(b), static_cast<int16_t>(c)))
            return true;
    return false;
}

void PlayerRecord::AddCheck(int a, int b, int c) {
    checks_of(*this).Append(new CheckEntry(static_cast<int16_t>(a), static_cast<int16_t>(b), static_cast<int16_t>(c)));
}

// Takes out the first match only; AddCheck does not look for duplicates, so an equal check may
// remain. The walk moves the list's own cursor and ends at the removal.
void PlayerRecord::RemoveCheck(int a, int b, int c) {
    if (!Checks) return;
    for (Checks->Rewind(); !Checks->AtEnd(); Checks->Next()) {
        const CheckEntry* e = Checks->Current();
        if (e && e->Matches(static_cast<int16_t>(a), static_cast<int16_t>(b), static_cast<int16_t>(c))) {
            Checks->RemoveCurrent();
            return;
        }
    }
}

int PlayerRecord::RewindCommandList() {
    if (!Commands) return 0;
    Commands->Rewind();
    return Commands->Count();
}

int PlayerRecord::CurrentCommandSpeaker() const {
    const CommandEntry* e = current_command(*this);
    return e ? e->Speaker : kNoSpeaker;
}
const std::string& PlayerRecord::CurrentCommandText() const {
    const CommandEntry* e = current_command(*this);
    return e ? e->Text : no_text();
}
const std::string& PlayerRecord::CurrentCommandVoice1() const {
    const CommandEntry* e = current_command(*this);
    return e ? e->Voice1 : no_text();
}
const std::string& PlayerRecord::CurrentCommandVoice2() const {
    const CommandEntry* e = current_command(*this);
    return e ? e->Voice2 : no_text();
}

void PlayerRecord::RemoveCurrentCommand() {
    if (Commands) Commands->RemoveCurrent();
}
