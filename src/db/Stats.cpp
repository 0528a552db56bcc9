/*
 * Counts prepares, executions, rows and time for each SQL text, shared by every statement with the
 * same text. Recording happens only while enabled: entryFor then hands out an Entry that lives
 * until the program ends, and returns null otherwise. Reading a snapshot and resetting both take
 * the mutex; the counters themselves are atomics updated without it.
 */
#include "db/Stats.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include "db/Database.h"

namespace sped::db {

namespace {

std::atomic<bool> enabled{false};
std::mutex mutex;
// Entries are never removed while the program runs (a statement may hold
// one), only zeroed by a reset.
std::map<std::string, std::unique_ptr<stats::Entry>, std::less<>>& entries() {
    // std::less<> allows lookup with other string types without building a std::string first.
    static std::map<std::string, std::unique_ptr<stats::Entry>, std::less<>> m;
    return m;
}

}  // namespace

stats::Entry* stats::entryFor(const std::string& sql) {
    // A statement prepared while statistics are off keeps a null entry and records nothing, even
    // after they are switched on.
    if (!enabled.load(std::memory_order_relaxed)) return nullptr;
    const std::lock_guard lock(mutex);
    auto& e = entries()[sql];
    if (!e) e = std::make_unique<Entry>();
    return e.get();
}

void enableStatementStats(bool on) { enabled.store(on); }

bool statementStatsEnabled() { return enabled.load(); }

std::vector<StatementStats> statementStats() {
    std::vector<StatementStats> out;
    {
        const std::lock_guard lock(mutex);
        for (const auto& [sql, e] : entries()) {
            StatementStats s;
            s.sql = sql;
            s.prepares = e->prepares.load();
            s.executions = e->executions.load();
            s.rows = e->rows.load();
            s.seconds = static_cast<double>(e->nanos.load()) / 1e9;
            // Entries with no prepares or executions, such as those zeroed by a reset, are left
            // out of the snapshot.
            if (s.prepares + s.executions > 0) out.push_back(std::move(s));
        }
    }
    // The slowest statements come first. Ties keep the map's order, which is alphabetical by SQL
    // text.
    std::stable_sort(out.begin(), out.end(),
                     [](const StatementStats& a, const StatementStats& b) { return a.seconds > b.seconds; });
    return out;
}

void resetStatementStats() {
    const std::lock_guard lock(mutex);
    for (auto& [sql, e] : entries()) {
        e->prepares = 0;
        e->executions = 0;
        e->rows = 0;
        e->nanos = 0;
    }
}

}  // namespace sped::db
