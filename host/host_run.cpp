#include "host/host_run.h"

#include "editor/shell/palvane.h"
#include "host/command_reader.h"
#include "host/design_file.h"
#include "platform/kernel/nvokernel32.h"
#include "platform/winsys/nested_runs.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

// A text as it shows in a message: printable ASCII as it is, a backslash
// and a double quote behind a backslash, tab, CR and LF as \t, \r and \n,
// every other byte (NUL, controls, Latin-1 letters) as \xHH. A message
// thus shows the whole command, also past a NUL, on one line.
std::string Escaped(const std::string& text)
{
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\\' || c == '"') {
            out += '\\';
            out += c;
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (u < 0x20 || u >= 0x7F) {
            out += "\\x";
            out += kHex[u >> 4];
            out += kHex[u & 15];
        } else {
            out += c;
        }
    }
    return out;
}

// The line as read, for a message.
std::string LineRead(const std::string& aname, const std::string& command)
{
    return aname.empty() ? command : aname + '\t' + command;
}

void Refuse(const std::string& line, const std::string& why)
{
    std::fprintf(stderr, "norvo32: command \"%s\" refused: %s\n", Escaped(line).c_str(), why.c_str());
}

struct HostState {
    PalvaneInstance* editor = nullptr;
    bool shutdown = false;
    // True while the editor's start-up runs: the commands read meanwhile
    // (a start-up message box runs the event loop) wait until it is up,
    // all but the close.
    bool starting = true;
    // An end signal has closed the editor.
    bool closing = false;
};

// Passes one command to the editor; a failure is reported as one line.
void Deliver(HostState& state, const std::string& aname, const std::string& command)
{
    // Once the editor has shut down, nothing more goes to it.
    if (state.shutdown || !state.editor) return;
    char error[512];
    const int32_t result =
        Palvane_NotifyMe(state.editor, aname.c_str(), command.c_str(), error, static_cast<int32_t>(sizeof error));
    if (result != 0)
        std::fprintf(stderr, "norvo32: command \"%s\" failed: error %d: %s\n", Escaped(command).c_str(),
                     static_cast<int>(result), error);
}

// Whether a command asks the editor to close ("PALVANE,EX", "All,EX").
bool IsClose(const std::string& command)
{
    const size_t comma = command.find(',');
    if (comma == std::string::npos) return false;
    const size_t end = command.find(',', comma + 1);
    return command.substr(comma + 1, end == std::string::npos ? std::string::npos : end - comma - 1) == "EX";
}

// Whether a command comes from the library search, whose answer goes to
// the editor's part or symbol dialog while that dialog waits (the name
// compared as the editor does: blanks around it dropped, any case).
bool AnswersWaitingDialog(const std::string& aname)
{
    const size_t first = aname.find_first_not_of(' ');
    std::string name = first == std::string::npos ? std::string() : aname.substr(first, aname.find_last_not_of(' ') - first + 1);
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name == "NVOLIBSC";
}

// Whether a command the editor sent is addressed to the editor itself: to
// every application ("All") or to "PALVANE" (case as sent).
bool AddressedToEditor(const std::string& command)
{
    const std::string target = command.substr(0, command.find(','));
    return target == "All" || target == "PALVANE";
}

// The verbs the editor's command interpreter acts on (SCHMAIN::AP_ExeCmd);
// it drops every other verb without a word.
constexpr const char* kEditorVerbs[] = {"RD", "MX", "MN", "DF", "UP", "EX", "FS", "BS", "PX"};

