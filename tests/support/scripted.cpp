#include "tests/support/scripted.h"

#include "platform/winsys/keyboard.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>

namespace palvane_test {

QPoint StartPointerPosition()
{
    static const QPoint start = QCursor::pos();
    return start;
}

namespace {

// What Qt and the window-system layer keep for the process between tests.
// A window closed during a test (an unloaded form's window is hidden and
// deleted at the event loop's next turn) is destroyed now, as that turn
// would: until then a hidden dialog stays the application's active window
// with its focus widget, and the next test's canvas never gets the focus
// (its pointer moves are then ignored). No key is left down or pressed for
// the next test to find. The pointer goes back where it was when the
// program started: Qt moves it only to a position other than its own, so
// a test's first move to where an earlier test left it would reach no
// widget.
void ResetWindowState()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    winsys::ResetKeyState();
    if (QCursor::pos() != StartPointerPosition()) {
        QCursor::setPos(StartPointerPosition());
        QCoreApplication::processEvents();
    }
}

}  // namespace

void ScriptedTest::SetUp()
{
    ResetWindowState();
    ui.unexpected = [](const std::string& what) { ADD_FAILURE() << what; };
    winsys::InstallInteraction(&ui);
}

void ScriptedTest::TearDown()
{
    winsys::InstallInteraction(nullptr);
    EXPECT_EQ(ui.pending(), 0u) << "queued answers were never asked for";
    ResetWindowState();
}

}  // namespace palvane_test
