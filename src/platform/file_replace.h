// Replacing a file whole: the new bytes go to a temporary file beside it, which is flushed to the
// disk and renamed over the file at the end, so that a crash, a full disk or a failed write leaves
// the earlier file as it was. Every writer of a player's or a modder's file goes through here, and
// a file of the player's that is written a record at a time (a log) is appended to by the same
// rule (fs_append_fopen).
//
// - A symbolic link is written through: the file it leads to is replaced (atomically, in that
//   file's folder) and the link stays. A link that leads to no file is refused.
// - A read-only file (by its mode bits, which a privileged user's own checks ignore), a folder of
//   that name and anything but a plain file (a device, a pipe) are refused: nothing is written.
// - The temporary is "<file>.new" in the replaced file's folder; a folder or a link of that name
//   refuses the write with the temporary's name in the reason.
// - The temporary is locked (flock) while it is written: another program saving the same file
//   meanwhile is refused ("... is in use by another program saving it") and never removes or
//   renames it. A temporary left by a run that ended early holds no lock and is replaced, and
//   only once its lock is taken: a leftover that cannot be opened to lock it, or cannot be
//   removed (another user's in a shared folder), refuses the write with that reason.
// - The replacement keeps the earlier file's permission bits.
// - The file is flushed to the disk (fsync) before the rename and its folder after it, so a
//   power loss leaves the old file or the new one, never an empty one.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace plat {

class FileReplace {
public:
    FileReplace() = default;
    ~FileReplace();  // a write that was not finished removes its temporary
    FileReplace(const FileReplace&) = delete;
    FileReplace& operator=(const FileReplace&) = delete;

    // Starts replacing (or creating) the file at a native path. False with the reason in error
    // when it may not or cannot be written.
    bool open(const std::string& path, std::string* error);
    // The same for a Windows-style name (fs_resolve_for_create: any case, '\\' separators).
    bool open_name(std::string_view name, std::string* error);
    // The temporary file to write to; null before open.
    std::FILE* file() const { return file_; }
    // Puts the written bytes in place (flush, fsync, rename, fsync of the folder). False with the
    // reason in error (the earlier file kept) when the bytes could not all be written or moved.
    bool commit(std::string* error);
    // Gives up: the temporary is removed, the file stays as it was.
    void abandon();

    const std::string& target() const { return target_; }        // the file replaced
    const std::string& temporary() const { return temporary_; }  // where the bytes go first

private:
    void unlock();
    std::FILE* file_ = nullptr;
    int lock_ = -1;  // holds the temporary's lock from open to its rename or removal
    std::string target_, temporary_;
    int mode_ = -1;  // the earlier file's permission bits; -1 for a new file
};

// A temporary "<file>.new" found where no write of this program is under way: removed when it is
// a leftover of a writer that ended early (it holds no lock), kept when another writer holds it
// (in_use), kept when it cannot be locked or removed (stuck, the reason naming it in why); none
// when no plain file has that name. The same rule a write applies to its own temporary.
enum class TemporaryLeft { none, removed, in_use, stuck };
TemporaryLeft fs_temporary_leftover_remove(const std::string& temporary, std::string* why);

// Why a write into the file at a native path (replacing it, or appending to it) must not go ahead:
// "it is a link to T, which leads to no file", "a folder has its name" or "the file is read-only"
// (no write bit in its mode, as root too, or no write permission); empty when it may, or when
// nothing has the name. written (when given) gets the file a write reaches: the one a symbolic
// link leads to, else the path itself.
std::string fs_write_refused(const std::string& path, std::string* written = nullptr);

// Opens a Windows-style name (fs_resolve; with create fs_resolve_for_create, a missing file then
// made) to append to it, by the rule above: only a plain file or a link to one, never through a
// link that leads to no file nor into a read-only file, never waiting on a pipe. Null with the
// reason (without the file's name) in why: fs_write_refused's, "there is no such file", "its
// folder does not exist", or the open's.
std::FILE* fs_append_fopen(std::string_view name, bool create, std::string* why);

// Replaces the file that a Windows-style name resolves to with bytes, whole or not at all. False
// with the reason in error (without the file's name).
bool fs_replace_file(std::string_view name, std::span<const uint8_t> bytes, std::string* error);
bool fs_replace_file(std::string_view name, std::string_view bytes, std::string* error);

}  // namespace plat