// Why a command line read would do nothing in the editor, or "" when the
// editor takes it. The editor acts on commands addressed to "All" or
// "PALVANE" (exact case) with one of its verbs; the library search's
// answers go to the part or symbol dialog whatever they hold. An empty
// command does nothing and is passed on; one whose verb field is missing
// is passed on too: the editor reports it as error 9.
std::string Refusal(const std::string& aname, const std::string& command)
{
    if (command.empty() || AnswersWaitingDialog(aname)) return {};
    const size_t comma = command.find(',');
    const std::string target = command.substr(0, comma);
    if (target != "All" && target != "PALVANE")
        return "it is addressed to \"" + Escaped(target) + "\", not to the editor (\"PALVANE\" or \"All\")";
    if (comma == std::string::npos) return {};
    const size_t end = command.find(',', comma + 1);
    const std::string verb = command.substr(comma + 1, end == std::string::npos ? std::string::npos : end - comma - 1);
    for (const char* known : kEditorVerbs)
        if (verb == known) return {};
    std::string verbs;
    for (const char* known : kEditorVerbs) verbs += std::string(verbs.empty() ? "" : ", ") + known;
    return "\"" + Escaped(verb) + "\" is not a verb of the editor (it takes " + verbs + ")";
}

// The signals that end the host are turned into a byte on this pair, read
// from the event loop: the signal's number, or kWriteFailed for a SIGPIPE
// that a write of the process itself raised. Its ends do not block: a flood
// of signals never stops the thread that a handler interrupts, and the
// reader takes what is there.
int g_signalPipe[2] = {-1, -1};
constexpr unsigned char kWriteFailed = 0x80;
// The ending signals the host has taken (those it found at their default).
bool g_takenSignals[NSIG] = {};

void OnSignal(int signal, siginfo_t* info, void*)
{
    const int saved = errno;
    unsigned char byte = static_cast<unsigned char>(signal);
    if (signal == SIGPIPE && info && info->si_pid == getpid()) byte = kWriteFailed;
    const ssize_t written = write(g_signalPipe[1], &byte, 1);
    (void)written;
    errno = saved;
}

// The signals whose default action ends the process without a fault behind
// them: a request to end (TERM, INT, HUP, QUIT: Ctrl-\), the suite's own
// signals (USR1, USR2, the real-time signals the C library leaves free), a
// timer or a limit that ran out (ALRM, VTALRM, PROF, XCPU, XFSZ), a reader
// that went away (PIPE), and the rest of that class (STKFLT, IO, PWR). Each
// closes the editor as "EX" does, and the design is written back.
std::vector<int> EndingSignals()
{
    std::vector<int> ending = {SIGTERM, SIGINT,  SIGHUP,    SIGQUIT, SIGUSR1,   SIGUSR2, SIGPIPE, SIGALRM,
                               SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSTKFLT, SIGIO,   SIGPWR};
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) ending.push_back(signal);
    return ending;
}

void TakeSignal(int signal)
{
    struct sigaction action {};
    action.sa_sigaction = &OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_SIGINFO;
    if (sigaction(signal, &action, nullptr) == 0) g_takenSignals[signal] = true;
}

// A library that writes to sockets sets SIGPIPE to be ignored for its own
// writes (the printing system's does when the editor's start-up asks for
// the default printer, D-Bus when it connects): an ending signal the host
// took and finds ignored now is taken back. A failed write of such a
// library is told from standard output's by the reader side (see
// StandardOutputGone) and changes nothing.
void TakeBack(int signal)
{
    if (signal <= 0 || signal >= NSIG || !g_takenSignals[signal]) return;
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) != 0) return;
    if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_IGN) TakeSignal(signal);
}

// Whether standard output has lost its reader (a pipe whose reading end is
// closed, a socket whose peer went away).
bool StandardOutputGone()
{
    pollfd out {STDOUT_FILENO, POLLOUT, 0};
    return poll(&out, 1, 0) == 1 && (out.revents & (POLLERR | POLLHUP)) != 0;
}

// Every command the editor sends is printed for the suite. As the suite's
// hub the host also delivers those addressed to the editor back to it: in
// the order sent, once the sending procedure has returned and no dialog of
// it is running, never from inside it.
void OnNotifyServer(void* context, const char* aname, const char* command)
{
    auto* state = static_cast<HostState*>(context);
    const std::string sender = aname ? aname : "";
    const std::string text = command ? command : "";
    // A reader of standard output that has gone raises SIGPIPE here, which
    // closes the editor as an end signal does.
    TakeBack(SIGPIPE);
    std::printf("%s\t%s\n", sender.c_str(), text.c_str());
    std::fflush(stdout);
    if (text == "SHUTDOWN") {
        state->shutdown = true;
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return;
    }
    if (AddressedToEditor(text))
        winsys::RunWhenUnwound([state, sender, text] { Deliver(*state, sender, text); });
}

