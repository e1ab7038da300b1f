// The host run by a test in a process of its own, as a user runs it: on a
// copy of the shipped demo design, offscreen, with a home folder (which
// holds the job folder, where rescue files go), a runtime folder and an
// instance lock of the test's own, every signal at its default action and
// no core file. The test makes an edit through standard input that the
// design file keeps, waits until the editor has made it and is at rest,
// and then ends the host as its case does.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "tests/support/kernel_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace palvane_test {

// A command line the editor refuses without doing anything ("FS" without
// its fields: error 9). The host passes the lines it reads to the editor
// in order, once the start-up has ended and while no dialog or wait of the
// editor runs; so when the host has written the refusal on standard error,
// the editor has done every line before it and is at rest at its own level.
inline constexpr const char* kRestProbe = "PALVANE,FS";

// Sends kRestProbe and reads the host's standard error into `err` until
// the refusal shows. False when the host ended first, or after a minute
// (a bound for a loaded machine, never reached when the host works).
bool WaitForRest(QProcess& host, QByteArray& err);

// The host's own lines on standard error.
QStringList HostMessages(const QByteArray& err);

QByteArray FileBytes(const QString& path);

// Whether the design file at `path` loads and holds the edit that
// HostProcess::kEdit makes: the page "Blinker" shown at (1000, 2000).
::testing::AssertionResult HoldsTheEdit(const QString& path);

class HostProcess : public KernelTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts `program` with `arguments` (norvo32 on the design when not
    // given). `output`, when not -1, becomes the host's standard output
    // instead of the pipe the test reads.
    void Start(const QString& program, const QStringList& arguments, int output = -1);
    void Start() { Start(NORVO32_EXE, {design}); }
    void Send(const QByteArray& line);
    // Sends the edit and waits until the editor has made it and is at rest.
    void EditAndWaitForRest();
    // Waits for the host to end (killed after a minute); reads what it
    // wrote. False when it did not end.
    bool Finish();
    // What the run left: exit status and code, standard output and error.
    std::string Report() const;

    QTemporaryDir dir;
    QString design;
    QString home;
    // The job folder, where a rescue goes first.
    QString jobs;
    QString lock;
    // The design file before the host ran.
    QByteArray before;
    // The edit: the page "Blinker" shown at (1000, 2000).
    QByteArray edit;
    QProcess host;
    QByteArray out;
    QByteArray err;
};

}  // namespace palvane_test
