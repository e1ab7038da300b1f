// The host as norvo32 runs it, under the display DISPLAY names, with a user
// who has done something in the window before the display goes:
//
//   display_lost_host DESIGN-FILE SCENE
//
// SCENE "wire": Wires&Buses, the wire tool, two clicks on the demo's first
// page: a wire half drawn, its next segment following the pointer.
// SCENE "input-box": Page > Rename Page, whose input box stays open.
// Once the scene stands (the box shown), the line "READY" goes to standard
// output; the host then runs on as norvo32 does (its input read from
// standard input) until it ends, and its status is this program's.
#include "editor/shell/forms.h"
#include "editor/shell/nvoinpbg.h"
#include "editor/shell/schmain.h"
#include "host/host_run.h"
#include "platform/kernel/nvokernel32.h"
#include "platform/winsys/nested_runs.h"
#include "tests/host/host_fixture.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

void Ready()
{
    std::printf("READY\n");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: display_lost_host DESIGN-FILE wire|input-box\n");
        return 2;
    }
    const std::string scene = argv[2];
    QApplication app(argc, argv);
    CatchEndSignals();
    E_SetString("IniFile", COMPILED_DATA_DIR "/norvo32.ini");
    HostOptions options;
    options.designFile = argv[1];
    options.dataFolder = COMPILED_DATA_DIR;
    options.started = [scene](PalvaneInstance*) {
        SCHMAIN& m = *g_MainForm;
        if (scene == "wire") {
            palvane_test::ChooseMode(m, 2);
            palvane_test::PressFunction(m, 0);
            palvane_test::ClickPage(m, -30, -20);
            palvane_test::ClickPage(m, -26, -20);
            Ready();
        } else if (scene == "input-box") {
            // The user chooses the command once the editor is at its own
            // level (the start-up ended, no command of the host running:
            // one that paints runs the event loop inside it); the box opens
            // from the event loop and waits there. "READY" comes once it
            // shows.
            palvane_test::WhenShown([] { return winsys::NestedRunDepth() == 0; },
                                    [&m] { QTimer::singleShot(0, [&m] { palvane_test::Trigger(m.M_PageRen); }); });
            palvane_test::WhenShown([] { return FormInstance<NvoInpBG>().Visible(); }, [] { Ready(); });
        } else {
            Ready();
        }
    };
    return RunHost(options);
}
