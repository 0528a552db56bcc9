/*
 * Builds the output message layout of a prepared statement. When asked, it declares BLOB columns
 * as VARCHAR so that the engine returns their content inline, then reads each column's resulting
 * type, size and offsets into OutColumn records. The engine calls are checked through
 * session.check with the statement text, so errors name the statement.
 */
#include "db/OutputLayout.h"

#include <algorithm>

#include "db/InputMessage.h"

namespace sped::db {

using namespace Firebird;

OutputLayout OutputLayout::build(fb::Session& session, IMessageMetadata* declared, bool blobsAsText,
                                 const std::string& sql) {
    auto* st = session.st();
    OutputLayout out;
    const unsigned n = declared->getCount(st);
    session.check(sql);

    unsigned blobs = 0;
    for (unsigned i = 0; i < n; ++i) blobs += declared->getType(st, i) == SQL_BLOB ? 1 : 0;
    const unsigned native = declared->getMessageLength(st);
    session.check(sql);
    unsigned textLength = 0;
    if (blobsAsText && blobs > 0 && native < InputMessage::kMessageBudget) {
        // The room left in the message budget is shared among the BLOBs, up to kBlobText. With a
        // native length of 20000 and two BLOBs, each gets at most 20000 bytes.
        textLength = std::min(kBlobText, (InputMessage::kMessageBudget - native) / blobs);
        if (textLength < 256) textLength = 0;  // too little room to be worth it
    }

    fb::Ref<IMetadataBuilder> builder(declared->getBuilder(st));
    session.check(sql);
    for (unsigned i = 0; i < n; ++i) {
        if (textLength == 0 || declared->getType(st, i) != SQL_BLOB) continue;
        const bool text = declared->getSubType(st, i) == isc_blob_text;
        builder->setType(st, i, SQL_VARYING);
        builder->setSubType(st, i, 0);
        builder->setLength(st, i, textLength);
        // Text BLOBs take the session's character set; binary ones take octets, so their bytes
        // pass through unconverted.
        builder->setCharSet(st, i, text ? session.charsetId() : 1 /* OCTETS */);
        session.check(sql);
        out.blobsAsText = true;
    }
    // The metadata is rebuilt even when nothing changed, and offsets are read from this new
    // layout, not from the declared one.
    out.meta.reset(builder->getMetadata(st));
    session.check(sql);
    IMessageMetadata* m = out.meta.get();
    out.length = m->getMessageLength(st);
    for (unsigned i = 0; i < n; ++i) {
        OutColumn c;
        c.name = m->getAlias(st, i);
        c.field = m->getField(st, i);
        c.type = m->getType(st, i);
        c.subType = m->getSubType(st, i);
        c.scale = m->getScale(st, i);
        c.length = m->getLength(st, i);
        c.offset = m->getOffset(st, i);
        c.nullOffset = m->getNullOffset(st, i);
        // The declared type is tested here because the new layout reports these columns as
        // SQL_VARYING.
        c.blobAsText = textLength > 0 && declared->getType(st, i) == SQL_BLOB;
        // A column with no alias is named by its field.
        if (c.name.empty()) c.name = c.field;
        out.columns.push_back(std::move(c));
    }
    session.check(sql);
    return out;
}

}  // namespace sped::db
