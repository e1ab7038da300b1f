// A walk over the menu items that change what the canvas shows: the display
// switches of the View menu (nodes, ratsnest, page and design notes,
// bitmaps, entries, page outline, monochrome, the placement cells) and the
// items of Options that change the picture or the canvas (guidelines per
// net, the viewport window, the scroll bars, the tool bar, the settings
// panel). Each is chosen from its menu as a user chooses it, on and off and
// on and off again, and after each choice the canvas must show what a paint
// of the page draws: at rest on the demo's first page, after a component
// move drew node marks (also in monochrome, on another page and on the
// level of a hierarchical block), and while a command runs (a component
// move, a new wire) that Escape then ends. The demo gets two parts joined by a net
// without a wire, so that the ratsnest has a line to show.
#include "tests/shell/menu_walk.h"

#include "editor/shell/help.h"
#include "editor/shell/pagedraw.h"
#include "editor/shell/tooltable.h"
#include "editor/view/display_menus.h"
#include "platform/kernel/records.h"

#include <QTest>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Where the switch is chosen.
enum class Place { Rest, AfterMove, MonochromeAfterMove, OtherPage, BlockLevel, MoveRunning, WireRunning };

const std::vector<Place> kAllPlaces = {Place::Rest,      Place::AfterMove,   Place::MonochromeAfterMove,
                                       Place::OtherPage, Place::BlockLevel,  Place::MoveRunning,
                                       Place::WireRunning};
const std::vector<Place> kRunningCommands = {Place::MoveRunning, Place::WireRunning};

const char* PlaceName(Place p)
{
    switch (p) {
    case Place::Rest: return "at rest";
    case Place::AfterMove: return "after a component move drew node marks";
    case Place::MonochromeAfterMove: return "in monochrome after a component move drew node marks";
    case Place::OtherPage: return "on the page Blinker after a component move drew node marks";
    case Place::BlockLevel: return "on the level BLOCK after a component move drew node marks";
    case Place::MoveRunning: return "while a component move runs, then Escape";
    case Place::WireRunning: return "while a new wire runs, then Escape";
    }
    return "";
}

// A display switch: the menu items chosen one after the other (a switch
// that flips is chosen four times: on, off, on, off).
struct Switch {
    const char* name;
    std::function<std::vector<MenuItem*>(SCHMAIN&)> items;
    // The places it is walked at, all but where noted.
    std::vector<Place> places = kAllPlaces;
};

std::vector<MenuItem*> Flip(MenuItem* item)
{
    return {item, item, item, item};
}

std::vector<MenuItem*> PlacementCells(SCHMAIN& m)
{
    return {m.M_PlcCell(1), m.M_PlcCell(2), m.M_PlcCellOff, m.M_PlcCell(4), m.M_PlcCellOff};
}

const std::vector<Switch>& Switches()
{
    static const std::vector<Switch> switches = {
        {"Nodes", [](SCHMAIN& m) { return Flip(m.M_Nodes); }},
        {"Ratsnest", [](SCHMAIN& m) { return Flip(m.M_Ratsnest); }},
        {"PageNotes", [](SCHMAIN& m) { return Flip(m.M_Pnotes); }},
        {"DesignNotes", [](SCHMAIN& m) { return Flip(m.M_Dnotes); }},
        {"Bitmaps", [](SCHMAIN& m) { return Flip(m.M_Bitmaps); }},
        {"Entries", [](SCHMAIN& m) { return Flip(m.M_Entry); }},
        {"PageOutline", [](SCHMAIN& m) { return Flip(m.M_PageO); }},
        {"Monochrome", [](SCHMAIN& m) { return Flip(m.M_Mono); }},
        // While a command runs: see PlacementCellsWhileACommandRuns.
        {"PlacementCells", PlacementCells,
         {Place::Rest, Place::AfterMove, Place::MonochromeAfterMove, Place::OtherPage, Place::BlockLevel}},
        {"GuidelinesPerNet", [](SCHMAIN& m) { return Flip(m.M_SRatsnest); }},
        // The guidelines per net stand for the ratsnest while they are on.
        {"GuidelinesOverTheRatsnest",
         [](SCHMAIN& m) {
             return std::vector<MenuItem*>{m.M_Ratsnest, m.M_SRatsnest, m.M_SRatsnest, m.M_Ratsnest, m.M_Ratsnest};
         }},
        {"Viewport", [](SCHMAIN& m) { return Flip(m.M_ViewPort); }},
        {"ScrollBars", [](SCHMAIN& m) { return Flip(m.M_Sbars); }},
        {"Toolbar", [](SCHMAIN& m) { return Flip(m.M_Tbar); }},
        {"SettingsPanel", [](SCHMAIN& m) { return Flip(m.M_Tpan); }},
    };
    return switches;
}

