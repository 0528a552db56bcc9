#pragma once
// The statement statistics' counters, shared by the statement and cursor
// sources (Database.h has the public side).
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

namespace sped::db::stats {

struct Entry {
    std::atomic<std::int64_t> prepares{0};
    std::atomic<std::int64_t> executions{0};
    std::atomic<std::int64_t> rows{0};
    std::atomic<std::int64_t> nanos{0};
};

// The counters of a statement text; null while the statistics are off.
Entry* entryFor(const std::string& sql);

// Adds the time of its scope to an entry (nothing for a null one).
class Timer {
public:
    explicit Timer(Entry* e) : entry_(e) {
        if (entry_) start_ = std::chrono::steady_clock::now();
    }
    ~Timer() {
        if (entry_)
            entry_->nanos.fetch_add(
                std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start_).count(),
                std::memory_order_relaxed);
    }
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

private:
    Entry* entry_;
    std::chrono::steady_clock::time_point start_{};
};

inline void count(std::atomic<std::int64_t>& c) { c.fetch_add(1, std::memory_order_relaxed); }

}  // namespace sped::db::stats
