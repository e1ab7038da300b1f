// The scripted interaction stand-in, installed for the length of a test:
// every question the code under test asks must have been queued, and any
// answer left over at the end fails the test.
#pragma once

#include "tests/support/scripted_interaction.h"

#include <gtest/gtest.h>

#include <QPoint>

namespace palvane_test {

// Where the pointer was when the program started (test_main.cpp asks first,
// before any test runs); each test begins and ends with it there.
QPoint StartPointerPosition();

class ScriptedTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    winsys::ScriptedInteraction ui;
};

}  // namespace palvane_test
