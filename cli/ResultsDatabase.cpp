/*
 * Keeps riffdump's results in an SQLite database: one files row per path, its child rows in
 * chunks, channels, rules and metadata, and comparisons of file pairs. Writes gather in a batch
 * that stays inside one BEGIN IMMEDIATE transaction. The batch is committed after 4096 files or a
 * second, by Write itself or by a committer thread that wakes every 200 ms. Lock guards the shared
 * connection, batch state and statement cache between callers and that thread. A commit failure in
 * the thread is kept in CommitFailure and thrown by the next Write or Flush. The constructor
 * creates or checks the schema before the thread starts; the destructor stops the thread and
 * commits what is left.
 */
#include "cli/ResultsDatabase.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <sqlite3.h>
#include <string_view>

#include <sys/stat.h>

#include "report/AudioDigest.h"
#include "samples/NameText.h"
#include "wave/WaveFormat.h"

namespace {

// A run that waits longer gets SQLITE_BUSY, which reaches callers as a TDatabaseError.
constexpr int BusyMs = 60000; // another run's transaction is waited for this long

// Runs on every open, hence IF NOT EXISTS. Inserts and the CSV export use column positions, so the
// files columns must stay in FileColumns' order.
const char* const Schema = R"SQL(
CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS files(
  path TEXT PRIMARY KEY, size INTEGER, mtime_ns INTEGER, status TEXT NOT NULL, reason TEXT,
  container TEXT, encoding TEXT, format_tag INTEGER, channels INTEGER, sample_rate INTEGER,
  bits INTEGER, valid_bits INTEGER, channel_mask INTEGER, frames INTEGER, seconds REAL,
  data_offset INTEGER, data_size INTEGER,
  md5 TEXT, md5_stored TEXT, md5_agree INTEGER,
  integrated_lufs REAL, loudness_range_lu REAL, momentary_max_lufs REAL,
  short_term_max_lufs REAL, true_peak_dbtp REAL, verdict TEXT, rules_not_passed INTEGER,
  name TEXT NOT NULL, log_status TEXT NOT NULL, exit_status INTEGER NOT NULL
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS chunks(
  path TEXT NOT NULL, ordinal INTEGER NOT NULL, id TEXT NOT NULL, offset INTEGER NOT NULL,
  size INTEGER NOT NULL, padded INTEGER NOT NULL, PRIMARY KEY(path, ordinal)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS channels(
  path TEXT NOT NULL, channel INTEGER NOT NULL, min REAL, max REAL, peak_dbfs REAL,
  rms_dbfs REAL, dc_offset REAL, crest REAL, clipped_samples INTEGER, clipped_runs INTEGER,
  silence_head_frames INTEGER, silence_tail_frames INTEGER, bits_in_use INTEGER,
  nan INTEGER, inf INTEGER, overs INTEGER, true_peak_dbtp REAL, PRIMARY KEY(path, channel)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS rules(
  path TEXT NOT NULL, ordinal INTEGER NOT NULL, rule TEXT NOT NULL, severity TEXT NOT NULL,
  verdict TEXT NOT NULL, message TEXT NOT NULL, chunk TEXT, offset INTEGER, frame INTEGER,
  last_frame INTEGER, channel INTEGER, PRIMARY KEY(path, ordinal)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS metadata(
  path TEXT NOT NULL, ordinal INTEGER NOT NULL, chunk TEXT NOT NULL, key TEXT NOT NULL,
  value TEXT NOT NULL, PRIMARY KEY(path, ordinal)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS comparisons(
  path_a TEXT NOT NULL, path_b TEXT NOT NULL, status TEXT NOT NULL, reason TEXT,
  offset_frames INTEGER, offset_seconds REAL, overlap_frames INTEGER, frames_only_a INTEGER,
  frames_only_b INTEGER, differing_samples INTEGER, first_differing_frame INTEGER,
  last_differing_frame INTEGER, max_difference_dbfs REAL, difference_rms_dbfs REAL,
  null_depth_db REAL, gain_db REAL, polarity_inverted INTEGER, channels_swapped INTEGER,
  regions INTEGER, chunk_differences INTEGER, metadata_differences INTEGER,
  PRIMARY KEY(path_a, path_b)
) WITHOUT ROWID;
)SQL";

// The tables that hold a file's rows, the files table last (its row says the file is whole).
const char* const FileTables[] = {"chunks", "channels", "rules", "metadata", "files"};

} // namespace

// A prepared statement, finalised when it goes.
class TResultsDatabase::TStatement {
  public:
    // A statement that fails to prepare throws with SQLite's message, so no TStatement exists
    // without a prepared handle.
    TStatement(sqlite3* db, const std::string& sql) : Db(db) {
        if (sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &Handle, nullptr) != SQLITE_OK)
            throw TDatabaseError(sqlite3_errmsg(db));
    }
    ~TStatement() { sqlite3_finalize(Handle); }
    TStatement(const TStatement&) = delete;
    TStatement& operator=(const TStatement&) = delete;

    TStatement& Text(int at, const std::string& text) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so the string may be gone before Step. The
        // explicit length keeps embedded NUL bytes.
        sqlite3_bind_text(Handle, at, text.data(), int(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    TStatement& Int(int at, std::int64_t value) {
        sqlite3_bind_int64(Handle, at, value);
        return *this;
    }
    TStatement& Real(int at, double value) {
        if (std::isfinite(value))
            sqlite3_bind_double(Handle, at, value);
        else
            sqlite3_bind_null(Handle, at); // the level of silence: none
        return *this;
    }
    // A bool falls through to Int and is stored as 0 or 1. A double goes through Real, so a
    // non-finite value also becomes NULL.
    template <typename T> TStatement& Maybe(int at, const std::optional<T>& value) {
        if (!value)
            sqlite3_bind_null(Handle, at);
        else if constexpr (std::is_floating_point_v<T>)
            Real(at, *value);
        else if constexpr (std::is_same_v<T, std::string>)
            Text(at, *value);
        else
            Int(at, std::int64_t(*value));
        return *this;
    }
    // Runs it to its end; true while it gives rows (then call again for the next).
    bool Step() {
        // After SQLITE_DONE the statement is reset and its bindings cleared, so a cached statement
        // starts clean next time. After SQLITE_ROW the caller reads columns from Handle and calls
        // again. An error leaves it as it was, which is why Write's failure path resets every
        // cached statement.
        const int result = sqlite3_step(Handle);
        if (result == SQLITE_ROW)
            return true;
        if (result != SQLITE_DONE)
            throw TDatabaseError(sqlite3_errmsg(Db));
        sqlite3_reset(Handle);
        sqlite3_clear_bindings(Handle);
        return false;
    }
    // Public so callers can read result columns with sqlite3_column_* between steps.
    sqlite3_stmt* Handle = nullptr;

  private:
    sqlite3* Db;
};

namespace {

// Builds the VALUES list for a positional insert: 3 gives "?,?,?", and any count below 2 gives
// "?".
std::string Placeholders(int count) {
    std::string text = "?";
    for (int i = 1; i < count; ++i)
        text += ",?";
    return text;
}

// Lets a loudness figure such as the -inf of silence be stored as NULL through Maybe.
std::optional<double> Finite(double value) {
    return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

} // namespace

// Fails for a path that cannot be stat'ed or is not a regular file, such as a directory. The time
// becomes nanoseconds: 12 s and 500 ns give 12000000500.
bool FileStamp(const std::string& path, std::uint64_t& size, std::int64_t& mtimeNs) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    size = std::uint64_t(info.st_size);
    mtimeNs = std::int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return true;
}

// Gives the files table's column names in schema order, 30 in all. Write binds them by position
// and FilesCsv uses them as its header row, so a new column must be added at the end in both
// places.
const std::vector<std::string>& FileColumns() {
    // The columns added since the first schema come last, so that a column keeps its place.
    static const std::vector<std::string> Columns = {"path",
                                                     "size",
                                                     "mtime_ns",
                                                     "status",
                                                     "reason",
                                                     "container",
                                                     "encoding",
                                                     "format_tag",
                                                     "channels",
                                                     "sample_rate",
                                                     "bits",
                                                     "valid_bits",
                                                     "channel_mask",
                                                     "frames",
                                                     "seconds",
                                                     "data_offset",
                                                     "data_size",
                                                     "md5",
                                                     "md5_stored",
                                                     "md5_agree",
                                                     "integrated_lufs",
                                                     "loudness_range_lu",
                                                     "momentary_max_lufs",
                                                     "short_term_max_lufs",
                                                     "true_peak_dbtp",
                                                     "verdict",
                                                     "rules_not_passed",
                                                     "name",
                                                     "log_status",
                                                     "exit_status"};
    return Columns;
}

// Opens or creates the database, confirms it is a writable SQLite database of this schema version,
// then starts the committer thread.
TResultsDatabase::TResultsDatabase(const std::string& path) : Path(path) {
    const int opened =
        sqlite3_open_v2(path.c_str(), &Db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (opened != SQLITE_OK) {
        // sqlite3_open_v2 can hand back a handle even when it fails. That handle gives the better
        // message; without one, only the result code can be worded.
        const std::string reason = Db ? sqlite3_errmsg(Db) : sqlite3_errstr(opened);
        sqlite3_close(Db);
        Db = nullptr;
        throw TDatabaseError(reason);
    }
    sqlite3_busy_timeout(Db, BusyMs);
    try {
        {
            // Reading the schema is what tells a database from any other file.
            TStatement probe(Db, "SELECT count(*) FROM sqlite_master");
            // Opening succeeds on any file; only reading it fails for a file that is not a
            // database.
            probe.Step();
        }
        // Checked up front so a read-only file is reported plainly rather than as a failed write
        // later.
        if (sqlite3_db_readonly(Db, "main") == 1)
            throw TDatabaseError("it cannot be written (read-only)");
        // Taking the write lock before creating the tables keeps two runs that open a new file
        // together from both inserting a schema version.
        Execute("BEGIN IMMEDIATE");
        Execute(Schema);
        std::optional<std::string> found;
        {
            TStatement version(Db, "SELECT value FROM meta WHERE key = 'schema_version'");
            if (version.Step())
                found = reinterpret_cast<const char*>(sqlite3_column_text(version.Handle, 0));
        }
        if (found) {
            // A different version is refused rather than written into, because later inserts
            // assume this layout.
            if (*found != std::to_string(SchemaVersion)) {
                Execute("ROLLBACK");
                throw TDatabaseError("its schema is version " + *found +
                                     "; this riffdump writes version " +
                                     std::to_string(SchemaVersion));
            }
        } else {
            Execute("INSERT INTO meta VALUES('schema_version', '" + std::to_string(SchemaVersion) +
                    "')");
        }
        Execute("COMMIT");
    } catch (...) {
        sqlite3_close(Db);
        Db = nullptr;
        throw;
    }
    // Started only after every check has passed: a joinable std::thread destroyed by a throwing
    // constructor would call std::terminate.
    Committer = std::thread([this] { CommitOldBatches(); });
}

// Stops the committer, then commits the last batch itself.
TResultsDatabase::~TResultsDatabase() {
    {
        std::lock_guard hold(Lock);
        Closing = true;
    }
    Wake.notify_all();
    if (Committer.joinable())
        Committer.join();
    try {
        // No lock is needed here, because the committer has been joined and no other thread is
        // left.
        FlushLocked();
    } catch (const TDatabaseError&) {
        // The batch is rolled back: the database keeps the files committed before it.
        sqlite3_exec(Db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    // sqlite3_close refuses to close a connection while prepared statements remain unfinalised, so
    // the cache is emptied first.
    Prepared.clear();
    sqlite3_close(Db);
}

// Runs on the committer thread, so a batch whose writes have stopped does not hold the write lock
// indefinitely.
void TResultsDatabase::CommitOldBatches() {
    std::unique_lock hold(Lock);
    // wait_for releases Lock while waiting and returns true once Closing is set, which ends the
    // loop. Otherwise it checks every 200 ms.
    while (!Wake.wait_for(hold, std::chrono::milliseconds(200), [this] { return Closing; })) {
        // Only batches older than a second are committed here; for example, a batch begun 0.7 s
        // ago waits for a later wake.
        if (!InBatch || std::chrono::steady_clock::now() - BatchStart < std::chrono::seconds(1))
            continue;
        try {
            FlushLocked();
        } catch (const TDatabaseError& error) {
            sqlite3_exec(Db, "ROLLBACK", nullptr, nullptr, nullptr);
            // The rollback drops every file in the failed batch; the message is thrown by the next
            // Write or Flush.
            CommitFailure = error.what(); // said by the next write
        }
    }
}

// Caches prepared statements by their SQL text. unique_ptr keeps each statement at a fixed
// address, so references returned here stay valid as the map grows.
TResultsDatabase::TStatement& TResultsDatabase::Statement(const std::string& sql) {
    std::unique_ptr<TStatement>& statement = Prepared[sql];
    if (!statement)
        statement = std::make_unique<TStatement>(Db, sql);
    return *statement;
}

// Commits the open batch now, first throwing a failure the committer recorded.
void TResultsDatabase::Flush() {
    std::lock_guard hold(Lock);
    if (!CommitFailure.empty())
        throw TDatabaseError(CommitFailure);
    FlushLocked();
}

void TResultsDatabase::FlushLocked() {
    if (!InBatch)
        return;
    // InBatch is cleared before COMMIT, so a failed commit, which callers answer with ROLLBACK,
    // does not leave a batch marked open. The caller must hold Lock.
    InBatch = false;
    Execute("COMMIT");
}

// sqlite3_exec runs every statement in the text, which the multi-statement Schema needs. SQLite's
// own error string is freed after it is copied.
void TResultsDatabase::Execute(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(Db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string reason = error ? error : sqlite3_errmsg(Db);
        sqlite3_free(error);
        throw TDatabaseError(reason);
    }
}

// Returns the stamped files: paths with both size and mtime_ns, with the exit status they got. A
// row written without a stamp is left out.
std::set<TResultsDatabase::TStamp> TResultsDatabase::CompleteFiles() {
    std::lock_guard hold(Lock);
    std::set<TStamp> stamps;
    TStatement rows(Db, "SELECT path, size, mtime_ns, exit_status FROM files WHERE size IS NOT "
                        "NULL AND mtime_ns IS NOT NULL");
    while (rows.Step()) {
        // The path is taken as the stored bytes with their length from sqlite3_column_bytes, not
        // read up to a NUL.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_blob(rows.Handle, 0));
        stamps.insert(
            {std::string(text ? text : "", std::size_t(sqlite3_column_bytes(rows.Handle, 0))),
             std::uint64_t(sqlite3_column_int64(rows.Handle, 1)),
             sqlite3_column_int64(rows.Handle, 2), int(sqlite3_column_int(rows.Handle, 3))});
    }
    return stamps;
}

// The caller holds Lock. An open batch is reused, so consecutive writes share one transaction.
void TResultsDatabase::BeginBatch() {
    if (InBatch)
        return;
    Execute("BEGIN IMMEDIATE");
    InBatch = true;
    BatchFiles = 0;
    BatchStart = std::chrono::steady_clock::now();
}

// Replaces everything stored for record.Path in the open batch, then commits when the batch is
// full or old.
void TResultsDatabase::Write(const TFileRecord& record) {
    std::lock_guard hold(Lock);
    if (!CommitFailure.empty())
        throw TDatabaseError(CommitFailure);
    BeginBatch();
    try {
        // Deleting first turns a rewrite of a path into a replacement instead of a primary-key
        // conflict, and drops child rows the new record no longer has.
        for (const char* table : FileTables)
            Statement(std::string("DELETE FROM ") + table + " WHERE path = ?")
                .Text(1, record.Path)
                .Step();

        const TAudioFacts& facts = record.Facts;
        const TWaveFormat& f = facts.Format;
        const std::optional<TQualityReport>& report = record.Report;
        // Bound first but stepped last, after the child rows, so the files row is the final insert
        // for a file.
        TStatement& files =
            Statement("INSERT INTO files VALUES(" + Placeholders(int(FileColumns().size())) + ")");
        int at = 1;
        files.Text(at++, record.Path);
        files.Maybe(at++, record.Size);
        files.Maybe(at++, record.MtimeNs);
        files.Text(at++, record.Status);
        // An empty reason is stored as NULL, not as an empty string.
        files.Maybe(at++, record.Reason.empty() ? std::nullopt : std::optional(record.Reason));
        const bool wave = facts.IsWave;
        // Format columns are filled only for a WAV file with a format; otherwise they are NULL, as
        // the container is for a non-WAV file.
        const bool format = wave && facts.HasFormat;
        files.Maybe(at++, wave ? std::optional(facts.Container) : std::nullopt);
        files.Maybe(at++, format ? std::optional(EncodingKey(f)) : std::nullopt);
        files.Maybe(at++, format ? std::optional<std::int64_t>(f.FormatTag) : std::nullopt);
        files.Maybe(at++, format ? std::optional<std::int64_t>(f.Channels) : std::nullopt);
        files.Maybe(at++, format ? std::optional<std::int64_t>(f.SampleRate) : std::nullopt);
        files.Maybe(at++, format ? std::optional<std::int64_t>(f.BitsPerSample) : std::nullopt);
        files.Maybe(at++, format ? std::optional<std::int64_t>(f.ValidBits) : std::nullopt);
        files.Maybe(at++, format ? std::optional<std::int64_t>(f.ChannelMask) : std::nullopt);
        files.Maybe(at++, facts.HasData ? std::optional<std::int64_t>(std::int64_t(facts.Frames))
                                        : std::nullopt);
        files.Maybe(at++, facts.HasData ? std::optional<double>(facts.Seconds) : std::nullopt);
        files.Maybe(at++, facts.HasData
                              ? std::optional<std::int64_t>(std::int64_t(facts.DataOffset))
                              : std::nullopt);
        files.Maybe(at++, facts.HasData ? std::optional<std::int64_t>(std::int64_t(facts.DataSize))
                                        : std::nullopt);
        std::optional<std::string> md5, stored;
        std::optional<std::int64_t> agree, notPassed;
        std::optional<double> integrated, range, momentary, shortTerm, truePeak;
        std::optional<std::string> verdict;
        if (report) {
            if (report->Md5.Computed)
                md5 = Md5Text(*report->Md5.Computed);
            if (report->Md5.Stored)
                stored = Md5Text(*report->Md5.Stored);
            if (md5 && stored)
                agree = report->Md5.Agree();
            if (const auto& l = report->Loudness) {
                integrated = Finite(l->Integrated);
                range = Finite(l->Range);
                momentary = Finite(l->MomentaryMax);
                shortTerm = Finite(l->ShortTermMax);
                // The file-level true peak is the highest finite channel value: [-1.2, -inf, -0.3]
                // gives -0.3, and no finite value leaves NULL.
                for (double peak : l->TruePeakDbtp)
                    if (std::isfinite(peak))
                        truePeak = std::max(truePeak.value_or(peak), peak);
            }
            verdict = std::string(VerdictName(report->Verdict));
            // Counts every rule whose verdict is anything but a pass.
            notPassed = std::int64_t(
                std::count_if(report->Rules.begin(), report->Rules.end(),
                              [](const TRuleResult& r) { return r.Verdict != vdPass; }));
        }
        files.Maybe(at++, md5);
        files.Maybe(at++, stored);
        files.Maybe(at++, agree);
        files.Maybe(at++, integrated);
        files.Maybe(at++, range);
        files.Maybe(at++, momentary);
        files.Maybe(at++, shortTerm);
        files.Maybe(at++, truePeak);
        files.Maybe(at++, verdict);
        files.Maybe(at++, notPassed);
        // The name falls back to the path, and log_status to status, because both columns are NOT
        // NULL.
        files.Text(at++, record.Name.empty() ? record.Path : record.Name);
        files.Text(at++, record.LogStatus.empty() ? record.Status : record.LogStatus);
        files.Int(at++, record.ExitStatus);

        TStatement& chunks = Statement("INSERT INTO chunks VALUES(?,?,?,?,?,?)");
        for (std::size_t i = 0; i < facts.Chunks.size(); ++i) {
            const TAudioChunk& c = facts.Chunks[i];
            chunks.Text(1, record.Path)
                .Int(2, std::int64_t(i))
                .Text(3, c.Id)
                .Int(4, std::int64_t(c.Offset));
            chunks.Int(5, std::int64_t(c.Size)).Int(6, c.Padded).Step();
        }
        if (report) {
            TStatement& channels =
                Statement("INSERT INTO channels VALUES(" + Placeholders(17) + ")");
            for (std::size_t c = 0; c < report->Levels.Channels.size(); ++c) {
                const TChannelLevels& l = report->Levels.Channels[c];
                // Channels without BitsInUse get NaN, infinity and over counts; integer channels
                // store NULL in those three columns.
                const bool isFloat = !l.BitsInUse;
                channels.Text(1, record.Path)
                    .Int(2, std::int64_t(c + 1))
                    .Real(3, l.Min)
                    .Real(4, l.Max);
                channels.Real(5, l.PeakDbfs)
                    .Real(6, l.RmsDbfs)
                    .Real(7, l.DcOffset)
                    .Real(8, l.Crest);
                channels.Int(9, std::int64_t(l.ClippedSamples))
                    .Int(10, std::int64_t(l.ClippedRuns));
                channels.Int(11, std::int64_t(l.SilenceHeadFrames))
                    .Int(12, std::int64_t(l.SilenceTailFrames));
                channels.Maybe(13, l.BitsInUse);
                channels.Maybe(14, isFloat ? std::optional<std::int64_t>(std::int64_t(l.NaN))
                                           : std::nullopt);
                channels.Maybe(15, isFloat ? std::optional<std::int64_t>(std::int64_t(l.Inf))
                                           : std::nullopt);
                channels.Maybe(16, isFloat ? std::optional<std::int64_t>(std::int64_t(l.Overs))
                                           : std::nullopt);
                std::optional<double> peak;
                // A channel beyond the loudness true-peak list, or a file without loudness, gets
                // NULL.
                if (report->Loudness && c < report->Loudness->TruePeakDbtp.size())
                    peak = Finite(report->Loudness->TruePeakDbtp[c]);
                channels.Maybe(17, peak).Step();
            }
            TStatement& rules = Statement("INSERT INTO rules VALUES(" + Placeholders(11) + ")");
            for (std::size_t i = 0; i < report->Rules.size(); ++i) {
                const TRuleResult& r = report->Rules[i];
                rules.Text(1, record.Path).Int(2, std::int64_t(i)).Text(3, r.Id);
                rules.Text(4, SeverityName(r.Severity))
                    .Text(5, VerdictName(r.Verdict))
                    .Text(6, r.Message);
                rules.Maybe(7, r.Where.Chunk.empty() ? std::nullopt : std::optional(r.Where.Chunk));
                rules.Maybe(8, r.Where.Offset).Maybe(9, r.Where.Frame).Maybe(10, r.Where.LastFrame);
                // Channels are stored counting from 1, as the JSON report shows them.
                rules.Maybe(11, r.Where.Channel ? std::optional<std::int64_t>(*r.Where.Channel + 1)
                                                : std::nullopt);
                rules.Step();
            }
        }
        TStatement& metadata = Statement("INSERT INTO metadata VALUES(?,?,?,?,?)");
        for (std::size_t i = 0; i < record.Metadata.size(); ++i) {
            const TMetadataRow& m = record.Metadata[i];
            metadata.Text(1, record.Path)
                .Int(2, std::int64_t(i))
                .Text(3, m.Chunk)
                .Text(4, m.Key)
                .Text(5, m.Value)
                .Step();
        }
        files.Step();
        // A batch ends after a second (or a few thousand files), so another run writing the same
        // database gets its turn and a stopped run has little to do again.
        constexpr int BatchMostFiles = 4096; // each commit waits for the disk
        // With 4096 files or more than a second since BeginBatch, the batch is committed now;
        // otherwise the committer or a later write commits it.
        if (++BatchFiles >= BatchMostFiles ||
            std::chrono::steady_clock::now() - BatchStart > std::chrono::seconds(1))
            FlushLocked();
    } catch (...) {
        for (auto& [sql, statement] : Prepared)
            sqlite3_reset(statement->Handle);
        sqlite3_exec(Db, "ROLLBACK", nullptr, nullptr, nullptr);
        InBatch = false;
        throw;
    }
}

// Copies in other results databases of the same schema version, one transaction per input; inputs
// merged before a failing one stay merged.
void TResultsDatabase::Merge(const std::vector<std::string>& inputs) {
    std::lock_guard hold(Lock);
    for (const std::string& input : inputs) {
        {
            // Attaching creates a missing file: a name that is not there is said as such.
            struct stat info {};
            // Checked first because ATTACH would create a missing file instead of failing.
            if (stat(input.c_str(), &info) != 0)
                throw TDatabaseError(input + ": no such file");
        }
        TStatement(Db, "ATTACH DATABASE ? AS part").Text(1, input).Step();
        try {
            std::string found;
            {
                TStatement version(Db, "SELECT value FROM part.meta WHERE key = 'schema_version'");
                if (version.Step())
                    found = reinterpret_cast<const char*>(sqlite3_column_text(version.Handle, 0));
            }
            // A missing meta row leaves `found` empty, so a database without a version is refused
            // too.
            if (found != std::to_string(SchemaVersion))
                throw TDatabaseError(input + ": not a results database of schema version " +
                                     std::to_string(SchemaVersion));
            Execute("BEGIN IMMEDIATE");
            // A path in the input replaces all of its rows here. The SELECT * inserts rely on both
            // sides having the same columns, which the version check ensures.
            for (const char* table : FileTables) {
                Execute(std::string("DELETE FROM main.") + table +
                        " WHERE path IN (SELECT path FROM part.files)");
                Execute(std::string("INSERT INTO main.") + table + " SELECT * FROM part." + table);
            }
            // Comparisons of pairs, where the part has the table (one written before it came
            // has none).
            TStatement comparisons(
                Db, "SELECT count(*) FROM part.sqlite_master WHERE name = 'comparisons'");
            // The comparisons table is copied only when the input has one. INSERT OR REPLACE lets
            // the input's row win for a pair present in both.
            if (comparisons.Step() && sqlite3_column_int(comparisons.Handle, 0) > 0)
                Execute("INSERT OR REPLACE INTO main.comparisons SELECT * FROM part.comparisons");
            Execute("COMMIT");
        } catch (const TDatabaseError& error) {
            sqlite3_exec(Db, "ROLLBACK", nullptr, nullptr, nullptr);
            Execute("DETACH DATABASE part");
            const std::string text = error.what();
            // The input's name is added unless the message already begins with it.
            throw TDatabaseError(text.rfind(input, 0) == 0 ? text : input + ": " + text);
        }
        // Detached after every input so the next one can attach under the same alias.
        Execute("DETACH DATABASE part");
    }
}

// Exports the files table as CSV with CRLF line ends: a header from FileColumns, then one line per
// file ordered by path.
std::string TResultsDatabase::FilesCsv() {
    std::lock_guard hold(Lock);
    const auto field = [](std::string text) {
        // A spreadsheet takes a cell that begins so for a formula (=HYPERLINK(...)): a leading
        // apostrophe keeps it text.
        if (!text.empty() && std::string_view("=+-@").find(text[0]) != std::string_view::npos)
            text.insert(0, 1, '\'');
        // A cell holding a comma, quote or line break is quoted with its quotes doubled: a"b,c
        // becomes "a""b,c".
        if (text.find_first_of(",\"\r\n") == std::string::npos)
            return text;
        std::string quoted = "\"";
        for (char c : text)
            quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        return quoted + "\"";
    };
    std::string csv;
    const auto& columns = FileColumns();
    for (std::size_t c = 0; c < columns.size(); ++c)
        csv += (c ? "," : "") + columns[c];
    csv += "\r\n";
    TStatement rows(Db, "SELECT * FROM files ORDER BY path");
    while (rows.Step()) {
        for (int c = 0; c < int(columns.size()); ++c) {
            if (c)
                csv += ',';
            const int type = sqlite3_column_type(rows.Handle, c);
            // NULL leaves the cell empty.
            if (type == SQLITE_NULL)
                continue;
            // %.17g is enough digits to read the same double back.
            if (type == SQLITE_FLOAT) {
                char text[32];
                std::snprintf(text, sizeof text, "%.17g", sqlite3_column_double(rows.Handle, c));
                csv += text;
                continue;
            }
            // Integers arrive here as their decimal text.
            const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(rows.Handle, c));
            std::string text(bytes, std::size_t(sqlite3_column_bytes(rows.Handle, c)));
            // Names as a status line shows them: control and non-UTF-8 bytes escaped.
            if (columns[std::size_t(c)] == "path" || columns[std::size_t(c)] == "name")
                text = NameText(text);
            csv += field(std::move(text));
        }
        csv += "\r\n";
    }
    return csv;
}

// Stores one comparison of a pair in the open batch, replacing an earlier row for the same pair.
// Unlike a file record it does not count toward BatchMostFiles, so its batch is committed by a
// later file write, Flush, the committer or the destructor.
void TResultsDatabase::Write(const TComparisonRecord& r) {
    std::lock_guard hold(Lock);
    if (!CommitFailure.empty())
        throw TDatabaseError(CommitFailure);
    BeginBatch();
    TStatement& row =
        Statement("INSERT OR REPLACE INTO comparisons VALUES(" + Placeholders(21) + ")");
    int at = 1;
    row.Text(at++, r.PathA);
    row.Text(at++, r.PathB);
    row.Text(at++, r.Status);
    row.Maybe(at++, r.Reason.empty() ? std::nullopt : std::optional(r.Reason));
    row.Maybe(at++, r.OffsetFrames);
    row.Maybe(at++, r.OffsetSeconds);
    for (const auto& count : {r.OverlapFrames, r.FramesOnlyInA, r.FramesOnlyInB, r.DifferingSamples,
                              r.FirstDifferingFrame, r.LastDifferingFrame})
        row.Maybe(at++, count);
    // A non-finite level is stored as NULL, through Maybe and Real.
    for (const auto& level : {r.MaxDifferenceDbfs, r.DifferenceRmsDbfs, r.NullDepthDb, r.GainDb})
        row.Maybe(at++, level);
    row.Maybe(at++, r.PolarityInverted);
    row.Maybe(at++, r.ChannelsSwapped);
    for (const auto& count : {r.Regions, r.ChunkDifferences, r.MetadataDifferences})
        row.Maybe(at++, count);
    row.Step();
}
