// norvo32, the host program: creates the editor, loads it, passes the
// command strings read from standard input in and prints those that come
// out.
//
//   norvo32 [design-file]
//   norvo32 --help | -h
//
// Standard output: one line "Aname<TAB>sCommand" for every command the
// editor sends. Standard input: one command a line, "Aname<TAB>" optional,
// at most 65,536 bytes a line; a longer line, one holding a NUL byte, one
// addressed to another application and one with a verb the editor does not
// know are refused with a line on standard error, and once the editor has
// shut down the lines still waiting are not passed on.
//
// The design file is loaded before the editor starts (a new design when it
// does not exist); a file that cannot be loaded ends the host with status 1
// and a message on standard error, before anything is written. When the
// editor has shut down, the previous file is kept as "<file>.bak" and the
// design is written back atomically. A design whose file or backup the user
// may not write is refused at the start as well; should the save at the
// close fail anyway, the design is written to a new file in the job folder
// (else the home folder), standard error names it and the status is 1.
// Every signal whose default action ends the process without a fault
// behind it (SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGPIPE, the
// real-time signals and the rest of that class) closes the editor the
// normal way, so the design is written back then too; a signal the
// environment ignores stays ignored. A crash (SIGSEGV, SIGBUS, SIGILL,
// SIGFPE, SIGABRT, SIGTRAP, SIGSYS) leaves the design file as it was: the
// session is written to a rescue file as above, standard error names it,
// and the process ends by that signal. When the connection to the display
// breaks, the design is written back (status 0) or, with an edit
// unfinished, rescued as above (status 1), and standard error says which.
// Without a display, or with a DISPLAY whose X server does not answer, the
// host says so and ends with status 2 before any window opens.
#include "host/command_reader.h"
#include "host/host_run.h"
#include "platform/kernel/nvokernel32.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <dlfcn.h>

namespace {

bool HasDisplay()
{
    if (std::getenv("QT_QPA_PLATFORM")) return true;
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

// How long the X server named by DISPLAY may take to answer the connection.
// A display forwarded over a slow link answers within a second or two.
constexpr int kDisplayAnswerSeconds = 10;

// Whether the window system will connect to the X server DISPLAY names:
// QT_QPA_PLATFORM names xcb alone, or it is not set and no Wayland display
// is there to be taken first.
bool StartsOnX()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform) {
        const std::string name = platform;
        return name == "xcb" || name.rfind("xcb:", 0) == 0;
    }
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* x = std::getenv("DISPLAY");
    return !(wayland && *wayland) && x && *x;
}

// Connects to the X server DISPLAY names, as the window system will, and
// closes the connection again: "" when it answered, else why not. The
// window system itself ends the process with an abort when it cannot
// connect, and waits forever for a server that accepts the connection but
// never answers (one stopped, a forwarding whose other end hangs), so the
// host asks first, with a time limit. The X library is the one the window
// system loads.
std::string DisplayRefusal()
{
    using Connect = void* (*)(const char*, int*);
    using HasError = int (*)(void*);
    using Disconnect = void (*)(void*);
    void* xcb = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL);
    if (!xcb) return {};
    const auto connect = reinterpret_cast<Connect>(dlsym(xcb, "xcb_connect"));
    const auto hasError = reinterpret_cast<HasError>(dlsym(xcb, "xcb_connection_has_error"));
    const auto disconnect = reinterpret_cast<Disconnect>(dlsym(xcb, "xcb_disconnect"));
    if (!connect || !hasError || !disconnect) return {};

    // The connection is made on a thread of its own, which is left behind
    // when the server does not answer in time (the process then ends).
    struct Attempt {
        std::mutex mutex;
        std::condition_variable done;
        bool answered = false;
        int error = 0;
    };
    const auto attempt = std::make_shared<Attempt>();
    std::thread([attempt, connect, hasError, disconnect] {
        void* connection = connect(nullptr, nullptr);
        const int error = hasError(connection);
        disconnect(connection);
        const std::lock_guard<std::mutex> lock(attempt->mutex);
        attempt->answered = true;
        attempt->error = error;
        attempt->done.notify_all();
    }).detach();
    std::unique_lock<std::mutex> lock(attempt->mutex);
    if (!attempt->done.wait_for(lock, std::chrono::seconds(kDisplayAnswerSeconds),
                                [&attempt] { return attempt->answered; }))
        return "its X server accepted the connection but did not answer within " +
               std::to_string(kDisplayAnswerSeconds) + " seconds";
    switch (attempt->error) {
    case 0: return {};
    // XCB_CONN_CLOSED_PARSE_ERR
    case 7: return "it is not the name of a display (host:number.screen)";
    // XCB_CONN_CLOSED_INVALID_SCREEN
    case 8: return "its X server has no such screen";
    default:
        return "no X server answers there, or it refused the connection (a display of a session that has ended, "
               "a forwarding that has closed, or one this user may not use)";
    }
}

constexpr const char* kUsage =
    "usage: norvo32 [design-file]\n"
    "Opens the design file in the schematic editor (a new design when the file does not exist)\n"
    "and writes it back when the editor closes, keeping the previous file as design-file.bak.\n"
    "Command strings are read from standard input, one a line of at most 65536 bytes; the\n"
    "editor's own commands are printed on standard output. A line refused (too long, holding a\n"
    "NUL byte, addressed to another application, or with a verb the editor does not know) is\n"
    "named on standard error.\n";

static_assert(CommandReader::kMaxLineBytes == 65536, "the usage names the line limit");

// The shipped data folder, beside the build or installation's bin folder.
QString DataFolder()
{
    const QString data = QCoreApplication::applicationDirPath() + "/../data";
    if (QFileInfo(data).isDir()) return QDir(data).canonicalPath();
    return QDir(data).absolutePath();
}

// The user's own settings file when present, else the shipped one.
QString SettingsFile(const QString& data)
{
    const QString own =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/norvo32/norvo32.ini";
    if (QFileInfo::exists(own)) return own;
    return data + "/norvo32.ini";
}

}  // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // An argument that starts with "-" is an option, never a design.
        if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "norvo32: unknown option %s\n%s", arg.c_str(), kUsage);
            return 2;
        }
    }
    if (!HasDisplay()) {
        std::fprintf(stderr,
                     "norvo32: no display found; run it under a virtual display instead: "
                     "xvfb-run ./run.sh\n");
        return 2;
    }
    if (StartsOnX()) {
        if (const std::string why = DisplayRefusal(); !why.empty()) {
            const char* display = std::getenv("DISPLAY");
            if (display && *display)
                std::fprintf(stderr,
                             "norvo32: the display \"%s\" (DISPLAY) cannot be used: %s; start the editor on a "
                             "running display, or under a virtual one: xvfb-run ./run.sh\n",
                             display, why.c_str());
            else
                std::fprintf(stderr,
                             "norvo32: no display found (QT_QPA_PLATFORM asks for X, and DISPLAY names no "
                             "display); run it under a virtual display instead: xvfb-run ./run.sh\n");
            return 2;
        }
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName("norvo32");
    // From here on an end signal is only noted; it is acted on once the
    // event loop runs, however long the start-up takes.
    CatchEndSignals();

    const QStringList args = QApplication::arguments();
    if (args.size() > 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    const QString data = DataFolder();
    E_SetString("IniFile", QDir::toNativeSeparators(SettingsFile(data)).toLocal8Bit().constData());
    HostOptions options;
    options.designFile = args.size() == 2 ? QFile::encodeName(args[1]).toStdString() : std::string();
    options.dataFolder = data;
    return RunHost(options);
}