// The editor's job folder, "" when it gives none.
std::string JobFolder(PalvaneInstance* editor)
{
    const int32_t length = Palvane_GetJobFolder(editor, nullptr, 0);
    if (length <= 0) return {};
    std::string folder(static_cast<size_t>(length) + 1, '\0');
    Palvane_GetJobFolder(editor, folder.data(), static_cast<int32_t>(folder.size()));
    folder.resize(static_cast<size_t>(length));
    return folder;
}

// The user's home folder ($HOME, else the account's entry).
std::string HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return {};
}

// After the design could not be written to its file (`why`): the session's
// work is written to a new file in the job folder, else in the home folder,
// and standard error says where, or that nothing could be written.
void SaveElsewhere(const std::string& designFile, const std::string& why, const std::string& jobFolder)
{
    std::string written;
    std::string error;
    if (RescueDesign(designFile, {jobFolder, HomeFolder()}, written, error))
        std::fprintf(stderr, "norvo32: the design was not saved to %s: %s; the session's work is in %s\n",
                     designFile.c_str(), why.c_str(), written.c_str());
    else
        std::fprintf(stderr,
                     "norvo32: the design was not saved to %s: %s; it could not be written anywhere else either "
                     "(%s): the session's work is lost\n",
                     designFile.c_str(), why.c_str(), error.c_str());
}

// ---- A crash ---------------------------------------------------------------
//
// A fault (SIGSEGV, SIGBUS, SIGILL, SIGFPE), an abort (SIGABRT: a failed
// check, an exception nothing caught, the C library finding the heap
// damaged), a trap or a refused system call (SIGTRAP, SIGSYS) ends the
// process, and what the session did since the design was opened would be
// lost. While a design is open the host catches them: the design as the
// kernel holds it is written to a rescue file (RescueDesign: the job folder,
// else the home folder, else the temporary folder; never the design's own
// file, which the crash may have caught half-way through a step), standard
// error names that file, and the process then ends by the same signal, so
// that its status and core are those of the crash.
//
// The memory may be damaged and a lock may be held by the code that
// crashed (the allocator's, say), so the copy is made by a child process,
// started without the C library's fork handlers (_Fork, which is safe in a
// signal handler), with the edit going put back first; the crashed process
// only waits for it, and kills it when it has not finished within
// kCrashCopySeconds (it hangs on such a lock). The handler itself calls only
// what is safe in a signal handler.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS};
constexpr int kCrashCopySeconds = 5;

struct CrashRescue {
    // From the design's opening until the kernel discards it.
    volatile sig_atomic_t armed = 0;
    // The design is being written back to its file.
    volatile sig_atomic_t saving = 0;
    // Written by the main thread outside the handler: the handler reads
    // the design's name, the child process that makes the copy the rest.
    std::string designFile;
    std::string jobFolder;
    std::string homeFolder;
    // The actions the host's handler replaced, put back before the signal
    // is raised again.
    struct sigaction previous[NSIG] = {};
    bool installed[NSIG] = {};
};
CrashRescue g_crash;
// The thread that is handling a crash (0: none).
std::atomic<pid_t> g_crashThread{0};

// A message built without allocating, for a signal handler.
class CrashText {
public:
    CrashText& operator<<(const char* text)
    {
        for (; text && *text && length_ < sizeof text_ - 1; ++text) text_[length_++] = *text;
        return *this;
    }
    CrashText& operator<<(long number)
    {
        char digits[24];
        int count = 0;
        const bool negative = number < 0;
        unsigned long rest = negative ? 0UL - static_cast<unsigned long>(number) : static_cast<unsigned long>(number);
        do {
            digits[count++] = static_cast<char>('0' + rest % 10);
            rest /= 10;
        } while (rest != 0);
        if (negative) *this << "-";
        while (count > 0) {
            const char digit[2] = {digits[--count], '\0'};
            *this << digit;
        }
        return *this;
    }
    void Write(int fd) const
    {
        for (size_t done = 0; done < length_;) {
            const ssize_t put = write(fd, text_ + done, length_ - done);
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) return;
            done += static_cast<size_t>(put);
        }
    }

