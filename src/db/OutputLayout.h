#pragma once
// The output message of a statement as the cursor reads it. BLOB columns may
// travel as VARCHAR inside the message (the engine converts, and a server sends
// the text with the row instead of one round trip per BLOB); a value longer
// than that VARCHAR makes the fetch fail, and the cursor then falls back to the
// native layout, where BLOBs are read through IBlob.
#include <string>
#include <vector>

#include "db/FbApi.h"
#include "db/Session.h"

namespace sped::db {

struct OutColumn {
    std::string name;   // alias, as the select list shows it
    std::string field;  // underlying column, when there is one
    unsigned type = 0;
    int subType = 0;
    int scale = 0;
    unsigned length = 0;
    unsigned offset = 0;
    unsigned nullOffset = 0;
    bool blobAsText = false;  // a BLOB carried as VARCHAR
};

struct OutputLayout {
    fb::Ref<Firebird::IMessageMetadata> meta;
    std::vector<OutColumn> columns;
    unsigned length = 0;
    bool blobsAsText = false;  // some column is a BLOB carried as VARCHAR

    // blobsAsText: carry BLOBs as VARCHAR, sized to share what the message
    // budget leaves (at most kBlobText bytes each).
    static OutputLayout build(fb::Session& session, Firebird::IMessageMetadata* declared, bool blobsAsText,
                              const std::string& sql);
    static constexpr unsigned kBlobText = 8192;
};

}  // namespace sped::db