void PrintTo(const Switch& s, std::ostream* os)
{
    *os << s.name;
}

class DisplaySwitchWalk : public menu_walk::MenuWalkFixture<menu_walk::WalkInteraction> {
protected:
    void TearDown() override
    {
        // The switches the editor fixture does not put back.
        g_MonoDrawMode = 0;
        g_NetGuidelines = false;
        MenuWalkFixture::TearDown();
    }

    QWidget* Canvas() { return Main().ViewPicture; }
    void Events()
    {
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }
    QPoint PixelOf(int32_t x, int32_t y)
    {
        Main().OpenCanvasDC();
        int32_t p[2] = {x, y};
        G_LPtoDP(p);
        Main().CloseCanvasDC();
        return {p[0], p[1]};
    }
    QPoint PinPixel(const char* component, int32_t pin)
    {
        EntryRec e{};
        EXPECT_NE(C_ReadEntry(OM_FindName(DB_SchCompMap(), component), pin, &e), 0) << component << "." << pin;
        return PixelOf(e.X, e.Y);
    }
    // A point on the lead of a two-pin part's pin 1, clear of its texts
    // (a click on the body picks the value text).
    QPoint LeadPixel(const char* component)
    {
        EntryRec a{}, b{};
        const int32_t id = OM_FindName(DB_SchCompMap(), component);
        EXPECT_NE(C_ReadEntry(id, 1, &a), 0) << component;
        EXPECT_NE(C_ReadEntry(id, 2, &b), 0) << component;
        return PixelOf((11 * a.X + b.X) / 12, (11 * a.Y + b.Y) / 12);
    }
    void Click(QPoint at)
    {
        QTest::mouseMove(Canvas(), at);
        QTest::mouseClick(Canvas(), Qt::LeftButton, {}, at);
        Events();
    }
    void Move(QPoint at)
    {
        QTest::mouseMove(Canvas(), at);
        Events();
    }
    // A tool picked as a user picks it: the mode from its menu, the
    // function and its only option on the tool bar.
    void Pick(int mode, int function, int option = -1)
    {
        SCHMAIN& m = Main();
        if (g_CurMode != mode) m.M_FSI(mode)->Action()->trigger();
        ASSERT_EQ(g_CurMode, mode);
        if (!m.F_FSI(function)->Value()) QTest::mouseClick(m.F_FSI(function), Qt::LeftButton);
        ASSERT_TRUE(m.F_FSI(function)->Value());
        for (int o = 0; o < kToolCount; ++o) {
            if (!m.F_OST.Exists(o) || !m.F_OST(o)->isVisible()) continue;
            if (m.F_OST(o)->Value() != (o == option) && m.F_OST(o)->isEnabled())
                QTest::mouseClick(m.F_OST(o), Qt::LeftButton);
        }
        Events();
    }
    // An item chosen from its menu as a user chooses it.
    void Choose(MenuItem* item)
    {
        ASSERT_TRUE(menu_walk::OpenMenusOf(item)) << item->Caption() << " is not offered";
        item->Action()->trigger();
        Events();
    }
    // A two-pin part moved and put down with the node marks shown: carried
    // by its lead to a place above and put down there by a click. The move
    // draws the part, its wires and the marks of its pins itself; what it
    // leaves is judged before the first choice (see Walk).
    void MoveWithNodesShown(const char* part)
    {
        if (!g_ShowNodes) {
            ASSERT_NO_FATAL_FAILURE(Choose(Main().M_Nodes));
        }
        ASSERT_TRUE(g_ShowNodes);
        ASSERT_NO_FATAL_FAILURE(Pick(MODE_COMPONENTS, 4));
        const QPoint at = LeadPixel(part);
        Click(at);
        ASSERT_EQ(g_CurCommand, 1) << "the click on " << part << " began no move";
        Move(at + QPoint(10, -8));
        Move(at + QPoint(20, -30));
        Click(at + QPoint(20, -30));
        ASSERT_EQ(g_CurCommand, 0) << "the click did not put " << part << " down";
    }
    // The page chosen from the page list as a user chooses it.
    void ShowPage(const std::string& name)
    {
        ComboBox* list = Main().F_Pages;
        for (int i = 0; i < list->ListCount(); ++i)
            if (list->List(i) == name) {
                list->setCurrentIndex(i);
                emit list->activated(i);
                Events();
                ASSERT_EQ(g_CurPage, OM_FindName(DB_PageMap(), name.c_str()));
                return;
            }
        FAIL() << "no page " << name << " in the list";
    }
    // Down into the level of the block H1: the component mode's function
    // 10 clicked on the block's pin, the update the editor asks of the
    // suite taken up as the host hands it back.
    void IntoBlock()
    {
        ASSERT_NO_FATAL_FAILURE(Pick(MODE_COMPONENTS, 10, 0));
        sent.clear();
        Click(PinPixel("H1", 1));
        ASSERT_EQ(DB_CurHier(), OM_FindName(DB_HierarchyMap(), "BLOCK"));
        ASSERT_TRUE(std::any_of(sent.begin(), sent.end(), [](const auto& s) { return s.second == "All,UP"; }));
        Main().ReloadAfterUpdate();
        Events();
        ASSERT_NO_FATAL_FAILURE(Pick(MODE_COMPONENTS, 4));
    }
    // A command begun and the pointer moved on: the move of a part, or a
    // new wire from one of its pins with a corner clicked. Returns where
    // the pointer rests.
    QPoint BeginCommand(Place place)
    {
        if (place == Place::MoveRunning) {
            Pick(MODE_COMPONENTS, 4);
            const QPoint at = LeadPixel("R2/1");
            Click(at);
            EXPECT_EQ(g_CurCommand, 1) << "the click on R2 began no move";
            Move(at + QPoint(12, 9));
            Move(at + QPoint(30, 24));
            return at + QPoint(30, 24);
        }
        Pick(MODE_WIRES, 0);
        const QPoint at = PinPixel("R2/1", 2);
        Click(at);
        EXPECT_EQ(g_CurCommand, 31) << "the click on R2's pin began no wire";
        Click(at + QPoint(50, 0));
        Move(at + QPoint(50, 40));
        return at + QPoint(50, 40);
    }
    // The command's pointer moved on after a choice, and Escape.
    void EscapeAfterMoves(QPoint at)
    {
        Move(at + QPoint(7, 5));
        Move(at + QPoint(15, 11));
        QTest::keyClick(Canvas(), Qt::Key_Escape);
        Events();
        Move(at + QPoint(16, 11));
    }

