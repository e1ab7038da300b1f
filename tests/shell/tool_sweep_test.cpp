// A walk over every tool of every edit mode (each function, with each of
// its options and none) through real events: a click on the empty page and
// on each kind of object (component, pin, wire, junction, bus, page text,
// net name text, design note, picture, page frame), each followed by
// Escape, and drags, on the demo design, on an empty framed design and on a
// new one. Asking the kernel for something that is not there (no current
// item, an empty set to mark, what is gone already) is an answer, not a
// refusal: no action may go back and the message line may never say that
// the kernel refused a step. With the kernel's refusal hook armed the same
// gestures go back and say so, so the walk does see a refusal where there
// is one.
//
// After each Escape the canvas shows what Redraw draws for the design as
// it stands: whatever a command drew in the XOR pen (blinks, highlights,
// rubber bands, markers) is gone with it. So it does after a command that
// was begun by a click, zoomed in about the pointer (Shift+U) and scrolled
// (a click on the scroll bar) while it ran, and then ended by Escape, by
// its own completion or by another tool and Escape; and on a board of four
// hundred wired parts after a component move, a new wire and a carried
// notes item ended by Escape.
//
// The walk is one check of every tool, run as cases CTest spreads over the
// cores: one per design and mode (ToolGestures), one per mode for the
// refusals (ToolGesturesRefused), one per gesture on the board
// (ToolGesturesOnABoard). ToolGesturesCases.EveryModeWithToolsHasItsCases
// keeps the cases covering every mode the menu offers.
#include "tests/shell/menu_walk.h"

#include "editor/editing/bitmaps.h"
#include "editor/objects/owner_items.h"
#include "editor/shell/caption.h"
#include "editor/shell/design_change.h"
#include "editor/shell/pagedraw.h"
#include "editor/shell/tooltable.h"
#include "platform/kernel/records.h"
#include "platform/kernel/testing.h"
#include "tests/support/design_builder.h"
#include "tests/support/raster.h"
#include "tests/support/stored_marks.h"

#include <QTest>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr const char* kNotDone = "Not done: the kernel refused a step - the design is as it was";
// The demo's unit, a tenth of an inch.
constexpr int32_t kTenth = 254000;

// Put-backs told since the binary started (a listener stays for good).
int g_putBacks = 0;

// A place to click and what lies there.
struct Target {
    std::string what;
    QPoint at;
};

// One tool as a user picks it: mode, function, option (-1 none).
struct Tool {
    int mode, function, option;
    std::string Name() const
    {
        return "mode " + std::to_string(mode) + " function " + std::to_string(function) + " option " +
               std::to_string(option);
    }
};

// The designs the walk runs on.
enum class Design { Demo, EmptyDesign, NewDesign };

const char* DesignName(Design design)
{
    switch (design) {
    case Design::Demo: return "Demo";
    case Design::EmptyDesign: return "EmptyDesign";
    case Design::NewDesign: return "NewDesign";
    }
    return "";
}

// The edit modes by the names of their menu entries.
const char* ModeName(int mode)
{
    static const char* const names[kModeCount] = {"None",     "Components",        "Wires",        "DesignNotes",
                                                  "Nets",     "BlockEdit",         "PageFormat",   "PageNotes",
                                                  "Pictures", "PlacementPatterns", "KeepOffZones", "Routing"};
    return mode >= 0 && mode < kModeCount ? names[mode] : "Unknown";
}

// The modes the menu offers tools in (checked against the editor by
// ToolGesturesCases.EveryModeWithToolsHasItsCases).
const std::vector<int> kWalkedModes = {MODE_COMPONENTS, MODE_WIRES,      MODE_DESIGN_NOTES,
                                       MODE_NETS,       MODE_BLOCK_EDIT, MODE_PAGE_FORMAT,
                                       MODE_PAGE_NOTES, MODE_BITMAPS,    MODE_PLACEMENT_PATTERNS,
                                       MODE_KEEP_OFF_ZONE};

// One case of the walk: the tools of one mode on one design.
struct WalkCase {
    Design design;
    int mode;
};

// Every mode on the demo and on the empty framed design; a new design has
// no frame, so page format is its only mode.
std::vector<WalkCase> WalkCases()
{
    std::vector<WalkCase> cases;
    for (Design design : {Design::Demo, Design::EmptyDesign})
        for (int mode : kWalkedModes) cases.push_back({design, mode});
    cases.push_back({Design::NewDesign, MODE_PAGE_FORMAT});
    return cases;
}

