/*
 * Keeps the process-wide Firebird master and util interfaces, each fetched on first use. Status
 * builds on them: it wraps a master-made status in a CheckStatusWrapper, which is then asked
 * whether it holds errors, searched for one error code, and formatted into text. sqlTypeName
 * renders an engine type, scale, subtype and length as SQL text for error messages.
 */
#include "db/FbApi.h"

#include <fmt/format.h>

namespace sped::db::fb {

Firebird::IMaster* master() {
    // A function-local static, so it is initialised on the first call and every later call returns
    // the same pointer.
    static Firebird::IMaster* const m = Firebird::fb_get_master_interface();
    return m;
}

Firebird::IUtil* util() {
    static Firebird::IUtil* const u = master()->getUtilInterface();
    return u;
}

Status::Status() : status_(master()->getStatus()), wrapper_(status_) {}

Status::~Status() { status_->dispose(); }

bool Status::failed() const { return (wrapper_.getState() & Firebird::IStatus::STATE_ERRORS) != 0; }

bool Status::has(ISC_STATUS code) const {
    if (!failed()) return false;
    // The vector is a list of clusters: isc_arg_gds code, isc_arg_string ptr, ...
    const ISC_STATUS* v = wrapper_.getErrors();
    // Each cluster is a tag and one value, except isc_arg_cstring, which carries a length and a
    // pointer; hence the step of three.
    while (v[0] != isc_arg_end) {
        if (v[0] == isc_arg_gds && v[1] == code) return true;
        if (v[0] == isc_arg_cstring) {
            v += 3;
        } else {
            v += 2;
        }
    }
    return false;
}

std::string Status::message() const {
    char buffer[4096];
    buffer[0] = '\0';
    // Passing one byte less than the buffer and then setting the last byte keeps the text
    // NUL-terminated even when it is cut short.
    util()->formatStatus(buffer, sizeof buffer - 1, &wrapper_);
    buffer[sizeof buffer - 1] = '\0';
    std::string text(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

std::string sqlTypeName(unsigned type, int scale, int subType, unsigned length) {
    const char* integer = nullptr;
    int precision = 0;
    switch (type) {
        case SQL_TEXT:
            return fmt::format("CHAR({})", length);
        case SQL_VARYING:
            return fmt::format("VARCHAR({})", length);
        case SQL_SHORT:
            integer = "SMALLINT";
            precision = 4;
            break;
        case SQL_LONG:
            integer = "INTEGER";
            precision = 9;
            break;
        case SQL_INT64:
            integer = "BIGINT";
            precision = 18;
            break;
        case SQL_FLOAT:
            return "FLOAT";
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            return "DOUBLE PRECISION";
        case SQL_TYPE_DATE:
            return "DATE";
        case SQL_TYPE_TIME:
            return "TIME";
        case SQL_TIMESTAMP:
            return "TIMESTAMP";
        case SQL_BLOB:
            return fmt::format("BLOB SUB_TYPE {}", subType);
        case SQL_BOOLEAN:
            return "BOOLEAN";
        case SQL_NULL:
            return "NULL";
        default:
            return fmt::format("tipo {}", type);
    }
    // Exact types with a nonzero scale print as NUMERIC at the type's full digit count: SQL_LONG
    // with scale -2 gives NUMERIC(9, 2).
    if (scale == 0) return integer;
    return fmt::format("NUMERIC({}, {})", precision, -scale);
}

}  // namespace sped::db::fb
