// A paint of the page while a command runs (a zoom about the pointer, a
// scroll, Redraw): the command goes on and, however it ends, leaves the
// canvas as a fresh paint of the page draws it. Real pointer and key
// events on the real canvas, on the demo and on a wired board of several
// hundred parts.
#include "editor/interaction/commands.h"
#include "editor/shell/menus.h"
#include "editor/shell/pagedraw.h"
#include "editor/objects/symbol_items.h"
#include "editor/shell/curpos.h"
#include "editor/shell/ribbon.h"
#include "editor/shell/schmain.h"
#include "editor/view/canvas.h"
#include "platform/kernel/nvokernel32.h"
#include "tests/support/design_builder.h"
#include "tests/support/raster.h"
#include "tests/view/view_fixture.h"

#include <QApplication>
#include <QImage>
#include <QPoint>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using palvane_test::CompareImages;

// The 0.1 inch grid of the designs, in database units.
constexpr int32_t kTenth = 254000;

// What happens to the view in the middle of the command.
enum class MidPaint { None, ZoomIn, ZoomOut, ZoomInAndScroll, Redraw };

// How the command ends.
enum class End { Escape, Completion };

const char* Name(MidPaint p)
{
    switch (p) {
    case MidPaint::None: return "no paint";
    case MidPaint::ZoomIn: return "zoom in";
    case MidPaint::ZoomOut: return "zoom out";
    case MidPaint::ZoomInAndScroll: return "zoom in and scroll";
    case MidPaint::Redraw: return "Redraw";
    }
    return "";
}

class PaintInCommand : public view_test::DemoTest {
protected:
    void SetUp() override
    {
        DemoTest::SetUp();
        Settle();
    }
    void Settle()
    {
        Main().ViewPicture->setFocus();
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        Main().RefreshCanvas();
    }
    QWidget* Canvas() { return Main().ViewPicture; }
    // The demo built again at its start view, for the next case of a table.
    void Rebuild()
    {
        ASSERT_EQ(g_CurCommand, 0);
        ASSERT_TRUE(palvane_test::BuildDesign(view_test::DemoText(), PALVANE_DEMO_DIR));
        Main().LoadSettings();
        Settle();
    }
    // The middle of the board in view, 0.1 inch to five pixels.
    void BoardView()
    {
        SCHMAIN& m = Main();
        m.m_ViewSize = kTenth / 5;
        m.m_ViewOrgX = 0;
        m.m_ViewOrgY = 0;
        m.ShowZoomValue();
        Settle();
    }