// A case's value names it: CTest's name of a case is its test's name and
// this value ("Walk/ToolGestures.NothingGoesBackUnlessRefused/Demo_Wires").
void PrintTo(const WalkCase& c, std::ostream* os)
{
    *os << DesignName(c.design) << "_" << ModeName(c.mode);
}

// A mode on its own, for the cases of one mode on the demo.
struct ModeCase {
    int mode;
};

void PrintTo(const ModeCase& c, std::ostream* os)
{
    *os << ModeName(c.mode);
}

std::vector<ModeCase> ModeCases()
{
    std::vector<ModeCase> cases;
    for (int mode : kWalkedModes) cases.push_back({mode});
    return cases;
}

// How a command begun by a click is ended in the zoom and scroll walk.
enum class Ending { Escape, AnotherTool, Completion };

// Counts the kernel calls that change the design (marks included) from
// now on, refusing none: KT_CallsCounted() tells whether a step could
// have changed what the design holds.
void CountDesignChanges()
{
    KT_FailCall("+", INT32_MAX, 1);
}

class ToolWalk : public menu_walk::MenuWalkFixture<menu_walk::WalkInteraction> {
protected:
    void SetUp() override
    {
        MenuWalkFixture::SetUp();
        static bool listening = false;
        if (!listening) AddDesignPutBackListener([] { ++g_putBacks; });
        listening = true;
        picture = dir.filePath("sweep.bmp").toStdString();
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(QString::fromStdString(picture), "BMP"));
    }
    void TearDown() override
    {
        KT_FailCall("", 0);
        g_CurBitmap = 0;
        MenuWalkFixture::TearDown();
    }

    // A picture file to place.
    std::string picture;

    // The pixel of a page point.
    QPoint PixelOf(int32_t x, int32_t y)
    {
        Main().OpenCanvasDC();
        int32_t p[2] = {x, y};
        G_LPtoDP(p);
        Main().CloseCanvasDC();
        return {p[0], p[1]};
    }
    QPoint Tenths(double x, double y)
    {
        return PixelOf(static_cast<int32_t>(x * kTenth), static_cast<int32_t>(y * kTenth));
    }

    // The demo as shipped, with what its first page lacks for the sweep: a
    // bus wire, a design note and a picture.
    void LoadDemoWithAll()
    {
        std::string text = menu_walk::DemoText();
        const std::string firstPageEnd = "  wire SPLGND (20 10) G4.1\nend\n";
        const size_t at = text.find(firstPageEnd);
        ASSERT_NE(at, std::string::npos);
        text.insert(at + firstPageEnd.size() - 4, "  buswire CTRL (-45 25) (-35 25)\n");
        std::string error;
        nvo_sources::Source source;
        ASSERT_TRUE(nvo_sources::ReadSourceText(text, "design", PALVANE_DEMO_DIR, source, error)) << error;
        ASSERT_TRUE(nvo_sources::BuildDesign(source, error)) << error;
        Shown();
        ItemRec rect{};
        rect.Kind = 3;
        rect.Flags = 1;
        rect.X = 30 * kTenth;
        rect.Y = -35 * kTenth;
        rect.P1 = 10 * kTenth;
        rect.P2 = 5 * kTenth;
        rect.Width = 1000;
        int32_t status = 0, index = 0;
        ASSERT_NE(MakeOwnerItem(status, kOwnerSymbol, g_DesNotesSymb, rect, "", index), 0);
        // The picture is placed alike whatever option the tool picked
        // shows (on every page, clipped).
        OpenBitmapStore();
        const bool allPages = g_BmpAllPages, clip = g_BmpClipImage;
        g_BmpAllPages = false;
        g_BmpClipImage = false;
        g_BmpFromLibrary = false;
        g_BmpNewName = "SWEEP";
        std::string selection = picture;
        PlaceBitmap(selection, -45 * kTenth, -20 * kTenth);
        g_BmpAllPages = allPages;
        g_BmpClipImage = clip;
        ASSERT_NE(g_CurBitmap, 0);
        g_CurBitmap = 0;
        Main().RefreshCanvas();
    }

    // A page of 400 resistors in 20 rows, each row's neighbours joined by a
    // wire of a net of their own (380 nets), with a page note (a
    // rectangle) on the left of the frame.
    static const std::string& BoardText()
    {
        static const std::string text = [] {
            std::string nets, parts, wires;
            for (int row = 0; row < 20; ++row)
                for (int col = 0; col < 20; ++col) {
                    const int n = row * 20 + col + 1;
                    parts += "  component R" + std::to_string(n) + " R at " + std::to_string(-95 + 10 * col) + " " +
                             std::to_string(-76 + 8 * row) + " value 1k\n";
                    if (col == 19) continue;
                    nets += "net N" + std::to_string(n) + "\n";
                    wires += "  wire N" + std::to_string(n) + " R" + std::to_string(n) + ".2 R" +
                             std::to_string(n + 1) + ".1\n";
                }
            return "include discrete.nls\nunit 0.1in\ndesign \"Board\"\nlevel MAIN\n" + nets +
                   "page P1 frame 22in 17in\n" + parts + wires + "  rect -104 -4 4 8\nend\n";
        }();
        return text;
    }
    void LoadBoard()
    {
        ASSERT_TRUE(palvane_test::BuildDesign(BoardText()));
        Shown();
        ASSERT_EQ(OM_GetCount(DB_SchCompMap()), 400);
        ASSERT_EQ(OM_GetCount(DB_NetMap()), 380);
        // The whole page in view, every part drawn.
        const QSize px = Main().ViewPicture->ClientSize();
        ASSERT_GT(px.width(), 0);
        ViewBack({std::max(230 * kTenth / px.width(), 180 * kTenth / px.height()), 0, 0});
    }
    // The places of a part near the board's middle (R190: row 9, column
    // 9), one of its pins, and the page note's left side.
    std::vector<Target> BoardTargets()
    {
        EntryRec a{}, b{};
        const int32_t r = OM_FindName(DB_SchCompMap(), "R190/1");
        C_ReadEntry(r, 1, &a);
        C_ReadEntry(r, 2, &b);
        return {{"component", PixelOf((a.X + b.X) / 2, (a.Y + b.Y) / 2)},
                {"pin", PixelOf(b.X, b.Y)},
                {"page note", Tenths(-104, 0)}};
    }

    // A new design as the host makes one: one level with one page, no
    // frame, no item, component or net. Without a frame every mode choice
    // leads to page format.
    void LoadNew()
    {
        ASSERT_NE(DB_CreateDataBase("Untitled", "MAINHIER", "MAINPAGE"), 0);
        Shown();
    }
    // An empty design with its page frames (the build adds the template
    // page MAINPAGE with the same frame): no item, component or net.
    void LoadEmpty()
    {
        std::string error;
        nvo_sources::Source source;
        ASSERT_TRUE(nvo_sources::ReadSourceText("unit 0.1in\ndesign \"Untitled\"\nlevel MAIN\npage P1 frame 11in 8.5in\nend\n",
                                                "design", PALVANE_DEMO_DIR, source, error))
            << error;
        ASSERT_TRUE(nvo_sources::BuildDesign(source, error)) << error;
        Shown();
        ASSERT_EQ(OM_GetCount(DB_SchCompMap()), 0);
        ASSERT_EQ(OM_GetCount(DB_NetMap()), 0);
    }

    // The editor shows the design now in the kernel.
    void Shown()
    {
        RefreshPlacementSymbols(Main());
        Main().RefreshCanvas();
        EnsureSpecialSymbols();
        OpenBitmapStore();
    }

    // The places of the demo's objects on its first page.
    std::vector<Target> DemoTargets()
    {
        std::vector<Target> targets;
        EntryRec a{}, b{};
        const int32_t r1 = OM_FindName(DB_SchCompMap(), "R1/1");
        C_ReadEntry(r1, 1, &a);
        C_ReadEntry(r1, 2, &b);
        targets.push_back({"component", PixelOf((a.X + b.X) / 2, (a.Y + b.Y) / 2)});
        targets.push_back({"pin", PixelOf(b.X, b.Y)});
        const int32_t sum = B_FindNetPage(0, OM_FindName(DB_NetMap(), "SUM"), 0);
        BranchPointRec points[16]{};
        const int32_t n = B_ReadRecords(sum, points, 16);
        targets.push_back({"wire", PixelOf((points[0].X + points[1].X) / 2, (points[0].Y + points[1].Y) / 2)});
        for (int32_t i = 0; i < n && i < 16; ++i)
            if ((points[i].Flags & 6) == 4) {
                targets.push_back({"junction", PixelOf(points[i].X, points[i].Y)});
                break;
            }
        targets.push_back({"bus", Tenths(-40, 25)});
        targets.push_back({"page text", Tenths(-21.5, 15.5)});
        ItemRec label{};
        I_ReadItem(OA_Object(B_BranchTextArray(B_FindNetPage(0, OM_FindName(DB_NetMap(), "VIN"), 0)), 1), &label);
        targets.push_back({"net name text", PixelOf(label.X, label.Y)});
        targets.push_back({"design note", Tenths(30, -35)});
        targets.push_back({"design note's corner", Tenths(40, -30)});
        targets.push_back({"picture", Tenths(-45, -20) + QPoint(3, 3)});
        int32_t r[4] = {};
        B_FrameBranchLines(-100 - DB_CurPage(), 63, r);
        targets.push_back({"frame corner", PixelOf(r[0], r[1])});
        targets.push_back({"frame side", PixelOf((r[0] + r[2]) / 2, r[3])});
        targets.push_back({"empty page", Tenths(-40, -32)});
        return targets;
    }
    std::vector<Target> EmptyTargets()
    {
        return {{"empty page", PixelOf(0, 0)}, {"another place", PixelOf(0, 0) + QPoint(-120, 90)}};
    }

    // Every tool the menu profile offers.
    std::vector<Tool> Tools()
    {
        std::vector<Tool> tools;
        for (int mode = 1; mode < kModeCount; ++mode) {
            if (!Main().M_FSI.Exists(mode)) continue;
            for (int f = 0; f < kToolCount; ++f) {
                if (ModeTools(mode).Funcs.at(f).Avail == 0) continue;
                for (int option = -1; option < kToolCount; ++option)
                    if (option < 0 || ModeTools(mode).Funcs.at(f).Opts.at(option).Avail != 0)
                        tools.push_back({mode, f, option});
            }
        }
        return tools;
    }

    // Another function of the tool's mode.
    int OtherFunction(const Tool& tool)
    {
        for (int f = 0; f < kToolCount; ++f)
            if (f != tool.function && ModeTools(tool.mode).Funcs.at(f).Avail != 0) return f;
        return tool.function;
    }

    // Picks the tool as a user does: the mode from its menu, the function
    // and the options on the tool bar.
    void Pick(const Tool& tool)
    {
        SCHMAIN& main = Main();
        if (g_CurMode != tool.mode) main.M_FSI(tool.mode)->Action()->trigger();
        ASSERT_EQ(g_CurMode, tool.mode);
        if (!main.F_FSI(tool.function)->Value()) QTest::mouseClick(main.F_FSI(tool.function), Qt::LeftButton);
        for (int o = 0; o < kToolCount; ++o) {
            if (!main.F_OST.Exists(o) || !main.F_OST(o)->isVisible()) continue;
            const bool wanted = o == tool.option;
            if (main.F_OST(o)->Value() != wanted && main.F_OST(o)->isEnabled())
                QTest::mouseClick(main.F_OST(o), Qt::LeftButton);
        }
    }

    // The gestures of the sweep on `targets`: a click on each, then Escape;
    // a drag from the first to the last and one from the last to a place
    // beside it, each with Escape. `after` looks after each event.
    void Gestures(const std::vector<Target>& targets, const std::function<void(const std::string&)>& after)
    {
        QWidget* canvas = Main().ViewPicture;
        for (const Target& t : targets) {
            QTest::mouseMove(canvas, t.at);
            QTest::mouseClick(canvas, Qt::LeftButton, {}, t.at);
            after("click on " + t.what);
            QTest::keyClick(canvas, Qt::Key_Escape);
            after("Escape after a click on " + t.what);
        }
        const auto drag = [&](const Target& from, QPoint to) {
            QTest::mouseMove(canvas, from.at);
            QTest::mousePress(canvas, Qt::LeftButton, {}, from.at);
            QTest::mouseMove(canvas, (from.at + to) / 2);
            QTest::mouseMove(canvas, to);
            QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
            after("drag from " + from.what);
            QTest::keyClick(canvas, Qt::Key_Escape);
            after("Escape after a drag from " + from.what);
        };
        drag(targets.front(), targets.back().at);
        drag(targets.back(), targets.back().at + QPoint(60, 40));
    }

    // Whether a command runs.
    static bool Running() { return g_CurCommand != 0 || g_CmdRunning != 0; }

    // Whether the canvas shows what a redraw (the page's paint) draws now:
    // "" when it does, else how it differs. The canvas is redrawn either
    // way, so that a difference is told once.
    std::string ScreenAgainstRedraw(const std::string& name) { return menu_walk::ScreenAgainstRedraw(Main(), name); }

    // The canvas's view: zoom and origin.
    struct View {
        int32_t size, x, y;
        bool operator==(const View&) const = default;
    };
    View ViewNow()
    {
        SCHMAIN& main = Main();
        return {main.m_ViewSize, main.m_ViewOrgX, main.m_ViewOrgY};
    }
    // Shows `view` again, as after the design was loaded.
    void ViewBack(const View& view)
    {
        if (ViewNow() == view) return;
        SCHMAIN& main = Main();
        main.m_ViewSize = view.size;
        main.m_ViewOrgX = view.x;
        main.m_ViewOrgY = view.y;
        int32_t x = view.x, y = view.y;
        main.SetScrollBars(x, y);
        main.ShowZoomValue();
        main.RefreshCanvas();
    }

    // Zooms in about the pointer with Shift+U, typed on the canvas with the
    // window active and the canvas holding the focus, as a user types it.
    void ZoomInAtPointer()
    {
        SCHMAIN& main = Main();
        QApplication::setActiveWindow(main.Window());
        main.ViewPicture->setFocus();
        QTest::keyClick(main.ViewPicture, Qt::Key_U, Qt::ShiftModifier);
        QApplication::processEvents();
    }
    // Scrolls down by a page: a click on the vertical scroll bar's track
    // below its handle.
    void ScrollDown()
    {
        ScrollBar* bar = Main().ViewVScroll;
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() * 3 / 4));
        QApplication::processEvents();
    }

    // A command begun by a click on `target` with `tool`, the pointer moved,
    // zoomed in about it and scrolled (with `zoomAndScroll`), moved again
    // and ended as `ending` says; then the canvas is compared with a paint
    // of the page. Nothing when the click begins no command; else the
    // faults found ("" names none).
    std::optional<std::vector<std::string>> CommandInterrupted(const Tool& tool, const Target& target, Ending ending,
                                                               bool zoomAndScroll)
    {
        SCHMAIN& main = Main();
        QWidget* canvas = main.ViewPicture;
        errors.clear();
        QTest::mouseMove(canvas, target.at);
        QTest::mouseClick(canvas, Qt::LeftButton, {}, target.at);
        QApplication::processEvents();
        if (!Running()) return std::nullopt;
        std::string gesture = "a click on " + target.what + ", a move";
        std::vector<std::string> faults;
        const QPoint near = target.at + QPoint(24, 16);
        QTest::mouseMove(canvas, (target.at + near) / 2);
        QTest::mouseMove(canvas, near);
        if (zoomAndScroll) {
            const View before = ViewNow();
            ZoomInAtPointer();
            const View zoomed = ViewNow();
            if (zoomed.size >= before.size) faults.push_back("Shift+U did not zoom in");
            ScrollDown();
            if (ViewNow().y == zoomed.y) faults.push_back("the scroll bar did not scroll");
            gesture += ", Shift+U, a scroll";
        }
        const QPoint last = near + QPoint(20, 12);
        QTest::mouseMove(canvas, last);
        gesture += ", a move";
        switch (ending) {
        case Ending::Escape: break;
        case Ending::AnotherTool:
            QTest::mouseClick(main.F_FSI(OtherFunction(tool)), Qt::LeftButton);
            gesture += ", another tool";
            break;
        case Ending::Completion:
            QTest::mouseClick(canvas, Qt::LeftButton, {}, last);
            QApplication::processEvents();
            gesture += ", a click there";
            break;
        }
        if (Running()) {
            QTest::keyClick(canvas, Qt::Key_Escape);
            gesture += ", Escape";
        }
        QApplication::processEvents();
        const std::string name = tool.Name() + ", " + gesture;
        if (const std::string d = ScreenAgainstRedraw(name); !d.empty()) faults.push_back(d);
        for (const std::string& e : errors) faults.push_back("error " + e);
        errors.clear();
        for (std::string& f : faults) f = name + ": " + f;
        Settle(main);
        return faults;
    }

    // Every tool of `mode`: a command begun by a click on each target,
    // zoomed and scrolled while it runs, ended in each of the three ways.
    // The design is loaded again after an ending that may have changed it,
    // so that every target still holds what it names.
    void WalkZoomAndScroll(const std::function<void()>& load, const std::function<std::vector<Target>()>& targetsOf,
                           int mode, std::vector<std::string>& faults)
    {
        SCHMAIN& main = Main();
        // Loading a design keeps the view: every gesture starts from the
        // view the case began with.
        const View home = ViewNow();
        for (const Tool& tool : Tools()) {
            if (tool.mode != mode) continue;
            SCOPED_TRACE(tool.Name());
            bool fresh = false;
            std::vector<Target> targets;
            const auto loadAgain = [&] {
                Pick(tool);
                load();
                if (main.m_ResizePending) main.RefreshCanvas();
                ViewBack(home);
                targets = targetsOf();
                fresh = true;
            };
            for (size_t i = 0;; ++i) {
                if (!fresh) {
                    ASSERT_NO_FATAL_FAILURE(loadAgain());
                }
                if (i >= targets.size()) break;
                for (Ending ending : {Ending::Escape, Ending::AnotherTool, Ending::Completion}) {
                    if (!fresh) {
                        ASSERT_NO_FATAL_FAILURE(loadAgain());
                    }
                    Pick(tool);
                    ViewBack(home);
                    CountDesignChanges();
                    const auto found = CommandInterrupted(tool, targets[i], ending, true);
                    fresh = KT_CallsCounted() == 0;
                    KT_FailCall("", 0);
                    if (!found) {
                        Settle(main);
                        break;
                    }
                    faults.insert(faults.end(), found->begin(), found->end());
                }
            }
        }
    }

    // Runs the gestures of every tool of `mode` on the design `load` builds
    // (built again for each tool), and lists every action that went back or
    // said the kernel refused a step, every Escape after which the canvas is
    // not what Redraw draws, and every mark an ended tool leaves in the
    // design as written (read back only when the tool's gestures called the
    // kernel to change the design at all).
    void SweepNothingRefused(const std::function<void()>& load,
                             const std::function<std::vector<Target>()>& targetsOf, int mode,
                             std::vector<std::string>& faults)
    {
        SCHMAIN& main = Main();
        for (const Tool& tool : Tools()) {
            if (tool.mode != mode) continue;
            SCOPED_TRACE(tool.Name());
            ASSERT_NO_FATAL_FAILURE(Pick(tool));
            ASSERT_NO_FATAL_FAILURE(load());
            if (main.m_ResizePending) main.RefreshCanvas();
            main.F_MsgLine->SetCaption("");
            errors.clear();
            const int told = g_putBacks;
            CountDesignChanges();
            Gestures(targetsOf(), [&](const std::string& gesture) {
                QApplication::processEvents();
                const bool said = main.F_MsgLine->Caption() == kNotDone;
                if (g_putBacks != told || said)
                    faults.push_back(tool.Name() + ", " + gesture + (said ? ": refusal said" : ": went back"));
                for (const std::string& e : errors) faults.push_back(tool.Name() + ", " + gesture + ": error " + e);
                errors.clear();
                // After Escape, and after whatever leaves no command running.
                if (gesture.rfind("Escape", 0) == 0 || !Running())
                    if (const std::string d = ScreenAgainstRedraw(tool.Name() + ", " + gesture); !d.empty())
                        faults.push_back(tool.Name() + ", " + gesture + ": " + d);
                g_putBacks = told;
                main.F_MsgLine->SetCaption("");
            });
            const bool changing = KT_CallsCounted() > 0;
            KT_FailCall("", 0);
            // The tool has ended: the design as written holds no mark.
            if (changing && !Running()) {
                const std::string written = dir.filePath("marks.nvd").toStdString();
                if (DB_SaveDataBase(written.c_str()) == 0)
                    faults.push_back(tool.Name() + ": the design could not be written");
                for (const std::string& mark : palvane_test::StoredMarks(written))
                    faults.push_back(tool.Name() + ": a mark left in the written design: " + mark);
            }
            // A command begun by a click, left for another tool (or, on every
            // other target, another mode) and ended there by Escape.
            const std::vector<Target> targets = targetsOf();
            for (size_t i = 0; i < targets.size(); ++i) {
                const Target& t = targets[i];
                ASSERT_NO_FATAL_FAILURE(Pick(tool));
                QTest::mouseMove(main.ViewPicture, t.at);
                QTest::mouseClick(main.ViewPicture, Qt::LeftButton, {}, t.at);
                QApplication::processEvents();
                if (!Running()) continue;
                const bool otherMode = i % 2 == 1;
                if (otherMode)
                    main.M_FSI(tool.mode == MODE_COMPONENTS ? MODE_WIRES : MODE_COMPONENTS)->Action()->trigger();
                else
                    QTest::mouseClick(main.F_FSI(OtherFunction(tool)), Qt::LeftButton);
                QTest::keyClick(main.ViewPicture, Qt::Key_Escape);
                QApplication::processEvents();
                const std::string gesture =
                    "a click on " + t.what + (otherMode ? ", another mode" : ", another tool") + ", Escape";
                if (const std::string d = ScreenAgainstRedraw(tool.Name() + ", " + gesture); !d.empty())
                    faults.push_back(tool.Name() + ", " + gesture + ": " + d);
                Settle(main);
            }
            Settle(main);
        }
    }

    // The gestures with nothing refused, then with every step that changes
    // the design refused, for every tool of `mode` on the demo: each tool
    // whose gestures change the demo goes back with its steps refused and
    // says so, and no tool leaves any change behind. Tools whose gestures
    // call nothing that changes the design have nothing to refuse and are
    // not run again. Returns how many tools edit the demo.
    int SweepRefused(int mode, std::vector<std::string>& faults)
    {
        SCHMAIN& main = Main();
        int editing = 0;
        for (const Tool& tool : Tools()) {
            if (tool.mode != mode) continue;
            SCOPED_TRACE(tool.Name());
            Pick(tool);
            // What the tool's gestures do with nothing refused.
            LoadDemoWithAll();
            if (::testing::Test::HasFatalFailure()) return editing;
            if (main.m_ResizePending) main.RefreshCanvas();
            const uint64_t loaded = KT_DesignDigest();
            CountDesignChanges();
            Gestures(DemoTargets(), [](const std::string&) { QApplication::processEvents(); });
            const bool changing = KT_CallsCounted() > 0;
            KT_FailCall("", 0);
            Settle(main);
            if (!changing) continue;
            const bool edits = KT_DesignDigest() != loaded;
            editing += edits ? 1 : 0;
            // The same with every step refused.
            Pick(tool);
            LoadDemoWithAll();
            if (::testing::Test::HasFatalFailure()) return editing;
            if (main.m_ResizePending) main.RefreshCanvas();
            if (KT_DesignDigest() != loaded) {
                faults.push_back(tool.Name() + ": the demo built again differs");
                continue;
            }
            main.F_MsgLine->SetCaption("");
            const std::vector<Target> targets = DemoTargets();
            const int told = g_putBacks;
            int said = 0;
            KT_FailCall("+", 1, -1);
            Gestures(targets, [&](const std::string&) {
                QApplication::processEvents();
                if (main.F_MsgLine->Caption() == kNotDone) ++said;
                main.F_MsgLine->SetCaption("");
            });
            KT_FailCall("", 0);
            Settle(main);
            if (KT_DesignDigest() != loaded)
                faults.push_back(tool.Name() + ": a change stayed with every step refused");
            if (edits && (g_putBacks == told || said == 0))
                faults.push_back(tool.Name() + ": its edits were refused and nothing went back or was said");
            errors.clear();
        }
        return editing;
    }
};

