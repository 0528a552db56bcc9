/*
 * Wraps a Firebird transaction interface held by Impl, where a null tra marks a transaction that
 * has ended and makes get() throw. commit and rollback clear tra once the session's check returns,
 * while commitRetaining keeps it. Destroying or move-assigning over an active transaction rolls it
 * back, and releases the interface itself when that rollback fails.
 */
#include "db/Impl.h"

namespace sped::db {

Firebird::ITransaction* Transaction::Impl::get() const {
    if (!tra) throw DbError("A transação já foi encerrada", {}, session->location());
    return tra;
}

Transaction::Transaction(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Transaction::Transaction(Transaction&&) noexcept = default;

// The current transaction is rolled back before the other's Impl is taken, so an open one is never
// dropped while still running.
Transaction& Transaction::operator=(Transaction&& other) noexcept {
    if (this != &other) {
        if (active()) {
            fb::Status status;
            impl_->tra->rollback(status.get());
            if (status.failed()) impl_->tra->release();
        }
        impl_ = std::move(other.impl_);
    }
    return *this;
}

Transaction::~Transaction() {
    if (!active()) return;
    fb::Status status;
    impl_->tra->rollback(status.get());  // releases the interface when it succeeds
    if (status.failed()) impl_->tra->release();
}

bool Transaction::active() const { return impl_ && impl_->tra; }

void Transaction::commit() {
    fb::Session& s = *impl_->session;
    impl_->get()->commit(s.st());
    s.check("commit");
    // Cleared only after check returns, so if check throws, the transaction stays active and the
    // destructor rolls it back.
    impl_->tra = nullptr;
}

void Transaction::commitRetaining() {
    fb::Session& s = *impl_->session;
    impl_->get()->commitRetaining(s.st());
    s.check("commit retaining");
}

void Transaction::rollback() {
    fb::Session& s = *impl_->session;
    impl_->get()->rollback(s.st());
    s.check("rollback");
    impl_->tra = nullptr;
}

}  // namespace sped::db
