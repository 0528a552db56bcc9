#pragma once
// Internal helpers over the Firebird OO API shared by the db sources.
#include <firebird/Interface.h>

#include <chrono>
#include <memory>
#include <string>

#include "db/Database.h"

namespace sped::db::fb {

Firebird::IMaster* master();
Firebird::IUtil* util();

// One status vector reused across calls: every API call clears it on entry.
class Status {
public:
    Status();
    ~Status();
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;

    Firebird::CheckStatusWrapper* get() { return &wrapper_; }
    bool failed() const;
    bool has(ISC_STATUS code) const;  // anywhere in the error vector
    std::string message() const;      // as IUtil::formatStatus writes it
    void clear() { wrapper_.init(); }

private:
    Firebird::IStatus* status_;
    mutable Firebird::CheckStatusWrapper wrapper_;
};

// "VARCHAR(20)", "NUMERIC(?, 2)", "BLOB SUB_TYPE 1"... for messages.
std::string sqlTypeName(unsigned type, int scale, int subType, unsigned length);

// Reference-counted interfaces are released, disposable ones disposed.
struct Releaser {
    void operator()(Firebird::IReferenceCounted* p) const { p->release(); }
};
struct Disposer {
    void operator()(Firebird::IDisposable* p) const { p->dispose(); }
};
template <class T>
using Ref = std::unique_ptr<T, Releaser>;
template <class T>
using Owned = std::unique_ptr<T, Disposer>;

// ISC_DATE counts days from 1858-11-17; ISC_TIME counts 1/10000 s.
inline constexpr int kIscDateOfUnixEpoch = 40587;

inline ISC_DATE toIscDate(Dia d) { return static_cast<ISC_DATE>(d.time_since_epoch().count() + kIscDateOfUnixEpoch); }
inline Dia fromIscDate(ISC_DATE d) { return Dia{std::chrono::days{d - kIscDateOfUnixEpoch}}; }

inline ISC_TIMESTAMP toIscTimestamp(DataHora t) {
    const Dia day = std::chrono::floor<std::chrono::days>(t);
    const auto ms = (t - day).count();
    return ISC_TIMESTAMP{toIscDate(day), static_cast<ISC_TIME>(ms * 10)};
}
inline DataHora fromIscTimestamp(const ISC_TIMESTAMP& ts) {
    return DataHora{fromIscDate(ts.timestamp_date)} + std::chrono::milliseconds{ts.timestamp_time / 10};
}

}  // namespace sped::db::fb