std::string FaultList(const std::vector<std::string>& faults)
{
    std::string list;
    for (const std::string& f : faults) list += "  " + f + "\n";
    return list;
}

// One case of the walk: the tools of one mode on one design.
class ToolGestures : public ToolWalk, public ::testing::WithParamInterface<WalkCase> {
protected:
    void Load()
    {
        switch (GetParam().design) {
        case Design::Demo: LoadDemoWithAll(); break;
        case Design::EmptyDesign: LoadEmpty(); break;
        case Design::NewDesign: LoadNew(); break;
        }
    }
    std::vector<Target> Targets() { return GetParam().design == Design::Demo ? DemoTargets() : EmptyTargets(); }
};

TEST_P(ToolGestures, NothingGoesBackUnlessRefused)
{
    if (GetParam().design == Design::NewDesign) {
        // Without a frame every mode choice leads to page format.
        ASSERT_NO_FATAL_FAILURE(LoadNew());
        Main().M_FSI(MODE_COMPONENTS)->Action()->trigger();
        ASSERT_EQ(g_CurMode, MODE_PAGE_FORMAT);
    }
    std::vector<std::string> faults;
    SweepNothingRefused([this] { Load(); }, [this] { return Targets(); }, GetParam().mode, faults);
    EXPECT_TRUE(faults.empty()) << faults.size()
                                << " gestures went back with nothing refused or left the screen unlike a redraw:\n"
                                << FaultList(faults);
}

