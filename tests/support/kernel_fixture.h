// A fresh kernel database for each test, with the scripted stand-in
// installed. Before and after each test, what the kernel keeps for the
// process beyond its database is put back as the process began: the system
// tables, the drawing state (pen, placement frame, node view), the test
// switches (KT_FailCall, the picture limit) and the environment strings
// the suite's programs read (kernel_fixture.cpp lists them).
#pragma once

#include "tests/support/scripted.h"

#include <string>

namespace palvane_test {

// A file's bytes (empty when it cannot be read), and a file made of bytes.
std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);

class KernelTest : public ScriptedTest {
protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace palvane_test
