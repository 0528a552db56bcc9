/*
 * Runs the demo command: reads the options, creates a new database at the output path, loads the
 * ERP schema, fills one month of a seeded random company, then checks and counts the rows. Filling
 * uses three committed transactions that share one generator, so a seed reproduces the same rows.
 * A failure while loading or filling deletes the file. Any exception ends as kErro; a failed check
 * ends as kConferenciaFalhou, after the counts are printed.
 */
#include "ComandoDemo.h"

#include <fmt/format.h>

#include <chrono>
#include <exception>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "Aleatorio.h"
#include "Conferencia.h"
#include "Contexto.h"
#include "Entradas.h"
#include "EsquemaErp.h"
#include "Itens.h"
#include "OpcoesDemo.h"
#include "Participantes.h"
#include "Saidas.h"
#include "TabelasReferencia.h"
#include "db/SqlScript.h"
#include "support/Codificacao.h"

namespace sped::demo {

namespace {

// Our texts are Windows-1252; the terminal is UTF-8.
void Escrever(std::ostream& os, std::string_view texto) { os << Cp1252ParaUtf8(texto); }

// The period is the whole calendar month of the options: for February of a leap year fim is the
// 29th, otherwise the 28th.
Empresa EmpresaDoPeriodo(const OpcoesDemo& o) {
    using namespace std::chrono;
    Empresa e;
    const year_month ym{year{o.ano}, month{o.mes}};
    e.inicio = sys_days{ym / 1};
    e.fim = sys_days{ym / last};
    return e;
}

// Fills the database in three transactions: registrations, outgoing invoices,
// incoming documents.
void Preencher(db::Connection& con, const OpcoesDemo& o, Empresa& empresa) {
    // Seeded once and passed through all three transactions, so the draws continue across them;
    // reordering these steps, or the generators inside them, changes every later row for the same
    // seed.
    Aleatorio rnd(o.semente);
    {
        auto tx = con.begin();
        Contexto ctx{con, tx, rnd, empresa};
        Participantes participantes(ctx, o.notas);
        participantes.gerarFiliais();
        TabelasReferencia(ctx).gerar();
        participantes.gerar();
        Itens(ctx, o.notas, o.produtos).gerar();
        tx.commit();
    }
    {
        auto tx = con.begin();
        Contexto ctx{con, tx, rnd, empresa};
        Saidas(ctx, o.notas).gerar();
        tx.commit();
    }
    {
        auto tx = con.begin();
        Contexto ctx{con, tx, rnd, empresa};
        Entradas(ctx, o.notas).gerar();
        tx.commit();
    }
}

}  // namespace

int ComandoDemo::execute() {
    std::string erro;
    const auto opcoes = LerOpcoes(args_, erro);
    if (!opcoes) {
        Escrever(err_, erro + "\n\n" + TextoAjuda());
        return kUsoInvalido;
    }
    if (opcoes->ajuda) {
        Escrever(out_, TextoAjuda());
        return kOk;
    }
    const std::filesystem::path saida = std::filesystem::absolute(opcoes->saida);
    const auto inicio = std::chrono::steady_clock::now();
    try {
        // An existing file is refused unless --substituir was given; if it was, the file is
        // removed so create starts from nothing.
        if (std::filesystem::exists(saida)) {
            if (!opcoes->substituir) {
                Escrever(err_,
                         fmt::format("O arquivo \"{}\" já existe; use --substituir para recriá-lo.\n", saida.string()));
                return kUsoInvalido;
            }
            std::filesystem::remove(saida);
        }
        db::ConnectionSettings settings;
        settings.location = saida.string();
        // A demonstration database: speed matters more than surviving a
        // power cut while it is filled.
        settings.forcedWrites = false;
        // Held in an optional so the catch below can close the connection before deleting its
        // file.
        std::optional<db::Connection> con(db::Connection::create(settings));
        Empresa empresa = EmpresaDoPeriodo(*opcoes);
        try {
            db::ExecutarScript(*con, EsquemaErp());
            Preencher(*con, *opcoes, empresa);
        } catch (...) {
            // A half-filled database is of no use: it goes.
            con.reset();
            std::error_code ec;
            // The error_code form keeps a failed removal from throwing over the original
            // exception, which is rethrown and reported by the outer catch as kErro.
            std::filesystem::remove(saida, ec);
            throw;
        }
        // From here on the database is kept, even if checking or counting throws.
        Conferencia conferencia(*con);
        const auto falhas = conferencia.executar();
        Escrever(out_, fmt::format("Banco criado: {}\n\n{:<28}{:>12}\n", saida.string(), "Tabela", "Registros"));
        for (const auto& [tabela, qtde] : conferencia.contagens()) {
            Escrever(out_, fmt::format("{:<28}{:>12}\n", tabela, qtde));
        }
        const double segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
        Escrever(out_, fmt::format("\nTempo: {:.1f} s\n", segundos));
        if (!falhas.empty()) {
            Escrever(err_, "Conferência falhou:\n");
            for (const auto& f : falhas) Escrever(err_, "  " + f + "\n");
            return kConferenciaFalhou;
        }
        Escrever(out_, "Conferência: todos os códigos existem nos cadastros.\n");
        return kOk;
    } catch (const std::exception& e) {
        Escrever(err_, fmt::format("Erro: {}\n", e.what()));
        return kErro;
    }
}

}  // namespace sped::demo