// A paint in the middle of a command (a zoom, a scroll) leaves the command's
// marks consistent: ended by Escape, by its completion or by another tool
// and Escape, the canvas shows what the page's paint draws.
TEST_P(ToolGestures, ZoomAndScrollInsideACommandLeaveThePaint)
{
    std::vector<std::string> faults;
    WalkZoomAndScroll([this] { Load(); }, [this] { return Targets(); }, GetParam().mode, faults);
    EXPECT_TRUE(faults.empty()) << faults.size() << " commands zoomed and scrolled left the screen unlike a redraw:\n"
                                << FaultList(faults);
}

INSTANTIATE_TEST_SUITE_P(Walk, ToolGestures, ::testing::ValuesIn(WalkCases()));

// The refusals, one case per mode on the demo.
class ToolGesturesRefused : public ToolWalk, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ToolGesturesRefused, RefusedStepsGoBackAndSaySo)
{
    std::vector<std::string> faults;
    const int editing = SweepRefused(GetParam().mode, faults);
    ASSERT_FALSE(HasFatalFailure());
    // The walk meets edits to refuse: a click or a drag edits the demo with
    // some tool of every mode but block edit (whose operations act on a
    // block chosen first), pictures and keep-off zones.
    const std::set<int> clickOrDragEdits = {MODE_COMPONENTS, MODE_WIRES,      MODE_DESIGN_NOTES,      MODE_NETS,
                                            MODE_PAGE_FORMAT, MODE_PAGE_NOTES, MODE_PLACEMENT_PATTERNS};
    if (clickOrDragEdits.count(GetParam().mode) != 0) {
        EXPECT_GT(editing, 0);
    }
    EXPECT_TRUE(faults.empty()) << FaultList(faults);
}

