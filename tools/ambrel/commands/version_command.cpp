// ambrel --version: the tool, the library it loaded and Little CMS.
#include <dlfcn.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ambrel/ambrel.h"
#include "cli/command_line.h"
#include "cli/json_writer.h"
#include "commands/commands.h"
#include "lcms2.h"

namespace ambrel_tool {
namespace {

// The file the dynamic loader took Ambrel_Open from, links resolved: its name
// carries the library's full version (libambrel.so.0.1.0).
std::string LoadedLibraryFile() {
    Dl_info info{};
    void* symbol = reinterpret_cast<void*>(&Ambrel_Open);
    if (dladdr(symbol, &info) == 0 || info.dli_fname == nullptr) return std::string();
    char resolved[PATH_MAX];
    if (realpath(info.dli_fname, resolved) == nullptr) return info.dli_fname;
    return resolved;
}

// Little CMS encodes its version as major * 1000 + minor * 10 (2.19 is 2190).
std::string EncodedLcmsVersion(int encoded) {
    return std::to_string(encoded / 1000) + "." + std::to_string((encoded % 1000) / 10);
}

}  // namespace

int RunVersion(int argc, char** argv, int first) {
    const CommandLine line = ParseCommandLine(argc, argv, first, {{"--json", false}});
    if (line.Has("--help")) {
        std::fputs("usage: ambrel --version [--json]\n\n"
                   "The versions of the tool, of the library it loaded (and its file) and of\n"
                   "Little CMS.\n\nExit codes: 0 shown, 2 usage error.\n",
                   stdout);
        return kExitSuccess;
    }
    LimitPositionals(line, 0);
    const std::string library = LoadedLibraryFile();
    const int lcms = cmsGetEncodedCMMversion();
    if (line.Has("--json")) {
        JsonWriter out;
        out.BeginObject();
        out.String("command", "version");
        out.String("ambrel", AMBREL_VERSION_TEXT);
        out.String("library", AMBREL_VERSION_TEXT);
        out.String("libraryFile", library);
        out.String("littleCms", AMBREL_LCMS2_VERSION_TEXT);
        out.Integer("littleCmsEncoded", lcms);
        out.Null("error");
        out.EndObject();
        std::fputs(out.Text().c_str(), stdout);
        return kExitSuccess;
    }
    std::printf("ambrel %s\n", AMBREL_VERSION_TEXT);
    std::printf("library: libambrel %s (%s)\n", AMBREL_VERSION_TEXT,
                library.empty() ? "file unknown" : library.c_str());
    // The library and the tool's profile reader are built on the same Little CMS.
    std::printf("Little CMS: %s (reports %s at run time)\n", AMBREL_LCMS2_VERSION_TEXT,
                EncodedLcmsVersion(lcms).c_str());
    return kExitSuccess;
}

}  // namespace ambrel_tool
