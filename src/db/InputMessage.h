#pragma once
// The input message of a prepared statement. The engine describes each
// parameter; the message we send may use another type for it and the engine
// converts: text and text BLOBs travel as VARCHAR sized to the values (a BLOB
// too large for the message is written through IBlob instead), exact numerics
// as BIGINT with the parameter's scale, strings for non-text parameters as
// VARCHAR that the engine parses.
#include <string>
#include <string_view>
#include <vector>

#include "db/Database.h"
#include "db/FbApi.h"
#include "db/Session.h"

namespace sped::db {

struct ParamSlot {
    unsigned type = 0;
    int subType = 0;
    unsigned length = 0;
    int scale = 0;
    unsigned charset = 0;
    bool operator==(const ParamSlot&) const = default;
};

class InputMessage {
public:
    InputMessage(fb::Session& session, Firebird::IMessageMetadata* declared);

    std::size_t count() const { return declared_.size(); }
    // Lays out and fills the message for these values. `labels` name the
    // parameters in errors; `sql` goes into them.
    void bind(const std::vector<Value>& values, Firebird::ITransaction* tra, const std::vector<std::string>& labels,
              const std::string& sql);
    Firebird::IMessageMetadata* metadata() const { return meta_.get(); }
    unsigned char* buffer() { return buffer_.data(); }

    // Upper bounds of one message and of one VARCHAR in it.
    static constexpr unsigned kMessageBudget = 60000;
    static constexpr unsigned kMaxVarchar = 32765;

private:
    ParamSlot initialSlot(const ParamSlot& declared) const;
    ParamSlot choose(std::size_t i, const Value& v, std::string_view& text, std::string& scratch,
                     const std::vector<std::string>& labels, const std::string& sql);
    void fitBudget();
    void relayout(const std::string& sql);
    void fill(std::size_t i, const Value& v, std::string_view text, Firebird::ITransaction* tra,
              const std::vector<std::string>& labels, const std::string& sql);
    void writeBlob(std::string_view text, ISC_QUAD* id, Firebird::ITransaction* tra, const std::string& sql);
    [[noreturn]] void conversionError(std::size_t i, const Value& v, const std::vector<std::string>& labels,
                                      const std::string& sql) const;

    fb::Session& session_;
    fb::Ref<Firebird::IMessageMetadata> declaredMeta_;
    std::vector<ParamSlot> declared_;
    std::vector<ParamSlot> current_;  // the layout of meta_
    std::vector<ParamSlot> wanted_;
    std::vector<std::string_view> texts_;
    std::vector<std::string> scratch_;
    std::vector<unsigned> offsets_, nullOffsets_;
    fb::Ref<Firebird::IMessageMetadata> meta_;
    std::vector<unsigned char> buffer_;
};

}  // namespace sped::db
