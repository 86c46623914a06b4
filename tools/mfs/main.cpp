// mfs: shows what the game will load. Mounts a resource library of kvlsetup.ini and lists,
// finds or extracts its files by bare name.
//
//   mfs [-C FOLDER] libraries                    the libraries kvlsetup.ini defines, with sources
//   mfs [-C FOLDER] LIBRARY list [PATTERN]       every file (name, size, where it comes from)
//   mfs [-C FOLDER] LIBRARY find NAME            where NAME comes from, and its size
//   mfs [-C FOLDER] LIBRARY extract NAME [OUT]   writes the file to OUT (standard output: -)
//
// OUT is never a source of a library (an archive or a folder kvlsetup.ini names, also through a
// link) nor a file mfs has read (kvlsetup.ini, a loose file), by any name, link or hard link: the
// game would lose it. A file is written under a temporary name
// and renamed at the end; a device or a pipe is written directly.
//
// -C reads the kvlsetup.ini of FOLDER and resolves its relative paths from there, as the game
// does when started in that folder. Exit status: 0 done, 1 no such file, a read failed or (for
// list) an archive of the library was refused, 2 bad arguments or no kvlsetup.ini, 3 the library
// cannot be opened. The library itself names each refused archive and its reason on stderr.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "tool_main.h"
#include "platform/fs.h"
#include "platform/output_file.h"
#include "resource/mfs.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: mfs [-C FOLDER] libraries\n"
                 "       mfs [-C FOLDER] LIBRARY list [PATTERN]\n"
                 "       mfs [-C FOLDER] LIBRARY find NAME\n"
                 "       mfs [-C FOLDER] LIBRARY extract NAME [OUT]\n");
    return 2;
}

int list_libraries() {
    for (const auto& def : MFSdefinitions()) {
        std::printf("%s\n", def.name.c_str());
        for (const auto& src : def.sources) {
            std::printf("  %s", src.native.c_str());
            for (const auto& inc : src.includes) std::printf(" %s", inc.c_str());
            std::printf("\n");
        }
    }
    return 0;
}

// A name the library does not give: not in it, or refused (the library has named the file and its
// reason already; the line says so again for this name).
void not_found(const std::string& name, const std::string& library) {
    if (MFSlast_error().empty()) std::fprintf(stderr, "mfs: %s: not in library %s\n", name.c_str(), library.c_str());
    else std::fprintf(stderr, "mfs: %s: %s\n", name.c_str(), MFSlast_error().c_str());
}

// Writes an extracted file to OUT (a Windows-style name, any case; "-" standard output).
int extract_to(const std::string& out, const uint8_t* data, uint32_t size) {
    std::string path = out;
    if (out != "-") {
        const std::optional<std::string> native = plat::fs_resolve_for_create(out);
        if (!native) {
            std::fprintf(stderr, "mfs: cannot write %s: its folder does not exist\n", out.c_str());
            return 1;
        }
        path = *native;
        if (std::string source, library; MFSsource_at(path, &source, &library)) {
            std::fprintf(stderr, "mfs: %s is %s, a source of library %s; name another output\n", out.c_str(), source.c_str(),
                         library.c_str());
            return 1;
        }
    }
    plat::OutputFile f;
    std::string why;
    if (!f.open(path, &why)) {
        std::fprintf(stderr, "mfs: cannot write %s: %s\n", out.c_str(), why.c_str());
        return 1;
    }
    if (size != 0 && std::fwrite(data, 1, size, f.file()) != size)
        why = std::string("it could not be written whole (") + std::strerror(errno) + ")";
    if (!why.empty() || !f.commit(&why)) {
        std::fprintf(stderr, "mfs: cannot write %s: %s\n", out.c_str(), why.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int tool_main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string folder;
    if (args.size() >= 2 && args[0] == "-C") {
        folder = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.empty()) return usage();
    if (!folder.empty()) {
        auto native = plat::fs_resolve(folder);
        if (!native || ::chdir(native->c_str()) != 0) {
            std::fprintf(stderr, "mfs: cannot enter folder %s\n", folder.c_str());
            return 2;
        }
    }
    std::string error;
    if (!MFSinit("kvlsetup.ini", &error)) {
        std::fprintf(stderr, "mfs: %s\n", error.c_str());
        return 2;
    }
    if (args[0] == "libraries") return args.size() == 1 ? list_libraries() : usage();
    if (args.size() < 2) return usage();

    const std::string& library = args[0];
    const std::string& command = args[1];
    const int handle = MFSopen(0, library.c_str());
    if (!handle) {
        std::fprintf(stderr, "mfs: library %s cannot be opened (not defined, or none of its sources opened)\n",
                     library.c_str());
        return 3;
    }
    int status = 0;
    if (command == "list" && args.size() <= 3) {
        const std::string pattern = args.size() == 3 ? args[2] : "*";
        if (!MFSlibrary(handle)->refused.empty()) status = 1;
        for (const char* name = MFSfindfirst(handle, pattern.c_str()); name; name = MFSfindnext(handle)) {
            ResourceEntry* e = MFSstat(handle, name);
            if (!e) {
                // The library has named the refused file and its reason on standard error.
                std::printf("%s\t?\t(refused)\n", name);
                status = 1;
                continue;
            }
            std::printf("%s\t%u\t%s\n", name, e->size, MFSentry_location(handle, e).c_str());
        }
    } else if (command == "find" && args.size() == 3) {
        ResourceEntry* e = MFSstat(handle, args[2].c_str());
        if (!e) {
            not_found(args[2], library);
            status = 1;
        } else {
            std::printf("%s\t%u\t%s\n", args[2].c_str(), e->size, MFSentry_location(handle, e).c_str());
        }
    } else if (command == "extract" && (args.size() == 3 || args.size() == 4)) {
        ResourceEntry* e = MFSstat(handle, args[2].c_str());
        const uint8_t* data = e ? MFSread(handle, e) : nullptr;
        if (!e) {
            not_found(args[2], library);
            status = 1;
        } else if (!data && e->size != 0) {
            std::fprintf(stderr, "mfs: %s: cannot be read from %s: %s\n", args[2].c_str(),
                         MFSentry_location(handle, e).c_str(), MFSlast_error().c_str());
            status = 1;
        } else {
            const std::string out = args.size() == 4 ? args[3] : "-";
            status = extract_to(out, data, e->size);
        }
    } else {
        status = usage();
    }
    MFScloseall();
    return status;
}