    void PickMode(int32_t mode, int function)
    {
        SCHMAIN& m = Main();
        if (g_CurMode != mode) m.M_FSI(mode)->Action()->trigger();
        ASSERT_EQ(g_CurMode, mode);
        if (!m.F_FSI(function)->Value()) QTest::mouseClick(m.F_FSI(function), Qt::LeftButton);
        ASSERT_TRUE(m.F_FSI(function)->Value());
        Settle();
    }
    // The pixel of a page point as the canvas shows it now.
    QPoint PixelOf(int32_t x, int32_t y)
    {
        Main().OpenCanvasDC();
        int32_t p[2] = {x, y};
        G_LPtoDP(p);
        Main().CloseCanvasDC();
        return {p[0], p[1]};
    }
    void Move(QPoint at)
    {
        QTest::mouseMove(Canvas(), at);
        QApplication::processEvents();
    }
    void Click(QPoint at)
    {
        QTest::mouseMove(Canvas(), at);
        QTest::mouseClick(Canvas(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = {})
    {
        QTest::keyClick(Canvas(), key, mods);
        QApplication::processEvents();
    }
    // The page painted while the pointer rests at `at`.
    void Paint(MidPaint what, QPoint at)
    {
        Move(at);
        switch (what) {
        case MidPaint::None:
            break;
        case MidPaint::ZoomIn:
            Key(Qt::Key_U, Qt::ShiftModifier);
            break;
        case MidPaint::ZoomOut:
            Key(Qt::Key_D, Qt::ShiftModifier);
            break;
        case MidPaint::ZoomInAndScroll: {
            Key(Qt::Key_U, Qt::ShiftModifier);
            // The right button recentres the view on the pointer.
            QTest::mouseClick(Canvas(), Qt::RightButton, {}, at + QPoint(40, 25));
            QApplication::processEvents();
            break;
        }
        case MidPaint::Redraw:
            Main().ViewPicture->Invalidate();
            QApplication::processEvents();
            break;
        }
    }
    // Escape, taken by the next move as a user's pointer gives it.
    void Escape(QPoint at)
    {
        Key(Qt::Key_Escape);
        Move(at);
        Move(at + QPoint(1, 0));
    }
    // The pixels of the canvas as shown that differ from the page painted
    // again now.
    int DifferFromRedraw(const std::string& what)
    {
        const QImage shown = Main().ViewPicture->Image().copy();
        Main().RefreshCanvas();
        const auto diff = CompareImages(shown, Main().ViewPicture->Image());
        EXPECT_TRUE(diff.sameSize) << what;
        if (!diff.Same()) {
            std::ostringstream box;
            box << diff.box.width() << "x" << diff.box.height() << " at (" << diff.box.x() << ", " << diff.box.y()
                << ")";
            ADD_FAILURE() << what << ": " << diff.differing << " pixels differ from a redraw in " << box.str();
        }
        return diff.differing;
    }
    // A pixel near the page point (x, y) where the pick finds an item of
    // the page's notes; (-1, -1) when there is none.
    QPoint ItemPixelNear(int32_t x, int32_t y)
    {
        const QPoint base = PixelOf(x, y);
        for (int dy = -30; dy <= 30; ++dy)
            for (int dx = -10; dx <= 60; ++dx) {
                Main().OpenCanvasDC();
                int32_t p[2] = {base.x() + dx, base.y() + dy};
                G_DPtoLP(p);
                Main().CloseCanvasDC();
                if (OA_Cover(S_SymbolItemArray(g_CurSymb), 1, p[0], p[1], g_PickTolerance) > 0)
                    return base + QPoint(dx, dy);
            }
        return {-1, -1};
    }
    QPoint Centre() { return QPoint(Canvas()->width() / 2, Canvas()->height() / 2); }
};

struct Case {
    MidPaint paint;
    End end;
};

const std::vector<Case>& Cases()
{
    static const std::vector<Case> cases = {
        {MidPaint::ZoomIn, End::Escape},          {MidPaint::ZoomIn, End::Completion},
        {MidPaint::ZoomOut, End::Escape},         {MidPaint::ZoomInAndScroll, End::Escape},
        {MidPaint::ZoomInAndScroll, End::Completion}, {MidPaint::Redraw, End::Escape},
        {MidPaint::Redraw, End::Completion},
    };
    return cases;
}

std::string Describe(const Case& c)
{
    return std::string(Name(c.paint)) + ", then " + (c.end == End::Escape ? "Escape" : "completion");
}

// Components mode, the move tool: U1 picked and carried, the page painted,
// carried on, and put back by Escape or put down by a click. With the node
// marks shown (and in monochrome), also without a paint in the middle: the
// move then draws U1, its wires and their node marks itself, and must
// leave them as the paint draws them (the marks over the wire ends and
// dots, in black).
TEST_F(PaintInCommand, ComponentMove)
{
    struct MoveCase {
        Case c;
        bool nodes, mono;
    };
    std::vector<MoveCase> cases;
    for (const Case& c : Cases()) cases.push_back({c, false, false});
    for (const bool mono : {false, true})
        for (const Case& c : std::vector<Case>{{MidPaint::None, End::Escape},
                                               {MidPaint::None, End::Completion},
                                               {MidPaint::ZoomIn, End::Completion}})
            cases.push_back({c, true, mono});
    // Monochrome is not put back by the editor fixture.
    struct PutBack {
        ~PutBack() { g_MonoDrawMode = 0; }
    } putBack;
    for (const auto& [c, nodes, mono] : cases) {
        const std::string name =
            Describe(c) + (nodes ? ", node marks shown" : "") + (mono ? ", monochrome" : "");
        SCOPED_TRACE(name);
        ASSERT_NO_FATAL_FAILURE(Rebuild());
        // Chosen from the View menu.
        if (g_ShowNodes != nodes) Main().M_Nodes->Action()->trigger();
        if ((g_MonoDrawMode != 0) != mono) Main().M_Mono->Action()->trigger();
        ASSERT_EQ(g_ShowNodes, nodes);
        ASSERT_EQ(g_MonoDrawMode != 0, mono);
        ASSERT_NO_FATAL_FAILURE(PickMode(MODE_COMPONENTS, 4));
        CompRec u1{};
        const int32_t id = OM_FindName(DB_SchCompMap(), "U1/1");
        ASSERT_NE(C_ReadComponent(id, &u1), 0);
        const QPoint at = PixelOf(u1.X, u1.Y);
        Click(at);
        ASSERT_EQ(g_CurCommand, 1);
        Paint(c.paint, at + QPoint(30, 20));
        const QPoint to = Centre() + QPoint(-40, 30);
        Move(to);
        if (c.end == End::Escape)
            Escape(to);
        else
            Click(to);
        ASSERT_EQ(g_CurCommand, 0);
        DifferFromRedraw(name);
    }
}

// Wires mode, a new wire from a pin: corners clicked, the page
// painted, and the wire taken back by Escape or ended by the option that
// ends it.
TEST_F(PaintInCommand, NewWire)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(Describe(c));
        ASSERT_NO_FATAL_FAILURE(Rebuild());
        ASSERT_NO_FATAL_FAILURE(PickMode(MODE_WIRES, 0));
        // From pin 2 of R2, a pin with a wire on it already.
        EntryRec pin{};
        ASSERT_NE(C_ReadEntry(OM_FindName(DB_SchCompMap(), "R2/1"), 2, &pin), 0);
        const QPoint start = PixelOf(pin.X, pin.Y);
        Click(start);
        ASSERT_EQ(g_CurCommand, 31);
        Click(start + QPoint(60, 0));
        Paint(c.paint, start + QPoint(60, -40));
        const QPoint to = Centre() + QPoint(50, -35);
        Move(to);
        if (c.end == End::Escape) {
            Escape(to);
        } else {
            // A second click at the same point ends a free wire.
            Click(to);
            Click(to);
            if (g_CurCommand != 0) Escape(to);
        }
        ASSERT_EQ(g_CurCommand, 0);
        DifferFromRedraw(Describe(c));
    }
}