private:
    char text_[8192];
    size_t length_ = 0;
};

const char* SignalName(int signal)
{
    switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    case SIGTRAP: return "SIGTRAP";
    case SIGSYS: return "SIGSYS";
    default: return "a signal";
    }
}

long MillisecondsSince(const timespec& start)
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - start.tv_sec) * 1000L + (now.tv_nsec - start.tv_nsec) / 1000000L;
}

// In the child process: the design as the kernel holds it, with the edit
// going at the crash put back, written to a rescue file; the file's name
// ("W" before it) or why nothing was written ("E") goes to `report`.
[[noreturn]] void CopyAfterCrash(int report)
{
    // Should the copy crash too, it ends by its own signal; nothing of the
    // parent's handling runs in it.
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal) sigaction(signal, &plain, nullptr);
    while (DB_ChangeDepth() > 0)
        if (DB_EndChange(0) == 0) break;
    std::string written;
    std::string error;
    const bool saved =
        RescueDesign(g_crash.designFile, {g_crash.jobFolder, g_crash.homeFolder}, written, error);
    const std::string line = (saved ? "W" : "E") + (saved ? written : error);
    for (size_t done = 0; done < line.size();) {
        const ssize_t put = write(report, line.data() + done, line.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) break;
        done += static_cast<size_t>(put);
    }
    _exit(saved ? 0 : 1);
}

// In the crashed process: has the session copied by a child process and
// says on standard error where it went, or why it went nowhere.
void RescueAfterCrash(int signal)
{
    CrashText text;
    text << "norvo32: the editor crashed (" << SignalName(signal) << ")";
    if (g_crash.designFile.empty()) {
        text << "; its new design is not written anywhere\n";
        text.Write(STDERR_FILENO);
        return;
    }
    if (g_crash.saving)
        text << " while the design was being written back to " << g_crash.designFile.c_str()
             << ", which holds the design as it was or the session's work whole";
    else
        text << "; the design was not saved to " << g_crash.designFile.c_str() << ", which is left as it was";

    char report[4096];
    size_t got = 0;
    const char* failure = nullptr;
    int channel[2];
    pid_t child = -1;
    if (pipe2(channel, O_CLOEXEC) != 0) {
        failure = "no pipe to a process making the copy could be made";
    } else if ((child = _Fork()) < 0) {
        failure = "no process could be started to make the copy";
        close(channel[0]);
        close(channel[1]);
    } else if (child == 0) {
        close(channel[0]);
        CopyAfterCrash(channel[1]);
    } else {
        close(channel[1]);
        timespec start {};
        clock_gettime(CLOCK_MONOTONIC, &start);
        bool ended = false;
        for (;;) {
            const long left = kCrashCopySeconds * 1000L - MillisecondsSince(start);
            if (left <= 0) break;
            pollfd wait {channel[0], POLLIN, 0};
            const int ready = poll(&wait, 1, static_cast<int>(left));
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) continue;
            const ssize_t n = read(channel[0], report + got, sizeof report - 1 - got);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (n <= 0) {
                ended = true;
                break;
            }
            got += static_cast<size_t>(n);
        }
        close(channel[0]);
        if (!ended) {
            kill(child, SIGKILL);
            failure = "the copy did not finish in time and was stopped";
        }
        int status = 0;
        pid_t waited;
        while ((waited = waitpid(child, &status, 0)) < 0 && errno == EINTR) {
        }
        if (ended && waited == child && WIFSIGNALED(status) && (got == 0 || report[0] != 'W'))
            failure = "the process making the copy crashed too";
    }
    report[got] = '\0';
    if (!failure && got > 1 && report[0] == 'W') {
        text << "; a copy of the session made after the crash is in " << report + 1 << "\n";
    } else {
        text << "; no copy of the session could be written (";
        if (failure) text << failure;
        else if (got > 1) text << report + 1;
        else text << "the process making the copy gave no answer";
        text << "): the session's work is lost\n";
    }
    text.Write(STDERR_FILENO);
}

