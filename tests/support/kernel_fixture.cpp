#include "tests/support/kernel_fixture.h"

#include "platform/kernel/nvokernel32.h"
#include "platform/kernel/testing.h"

#include <array>
#include <cctype>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace palvane_test {

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

namespace {

// The kernel's system tables belong to the process, not to a database, and
// the editor writes into them (its settings, a test's values): each test
// begins with them as the process began.
using TableBytes = std::array<unsigned char, systable::Bytes>;

const std::vector<TableBytes>& FreshSystemTables()
{
    static const std::vector<TableBytes> fresh = [] {
        std::vector<TableBytes> tables(systable::Count);
        for (int32_t t = 0; t < systable::Count; ++t)
            if (const void* table = E_SysTable(t)) std::memcpy(tables[t].data(), table, systable::Bytes);
        return tables;
    }();
    return fresh;
}

// Taken while the program starts, before any test has run.
const bool g_freshTablesTaken = (FreshSystemTables(), true);

void RestoreSystemTables()
{
    const std::vector<TableBytes>& fresh = FreshSystemTables();
    for (int32_t t = 0; t < systable::Count; ++t)
        if (void* table = E_SysTable(t)) std::memcpy(table, fresh[t].data(), systable::Bytes);
}

// The drawing state of the kernel, which belongs to the process and not to
// a database: the pen (mode, colour, style, width, current point), the
// placement frame and the node view, as the process began. A test that
// drew in erase mode, or placed a symbol turned, would otherwise leave the
// next one's drawing erased or turned.
void ResetDrawingState()
{
    G_SetDrawMode(0);
    G_SetColor(0);
    G_SetStyle(0);
    G_SetWidth(1);
    G_MoveTo(0, 0);
    S_SetCompLocation(0, 0, 0, 0);
    N_SetNodeView(0);
}

// The kernel's test switches off: no call is refused, the decoded pictures
// kept within the kernel's own limit.
void ResetTestSwitches()
{
    KT_FailCall("", 0);
    KT_LimitPictureBytesKept(-1);
}

// Environment strings that the suite's programs read, besides the records
// of the applications: the settings file, the library search's mode and
// the kernel's test switches.
constexpr const char* kReadStrings[] = {"IniFile", "SEARCH_MODE", "KernelFaultForTests", "KernelSaveStopForTests"};
// The applications the editor addresses by name (its own record, the
// page followers, the library search) whether the list names them or not.
constexpr const char* kApplications[] = {"PALVANE", "NVOSPCED", "NVOSIM", "NVOLIBSC"};

std::string Upper(std::string text)
{
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The environment strings a test set that the suite's programs read, empty
// again: the application list ("AllAps"), each application's state record
// and running flag ("MW_" and its name) for the applications the list
// names and those the editor addresses by name, and the names above. The
// kernel forgets no name once set, so a name a test set stays set, empty,
// which every caller takes as not set; a name never set stays unset.
void ResetEnvironmentStrings()
{
    std::set<std::string> applications(std::begin(kApplications), std::end(kApplications));
    if (const char* all = E_GetString("AllAps")) {
        std::stringstream list(all);
        for (std::string name; std::getline(list, name, ',');) {
            const size_t first = name.find_first_not_of(' ');
            if (first == std::string::npos) continue;
            name = name.substr(first, name.find_last_not_of(' ') - first + 1);
            applications.insert(name);
            applications.insert(Upper(name));
        }
    }
    std::vector<std::string> names(std::begin(kReadStrings), std::end(kReadStrings));
    for (const std::string& application : applications) {
        names.push_back(application);
        names.push_back("MW_" + Upper(application));
    }
    names.push_back("AllAps");
    for (const std::string& name : names)
        if (const char* value = E_GetString(name.c_str()); value && *value) E_SetString(name.c_str(), "");
}

// Everything of the kernel that outlives a database, as the process began.
void ResetKernelProcessState()
{
    ResetTestSwitches();
    RestoreSystemTables();
    ResetDrawingState();
    ResetEnvironmentStrings();
}

}  // namespace

void KernelTest::SetUp()
{
    (void)g_freshTablesTaken;
    ScriptedTest::SetUp();
    ResetKernelProcessState();
    DB_DiscardDataBase();
    ASSERT_NE(DB_CreateDataBase("Untitled", "MAINHIER", "MAINPAGE"), 0);
}

void KernelTest::TearDown()
{
    // First the test switches: a refusal left armed would refuse the
    // discard.
    ResetKernelProcessState();
    DB_DiscardDataBase();
    ScriptedTest::TearDown();
}

}  // namespace palvane_test
