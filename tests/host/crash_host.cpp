// The host as norvo32 runs it (offscreen or under DISPLAY, its input read
// from standard input), with a fault planted where a signal from outside
// cannot reach:
//
//   crash_host DESIGN-FILE SCENE
//
// SCENE "save": the process crashes (a write through a null pointer) in
// the save at the close, when the design's new file, written, is to be
// renamed over DESIGN-FILE.
// SCENE "copy-hangs": the copy of the session that a crash makes hangs
// (the process making it waits for ever when it would put its file in
// place), as it would on a lock that the crashed code held.
// The program's status is the host's.
#include "host/host_run.h"
#include "platform/kernel/nvokernel32.h"

#include <QApplication>

#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace {

std::string g_scene;
std::string g_design;
pid_t g_host = 0;

// A real fault of the processor: a store through a null pointer, which the
// undefined-behaviour checker of a sanitizer build is told to let happen.
__attribute__((no_sanitize("undefined"))) void Fault()
{
    volatile int* nowhere = nullptr;
    *nowhere = 1;
}

}  // namespace

// Every rename of the process comes here, the kernel's among them: this
// program's definition comes before the C library's.
extern "C" int rename(const char* from, const char* to)
{
    if (g_scene == "save" && std::strcmp(to, g_design.c_str()) == 0) Fault();
    if (g_scene == "copy-hangs" && getpid() != g_host)
        for (;;) pause();
    return renameat(AT_FDCWD, from, AT_FDCWD, to);
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: crash_host DESIGN-FILE save|copy-hangs\n");
        return 2;
    }
    g_scene = argv[2];
    g_design = argv[1];
    g_host = getpid();
    QApplication app(argc, argv);
    CatchEndSignals();
    E_SetString("IniFile", COMPILED_DATA_DIR "/norvo32.ini");
    HostOptions options;
    options.designFile = argv[1];
    options.dataFolder = COMPILED_DATA_DIR;
    return RunHost(options);
}
