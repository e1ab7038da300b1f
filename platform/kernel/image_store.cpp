/*
 * Stores designs and part libraries as SQLite files and reads them back after checking them. Each
 * record kind is a Table whose column list fixes both the INSERT a TableWriter binds to, value by
 * value, and the SELECT a TableReader walks in rowid order. Writer and reader each feed a Hasher
 * the same way from the values, and a Checksum over all tables of a kind is kept in the meta table
 * and compared on load. OpenChecked checks the file's header, journal, format and kind before
 * anything reads a table. The Read functions must run owners first, because entries, pad stacks,
 * groups, pins and items find their owner through a PartsLookup filled by the earlier reads.
 */
#include "platform/kernel/image_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

namespace kernel::image {

// ---- Tables ----------------------------------------------------------------------

const Table kDesign{"design", {"name", "status", "cur_level", "text_sizes"}};
// Column order is the binding order for writers and the cell index for readers. For example,
// kItems column 20 is "text", which ReadItemInto reads as r.Text(20) and WriteItem binds last.
const Table kLevels{"levels", {"id", "status", "name", "cur_page"}};
const Table kHeaps{"heaps", {"level", "kind", "id"}};
const Table kPages{"pages", {"level", "id", "status", "name", "view_x", "view_y", "view_mode", "view_size"}};
const Table kSymbols{"symbols", {"key", "status", "name"}};
const Table kSymbolEntries{"symbol_entries",
                           {"symbol", "number", "status", "name", "flags", "x", "y", "key_or_text_x", "text_y",
                            "text_angle", "swap_level", "label"}};
const Table kPadStacks{"pad_stacks", {"owner", "key", "status", "name", "hole", "hole2"}};
const Table kDevices{"devices", {"key", "status", "name", "prefix", "package"}};
const Table kGroups{"device_groups", {"device", "number", "status", "name", "symb_name"}};
const Table kPins{"device_pins", {"device", "grp", "number", "status", "name", "pin_number"}};
const Table kComponents{"components",
                        {"level", "id", "status", "name", "x", "y", "symb", "device", "lay_comp", "grp", "page",
                         "info", "angle", "extra"}};
const Table kLayComps{"lay_comps", {"level", "id", "status", "name", "x", "y", "angle", "symb", "device", "extra"}};
const Table kLayCompParts{"lay_comp_parts", {"level", "lay_comp", "slot", "comp"}};
const Table kNets{"nets", {"level", "id", "status", "name"}};
const Table kNodes{"nodes", {"level", "net", "id", "status", "name", "comp", "entry", "lay_comp", "lay_entry"}};
const Table kBuses{"buses", {"level", "id", "status", "name"}};
const Table kBusMembers{"bus_members", {"level", "bus", "slot", "net"}};
const Table kBranches{"branches", {"level", "id", "status", "name", "net", "page"}};
const Table kBranchPoints{"branch_points", {"level", "branch", "number", "flags", "ref", "x", "y"}};
const Table kJunctions{"junctions", {"level", "id", "status", "name", "x", "y", "page"}};
const Table kTraces{"traces", {"level", "id", "status", "name", "net"}};
const Table kTracePoints{"trace_points", {"level", "trace", "number", "flags", "ref", "x", "y", "layer", "width"}};
const Table kVias{"vias", {"level", "id", "status", "name", "x", "y", "pad_stack", "layers"}};
const Table kBendPoints{"bend_points", {"level", "id", "status", "name", "x", "y"}};
const Table kFiles{"files", {"level", "id", "status", "name", "data", "position"}};
const Table kItems{"items",
                   {"owner_kind", "level", "owner", "sub", "number", "status", "name", "kind", "link", "x", "y",
                    "layer", "style", "width", "gap", "angle", "p1", "p2", "p3", "p4", "text"}};
const Table kLibEntries{"lib_entries", {"number", "name", "kind"}};

// The order here is the order CreateTables creates tables and the order ComputeChecksum hashes
// them. Reordering it changes every checksum, so files written before would fail VerifyChecksum.
const std::vector<const Table*>& DesignTables()
{
    static const std::vector<const Table*> tables{
        &kDesign,     &kLevels,        &kHeaps,      &kPages,     &kSymbols,    &kSymbolEntries, &kPadStacks,
        &kDevices,    &kGroups,        &kPins,       &kComponents, &kLayComps,  &kLayCompParts,  &kNets,
        &kNodes,      &kBuses,         &kBusMembers, &kBranches,  &kBranchPoints, &kJunctions,   &kTraces,
        &kTracePoints, &kVias,         &kBendPoints, &kFiles,     &kItems};
    return tables;
}

// Library files reuse the design's part tables, but add lib_entries and leave out the level-based
// tables.
const std::vector<const Table*>& LibraryTables()
{
    static const std::vector<const Table*> tables{&kLibEntries, &kSymbols, &kSymbolEntries, &kPadStacks,
                                                  &kDevices,    &kGroups,  &kPins,          &kItems};
    return tables;
}

// Wraps the text in double quotes so that table and column names are taken as SQL identifiers.
std::string Quoted(std::string_view s)
{
    return "\"" + std::string(s) + "\"";
}

// "/a/b" gives "/a", "/b" gives "/", and "b" with no slash gives ".". OpenChecked uses the result
// to test write access to the folder that holds a journal.
std::string DirectoryOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

namespace {

// For kHeaps this gives "level", "kind", "id" (each name quoted), which is used in CREATE, INSERT
// and SELECT alike.
std::string ColumnList(const Table& table)
{
    std::string list;
    for (const char* column : table.columns) {
        if (!list.empty()) list += ", ";
        list += Quoted(column);
    }
    return list;
}

}  // namespace

// ---- Errors ----------------------------------------------------------------------

namespace {

// A function-local static, so it is built on first use and not subject to static initialisation
// order. There is one for the whole process.
std::string& ErrorText()
{
    static std::string text;
    return text;
}

}  // namespace

// Every failure in this file goes through this throw. Callers catch Failure and read its text.
void Fail(std::string text)
{
    throw Failure{std::move(text)};
}

// A text that already starts with "damaged", or with one of the kept prefixes, is rethrown
// unchanged; any other text gets "damaged: " in front. For example, SQLite's "file is not a
// database" becomes "damaged: file is not a database", while "not a design image ..." stays as it
// is when "not a " is kept.
void FailAsDamaged(const Failure& failure, std::initializer_list<std::string_view> alsoKept)
{
    const auto startsWith = [&](std::string_view prefix) { return failure.text.rfind(prefix, 0) == 0; };
    if (startsWith("damaged") || std::any_of(alsoKept.begin(), alsoKept.end(), startsWith)) throw failure;
    Fail("damaged: " + failure.text);
}

void SetLastError(std::string text)
{
    ErrorText() = std::move(text);
}

void ClearLastError()
{
    ErrorText().clear();
}

// The pointer stays valid only until the next SetLastError or ClearLastError.
const char* LastError()
{
    return ErrorText().c_str();
}

// ---- Checksum --------------------------------------------------------------------

Checksum::Checksum(std::string_view kind)
{
    // The kind and format version are mixed in first, so the same rows stored as another kind or
    // format give another value.
    hash_.Name(kind);
    hash_.Int(kFormatVersion);
}

// Hashes the table name together with its rows' hash and row count. This way an empty table still
// changes the value, and rows moved between tables do not go unnoticed.
void Checksum::Add(const Table& table, uint64_t rowsHash, int64_t rows)
{
    hash_.Name(table.name);
    hash_.Int(static_cast<int64_t>(rowsHash));
    hash_.Int(rows);
}

// Reads every row of each table only to run the reader's Hasher over it. The empty loop body is
// intended: Next does the hashing. Because TableWriter calls the same Hasher methods per value, a
// checksum built from writers' hashes can match this one.
uint64_t ComputeChecksum(Connection& db, std::string_view kind, const std::vector<const Table*>& tables)
{
    Checksum sum(kind);
    for (const Table* table : tables) {
        TableReader r(db, *table);
        while (r.Next()) {
        }
        sum.Add(*table, r.Hash(), r.Rows());
    }
    return sum.Value();
}

// ---- SQLite ----------------------------------------------------------------------

void Connection::Open(const std::string& path, int flags)
{
    // Reopening first closes any handle this Connection already holds.
    Close();
    sqlite3* db = nullptr;
    // NOMUTEX is added to every open, so a Connection must stay on one thread.
    const int rc = sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // sqlite3_open_v2 may still hand back a handle on failure. The message is taken from it
        // before it is closed, and sqlite3_errstr is used when there is no handle.
        std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        Fail("cannot open the file (" + message + ")");
    }
    db_ = db;
    sqlite3_extended_result_codes(db_, 1);
    // Files from outside may be damaged or made up: no schema tricks, and
    // SQLite checks cells as it reads them.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    // Waits up to 2000 ms for another connection's lock before a busy error turns into a Failure.
    sqlite3_busy_timeout(db_, 2000);
    Exec("PRAGMA cell_size_check = ON");
}

