#include "tests/support/editor_fixture.h"

#include "editor/dialogs/schapack.h"
#include "editor/editing/bitmaps.h"
#include "editor/shell/clspalvane.h"
#include "editor/shell/forms.h"
#include "editor/shell/paths.h"
#include "editor/shell/prefs.h"
#include "editor/shell/schmain.h"
#include "editor/shell/tooltable.h"
#include "editor/shell/pagedraw.h"
#include "editor/shell/settings.h"
#include "editor/shell/systables.h"
#include "editor/interaction/commands.h"
#include "editor/interaction/input_state.h"
#include "editor/objects/wire_state.h"
#include "editor/view/marks.h"
#include "editor/view/view_state.h"
#include "platform/winsys/nested_runs.h"

namespace palvane_test {

namespace {

// The editor's process-wide state that tests set directly or leave behind
// through the commands they begin, as a new process has it, so that every
// test of a binary starts alike whether it runs alone or after others. A
// running command also refuses the window's unload: it is reset before the
// editor is released, or the window would stay loaded, with its state, into
// the next test.
void ResetCommandState()
{
    g_CurMode = MODE_NONE;
    g_CurCommand = 0;
    g_CmdRunning = 0;
    g_BoxZoomOn = 0;
    g_BoxCopyOn = 0;
}

// What the editor reads at its load, as a new process has it: no tool
// table, no program or data folder given (a test may have pointed them at
// a folder of its own that is gone now), and no close asked for (a test
// that closed the editor through the host leaves the request standing,
// and every later wait or dialog would end at once, cancelled).
void ResetLoadState()
{
    winsys::ClearCloseRequest();
    ClearToolTable();
    g_SeverPath.clear();
    g_ProgDir.clear();
    SetDataDir("");
}

// What the page paint draws besides the design, as a new process has it:
// the grid and the display switches, the point markers, the highlighted
// net and its masked wires, the snap step. A test that switched the grid
// on, or set a marker, would otherwise have it drawn over the next test's
// page (the grid's points over its wires).
void ResetViewState()
{
    g_GridOn = 0;
    g_SnapStep = 0;
    g_ShowPageOutline = false;
    g_ShowPageNotes = true;
    g_ShowDesNotes = true;
    g_ShowNodes = false;
    g_ShowRatsnest = 0;
    g_ShowBitmaps = 0;
    g_ItemPicked = 0;
    g_RouteImageActive = 0;
    g_NoPaint = false;
    g_Markers = {};
    g_MeasureOrigin = 0;
    g_CompList = {};
    g_CurNet = 0;
    g_MaskedBranchIds = CheckedArray<int32_t>(0, 0);
}

// What the editor keeps for the rest of the process once a user chose it or
// a load read it, as a new process has it: the packaging dialog's rows (its
// choices survive the next opening), the picture dialog's choices (the
// stored picture taken instead of a file, the name, the folder), the page
// formats and packaging flags of the settings file (a value that gives no
// sheet leaves what the slot held), the pad-stack definitions. A test that
// chose a stored picture would otherwise have the next test's import place
// that picture instead of its file.
void ResetSessionState()
{
    g_PrefixList = CheckedArray<PrefixRec>(0, 0);
    g_BitmapList.assign(1, BitmapPlaceRec{});
    g_BitmapFile = 0;
    g_CurBitmap = 0;
    g_BmpSelection.clear();
    g_BmpNewName.clear();
    g_BmpFromLibrary = false;
    g_BmpAllPages = false;
    g_BmpDir.clear();
    g_BmpClipImage = false;
    g_BmpDlgCancelled = false;
    g_PageFormatText = CheckedArray<std::string>(0, 12);
    g_PageFormats.Clear();
    g_PrefCompName = CheckedArray<int32_t>(1, 4);
    g_PrefPinOut = CheckedArray<int32_t>(1, 6);
    g_PrefDescription = CheckedArray<int32_t>(1, 10);
    g_PadStackDef = CheckedArray<int32_t>(0, 61);
    g_StdPadStacks = CheckedArray<int32_t>(0, 7);
}

}  // namespace

void EditorLinkTest::SetUp()
{
    KernelTest::SetUp();
    ResetCommandState();
    ResetLoadState();
    ResetViewState();
    ResetSessionState();
    link = std::make_unique<clsPalvane>();
    link->NotifyServer.Connect([this](std::string& a, std::string& c) { sent.emplace_back(a, c); });
}

void EditorLinkTest::TearDown()
{
    ResetCommandState();
    link.reset();
    // A window a test showed and left open (a dialog shown without the
    // main window) is unloaded, so that the next test loads it anew.
    const std::vector<Form*> open = Forms();
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
        try {
            (*it)->Unload(unloadmode::Code);
        } catch (const std::exception&) {
            // Gone either way.
        }
    }
    ResetLoadState();
    ResetViewState();
    ResetSessionState();
    KernelTest::TearDown();
}

void EditorTest::SetUp()
{
    EditorLinkTest::SetUp();
    int16_t mode = winstate::Normal;
    ASSERT_TRUE(link->Load(mode)) << "the editor did not start";
}

SCHMAIN& EditorTest::Main()
{
    return FormInstance<SCHMAIN>();
}

}  // namespace palvane_test
