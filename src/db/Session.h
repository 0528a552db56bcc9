#pragma once
// One attachment to a database and what the other db sources need of it.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "db/Database.h"
#include "db/FbApi.h"

namespace sped::db::fb {

// "host:path", "host/port:path" and "inet://..." name a server; anything else
// (including a Windows drive letter "C:\...") is a file for the embedded engine.
bool isRemoteLocation(std::string_view location);

class Session {
public:
    // Attaches, or creates the database first when createPageSize is given.
    static std::unique_ptr<Session> open(const ConnectionSettings& settings, std::optional<int> createPageSize);
    Session() = default;
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    Firebird::IAttachment* attachment() const { return att_; }
    const std::string& location() const { return location_; }
    bool remote() const { return remote_; }
    // What it attached with, to attach once more the same way.
    const ConnectionSettings& settings() const { return settings_; }
    Status& status() { return status_; }
    Firebird::CheckStatusWrapper* st() { return status_.get(); }

    // Throws a DbError with the engine's message, the statement and the location.
    [[noreturn]] void fail(const std::string& statement = {});
    DbError error(const std::string& statement = {}) const;
    void check(const std::string& statement = {}) {
        if (status_.failed()) fail(statement);
    }

    // Read committed by default; a snapshot sees the database as it was when
    // the transaction started, whatever others commit meanwhile.
    Firebird::ITransaction* startTransaction(bool readOnly, bool snapshot = false);
    // Statements are prepared inside a transaction; this read-only read-committed
    // one lives as long as the attachment and holds back no garbage collection.
    Firebird::ITransaction* prepareTransaction();
    // The character set id of the attachment, as the engine reports text in it.
    unsigned charsetId();

private:
    Firebird::IAttachment* att_ = nullptr;
    Firebird::ITransaction* prepareTx_ = nullptr;
    std::optional<unsigned> charset_;
    std::string location_;
    ConnectionSettings settings_;
    bool remote_ = false;
    Status status_;
};

}  // namespace sped::db::fb
