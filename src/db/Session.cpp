/*
 * Opens and closes one Firebird attachment and serves the other db sources with transactions and
 * the attachment's character set. Session::open decides from the location whether it names a
 * server or a local file, builds the attachment parameters to match, then attaches or creates.
 * Every engine call reports into the session's single status object, which check() turns into a
 * DbError. A read-only transaction for preparing statements and the character set id are both
 * created on first use and kept until the destructor commits the transaction and detaches.
 */
#include "db/Session.h"

#include <fmt/format.h>

namespace sped::db::fb {

using namespace Firebird;

// Examples: "srv:/db/a.fdb" has host "srv" with no slash, so it is remote; "srv/3050:/db/a.fdb"
// has one slash, so it is remote; "C:\db\a.fdb" has its colon at position 1, so it is local;
// "./x:y" starts with a dot, so it is local.
bool isRemoteLocation(std::string_view location) {
    if (location.starts_with("inet") && location.find("://") != std::string_view::npos) return true;
    if (location.starts_with("\\\\")) return true;
    const auto colon = location.find(':');
    // A colon before position 2 can only follow a one-letter drive, so the location is treated as
    // a local path.
    if (colon == std::string_view::npos || colon < 2) return false;
    const std::string_view host = location.substr(0, colon);
    if (host.front() == '/' || host.front() == '.' || host.find('\\') != std::string_view::npos) return false;
    // When there is no slash at all, find and rfind both give npos and compare equal. Two or more
    // slashes make the host part a path instead of "host/port".
    return host.find('/') == host.rfind('/');  // at most the one before the port
}

namespace {

// Builds the attachment parameters. Empty user/password leave ISC_USER and
// ISC_PASSWORD to the client library, which reads them itself.
Owned<IXpbBuilder> makeDpb(Status& status, const ConnectionSettings& s, bool remote, std::optional<int> pageSize) {
    // If the builder could not be made, the caller sees the failed status and never reads this
    // builder.
    Owned<IXpbBuilder> dpb(util()->getXpbBuilder(status.get(), IXpbBuilder::DPB, nullptr, 0));
    if (status.failed()) return dpb;
    auto* st = status.get();
    if (!s.user.empty()) dpb->insertString(st, isc_dpb_user_name, s.user.c_str());
    if (!s.password.empty()) dpb->insertString(st, isc_dpb_password, s.password.c_str());
    if (!s.role.empty()) dpb->insertString(st, isc_dpb_sql_role_name, s.role.c_str());
    if (!s.charset.empty()) dpb->insertString(st, isc_dpb_lc_ctype, s.charset.c_str());
    // A file path must not fall through to a local server: embedded engine only.
    if (!remote) dpb->insertString(st, isc_dpb_config, "Providers=Engine12");
    // These items are only sent on creation: page size, a WIN1252 default character set and
    // dialect 3.
    if (pageSize) {
        dpb->insertInt(st, isc_dpb_page_size, *pageSize);
        dpb->insertString(st, isc_dpb_set_db_charset, "WIN1252");
        dpb->insertInt(st, isc_dpb_sql_dialect, 3);
        if (!s.forcedWrites) dpb->insertInt(st, isc_dpb_force_write, 0);
    }
    return dpb;
}

}  // namespace

std::unique_ptr<Session> Session::open(const ConnectionSettings& settings, std::optional<int> createPageSize) {
    auto s = std::make_unique<Session>();
    s->location_ = settings.location;
    s->settings_ = settings;
    s->remote_ = isRemoteLocation(settings.location);
    // The verb in the error message depends on whether this call creates or attaches.
    const char* what = createPageSize ? "criar" : "abrir";
    if (settings.location.empty())
        throw DbError(fmt::format("Não foi possível {} o banco de dados: local não informado", what));

    auto dpb = makeDpb(s->status_, settings, s->remote_, createPageSize);
    Ref<IProvider> provider(master()->getDispatcher());
    if (!s->status_.failed()) {
        auto* st = s->st();
        const unsigned len = dpb->getBufferLength(st);
        const unsigned char* buf = dpb->getBuffer(st);
        s->att_ = createPageSize ? provider->createDatabase(st, settings.location.c_str(), len, buf)
                                 : provider->attachDatabase(st, settings.location.c_str(), len, buf);
    }
    // A null attachment with a clean status is also treated as a failure, so a Session is only
    // ever returned with a live attachment.
    if (s->status_.failed() || !s->att_) {
        throw DbError(fmt::format("Não foi possível {} o banco de dados \"{}\": {}", what, settings.location,
                                  s->status_.message()),
                      {}, settings.location);
    }
    return s;
}

// The prepare transaction is committed before the detach, because the attachment must outlive its
// transactions. On a failed commit or detach the interface is released explicitly, so the
// destructor never throws.
Session::~Session() {
    if (prepareTx_) {
        prepareTx_->commit(st());
        if (status_.failed()) prepareTx_->release();
    }
    if (att_) {
        att_->detach(st());
        if (status_.failed()) att_->release();
    }
}

void Session::fail(const std::string& statement) { throw error(statement); }

DbError Session::error(const std::string& statement) const { return DbError(status_.message(), statement, location_); }

// Example: readOnly=true with snapshot=false gives the tags read, read_committed, rec_version and
// wait. The returned transaction belongs to the caller, who must commit or roll it back.
ITransaction* Session::startTransaction(bool readOnly, bool snapshot) {
    Owned<IXpbBuilder> tpb(util()->getXpbBuilder(st(), IXpbBuilder::TPB, nullptr, 0));
    check();
    tpb->insertTag(st(), readOnly ? isc_tpb_read : isc_tpb_write);
    if (snapshot) {
        tpb->insertTag(st(), isc_tpb_concurrency);
    } else {
        tpb->insertTag(st(), isc_tpb_read_committed);
        tpb->insertTag(st(), isc_tpb_rec_version);
    }
    tpb->insertTag(st(), isc_tpb_wait);
    check();
    ITransaction* tra = att_->startTransaction(st(), tpb->getBufferLength(st()), tpb->getBuffer(st()));
    check();
    return tra;
}

ITransaction* Session::prepareTransaction() {
    if (!prepareTx_) prepareTx_ = startTransaction(true);
    return prepareTx_;
}

// The id is found by preparing a query whose only column is a text cast. The engine reports that
// column in the attachment's character set. The result is cached in charset_, so the probe runs at
// most once per session.
unsigned Session::charsetId() {
    if (!charset_) {
        static const std::string probe = "select cast('' as varchar(1)) from rdb$database";
        Ref<IStatement> stmt(att_->prepare(st(), prepareTransaction(), 0, probe.c_str(), 3,
                                           IStatement::PREPARE_PREFETCH_OUTPUT_PARAMETERS));
        check(probe);
        Ref<IMessageMetadata> meta(stmt->getOutputMetadata(st()));
        check(probe);
        charset_ = meta->getCharSet(st(), 0);
        check(probe);
    }
    return *charset_;
}

}  // namespace sped::db::fb