void OnCrash(int signal, siginfo_t* info, void*)
{
    const int saved = errno;
    const pid_t self = gettid();
    pid_t none = 0;
    if (!g_crashThread.compare_exchange_strong(none, self) && none != self) {
        // Another thread crashed first: it ends the process once the copy
        // is made.
        for (;;) pause();
    }
    // A crash inside this handler goes straight to the signal's own end.
    const bool first = none == 0;
    if (first && g_crash.armed) RescueAfterCrash(signal);
    if (signal > 0 && signal < NSIG && g_crash.installed[signal])
        sigaction(signal, &g_crash.previous[signal], nullptr);
    else
        ::signal(signal, SIG_DFL);
    errno = saved;
    // A fault the processor raised comes again once the handler returns,
    // now with the signal's own action, and the core shows where it
    // happened; a signal that was sent (kill, abort, a trap) is raised
    // again, and is delivered once this handler has returned.
    const bool fault = (signal == SIGSEGV || signal == SIGBUS || signal == SIGILL || signal == SIGFPE) &&
                       info && info->si_code > 0;
    if (!fault) raise(signal);
}

// An alternative stack for the main thread's handlers, so that a crash by
// stack overflow is handled too; the copy is made on it as well.
void UseAlternativeStack()
{
    static std::unique_ptr<char[]> stack;
    // Room for the kernel's save and SQLite in the child that makes the
    // copy; the pages are touched only when used. A smaller stack set up
    // before (a sanitizer's, for its own handlers) is replaced.
    constexpr size_t kSize = 1024 * 1024;
    stack_t current {};
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0 && current.ss_size >= kSize)
        return;
    if (!stack) stack.reset(new char[kSize]);
    stack_t alternative {};
    alternative.ss_sp = stack.get();
    alternative.ss_size = kSize;
    sigaltstack(&alternative, nullptr);
}

