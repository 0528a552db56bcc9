/*
 * Wraps one fb::Session per Connection. open, create and attachAgain each open a new session, and
 * begin and beginSnapshot start transactions that keep a raw pointer to it, so the Connection must
 * outlive its transactions. executeImmediate runs one statement in a transaction of its own and
 * commits it. cancel and clearCancel act on the attachment with a status object of their own.
 */
#include "db/Impl.h"

namespace sped::db {

using namespace Firebird;

Connection::Connection(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Connection::Connection(Connection&&) noexcept = default;
Connection& Connection::operator=(Connection&&) noexcept = default;
Connection::~Connection() = default;

Connection Connection::open(const ConnectionSettings& settings) {
    auto impl = std::make_unique<Impl>();
    // Passing no page size attaches to an existing database; create passes one.
    impl->session = fb::Session::open(settings, std::nullopt);
    return Connection(std::move(impl));
}

Connection Connection::create(const ConnectionSettings& settings, int pageSize) {
    auto impl = std::make_unique<Impl>();
    impl->session = fb::Session::open(settings, pageSize);
    return Connection(std::move(impl));
}

Connection Connection::attachAgain() const {
    auto impl = std::make_unique<Impl>();
    // Reuses this session's settings, giving a second, separate attachment to the same database.
    impl->session = fb::Session::open(impl_->session->settings(), std::nullopt);
    return Connection(std::move(impl));
}

Transaction Connection::begin(bool readOnly) {
    auto impl = std::make_unique<Transaction::Impl>();
    impl->session = impl_->session.get();
    impl->tra = impl_->session->startTransaction(readOnly);
    return Transaction(std::move(impl));
}

Transaction Connection::beginSnapshot() {
    auto impl = std::make_unique<Transaction::Impl>();
    impl->session = impl_->session.get();
    impl->tra = impl_->session->startTransaction(true, true);
    return Transaction(std::move(impl));
}

const std::string& Connection::location() const { return impl_->session->location(); }

bool Connection::isRemote() const { return impl_->session->remote(); }

void Connection::executeImmediate(std::string_view sql) {
    Transaction tx = begin();
    fb::Session& s = *impl_->session;
    const std::string text(sql);
    // Dialect 3; the transaction is taken from the local Transaction object.
    s.attachment()->execute(s.st(), tx.impl_->get(), 0, text.c_str(), 3, nullptr, nullptr, nullptr, nullptr);
    // A failed execute throws here, so the commit is skipped.
    s.check(text);
    tx.commit();
}

void Connection::cancel() {
    // A status of its own: the connection's belongs to the thread that runs it.
    fb::Status status;
    impl_->session->attachment()->cancelOperation(status.get(), fb_cancel_raise);
}

void Connection::clearCancel() {
    // Disabling drops a pending request; enabling lets later ones through.
    fb::Status status;
    IAttachment* att = impl_->session->attachment();
    // The order matters: disabling first discards a cancel already raised, then enabling lets
    // later cancels work.
    att->cancelOperation(status.get(), fb_cancel_disable);
    att->cancelOperation(status.get(), fb_cancel_enable);
}

}  // namespace sped::db