// Page-notes mode, the move tool: the notes text carried, the page painted,
// carried on, and left by Escape or put down by a click.
TEST_F(PaintInCommand, CarriedNotesItem)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(Describe(c));
        ASSERT_NO_FATAL_FAILURE(Rebuild());
        ASSERT_NO_FATAL_FAILURE(PickMode(MODE_PAGE_NOTES, 3));
        // The heading text of the amplifier page, at (-22, 15) on the 0.1 inch
        // grid: picked at the first pixel beside its start that the pick finds.
        const QPoint at = ItemPixelNear(-22 * kTenth, 15 * kTenth);
        ASSERT_NE(at, QPoint(-1, -1));
        Click(at);
        ASSERT_EQ(g_CurCommand, 65);
        Paint(c.paint, at + QPoint(30, 20));
        const QPoint to = Centre() + QPoint(20, 60);
        Move(to);
        if (c.end == End::Escape)
            Escape(to);
        else
            Click(to);
        ASSERT_EQ(g_CurCommand, 0);
        DifferFromRedraw(Describe(c));
    }
}

// A board of 440 resistors in rows, every neighbour pair wired by a net of
// its own.
std::string WiredBoard()
{
    constexpr int kRows = 20, kCols = 22;
    std::ostringstream nets, parts, wires;
    auto part = [](int r, int c) { return "R" + std::to_string(r * kCols + c + 1); };
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kCols; ++c) {
            parts << "  component " << part(r, c) << " R at " << (c * 10 - 105) << " " << (r * 8 - 76) << "\n";
            if (c + 1 == kCols) continue;
            const std::string net = "N" + std::to_string(r) + "_" + std::to_string(c);
            nets << "net " << net << "\n";
            wires << "  wire " << net << " " << part(r, c) << ".2 " << part(r, c + 1) << ".1\n";
        }
    }
    return "include discrete.nls\nunit 0.1in\ndesign Board\nlevel MAIN\n" + nets.str() +
           "page Board frame 24in 18in\n" + parts.str() + wires.str() + "end\n";
}

// Parts of the wired board moved and put back by Escape, round after round,
// with and without a paint in the middle.
TEST_F(PaintInCommand, WiredBoardMoveRounds)
{
    ASSERT_TRUE(palvane_test::BuildDesign(WiredBoard()));
    Main().LoadSettings();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    BoardView();
    ASSERT_NO_FATAL_FAILURE(PickMode(MODE_COMPONENTS, 4));
    struct Round {
        const char* part;
        MidPaint paint;
    };
    const Round rounds[] = {{"R231", MidPaint::None},   {"R231", MidPaint::None}, {"R231", MidPaint::None},
                            {"R232", MidPaint::ZoomIn}, {"R209", MidPaint::None}, {"R209", MidPaint::Redraw}};
    for (const Round& round : rounds) {
        SCOPED_TRACE(std::string(round.part) + ", " + Name(round.paint));
        // Picked on the lead of pin 1, clear of its texts.
        const int32_t id = OM_FindName(DB_SchCompMap(), (std::string(round.part) + "/1").c_str());
        EntryRec a{}, b{};
        ASSERT_NE(C_ReadEntry(id, 1, &a), 0);
        ASSERT_NE(C_ReadEntry(id, 2, &b), 0);
        const QPoint at = PixelOf((11 * a.X + b.X) / 12, (11 * a.Y + b.Y) / 12);
        Click(at);
        ASSERT_EQ(g_CurCommand, 1);
        Move(at + QPoint(7, 5));
        Move(at + QPoint(23, 17));
        Paint(round.paint, at + QPoint(23, 17));
        Move(Centre() + QPoint(11, 9));
        Escape(Centre() + QPoint(11, 9));
        ASSERT_EQ(g_CurCommand, 0);
        DifferFromRedraw(std::string(round.part) + ", " + Name(round.paint));
        // The view back to the whole frame for the next round.
        if (round.paint != MidPaint::None) BoardView();
    }
}

}  // namespace