INSTANTIATE_TEST_SUITE_P(Walk, ToolGesturesRefused, ::testing::ValuesIn(ModeCases()));

// The move-and-Escape class on a board of 400 wired parts: a component
// move, a new wire and a carried page note, each begun by a click, moved
// and ended by Escape, then the same with a zoom and a scroll in between
// and each other ending.
struct BoardGesture {
    const char* name;
    Tool tool;
    size_t target;  // in BoardTargets
};

const BoardGesture kBoardGestures[] = {
    {"ComponentMove", {MODE_COMPONENTS, 4, -1}, 0},
    {"NewWire", {MODE_WIRES, 0, -1}, 1},
    {"CarriedNotesItem", {MODE_PAGE_NOTES, 3, -1}, 2},
};

void PrintTo(const BoardGesture& g, std::ostream* os)
{
    *os << g.name;
}

class ToolGesturesOnABoard : public ToolWalk, public ::testing::WithParamInterface<BoardGesture> {};

TEST_P(ToolGesturesOnABoard, MoveAndEscapeLeaveThePaint)
{
    const BoardGesture& g = GetParam();
    SCHMAIN& main = Main();
    std::vector<std::string> faults;
    const auto run = [&](Ending ending, bool zoomAndScroll) {
        ASSERT_NO_FATAL_FAILURE(Pick(g.tool));
        ASSERT_NO_FATAL_FAILURE(LoadBoard());
        if (main.m_ResizePending) main.RefreshCanvas();
        const std::vector<Target> targets = BoardTargets();
        const auto found = CommandInterrupted(g.tool, targets.at(g.target), ending, zoomAndScroll);
        ASSERT_TRUE(found.has_value()) << "the click on the " << targets.at(g.target).what << " began no command";
        faults.insert(faults.end(), found->begin(), found->end());
    };
    ASSERT_NO_FATAL_FAILURE(run(Ending::Escape, false));
    for (Ending ending : {Ending::Escape, Ending::AnotherTool, Ending::Completion})
        ASSERT_NO_FATAL_FAILURE(run(ending, true));
    EXPECT_TRUE(faults.empty()) << FaultList(faults);
}

INSTANTIATE_TEST_SUITE_P(Walk, ToolGesturesOnABoard, ::testing::ValuesIn(kBoardGestures));

// The cases cover the class: every mode in which the menu offers a tool has
// its cases, and every case's mode offers tools.
class ToolGesturesCases : public ToolWalk {};

TEST_F(ToolGesturesCases, EveryModeWithToolsHasItsCases)
{
    std::set<int> offered;
    for (const Tool& tool : Tools()) offered.insert(tool.mode);
    EXPECT_EQ(offered, std::set<int>(kWalkedModes.begin(), kWalkedModes.end()));
}

}  // namespace