    // The demo with two parts on its first page whose pins a net joins
    // without a wire, loaded as the host loads a design: its first page on
    // its top level shown, node marks and monochrome off.
    void LoadWalkDesign()
    {
        std::string text = menu_walk::DemoText();
        const std::string firstPageEnd = "  wire SPLGND (20 10) G4.1\nend\n";
        const size_t at = text.find(firstPageEnd);
        ASSERT_NE(at, std::string::npos);
        text.insert(at + firstPageEnd.size() - 4,
                    "  component R9 R at -40 -30 value 1k\n  component R10 R at -30 -34 value 1k\n"
                    "  net OPEN R9.2 R10.1\n");
        std::string error;
        nvo_sources::Source source;
        ASSERT_TRUE(nvo_sources::ReadSourceText(text, "design", PALVANE_DEMO_DIR, source, error)) << error;
        ASSERT_TRUE(nvo_sources::BuildDesign(source, error)) << error;
        Main().ReloadAfterUpdate();
        Events();
        if (g_ShowNodes) {
            ASSERT_NO_FATAL_FAILURE(Choose(Main().M_Nodes));
        }
        if (g_MonoDrawMode != 0) {
            ASSERT_NO_FATAL_FAILURE(Choose(Main().M_Mono));
        }
    }

    // Brings the editor to `place` on the design as loaded.
    void GoTo(Place place)
    {
        switch (place) {
        case Place::Rest:
        case Place::MoveRunning:
        case Place::WireRunning:
            ASSERT_NO_FATAL_FAILURE(Pick(MODE_COMPONENTS, 4));
            break;
        case Place::MonochromeAfterMove:
            ASSERT_NO_FATAL_FAILURE(Choose(Main().M_Mono));
            ASSERT_NE(g_MonoDrawMode, 0);
            ASSERT_NO_FATAL_FAILURE(MoveWithNodesShown("R1/1"));
            break;
        case Place::AfterMove:
            ASSERT_NO_FATAL_FAILURE(MoveWithNodesShown("R1/1"));
            break;
        case Place::OtherPage:
            ASSERT_NO_FATAL_FAILURE(ShowPage("Blinker"));
            ASSERT_NO_FATAL_FAILURE(MoveWithNodesShown("R5/1"));
            break;
        case Place::BlockLevel:
            ASSERT_NO_FATAL_FAILURE(IntoBlock());
            ASSERT_NO_FATAL_FAILURE(MoveWithNodesShown("R7/1"));
            break;
        }
    }