// From the opening of `designFile` (empty: a new design written nowhere)
// until DisarmCrashRescue, a crash writes the session to a rescue file.
void ArmCrashRescue(const std::string& designFile)
{
    g_crash.armed = 0;
    g_crash.saving = 0;
    g_crash.designFile = designFile;
    g_crash.jobFolder.clear();
    g_crash.homeFolder = HomeFolder();
    UseAlternativeStack();
    struct sigaction action {};
    action.sa_sigaction = &OnCrash;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    for (const int signal : kCrashSignals) {
        if (g_crash.installed[signal]) continue;
        struct sigaction previous {};
        if (sigaction(signal, nullptr, &previous) != 0) continue;
        // A signal the user's environment ignores stays ignored.
        if ((previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler == SIG_IGN) continue;
        if (sigaction(signal, &action, &g_crash.previous[signal]) == 0) g_crash.installed[signal] = true;
    }
    g_crash.armed = 1;
}

// Where a rescue after a crash goes first: the job folder as the editor's
// settings give it.
void SetCrashRescueFolder(const std::string& jobFolder)
{
    if (!jobFolder.empty()) g_crash.jobFolder = jobFolder;
}

// The actions replaced are put back: a crash once the design is written
// back or discarded has nothing to rescue.
void DisarmCrashRescue()
{
    g_crash.armed = 0;
    g_crash.saving = 0;
    for (const int signal : kCrashSignals) {
        if (!g_crash.installed[signal]) continue;
        sigaction(signal, &g_crash.previous[signal], nullptr);
        g_crash.installed[signal] = false;
    }
}

// Writes the design back to its file, as checked again at this moment; a
// crash meanwhile says that the file may hold either version.
bool SaveBack(const std::string& designFile, std::string& error)
{
    g_crash.saving = 1;
    const bool saved = CheckWritable(designFile, error) && SaveDesignFile(designFile, error);
    g_crash.saving = 0;
    return saved;
}

// The end of the display. When the connection to the X server breaks (the
// server ends, the user logs out, Ctrl-C reaches the server and the editor
// together), the window system prints "The X11 connection broke" and ends
// the process with exit(1) from inside its next turn of the event loop:
// nothing returns to RunHost, so the design would not be written. For the
// length of the session the host therefore hears the window system's
// messages; the first one it hears on the main thread once the connection
// has broken (that very message, printed first) ends the session without
// the display: the editor brings the design to what its close leaves
// (Palvane_CloseWithoutDisplay), the host writes it back or rescues it as
// after an end signal, says so on standard error and ends the process with
// _exit, so that nothing touches the display again and exit() is not called
// a second time. A handler run at exit catches an end that came without a
// message (messages turned off by the logging rules, another window system
// that ends the process so, a close that reached the event loop: the
// messages the handler's own work causes are not passed to it again); it
// runs none of the editor's procedures, since the static objects made after
// it was installed are gone by then.
struct DisplayWatch {
    // From the editor's creation until the design is written at the end.
    bool active = false;
    PalvaneInstance* editor = nullptr;
    std::string designFile;
    pthread_t mainThread{};
    // The X connection and the X library's test of it; null on the other
    // window systems.
    xcb_connection_t* connection = nullptr;
    int (*connectionError)(xcb_connection_t*) = nullptr;
    QtMessageHandler previous = nullptr;
    // Where the design goes should its file not take it, as the editor's
    // settings had it when last asked.
    std::string jobFolder;
};
DisplayWatch g_watch;

bool OnMainThread()
{
    return pthread_equal(pthread_self(), g_watch.mainThread) != 0;
}

bool DisplayBroken()
{
    return g_watch.connection && g_watch.connectionError && g_watch.connectionError(g_watch.connection) != 0;
}

// Writes the session as it stands once the display is gone and ends the
// process: status 0 when the design went back to its file, else 1.
[[noreturn]] void EndWithoutDisplay(bool atExit)
{
    // A second end arrives when the first one's work reached the event loop
    // after all (the window system then calls exit from inside it).
    static bool ending = false;
    const bool again = ending;
    ending = true;
    // Standard output keeps what the editor sent; _exit flushes nothing.
    std::fflush(stdout);
    const std::string cause =
        DisplayBroken() ? "the connection to the display broke" : "the window system ended the program";
    const std::string& designFile = g_watch.designFile;
    if (designFile.empty()) {
        std::fprintf(stderr, "norvo32: %s; the editor ended (its new design is not written anywhere)\n",
                     cause.c_str());
        _exit(0);
    }
    if (!atExit && !again) {
        const std::string jobFolder = JobFolder(g_watch.editor);
        if (!jobFolder.empty()) g_watch.jobFolder = jobFolder;
        if (Palvane_CloseWithoutDisplay(g_watch.editor, PALVANE_CLOSE_END_COMMAND) == 1) {
            std::string error;
            if (SaveBack(designFile, error)) {
                std::fprintf(stderr, "norvo32: %s; the editor closed and the design was written back to %s\n",
                             cause.c_str(), designFile.c_str());
                _exit(0);
            }
            SaveElsewhere(designFile, cause + ", and " + error, g_watch.jobFolder);
        } else {
            SaveElsewhere(designFile,
                          cause + " while an edit or a command of the editor was unfinished (the edit going was "
                                  "put back)",
                          g_watch.jobFolder);
        }
        _exit(1);
    }
    // At exit the static objects made after the handler was installed are
    // gone, the editor's among them: only the kernel is asked. The edits
    // going are put back whole, and the design, which no close has brought
    // to rest, is written elsewhere.
    while (DB_ChangeDepth() > 0)
        if (DB_EndChange(0) == 0) break;
    SaveElsewhere(designFile, cause + " before the editor could close", g_watch.jobFolder);
    _exit(1);
}

void OnQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (g_watch.previous) g_watch.previous(type, context, text);
    if (g_watch.active && OnMainThread() && DisplayBroken()) EndWithoutDisplay(false);
}

void OnExit()
{
    if (g_watch.active && OnMainThread()) EndWithoutDisplay(true);
}

