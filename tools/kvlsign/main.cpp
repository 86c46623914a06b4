// kvlsign: signs data tables (puts the digest line in front of each file) or checks them.
//
//   kvlsign [--key TEXT | --setup FILE] FILE...          sign each file in place
//   kvlsign [--key TEXT | --setup FILE] --check FILE...  check each file's digest
//
// The key is "DataKey" of [setup] in the settings file given with --setup (the game's
// kvlsetup.ini), the given text with --key, else the built-in default; a settings file that cannot
// be read (missing, a folder, a pipe, too large) stops the run. Only a plain file (or a link to
// one) of at most 256 MB is read; a pipe or a device is refused, never waited on. Signing writes a
// new file and renames it over the old one, so a failure never leaves half a file. Exit status:
// 0 all done, 1 a file failed or the settings file cannot be read, 2 bad arguments.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tool_main.h"
#include "platform/file_read.h"
#include "platform/file_replace.h"
#include "platform/fs.h"
#include "resource/digest.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: kvlsign [--key TEXT | --setup FILE] [--check] FILE...\n");
    return 2;
}

// Reads a data table whole: only a plain file (a link to one), no larger than a library's loose
// file may be; a pipe or a device is refused before a byte is read and never waited on.
bool read_whole(const std::string& name, std::string& out, std::string* why) {
    return plat::fs_read_plain_file(name, plat::kLooseFileLimit, out, why) == plat::FileRead::ok;
}

// Replaces the file whole as the game's saves do (a link written through, a read-only file
// refused); false with the reason.
bool write_replace(const std::string& path, const std::string& data, std::string* error) {
    plat::FileReplace out;
    if (!out.open(path, error)) return false;
    errno = 0;
    if (std::fwrite(data.data(), 1, data.size(), out.file()) != data.size()) {
        const int e = errno ? errno : EIO;
        out.abandon();
        if (error) *error = std::string("it could not be written whole (") + std::strerror(e) + ")";
        return false;
    }
    return out.commit(error);
}

}  // namespace

int tool_main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    bool check = false;
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--key" && i + 1 < args.size()) {
            digest_set_key(args[++i]);
        } else if (args[i] == "--setup" && i + 1 < args.size()) {
            // Signing or checking with another key than the one asked for would be wrong for
            // every file: a settings file that cannot be read stops the run.
            std::string why;
            digest_key_load(args[++i], &why);
            if (!why.empty()) {
                std::fprintf(stderr, "kvlsign: cannot read the settings file %s: %s\n", args[i].c_str(), why.c_str());
                return 1;
            }
        } else if (args[i] == "--check") {
            check = true;
        } else if (args[i].rfind("--", 0) == 0) {
            return usage();
        } else {
            files.push_back(args[i]);
        }
    }
    if (files.empty()) return usage();
    int status = 0;
    for (const auto& name : files) {
        std::string data, why;
        if (!read_whole(name, data, &why)) {
            std::fprintf(stderr, "kvlsign: cannot read %s: %s\n", name.c_str(), why.c_str());
            status = 1;
            continue;
        }
        const auto path = plat::fs_resolve(name);
        if (check) {
            const long offset = digest_verify_buffer(data.data(), data.size());
            if (offset < 0) {
                std::printf("%s: authenticity verification failed\n", name.c_str());
                status = 1;
            } else {
                std::printf("%s: ok\n", name.c_str());
            }
        } else if (!path || !write_replace(*path, digest_sign_buffer(data), &why)) {
            std::fprintf(stderr, "kvlsign: cannot write %s: %s\n", name.c_str(), why.c_str());
            status = 1;
        } else {
            std::printf("%s: signed\n", name.c_str());
        }
    }
    return status;
}
