/*
 * Splits SQL script text into statements the way isql does and runs them on an open Connection.
 * Leitor walks the text, tracking the line and skipping comments and quoted texts. On top of it,
 * SepararInstrucoes cuts statements at the current terminator and applies SET TERM, and
 * Classificar sorts each statement by its first words. ExecutarScript keeps one lazily started
 * transaction for plain DML and queries; it commits that transaction before any other kind of
 * statement runs immediately. CriarBancoDeScripts creates the database with 8192-byte pages and
 * runs each file in order, removing a local database file when anything fails.
 */
#include "db/SqlScript.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace sped::db {

namespace {

constexpr int kTamanhoPagina = 8192;

bool Espaco(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

bool CaracterePalavra(char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '_' || c == '$';
}

std::string Maiusculas(std::string_view s) {
    std::string r(s);
    std::transform(r.begin(), r.end(), r.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return r;
}

std::string_view SemEspacosFinais(std::string_view s) {
    while (!s.empty() && Espaco(s.back())) s.remove_suffix(1);
    return s;
}

// Walks a script keeping the current line; knows comments and quoted texts.
class Leitor {
public:
    explicit Leitor(std::string_view texto) : s_(texto) {}

    // em() compares from the current position; at the end of the text it never matches a non-empty
    // string.
    bool fim() const { return i_ >= s_.size(); }
    std::size_t posicao() const { return i_; }
    int linha() const { return linha_; }
    bool em(std::string_view t) const { return s_.compare(i_, t.size(), t) == 0; }

    // Every step over a newline advances linha_, so line numbers stay right however far the reader
    // jumps. The reader stops at the end of the text even if n asks for more.
    void avancar(std::size_t n = 1) {
        for (std::size_t k = 0; k < n && i_ < s_.size(); ++k, ++i_) {
            if (s_[i_] == '\n') ++linha_;
        }
    }

    // Skips a comment or a quoted text starting here; false when there is none.
    bool pularComentarioOuTexto() {
        // The newline itself is left unread, so the caller's whitespace skipping consumes it and
        // counts the line.
        if (em("--")) {
            while (!fim() && s_[i_] != '\n') avancar();
            return true;
        }
        if (em("/*")) {
            const int inicio = linha_;
            avancar(2);
            while (!fim() && !em("*/")) avancar();
            // The error names the line where the comment opened, which was saved before the scan
            // moved on.
            if (fim()) throw DbError(fmt::format("Comentário aberto na linha {} do script não foi fechado.", inicio));
            avancar(2);
            return true;
        }
        if (!fim() && (s_[i_] == '\'' || s_[i_] == '"')) {
            const char aspa = s_[i_];
            const int inicio = linha_;
            avancar();
            for (;;) {
                if (fim())
                    throw DbError(
                        fmt::format("Texto entre aspas aberto na linha {} do script não foi fechado.", inicio));
                if (s_[i_] == aspa) {
                    avancar();
                    // Example: in 'it''s' the first closing quote is followed by another, so both
                    // are stepped over and the scan goes on to the real closing quote.
                    if (!fim() && s_[i_] == aspa) {  // doubled quote inside the text
                        avancar();
                        continue;
                    }
                    return true;
                }
                avancar();
            }
        }
        return false;
    }

    // Only comments are skipped here, not quoted texts: a quote that begins a statement belongs to
    // it.
    void pularEspacosEComentarios() {
        while (!fim()) {
            if (Espaco(s_[i_])) {
                avancar();
            } else if (em("--") || em("/*")) {
                pularComentarioOuTexto();
            } else {
                break;
            }
        }
    }

    std::string_view trecho(std::size_t de, std::size_t ate) const { return s_.substr(de, ate - de); }

private:
    std::string_view s_;
    std::size_t i_ = 0;
    int linha_ = 1;
};

// The first `n` words of a statement in capitals, comments skipped. A word is a
// run of letters, digits, "_" and "$"; any other character is a word by itself.
std::vector<std::string> PrimeirasPalavras(std::string_view texto, std::size_t n) {
    std::vector<std::string> palavras;
    Leitor l(texto);
    while (palavras.size() < n) {
        l.pularEspacosEComentarios();
        if (l.fim()) break;
        const std::size_t inicio = l.posicao();
        if (!CaracterePalavra(texto[inicio])) {
            // Collection stops at a quoted text, so a literal is never taken for a keyword.
            if (texto[inicio] == '\'' || texto[inicio] == '"') break;
            l.avancar();
        } else {
            while (!l.fim() && CaracterePalavra(texto[l.posicao()])) l.avancar();
        }
        // Example: "-- note\ninsert into t" with n=2 gives INSERT and INTO. "set term ^" with n=3
        // gives SET, TERM and ^, because ^ is a one-character word.
        palavras.push_back(Maiusculas(l.trecho(inicio, l.posicao())));
    }
    return palavras;
}

// True when ":" occurs outside comments and quoted texts: the statement refers
// to variables or parameters and must not go through named-parameter handling.
bool TemDoisPontos(std::string_view texto) {
    Leitor l(texto);
    while (!l.fim()) {
        // Colons inside comments or quotes do not count, so a literal such as '12:30' keeps a
        // statement out of the named-parameter path.
        if (l.pularComentarioOuTexto()) continue;
        if (texto[l.posicao()] == ':') return true;
        l.avancar();
    }
    return false;
}

// "SET TERM x" (or "SET TERMINATOR x") gives x; anything else gives nothing.
std::optional<std::string> NovoTerminador(std::string_view texto) {
    const auto palavras = PrimeirasPalavras(texto, 2);
    if (palavras.size() < 2 || palavras[0] != "SET" || (palavras[1] != "TERM" && palavras[1] != "TERMINATOR")) {
        return std::nullopt;
    }
    // The first two words are skipped again on the raw text, so that the terminator keeps its
    // original characters and is not uppercased.
    Leitor l(texto);
    for (int palavra = 0; palavra < 2; ++palavra) {
        l.pularEspacosEComentarios();
        while (!l.fim() && CaracterePalavra(texto[l.posicao()])) l.avancar();
    }
    // Example: the statement "SET TERM ^" (its ";" already cut off) leaves "^". Later, "SET TERM ;
    // ^" arrives as "SET TERM ;" and gives ";" back.
    std::string_view resto = texto.substr(l.posicao());
    while (!resto.empty() && Espaco(resto.front())) resto.remove_prefix(1);
    resto = SemEspacosFinais(resto);
    // An empty terminator would match everywhere, and one containing blanks could never be found,
    // so both are rejected.
    if (resto.empty() || std::any_of(resto.begin(), resto.end(), Espaco)) {
        throw DbError(fmt::format("Terminador inválido em \"{}\".", texto));
    }
    return std::string(resto);
}

enum class Tipo { Dml, Consulta, Imediato, Commit, Rollback, Exit, Quit, Ignorado, Recusado };

// isql settings that mean nothing to a connection of ours (blank-separated,
// with a blank at both ends).
constexpr std::string_view kAjustesIsql =
    " AUTODDL AUTO BAIL BLOB BLOBDISPLAY COUNT ECHO HEADING LIST MAXROWS NAMES PER_TABLE_STATS PLAN PLANONLY "
    "ROWCOUNT STATS STAT TIME TRANSACTION SQLDA_DISPLAY WARNINGS WNG WIDTH KEEP_TRAN_PARAMS EXEC_PATHS_DISPLAY ";

Tipo Classificar(const InstrucaoScript& instrucao, std::string& motivo) {
    const auto p = PrimeirasPalavras(instrucao.texto, 3);
    const auto palavra = [&p](std::size_t i) { return i < p.size() ? p[i] : std::string(); };
    const std::string& primeira = palavra(0);

    // Example: "SET SQL DIALECT 3" is ignored, while "SET SQL DIALECT 1" is refused. A bare "SET"
    // is ignored.
    if (primeira == "SET") {
        if (palavra(1) == "SQL" && palavra(2) == "DIALECT") {
            const auto d = PrimeirasPalavras(instrucao.texto, 4);
            if (d.size() == 4 && d[3] == "3") return Tipo::Ignorado;
            motivo = "só o dialeto SQL 3 é aceito";
            return Tipo::Recusado;
        }
        // The blanks around the word make this a whole-word match: " NAMES " is found, but "
        // STATISTICS " is not, even though " STAT" appears in the list.
        const std::string segunda = " " + palavra(1) + " ";
        if (palavra(1).empty() || kAjustesIsql.find(segunda) != std::string_view::npos) return Tipo::Ignorado;
        return Tipo::Imediato;  // SET GENERATOR, SET STATISTICS ...
    }
    if (primeira == "COMMIT") return Tipo::Commit;
    if (primeira == "ROLLBACK") return Tipo::Rollback;
    if (primeira == "EXIT") return Tipo::Exit;
    if (primeira == "QUIT") return Tipo::Quit;
    if (primeira == "SHOW" || primeira == "HELP") return Tipo::Ignorado;
    if (primeira == "CONNECT" || primeira == "INPUT" || primeira == "OUTPUT" || primeira == "SHELL" ||
        ((primeira == "CREATE" || primeira == "DROP") && (palavra(1) == "DATABASE" || palavra(1) == "SCHEMA"))) {
        motivo = "o script roda sobre a conexão já aberta";
        return Tipo::Recusado;
    }
    const bool dml = primeira == "INSERT" || primeira == "UPDATE" || primeira == "DELETE" || primeira == "MERGE";
    // DML or a query that contains a colon falls through to Imediato, so it runs by itself through
    // executeImmediate instead of as a prepared Statement.
    if (dml && !TemDoisPontos(instrucao.texto)) return Tipo::Dml;
    if ((primeira == "SELECT" || primeira == "WITH") && !TemDoisPontos(instrucao.texto)) return Tipo::Consulta;
    return Tipo::Imediato;
}

// The optional location is carried into the DbError together with the statement text.
DbError ErroNaInstrucao(const InstrucaoScript& instrucao, std::string_view mensagem, std::string local = {}) {
    return DbError(fmt::format("Erro no comando da linha {} do script: {}", instrucao.linha, mensagem), instrucao.texto,
                   std::move(local));
}

std::string LerArquivo(const std::filesystem::path& caminho) {
    // Binary mode keeps the bytes exactly as stored, with no newline translation, as the
    // connection's character set requires.
    std::ifstream in(caminho, std::ios::binary);
    if (!in) throw std::runtime_error(fmt::format("Não foi possível abrir o script \"{}\".", caminho.string()));
    std::ostringstream conteudo;
    conteudo << in.rdbuf();
    if (in.bad()) throw std::runtime_error(fmt::format("Erro ao ler o script \"{}\".", caminho.string()));
    return std::move(conteudo).str();
}

}  // namespace

std::vector<InstrucaoScript> SepararInstrucoes(std::string_view script) {
    std::vector<InstrucaoScript> instrucoes;
    std::string terminador = ";";
    Leitor l(script);
    // Each round starts past blanks and comments, so a statement's text and its recorded line
    // begin at its first real character.
    for (;;) {
        l.pularEspacosEComentarios();
        if (l.fim()) break;
        const std::size_t inicio = l.posicao();
        const int linha = l.linha();
        bool terminou = false;
        while (!l.fim()) {
            // Comments and quoted texts are checked before the terminator, so a ";" inside them
            // never ends a statement.
            if (l.pularComentarioOuTexto()) continue;
            if (l.em(terminador)) {
                terminou = true;
                break;
            }
            l.avancar();
        }
        const std::string_view texto = SemEspacosFinais(l.trecho(inicio, l.posicao()));
        // The terminator is consumed only when it was found; at the end of the text there is
        // nothing to skip.
        if (terminou) l.avancar(terminador.size());
        // An empty text, as in ";;", yields no statement.
        if (texto.empty()) continue;
        // A SET TERM statement changes how the following text is cut and is not returned.
        if (auto novo = NovoTerminador(texto)) {
            terminador = std::move(*novo);
            continue;
        }
        instrucoes.push_back({std::string(texto), linha});
    }
    return instrucoes;
}

void ExecutarScript(Connection& con, std::string_view scriptText) {
    std::optional<Transaction> tx;
    // Commits the pending DML transaction, if any, and forgets it, so the next DML starts a fresh
    // one.
    const auto confirmar = [&tx] {
        if (tx) {
            tx->commit();
            tx.reset();
        }
    };
    for (const auto& instrucao : SepararInstrucoes(scriptText)) {
        std::string motivo;
        const Tipo tipo = Classificar(instrucao, motivo);
        // The refusal is raised before this statement runs. Any DML still pending is rolled back
        // when tx is destroyed during unwinding.
        if (tipo == Tipo::Recusado) {
            throw ErroNaInstrucao(instrucao, fmt::format("comando não aceito ({}).", motivo), con.location());
        }
        try {
            switch (tipo) {
                case Tipo::Ignorado:
                case Tipo::Recusado:
                    break;
                case Tipo::Commit:
                    confirmar();
                    break;
                case Tipo::Rollback:
                    tx.reset();  // the destructor rolls back
                    break;
                case Tipo::Exit:
                    confirmar();
                    return;
                case Tipo::Quit:
                    // QUIT leaves without committing, so pending DML is rolled back when tx goes
                    // out of scope.
                    return;
                case Tipo::Dml:
                case Tipo::Consulta: {
                    if (!tx) tx.emplace(con.begin());
                    Statement st(con, instrucao.texto);
                    if (tipo == Tipo::Consulta) {
                        // The rows are read to the end and discarded; running the query is all the
                        // script needs.
                        auto cursor = st.open(*tx);
                        while (cursor.next()) {
                        }
                    } else {
                        st.execute(*tx);
                    }
                    break;
                }
                case Tipo::Imediato:
                    // Pending DML first: the statement runs in a transaction of
                    // its own and must see those rows (and not wait on them).
                    confirmar();
                    con.executeImmediate(instrucao.texto);
                    break;
            }
        } catch (const DbError& e) {
            // Every engine error is rethrown with the script line added, and the pending
            // transaction is again rolled back by its destructor.
            throw ErroNaInstrucao(instrucao, e.what(), e.location());
        }
    }
    confirmar();
}

Connection CriarBancoDeScripts(const ConnectionSettings& settings, std::vector<std::filesystem::path> scripts) {
    // The connection is held in an optional so it can be closed before its file is deleted.
    std::optional<Connection> con(Connection::create(settings, kTamanhoPagina));
    try {
        for (const auto& caminho : scripts) {
            const std::string texto = LerArquivo(caminho);
            try {
                ExecutarScript(*con, texto);
            } catch (const DbError& e) {
                // The script's path is put in front of the message; the statement text and
                // location are kept.
                throw DbError(fmt::format("{}: {}", caminho.string(), e.what()), e.statement(), e.location());
            }
        }
    } catch (...) {
        // A half-built database is of no use, and its file would make the next
        // attempt fail: a local one is removed.
        const bool local = !con->isRemote();
        con.reset();
        if (local) {
            std::error_code ec;
            // A removal failure is ignored through ec, so the original error is the one that
            // propagates.
            std::filesystem::remove(settings.location, ec);
        }
        throw;
    }
    return std::move(*con);
}

}  // namespace sped::db