// Watches the display from now until StopDisplayWatch.
void StartDisplayWatch(PalvaneInstance* editor, const std::string& designFile)
{
    static const bool registered = std::atexit(&OnExit) == 0;
    (void)registered;
    g_watch.editor = editor;
    g_watch.designFile = designFile;
    g_watch.mainThread = pthread_self();
    g_watch.connection = nullptr;
    g_watch.connectionError = nullptr;
    if (auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr) {
        // The X library is the one the window system loaded: asked for by
        // name, never loaded anew.
        if (void* xcb = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_NOLOAD)) {
            g_watch.connectionError =
                reinterpret_cast<int (*)(xcb_connection_t*)>(dlsym(xcb, "xcb_connection_has_error"));
            g_watch.connection = x11->connection();
        }
    }
    g_watch.previous = qInstallMessageHandler(&OnQtMessage);
    g_watch.active = true;
}

void StopDisplayWatch()
{
    if (!g_watch.active) return;
    g_watch.active = false;
    qInstallMessageHandler(g_watch.previous);
    g_watch = DisplayWatch{};
}

}  // namespace

void CatchEndSignals()
{
    if (g_signalPipe[0] >= 0) return;
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, g_signalPipe) != 0) return;
    for (const int signal : EndingSignals()) {
        // A signal that ends nothing here is left as it is: one the user's
        // environment ignores (nohup, a shell's background job) or that a
        // library of the process handles.
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) != 0) continue;
        if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) continue;
        TakeSignal(signal);
    }
}