// The handle is dropped even when sqlite3_close reports an error, and the false return is the only
// trace of that error.
bool Connection::Close()
{
    if (!db_) return true;
    const int rc = sqlite3_close(db_);
    db_ = nullptr;
    return rc == SQLITE_OK;
}

std::string Connection::Message() const
{
    return db_ ? sqlite3_errmsg(db_) : "no database";
}

void Connection::Exec(const std::string& sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = message ? message : Message();
        sqlite3_free(message);
        Fail(text);
    }
}

// Returns the first column of the first row, or the fallback when the statement yields no row. The
// statement is finalised when s goes out of scope.
int64_t Connection::QueryInt(const std::string& sql, int64_t fallback)
{
    Statement s(*this, sql);
    return s.Step() ? sqlite3_column_int64(s.get(), 0) : fallback;
}

Statement::Statement(Connection& db, const std::string& sql) : db_(db)
{
    // Only the first statement in sql is prepared. A prepare error throws, carrying the
    // connection's message.
    if (sqlite3_prepare_v2(db.get(), sql.c_str(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK)
        Fail(db.Message());
}

// Any code other than ROW or DONE, such as busy or corrupt, throws, so callers only ever see true
// or false.
bool Statement::Step()
{
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    Fail(db_.Message());
}

void Statement::Reset()
{
    // Clearing the bindings as well makes any parameter left unbound on the next use NULL rather
    // than the previous value.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

// Columns get no declared type, so each cell keeps the storage type it was bound with. TableReader
// relies on this when it checks each cell's type.
void CreateTables(Connection& db, const std::vector<const Table*>& tables)
{
    for (const Table* table : tables)
        db.Exec("CREATE TABLE " + Quoted(table->name) + " (" + ColumnList(*table) + ")");
}

// ---- Writing ---------------------------------------------------------------------

namespace {

// For kHeaps: INSERT INTO "heaps" ("level", "kind", "id") VALUES (?, ?, ?).
std::string InsertSql(const Table& table)
{
    std::string marks;
    for (size_t i = 0; i < table.columns.size(); ++i) marks += i ? ", ?" : "?";
    return "INSERT INTO " + Quoted(table.name) + " (" + ColumnList(table) + ") VALUES (" + marks + ")";
}

}  // namespace

// Prepares the INSERT once; each Row then reuses it.
TableWriter::TableWriter(Connection& db, const Table& table) : table_(table), insert_(db, InsertSql(table)) {}

TableWriter& TableWriter::Int(int64_t v)
{
    // Parameters are 1-based, so the pre-increment binds the first value to parameter 1.
    sqlite3_bind_int64(insert_.get(), ++column_, v);
    hash_.Int(v);
    return *this;
}

TableWriter& TableWriter::Text(const std::string& s)
{
    // SQLITE_STATIC means SQLite does not copy the text, so s must live until Row has stepped the
    // statement.
    sqlite3_bind_text(insert_.get(), ++column_, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
    hash_.Text(s.data(), s.size());
    return *this;
}

TableWriter& TableWriter::Blob(const void* data, size_t size)
{
    // A zero-length blob is bound as such, never as NULL.
    if (size == 0)
        sqlite3_bind_zeroblob(insert_.get(), ++column_, 0);
    else
        sqlite3_bind_blob64(insert_.get(), ++column_, data, size, SQLITE_STATIC);
    // The reader hashes a cell by its stored type. Binding an empty blob as NULL would make the
    // reader call Null instead of Blob, and the checksum would differ.
    hash_.Blob(data, size);
    return *this;
}

void TableWriter::Row()
{
    // Every column must be bound exactly once per row. This is also why bindings need no clearing
    // between rows: each row overwrites all of them.
    if (column_ != static_cast<int>(table_.columns.size()))
        Fail(std::string("internal error: wrong number of values for ") + table_.name);
    insert_.Step();
    // Resets the statement so the next row can step it again. rows_ and hash_ keep growing across
    // rows, giving one hash and one count per table.
    sqlite3_reset(insert_.get());
    column_ = 0;
    ++rows_;
}

// ---- Reading ---------------------------------------------------------------------

namespace {

// where is pasted in as raw SQL, and its ? marks are filled from the constructor's params. ORDER
// BY rowid returns rows in insertion order, which the hash and CheckNumber both depend on.
std::string SelectSql(const Table& table, const char* where)
{
    std::string sql = "SELECT " + ColumnList(table) + " FROM " + Quoted(table.name);
    if (where) sql += std::string(" WHERE ") + where;
    return sql + " ORDER BY rowid";
}

}  // namespace

// cells_ holds one Cell per column for the current row. The params are bound in order to the where
// clause's ? marks.
TableReader::TableReader(Connection& db, const Table& table, const char* where, std::initializer_list<int64_t> params)
    : table_(table), select_(db, SelectSql(table, where)), cells_(table.columns.size())
{
    int i = 0;
    for (int64_t p : params) sqlite3_bind_int64(select_.get(), ++i, p);
}

bool TableReader::Next()
{
    if (!select_.Step()) return false;
    // rows_ is 1-based after the first Next, matching the row number that Bad reports.
    ++rows_;
    // Locals, so that they stay in registers across the library's calls.
    // Each value is taken once as SQLite holds it for the current row and
    // read through the value calls, which skip the statement's per-call
    // bookkeeping of the column calls (two of those per value where this
    // takes one). The connection is private to this thread and opened
    // without mutexes, so its values need no protection.
    sqlite3_stmt* s = select_.get();
    Cell* cells = cells_.data();
    Hasher hash = hash_;
    const int n = static_cast<int>(cells_.size());
    for (int c = 0; c < n; ++c) {
        Cell& cell = cells[c];
        sqlite3_value* value = sqlite3_column_value(s, c);
        cell.type = sqlite3_value_type(value);
        // Cells that are NULL or FLOAT only set type; integer, bytes and size keep the earlier
        // row's values, and the Text and Blob accessors refuse by type.
        if (cell.type == SQLITE_INTEGER) [[likely]] {
            cell.integer = sqlite3_value_int64(value);
            hash.Int(cell.integer);
            continue;
        }
        switch (cell.type) {
        case SQLITE_TEXT:
            // These pointers point into SQLite's memory and are valid only until the next Next.
            cell.bytes = reinterpret_cast<const char*>(sqlite3_value_text(value));
            cell.size = static_cast<size_t>(sqlite3_value_bytes(value));
            hash.Text(cell.bytes, cell.size);
            break;
        case SQLITE_BLOB:
            cell.bytes = static_cast<const char*>(sqlite3_value_blob(value));
            cell.size = static_cast<size_t>(sqlite3_value_bytes(value));
            hash.Blob(cell.bytes, cell.size);
            break;
        case SQLITE_FLOAT: {
            const double d = sqlite3_value_double(value);
            // A float is hashed as its raw 8 bytes through Blob, the same way a blob of those
            // bytes would be.
            hash.Blob(&d, sizeof d);
            break;
        }
        default: hash.Null(); break;
        }
    }
    hash_ = hash;
    return true;
}

// Gives messages such as "damaged: table device_pins, row 3: name is not a text". The "damaged"
// prefix survives FailAsDamaged.
void TableReader::Bad(const std::string& what) const
{
    Fail("damaged: table " + std::string(table_.name) + ", row " + std::to_string(rows_) + ": " + what);
}

void TableReader::Refuse(int column, const char* what) const
{
    Bad(std::string(table_.columns[static_cast<size_t>(column)]) + " " + what);
}

// Returns a copy, so the text outlives the row. A text containing a NUL byte is refused because it
// could not round-trip through C strings.
std::string TableReader::Text(int column, size_t maxBytes) const
{
    const Cell& cell = cells_[static_cast<size_t>(column)];
    if (cell.type != SQLITE_TEXT) Refuse(column, "is not a text");
    if (cell.size > maxBytes || (cell.size && std::memchr(cell.bytes, 0, cell.size)))
        Refuse(column, "is too long or holds a zero byte");
    return std::string(cell.bytes ? cell.bytes : "", cell.size);
}

// The view points into the current row and is invalid after the next Next. An empty blob gives an
// empty view with null data.
std::string_view TableReader::Blob(int column) const
{
    const Cell& cell = cells_[static_cast<size_t>(column)];
    if (cell.type != SQLITE_BLOB) Refuse(column, "is not a blob");
    return cell.size ? std::string_view(cell.bytes, cell.size) : std::string_view();
}

// ---- Meta and the common checks --------------------------------------------------

void WriteMeta(Connection& db, std::string_view kind, uint64_t checksum)
{
    // The meta table holds two rows, kind and checksum, and OpenChecked and VerifyChecksum look
    // them up by key.
    db.Exec("CREATE TABLE meta (\"key\", \"value\")");
    Statement insert(db, "INSERT INTO meta (\"key\", \"value\") VALUES (?, ?)");
    sqlite3_bind_text(insert.get(), 1, "kind", -1, SQLITE_STATIC);
    sqlite3_bind_text(insert.get(), 2, kind.data(), static_cast<int>(kind.size()), SQLITE_STATIC);
    insert.Step();
    insert.Reset();
    sqlite3_bind_text(insert.get(), 1, "checksum", -1, SQLITE_STATIC);
    // The unsigned checksum is stored as its signed 64-bit bit pattern, and VerifyChecksum casts
    // it back before comparing.
    sqlite3_bind_int64(insert.get(), 2, static_cast<int64_t>(checksum));
    insert.Step();
    // These values go into the SQLite header, where OpenChecked reads them back before any table
    // is touched.
    db.Exec("PRAGMA application_id = " + std::to_string(kApplicationId));
    db.Exec("PRAGMA user_version = " + std::to_string(kFormatVersion));
}

void UpdateChecksum(Connection& db, uint64_t checksum)
{
    // Expects the checksum row from WriteMeta; when no such row exists, the update matches
    // nothing.
    Statement update(db, "UPDATE meta SET \"value\" = ? WHERE \"key\" = 'checksum'");
    sqlite3_bind_int64(update.get(), 1, static_cast<int64_t>(checksum));
    update.Step();
}

// expected is a callback, and the && chain calls it only when a stored integer is present. A
// missing or mistyped value therefore fails without scanning all the tables.
void VerifyChecksum(Connection& db, const std::function<uint64_t()>& expected)
{
    Statement stored(db, "SELECT \"value\" FROM meta WHERE \"key\" = 'checksum'");
    if (!stored.Step() || sqlite3_column_type(stored.get(), 0) != SQLITE_INTEGER ||
        static_cast<uint64_t>(sqlite3_column_int64(stored.get(), 0)) != expected())
        Fail("damaged: the content checksum does not match");
}

namespace {

// Whether some other process holds SQLite's reserved lock on the file
// `path` (a write of it is running). SQLite locks with POSIX record locks
// on the byte after its pending byte.
bool WriterHolds(const std::string& path)
{
    // O_NONBLOCK keeps the open from waiting on a FIFO. A file that cannot be opened counts as
    // having no writer.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 0x40000001;
    probe.l_len = 1;
    // F_GETLK reports only locks held by other processes, so a lock this process holds never
    // counts as a writer.
    const bool held = fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    close(fd);
    return held;
}

}  // namespace

// Returns false when there is no journal, true when it is a regular file, and throws on anything
// else. lstat is used so that a symbolic link is seen as a link rather than followed.
bool CheckJournalName(const std::string& path)
{
    const std::string journal = path + "-journal";
    // Takes the part after the last slash; with no slash, npos + 1 is 0 and the whole name is
    // kept.
    const std::string name = journal.substr(journal.find_last_of('/') + 1);
    struct stat js {};
    if (lstat(journal.c_str(), &js) != 0) {
        if (errno == ENOENT) return false;
        Fail("cannot look at \"" + name + "\" beside it (" + std::strerror(errno) + ")");
    }
    // SQLite would take whatever has that name for the file's journal.
    if (!S_ISREG(js.st_mode))
        Fail("\"" + name + "\" beside it is not a journal a save made (a symbolic link or not a regular file), and "
             "SQLite would take it for the file's journal; nothing was read or written while it is there");
    return true;
}

// Checks, in order: the journal is a non-empty regular file, the database is non-empty, the
// journal's first byte is non-zero, and no other process holds the write lock. Each check that
// fails returns false.
bool HotJournal(const std::string& path)
{
    const std::string journal = path + "-journal";
    struct stat js {};
    if (lstat(journal.c_str(), &js) != 0 || !S_ISREG(js.st_mode) || js.st_size == 0) return false;
    struct stat ds {};
    if (stat(path.c_str(), &ds) != 0 || ds.st_size == 0) return false;
    const int fd = open(journal.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return true;  // there and unreadable: taken as hot, never as absent
    unsigned char first = 0;
    const ssize_t got = read(fd, &first, 1);
    close(fd);
    // A journal whose first byte is zero is taken as not hot.
    if (got == 1 && first == 0) return false;
    return !WriterHolds(path);
}

// Makes the journal beside path go away or throws. A hot journal is rolled back by SQLite, and a
// leftover one is deleted once no writer holds the file.
void SettleJournal(const std::string& path)
{
    if (!CheckJournalName(path)) return;
    const std::string journal = path + "-journal";
    const std::string name = journal.substr(journal.find_last_of('/') + 1);
    struct stat js {};
    if (HotJournal(path)) {
        Connection writer;
        try {
            writer.Open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW);
            // The first read on a writable connection makes SQLite replay the hot journal.
            writer.QueryInt("SELECT count(*) FROM sqlite_schema");
        } catch (const Failure& f) {
            Fail("a write to it was interrupted and could not be rolled back (" + f.text + ")");
        }
        writer.Close();
        // The journal is checked again, since a rollback that raised no error may still have left
        // it hot.
        if (HotJournal(path)) Fail("a write to it was interrupted and could not be rolled back");
    }
    if (lstat(journal.c_str(), &js) != 0) return;
    // Checked right before unlink so that the live journal of a write running in another process
    // is never deleted.
    if (WriterHolds(path)) Fail("another program is writing it");
    // What is left was never ready: the file holds none of its write.
    if (unlink(journal.c_str()) != 0 && errno != ENOENT)
        Fail("cannot remove \"" + name + "\", left beside it by a save that was stopped (" +
             std::strerror(errno) + ")");
}

std::string KindText(std::string_view kind)
{
    // Gives the wording used in messages for each file kind.
    if (kind == kDesignKind) return "a design image";
    if (kind == kPartsKind) return "a parts library (\"NorvoDLL00\")";
    if (kind == kSymbolsKind) return "a symbol library (\"NorvoSLL00\")";
    return "a file of unknown kind \"" + std::string(kind) + "\"";
}

// Checks run cheapest first and give up at the first problem: stat, the journal, the 100-byte
// header, and then inside SQLite the application id, version, quick check and meta kind. On
// success it returns the kind and leaves db open.
std::string OpenChecked(Connection& db, const std::string& path, bool writable)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        Fail(errno == ENOENT ? "no such file" : std::string("cannot read it (") + std::strerror(errno) + ")");
    if (S_ISDIR(st.st_mode)) Fail("it is a directory");
    // Only read-only opens need this, because a writable open lets SQLite roll the journal back
    // itself.
    if (!writable && CheckJournalName(path) && HotJournal(path)) {
        // A write stopped in the middle (the program writing it ended or the
        // machine went down) left its journal: the file may hold part of
        // that write, and only a writer can roll it back. Where this process
        // may write the file and its folder, opening it for writing lets
        // SQLite do so, and the file is the image it was before that write.
        if (access(path.c_str(), R_OK | W_OK) == 0 && access(DirectoryOf(path).c_str(), W_OK | X_OK) == 0) {
            Connection writer;
            try {
                writer.Open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW);
                writer.QueryInt("SELECT count(*) FROM sqlite_schema");
            } catch (const Failure&) {
                // Left to the refusal below, which says what to do.
            }
            writer.Close();
            // The size is read again because a rollback can change it, and the page-size check
            // below uses st.
            if (stat(path.c_str(), &st) != 0)
                Fail(std::string("cannot read it (") + std::strerror(errno) + ")");
        }
        // Reading it would take that half write for damage; say what it is
        // and leave both files as they are.
        if (HotJournal(path)) {
            const std::string file = path.substr(path.find_last_of('/') + 1);
            Fail("a write to it was interrupted: the journal \"" + file +
                 "-journal\" beside it holds what that write had changed, so the file may hold part of it. "
                 "Nothing was changed. Keep both files together and have it rolled back: open it once with "
                 "norvo32 as a user who may write both the file and its folder (its owner, say), and close the "
                 "editor again; that puts the file back as it was before that write and removes the journal. "
                 "Then open it here again, or open a backup copy. Do not move or delete the journal: the file "
                 "would keep the half write");
        }
    }
    // Checked only after any rollback, since that rollback may have changed the size.
    if (st.st_size == 0) Fail("the file is empty");
    {
        unsigned char header[100] = {};
        std::ifstream in(path, std::ios::binary);
        if (!in) Fail(std::string("cannot read it (") + std::strerror(errno) + ")");
        in.read(reinterpret_cast<char*>(header), sizeof header);
        const auto got = static_cast<size_t>(in.gcount());
        // The 16 bytes include the literal's terminating NUL, so the magic must match exactly.
        if (got < 16 || std::memcmp(header, "SQLite format 3", 16) != 0)
            Fail("not a design image or library (not an SQLite file)");
        // 100 bytes is the length of SQLite's file header; the page size read below is at offsets
        // 16 and 17.
        if (got < sizeof header) Fail("damaged: the file is too short");
        // The file is a whole number of pages of a valid size.
        const unsigned raw = header[16] << 8 | header[17];
        // The page size is big-endian, with 1 standing for 65536. Bytes 0x10 0x00 give 4096: an
        // 8192-byte file passes, and an 8193-byte file is reported as truncated.
        const unsigned pageSize = raw == 1 ? 65536 : raw;
        if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0) Fail("damaged: bad page size");
        if (static_cast<uint64_t>(st.st_size) % pageSize != 0)
            Fail("damaged: the file is truncated (its length is not a whole number of pages)");
    }
    db.Open(path, writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY);
    try {
        if (db.QueryInt("PRAGMA application_id") != kApplicationId)
            Fail("not a design image or library of this program (a foreign SQLite database)");
        const int64_t version = db.QueryInt("PRAGMA user_version");
        // A newer format is refused before the quick check, so its message stays about the version
        // and not about damage.
        if (version > kFormatVersion)
            Fail("written by a newer version of the program (format " + std::to_string(version) +
                 "; this version reads format " + std::to_string(kFormatVersion) + " and older)");
        if (version < 1) Fail("damaged: no format version");
        {
            // quick_check(1) stops at the first problem and returns the single row "ok" when there
            // is none.
            Statement check(db, "PRAGMA quick_check(1)");
            if (!check.Step()) Fail("damaged: the quick check gave no result");
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
            if (!text || std::strcmp(text, "ok") != 0) {
                // The first problem the check names, without its heading.
                std::string problem = text ? text : "the quick check failed";
                // When the first line is a "*** " heading followed by more lines, the heading is
                // dropped and only the next line is kept.
                if (problem.rfind("*** ", 0) == 0 && problem.find('\n') != std::string::npos)
                    problem = problem.substr(problem.find('\n') + 1);
                problem = problem.substr(0, problem.find('\n'));
                Fail("damaged: " + problem);
            }
        }
        Statement kind(db, "SELECT \"value\" FROM meta WHERE \"key\" = 'kind'");
        if (!kind.Step() || sqlite3_column_type(kind.get(), 0) != SQLITE_TEXT) Fail("damaged: no file kind");
        std::string found(reinterpret_cast<const char*>(sqlite3_column_text(kind.get(), 0)),
                          static_cast<size_t>(sqlite3_column_bytes(kind.get(), 0)));
        // Only the three known kinds pass; the caller compares the result to the kind it expects.
        if (found != kDesignKind && found != kPartsKind && found != kSymbolsKind) Fail("damaged: unknown file kind");
        return found;
    } catch (const Failure& f) {
        // SQLite's own words for a file it cannot read mean damage.
        FailAsDamaged(f, {"not a ", "written by"});
    }
}

// ---- Symbols and devices ---------------------------------------------------------

PartsWriter::PartsWriter(Connection& db)
    : symbols(db, kSymbols),
      entries(db, kSymbolEntries),
      padStacks(db, kPadStacks),
      devices(db, kDevices),
      groups(db, kGroups),
      pins(db, kPins),
      items(db, kItems)
{
}

// Binds the 21 kItems columns in table order; Row throws if the count does not match.
void WriteItem(TableWriter& items, int32_t ownerKind, int32_t level, int32_t owner, int32_t sub, int32_t number,
               const Item& item)
{
    items.Int(ownerKind).Int(level).Int(owner).Int(sub).Int(number);
    items.Int(item.status).Text(item.name).Int(item.itemKind).Int(item.link).Int(item.x).Int(item.y);
    items.Int(item.layer).Int(item.style).Int(item.width).Int(item.gap).Int(item.angle);
    items.Int(item.p1).Int(item.p2).Int(item.p3).Int(item.p4).Text(item.text);
    items.Row();
}

// Pad stacks are keyed by their id. Each one's items are numbered from 1 within it and stored with
// sub set to the pad stack's id, which PartsItemArray uses to find it again.
void WritePadStacks(PartsWriter& w, int32_t owner, const ObjectMap& padStacks)
{
    padStacks.ForEach([&](const Object& o) {
        const auto& ps = static_cast<const PadStack&>(o);
        w.padStacks.Int(owner).Int(ps.id).Int(ps.status).Text(ps.name).Int(ps.hole).Int(ps.hole2);
        w.padStacks.Row();
        int32_t number = 0;
        ps.items.ForEach([&](const Object& item) {
            WriteItem(w.items, kPadStackItem, 0, owner, ps.id, ++number, static_cast<const Item&>(item));
        });
    });
}

// Entries and items are numbered 1, 2, 3 in ForEach order. The readers require exactly this
// numbering through CheckNumber.
void WriteSymbol(PartsWriter& w, int32_t key, const Symbol& symbol)
{
    w.symbols.Int(key).Int(symbol.status).Text(symbol.name);
    w.symbols.Row();
    int32_t number = 0;
    symbol.entries.ForEach([&](const Object& o) {
        const auto& e = static_cast<const SymbolEntry&>(o);
        w.entries.Int(key).Int(++number).Int(e.status).Text(e.name).Int(e.flags).Int(e.x).Int(e.y);
        w.entries.Int(e.keyOrTextX).Int(e.textY).Int(e.textAngle).Int(e.swapLevel).Text(e.label);
        w.entries.Row();
    });
    number = 0;
    symbol.items.ForEach([&](const Object& item) {
        WriteItem(w.items, kSymbolItem, 0, key, 0, ++number, static_cast<const Item&>(item));
    });
    WritePadStacks(w, key, symbol.padStacks);
}

// Groups are numbered from 1, and each group's pins carry that group number with their own count
// restarting at 1. Supply pins use group 0. A device with two groups thus has pin rows (grp 1,
// 1..n), (grp 2, 1..m) and (grp 0, 1..k).
void WriteDevice(PartsWriter& w, int32_t key, const Device& device)
{
    w.devices.Int(key).Int(device.status).Text(device.name).Text(device.prefix).Text(device.package);
    w.devices.Row();
    auto writePins = [&](int32_t group, const ObjectArray& pins) {
        int32_t number = 0;
        pins.ForEach([&](const Object& o) {
            const auto& pin = static_cast<const Pin&>(o);
            w.pins.Int(key).Int(group).Int(++number).Int(pin.status).Text(pin.name).Int(pin.number);
            w.pins.Row();
        });
    };
    int32_t number = 0;
    device.groups.ForEach([&](const Object& o) {
        const auto& g = static_cast<const Group&>(o);
        w.groups.Int(key).Int(++number).Int(g.status).Text(g.name).Text(g.symbName);
        w.groups.Row();
        writePins(number, g.pins);
    });
    writePins(0, device.supplyPins);
}

namespace {

// The next number of an array: rows of an array come in order 1, 2, 3 ...
void CheckNumber(const TableReader& r, int column, int64_t expected)
{
    // The expected value is the target array's count plus 1. An array holding 2 elements accepts
    // only 3, so a gap, repeat or reordering is refused.
    if (r.Int64(column) != expected) r.Bad("elements out of order");
}

// The limit is in bytes, and is applied to device prefixes in ReadDevices.
constexpr size_t kMaxPrefix = 8;

}  // namespace

ObjectMap* PartsLookup::PadStacks(int32_t owner) const
{
    // Owner 0 means the design's own pad stacks; any other owner is a symbol key. A missing symbol
    // gives null, which the callers report as damage.
    if (owner == 0) return designPadStacks;
    Symbol* s = symbol(owner);
    return s ? &s->padStacks : nullptr;
}

// Key 0 is refused because owner 0 stands for the design in PadStacks. Ownership of each symbol
// passes to make.
void ReadSymbols(TableReader& r, const std::function<void(int32_t key, std::unique_ptr<Symbol>)>& make)
{
    while (r.Next()) {
        const int32_t key = r.Int(0);
        if (key == 0) r.Bad("symbol id 0");
        auto symbol = std::make_unique<Symbol>();
        symbol->status = r.Int(1);
        symbol->name = r.Text(2);
        make(key, std::move(symbol));
    }
}

// Needs the symbols read first. Rows of different symbols may be interleaved, since numbering is
// counted separately per symbol.
void ReadSymbolEntries(TableReader& r, const PartsLookup& find)
{
    while (r.Next()) {
        Symbol* symbol = find.symbol(r.Int(0));
        if (!symbol) r.Bad("entry of a symbol that does not exist");
        CheckNumber(r, 1, symbol->entries.Count() + 1);
        auto e = std::make_unique<SymbolEntry>();
        e->status = r.Int(2);
        e->name = r.Text(3);
        e->flags = r.Int(4);
        e->x = r.Coord(5);
        e->y = r.Coord(6);
        e->keyOrTextX = r.Int(7);
        e->textY = r.Int(8);
        e->textAngle = r.Int(9);
        e->swapLevel = r.Int(10);
        e->label = r.Text(11);
        symbol->entries.Insert(std::move(e));
    }
}

// Needs the symbols read first, since non-zero owners are symbol keys. Key 0 and any key the map's
// Insert refuses are both reported as damage.
void ReadPadStacks(TableReader& r, const PartsLookup& find)
{
    while (r.Next()) {
        ObjectMap* map = find.PadStacks(r.Int(0));
        if (!map) r.Bad("pad stack of an owner that does not exist");
        const int32_t key = r.Int(1);
        auto ps = std::make_unique<PadStack>();
        ps->status = r.Int(2);
        ps->name = r.Text(3);
        ps->hole = r.Int(4);
        ps->hole2 = r.Int(5);
        if (key == 0 || !map->Insert(std::move(ps), key)) r.Bad("pad-stack key taken or out of range");
    }
}

void ReadDevices(TableReader& r, const std::function<void(int32_t key, std::unique_ptr<Device>)>& make)
{
    while (r.Next()) {
        const int32_t key = r.Int(0);
        if (key == 0) r.Bad("device id 0");
        auto device = std::make_unique<Device>();
        device->status = r.Int(1);
        device->name = r.Text(2);
        device->prefix = r.Text(3, kMaxPrefix);
        device->package = r.Text(4);
        make(key, std::move(device));
    }
}

// Groups must be read before pins, because ReadPins looks a group up by its number.
void ReadGroups(TableReader& r, const PartsLookup& find)
{
    while (r.Next()) {
        Device* device = find.device(r.Int(0));
        if (!device) r.Bad("group of a device that does not exist");
        CheckNumber(r, 1, device->groups.Count() + 1);
        auto group = std::make_unique<Group>();
        group->status = r.Int(2);
        group->name = r.Text(3);
        group->symbName = r.Text(4);
        device->groups.Insert(std::move(group));
    }
}

void ReadPins(TableReader& r, const PartsLookup& find)
{
    while (r.Next()) {
        Device* device = find.device(r.Int(0));
        if (!device) r.Bad("pin of a device that does not exist");
        const int32_t group = r.Int(1);
        ObjectArray* pins = nullptr;
        if (group == 0) {
            pins = &device->supplyPins;
        } else if (auto* g = device->groups.AtAs<Group>(group)) {
            pins = &g->pins;
        }
        if (!pins) r.Bad("pin of a group that does not exist");
        CheckNumber(r, 2, pins->Count() + 1);
        auto pin = std::make_unique<Pin>();
        pin->status = r.Int(3);
        pin->name = r.Text(4);
        pin->number = r.Int(5);
        pins->Insert(std::move(pin));
    }
}

// Returns null for an unknown owner kind or a missing owner, and leaves the report to the caller.
// The level column, 1, is not looked at here.
ObjectArray* PartsItemArray(const TableReader& r, const PartsLookup& find)
{
    const int32_t ownerKind = r.Int(0), owner = r.Int(2), sub = r.Int(3);
    if (ownerKind == kSymbolItem) {
        Symbol* symbol = find.symbol(owner);
        return symbol ? &symbol->items : nullptr;
    }
    if (ownerKind == kPadStackItem) {
        ObjectMap* map = find.PadStacks(owner);
        auto* ps = map ? map->FindAs<PadStack>(sub) : nullptr;
        return ps ? &ps->items : nullptr;
    }
    return nullptr;
}

void ReadItemInto(const TableReader& r, ObjectArray& array)
{
    CheckNumber(r, 4, array.Count() + 1);
    auto item = std::make_unique<Item>();
    item->status = r.Int(5);
    item->name = r.Text(6);
    item->itemKind = r.Int(7);
    // Only item kinds 1 to 6 are accepted.
    if (item->itemKind < 1 || item->itemKind > 6) r.Bad("unknown item kind");
    item->link = r.Int(8);
    item->x = r.Coord(9);
    item->y = r.Coord(10);
    const int32_t layer = r.Int(11), style = r.Int(12);
    // Layer and style are stored as uint8_t, so any value outside 0 to 255 is refused rather than
    // cut to 8 bits.
    if (layer < 0 || layer > 255 || style < 0 || style > 255) r.Bad("layer or style out of range");
    item->layer = static_cast<uint8_t>(layer);
    item->style = static_cast<uint8_t>(style);
    item->width = r.Int(13);
    item->gap = r.Int(14);
    item->angle = r.Int(15);
    item->p1 = r.Int(16);
    item->p2 = r.Int(17);
    item->p3 = r.Int(18);
    item->p4 = r.Int(19);
    item->text = r.Text(20);
    array.Insert(std::move(item));
}

}  // namespace kernel::image
