/*
 * Scans a statement once, left to right, copying it into NamedParameters::sql and replacing each
 * ":NAME" with "?" while recording the positional index each name takes. Quoted strings, q-strings
 * and comments are copied as whole tokens, so markers inside them are neither counted nor
 * rewritten. Plain "?" markers are counted too, so named and unnamed parameters share one
 * numbering.
 */
#include "db/NamedParameters.h"

#include <cctype>

namespace sped::db {

namespace {

bool nameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool namePart(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }
char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

char closingOf(char open) {
    switch (open) {
        case '(':
            return ')';
        case '[':
            return ']';
        case '{':
            return '}';
        case '<':
            return '>';
        // Any other delimiter closes itself, as in q'!text!'.
        default:
            return open;
    }
}

// End (one past) of the token that starts at i, for tokens copied untouched.
std::size_t skipQuoted(std::string_view s, std::size_t i) {
    const char quote = s[i];
    for (std::size_t j = i + 1; j < s.size(); ++j) {
        if (s[j] != quote) continue;
        // A doubled quote, as in 'it''s', stays inside the literal. An unterminated literal runs
        // to the end of the text.
        if (j + 1 < s.size() && s[j + 1] == quote) {
            ++j;  // doubled quote inside the literal
            continue;
        }
        return j + 1;
    }
    return s.size();
}

std::size_t skipQString(std::string_view s, std::size_t i) {
    // q'<open> ... <close>'
    const char close = closingOf(s[i + 2]);
    // The search starts after q, the quote and the opening delimiter. In q'{a}' the '}' is found
    // and the end falls just past the closing quote.
    for (std::size_t j = i + 3; j + 1 < s.size(); ++j) {
        if (s[j] == close && s[j + 1] == '\'') return j + 2;
    }
    return s.size();
}

std::size_t skipComment(std::string_view s, std::size_t i) {
    if (s[i] == '-') {
        const auto end = s.find('\n', i);
        // A line comment ends before its newline, so the newline is copied as an ordinary
        // character.
        return end == std::string_view::npos ? s.size() : end;
    }
    const auto end = s.find("*/", i + 2);
    return end == std::string_view::npos ? s.size() : end + 2;
}

bool isQString(std::string_view s, std::size_t i) {
    // A preceding name character makes the q the end of an identifier, as in seq'x', and not the
    // start of a q-string.
    return (s[i] == 'q' || s[i] == 'Q') && i + 2 < s.size() && s[i + 1] == '\'' && (i == 0 || !namePart(s[i - 1]));
}

}  // namespace

std::size_t NamedParameters::find(std::string_view name) const {
    for (std::size_t k = 0; k < names.size(); ++k) {
        const std::string& n = names[k];
        if (n.size() != name.size()) continue;
        bool same = true;
        // Stored names are already upper case, so only the argument is folded.
        for (std::size_t j = 0; j < n.size() && same; ++j) same = n[j] == upper(name[j]);
        if (same) return k;
    }
    return names.size();
}

NamedParameters parseNamedParameters(std::string_view s) {
    NamedParameters out;
    out.sql.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        std::size_t end = i;
        if (c == '\'' || c == '"') {
            end = skipQuoted(s, i);
        } else if (isQString(s, i)) {
            end = skipQString(s, i);
        } else if ((c == '-' && i + 1 < s.size() && s[i + 1] == '-') ||
                   (c == '/' && i + 1 < s.size() && s[i + 1] == '*')) {
            end = skipComment(s, i);
        } else if (c == '?') {
            // The "?" is counted here and copied by the general step below.
            ++out.positions;
        } else if (c == ':' && i + 1 < s.size() && nameStart(s[i + 1])) {
            // In "a = :id or b = ? or c = :Id" the result is "a = ? or b = ? or c = ?", with names
            // {"ID"}, where {{0, 2}} and positions 3.
            std::size_t j = i + 1;
            std::string name;
            while (j < s.size() && namePart(s[j])) name += upper(s[j++]);
            std::size_t k = out.find(name);
            if (k == out.names.size()) {
                out.names.push_back(name);
                out.where.emplace_back();
            }
            out.where[k].push_back(out.positions++);
            out.sql += '?';
            i = j;
            // Skips the copy step, since the "?" is already written.
            continue;
        }
        if (end > i) {
            out.sql.append(s.substr(i, end - i));
            i = end;
        } else {
            out.sql += c;
            ++i;
        }
    }
    return out;
}

}  // namespace sped::db