int RunHost(const HostOptions& options)
{
    const std::string& designFile = options.designFile;
    if (designFile.empty()) {
        NewDesign();
    } else {
        std::string error;
        // A design that could not be saved is refused before the window
        // opens, not when it closes.
        if (!CheckWritable(designFile, error) || !OpenDesignFile(designFile, error)) {
            std::fprintf(stderr, "norvo32: %s\n", error.c_str());
            return 1;
        }
    }
    // From here until the design is discarded a crash does not lose the
    // session: it is written to a rescue file.
    ArmCrashRescue(designFile);

    // Work waiting for the event loop to unwind holds the state, so that
    // it finds the editor gone rather than the state when the host ended
    // first.
    const auto shared = std::make_shared<HostState>();
    HostState& state = *shared;
    state.editor = Palvane_CreateInstance();
    if (!state.editor) {
        std::fprintf(stderr, "norvo32: the editor could not be created\n");
        DisarmCrashRescue();
        DB_DiscardDataBase();
        return 1;
    }
    Palvane_SetNotifyServer(state.editor, &OnNotifyServer, &state);
    // The job folder as the editor has it before its settings are read.
    SetCrashRescueFolder(JobFolder(state.editor));
    // From here on a display that goes does not lose the session.
    StartDisplayWatch(state.editor, designFile);
    Palvane_SetSeverPath(state.editor, options.dataFolder.toLocal8Bit().constData());

    // An end signal closes the editor as the host's "EX" does, also while
    // the start-up still runs (its message boxes end as their Cancel
    // would); should the editor not close, the event loop ends and
    // releasing the editor closes it.
    std::unique_ptr<QSocketNotifier> endSignals;
    if (g_signalPipe[0] >= 0) {
        endSignals = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
        QObject::connect(endSignals.get(), &QSocketNotifier::activated, [shared] {
            HostState& state = *shared;
            // A SIGPIPE raised by a write of the process ends it only when
            // standard output has lost its reader: the suite is gone. A
            // library's socket whose other end went away ends nothing.
            bool ends = false;
            unsigned char bytes[64];
            for (ssize_t got; (got = read(g_signalPipe[0], bytes, sizeof bytes)) > 0;)
                for (ssize_t i = 0; i < got; ++i)
                    if (bytes[i] != kWriteFailed || StandardOutputGone()) ends = true;
            if (!ends) return;
            // One close is enough: a signal during it (a second Ctrl-C, the
            // write of the shutdown to a reader that went away) changes
            // nothing. When the display has gone, its end takes over: the
            // window system ends the process at its next turn, and the
            // design is written as the display watch does it.
            if (state.shutdown || !state.editor || state.closing || DisplayBroken()) return;
            state.closing = true;
            char error[512];
            if (Palvane_NotifyMe(state.editor, "PALVANE", "PALVANE,EX", error, static_cast<int32_t>(sizeof error)) != 0) {
                QTimer::singleShot(0, qApp, &QCoreApplication::quit);
                return;
            }
            winsys::RunWhenUnwound([shared] {
                if (!shared->shutdown && shared->editor) QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            });
        });
    }

    // The commands are read from the start: a message box of the start-up
    // runs the event loop, and the close ("EX") must reach the editor while
    // it waits, as an end signal does.
    CommandReader reader(
        [shared](const std::string& aname, const std::string& command) {
            HostState& state = *shared;
            // The editor takes C strings: a line holding a NUL byte would
            // reach it cut short, as another command than the one sent.
            if (state.shutdown || !state.editor) return;
            if (aname.find('\0') != std::string::npos || command.find('\0') != std::string::npos) {
                Refuse(LineRead(aname, command), "it holds a NUL byte");
                return;
            }
            // A line the editor would drop without a word is refused with
            // one here (standard output keeps to the editor's commands).
            if (const std::string why = Refusal(aname, command); !why.empty()) {
                Refuse(LineRead(aname, command), why);
                return;
            }
            // A command that arrives while a dialog or wait of the editor
            // runs would start inside the action that waits: it runs once
            // that has ended, in the order read. The close goes at once: it
            // ends the waits itself; so does the library search's answer,
            // which fills in the part or symbol dialog that waits for it
            // (during the start-up no dialog waits for it: it waits too).
            const bool waits = state.starting ? !IsClose(command)
                                              : winsys::NestedRunDepth() > 0 && !IsClose(command) &&
                                                    !AnswersWaitingDialog(aname);
            if (waits) {
                winsys::RunWhenUnwound([shared, aname, command] { Deliver(*shared, aname, command); });
                return;
            }
            Deliver(state, aname, command);
        },
        [shared](const std::string& start, uint64_t length) {
            // Not kept whole: its start names it.
            if (shared->shutdown || !shared->editor) return;
            Refuse(start + "...", "the line is " + std::to_string(length) + " bytes long; a line may hold at most " +
                                      std::to_string(CommandReader::kMaxLineBytes) + " bytes");
        },
        options.commandInput);
    reader.Start();

    bool loaded = false;
    {
        // Nothing that waits for the event loop to unwind (a close, a
        // command delivered back) runs inside the start-up.
        winsys::NestedRun startUp;
        loaded = Palvane_Load(state.editor, 0) != 0;
    }
    for (const int signal : EndingSignals()) TakeBack(signal);
    state.starting = false;
    if (!loaded) {
        std::fprintf(stderr, "norvo32: the editor did not start\n");
        reader.Stop();
        endSignals.reset();
        Palvane_Release(state.editor);
        StopDisplayWatch();
        // What still waits for the event loop finds no editor.
        state.editor = nullptr;
        state.shutdown = true;
        DisarmCrashRescue();
        DB_DiscardDataBase();
        return 1;
    }

    // The job folder as the settings loaded give it, for an end at exit,
    // when the editor is not asked any more.
    g_watch.jobFolder = JobFolder(state.editor);
    SetCrashRescueFolder(g_watch.jobFolder);
    if (options.started) options.started(state.editor);
    if (!state.shutdown) QApplication::exec();
    reader.Stop();
    endSignals.reset();
    // Where the design goes should its own file not take it: the job
    // folder as the editor's settings have it at the close.
    const std::string jobFolder = JobFolder(state.editor);
    SetCrashRescueFolder(jobFolder);
    // Releasing the editor may still run the event loop (a window that
    // closes only now): the watch lasts until it has gone.
    Palvane_Release(state.editor);
    StopDisplayWatch();
    state.editor = nullptr;
    state.shutdown = true;
    int status = 0;
    if (!designFile.empty()) {
        std::string error;
        // The file may have changed during the session (made read-only,
        // replaced by a directory): checked again as at the start, so that
        // what its rights forbid is not written.
        if (!SaveBack(designFile, error)) {
            SaveElsewhere(designFile, error, jobFolder);
            status = 1;
        }
    }
    // The design is closed while the application still exists.
    DisarmCrashRescue();
    DB_DiscardDataBase();
    return status;
}