    // Every choice of the switch at `place`, each followed by a look at the
    // canvas against a paint of the page; what differs is added to `faults`.
    void Walk(const Switch& sw, Place place, std::vector<std::string>& faults)
    {
        SCHMAIN& main = Main();
        ASSERT_NO_FATAL_FAILURE(LoadWalkDesign());
        ASSERT_NO_FATAL_FAILURE(GoTo(place));
        // What the way there left (a move put down) must be a paint of the
        // page as well; the look paints the page, so that what the switch
        // leaves is judged alone.
        const std::string there = std::string(sw.name) + " " + PlaceName(place) + ", before the first choice";
        for (const std::string& e : errors) faults.push_back(there + ": error " + e);
        if (const std::string d = menu_walk::ScreenAgainstRedraw(main, there); !d.empty())
            faults.push_back(there + ": " + d);
        const bool running = place == Place::MoveRunning || place == Place::WireRunning;
        const std::vector<MenuItem*> items = sw.items(main);
        for (size_t i = 0; i < items.size(); ++i) {
            const std::string name =
                std::string(sw.name) + " " + PlaceName(place) + ", choice " + std::to_string(i + 1);
            SCOPED_TRACE(name);
            errors.clear();
            QPoint pointer;
            if (running) {
                pointer = BeginCommand(place);
                ASSERT_FALSE(HasFatalFailure());
                ASSERT_NE(g_CurCommand, 0);
            }
            ASSERT_NO_FATAL_FAILURE(Choose(items[i]));
            if (running) {
                EscapeAfterMoves(pointer);
                if (g_CurCommand != 0) faults.push_back(name + ": Escape did not end the command");
            }
            for (const std::string& e : errors) faults.push_back(name + ": error " + e);
            if (const std::string d = menu_walk::ScreenAgainstRedraw(main, name); !d.empty())
                faults.push_back(name + ": " + d);
            Settle(main);
        }
    }

    // The switch walked at each of `places`: after every choice the canvas
    // must be a paint of the page; the choices after which it was not are
    // told.
    void WalkAt(const Switch& sw, const std::vector<Place>& places)
    {
        std::vector<std::string> faults;
        for (Place place : places) {
            SCOPED_TRACE(PlaceName(place));
            Walk(sw, place, faults);
            if (HasFatalFailure()) break;
        }
        std::string list;
        for (const std::string& f : faults) list += "  " + f + "\n";
        EXPECT_TRUE(faults.empty()) << faults.size() << " choices left the canvas unlike a paint of the page:\n"
                                    << list;
    }
};

class DisplaySwitches : public DisplaySwitchWalk, public ::testing::WithParamInterface<Switch> {};

TEST_P(DisplaySwitches, LeaveTheCanvasAsAPaintOfThePage)
{
    WalkAt(GetParam(), GetParam().places);
}

// What the node marks' and the ratsnest's switches do besides the paint:
// the check mark follows the switch, the help topic is the item's, and
// while the kernel reports itself busy a choice changes nothing (the
// ratsnest's nothing either while the guidelines per net stand for it).
TEST_F(DisplaySwitchWalk, NodesAndRatsnestKeepTheirOtherEffects)
{
    SCHMAIN& main = Main();
    ASSERT_NO_FATAL_FAILURE(LoadWalkDesign());
    struct Row {
        const char* name;
        MenuItem* item;
        std::function<bool()> shown;
        int32_t helpItem;
    };
    const Row rows[] = {
        {"Nodes", main.M_Nodes, [] { return g_ShowNodes; }, 1},
        {"Ratsnest", main.M_Ratsnest, [] { return g_ShowRatsnest != 0; }, 2},
    };
    const auto setBusy = [](int32_t value) { E_MemCopy(E_SysTable(systable::Busy), &value, sizeof value); };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (const bool expected : {true, false}) {
            g_HelpTopic = 0;
            ASSERT_NO_FATAL_FAILURE(Choose(row.item));
            EXPECT_EQ(row.shown(), expected);
            EXPECT_EQ(row.item->Checked(), expected);
            EXPECT_EQ(g_HelpTopic, CalcHelpTopic(9, row.helpItem, 0, 0));
        }
        setBusy(1);
        const menu_walk::Before before = menu_walk::LookBefore(walk, main, row.item);
        ASSERT_NO_FATAL_FAILURE(Choose(row.item));
        setBusy(0);
        EXPECT_FALSE(row.shown()) << "switched while the kernel was busy";
        EXPECT_FALSE(menu_walk::Changed(before, menu_walk::Look(walk, main, row.item), main));
    }
    ASSERT_NO_FATAL_FAILURE(Choose(main.M_SRatsnest));
    ASSERT_TRUE(g_NetGuidelines);
    const int32_t ratsnest = g_ShowRatsnest;
    ASSERT_NO_FATAL_FAILURE(Choose(main.M_Ratsnest));
    EXPECT_EQ(g_ShowRatsnest, ratsnest) << "the ratsnest switched under the guidelines per net";
    EXPECT_TRUE(main.M_Ratsnest->Checked());
    ASSERT_NO_FATAL_FAILURE(Choose(main.M_SRatsnest));
}

// The placement cells chosen while a command runs: drawn in place over the
// command's XOR figures, the pattern lines were XORed over by the
// command's end, leaving dots on them. The choice paints the page, and the
// command's end paints it again.
TEST_F(DisplaySwitchWalk, PlacementCellsWhileACommandRuns)
{
    WalkAt({"PlacementCells", PlacementCells, kRunningCommands}, kRunningCommands);
}

INSTANTIATE_TEST_SUITE_P(Walk, DisplaySwitches, ::testing::ValuesIn(Switches()));

}  // namespace
