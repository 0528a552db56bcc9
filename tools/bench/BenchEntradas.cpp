/*
 * Times a plain read of the period's incoming documents and their lines against a full generation
 * run with only incoming documents on. execute reads the options and makes a temporary folder with
 * the demo database in it. It reads once to warm the cache, then times a second read and runs the
 * generation. It counts the file's C100, C170 and M100/M105 lines and times the store writing as
 * many lines. Last it prints the ratio of the generation's time to read plus write, and the folder
 * is removed whether or not an exception was caught.
 */
#include "BenchEntradas.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include <fmt/format.h>

#include "RodadaDemo.h"
#include "db/Database.h"

namespace sped::bench {

namespace {

namespace fs = std::filesystem;

// Branch 1, entry dates between the two bound parameters, and no NFS or CTRS document type. The
// explicit IS NULL branch is needed because <> against a NULL type is not true, so documents
// without a type would otherwise drop out.
constexpr const char* kCondicoes =
    "where NE.FILIAL_NE=1 and NE.ENTRADA_NE>=:DATA_INI and NE.ENTRADA_NE<=:DATA_FIM "
    "and (((NE.TPDOC_NE <> 'NFS') AND (NE.TPDOC_NE <> 'CTRS')) OR (NE.TPDOC_NE IS NULL)) ";

// The period's documents with their lines of both tables, one statement each.
std::int64_t LeituraSimples(const fs::path& banco, std::int64_t& bytes) {
    db::ConnectionSettings s;
    s.location = banco.string();
    auto con = db::Connection::open(s);
    auto tx = con.begin(true);
    // Reset on each call, so after the second call bytes holds only the measured read's text and
    // not the warm-up's as well.
    bytes = 0;
    // {0} is the joined table's alias and {1} its column suffix; with both "EMP" the first
    // condition reads EMP.FILIAL_EMP = NE.FILIAL_NE.
    const std::string chave =
        " on {0}.FILIAL_{1} = NE.FILIAL_NE and {0}.FORNEC_{1} = NE.FORNEC_NE and {0}.DOCTO_{1} = "
        "NE.DOCTO_NE and {0}.SERIE_{1} = NE.SERIE_NE ";
    // A left join, so a document with no ENTRADAMP line still comes back once; the row count is
    // added to the ENTRADAPROD statement's count below.
    std::int64_t linhas = LerMarco(
        con, tx,
        "select NE.*, EMP.* from NOTAENT NE left join ENTRADAMP EMP" + fmt::format(fmt::runtime(chave), "EMP", "EMP") +
            kCondicoes + "order by NE.FILIAL_NE, NE.ENTRADA_NE, NE.DOCTO_NE, EMP.ITEM_EMP, EMP.TAMANHO_EMP",
        bytes);
    linhas += LerMarco(con, tx,
                       "select EP.* from NOTAENT NE inner join ENTRADAPROD EP" +
                           fmt::format(fmt::runtime(chave), "EP", "EP") + kCondicoes +
                           "order by NE.FILIAL_NE, NE.ENTRADA_NE, NE.DOCTO_NE, EP.ITEM_EP",
                       bytes);
    return linhas;
}

}  // namespace

int TBenchEntradas::execute(const std::vector<std::string>& args) {
    const auto opcoes = LerOpcoesDemo(args, "entradas");
    if (!opcoes) return 2;
    const auto temporaria = CriarPastaTemporaria("sped-bench-entradas");
    if (!temporaria) return 1;
    const fs::path& pasta = *temporaria;
    int resultado = 0;
    try {
        const fs::path banco = BancoDemo(*opcoes, pasta, "notas");
        // A first read, not measured, so both sides find the file in the cache.
        std::int64_t bytes = 0;
        LeituraSimples(banco, bytes);

        const auto t0 = Relogio::now();
        const std::int64_t linhasLidas = LeituraSimples(banco, bytes);
        const double leitura = Segundos(Relogio::now() - t0).count();

        // Outgoing documents off and incoming on, matching the rows the timed read covered.
        const Filho run = GerarMarco(pasta, banco, {"GERAR_SAIDAS=N", "GERAR_ENTRADAS=S"});
        const auto linhas = LinhasArquivo(ArquivoMarco(pasta));
        std::int64_t c100 = 0, c170 = 0, m100 = 0;
        for (const auto& l : linhas) {
            // starts_with yields a bool that adds as 0 or 1; M100 and M105 lines go into one
            // count.
            c100 += l.starts_with("|C100|");
            c170 += l.starts_with("|C170|");
            m100 += l.starts_with("|M100|") || l.starts_with("|M105|");
        }

        // The store's own write of as many lines, on the same database.
        const double escrita = EscritaDoArmazem(banco, linhas).parede;

        const double referencia = leitura + escrita;
        std::printf("entradas declaradas: C100 %lld, C170 %lld, M100/M105 %lld; linhas do arquivo %zu\n",
                    static_cast<long long>(c100), static_cast<long long>(c170), static_cast<long long>(m100),
                    linhas.size());
        std::printf("leitura simples de NOTAENT+ENTRADAMP+ENTRADAPROD (%lld linhas, %.1f MB de texto): %.2f s\n",
                    static_cast<long long>(linhasLidas), static_cast<double>(bytes) / 1e6, leitura);
        std::printf("escrita do armazem de %zu linhas: %.2f s\n", linhas.size(), escrita);
        std::printf("referencia (leitura + escrita): %.2f s\n", referencia);
        std::printf("geracao completa pela linha de comando: %.2f s (saida %d), memoria maxima %.0f MB\n", run.segundos,
                    run.status, static_cast<double>(run.picoKb) / 1024.0);
        // Above 1 means the generation took longer than reading the rows plus storing its lines;
        // the printed target is 1.5.
        std::printf("razao geracao / referencia: %.2f (meta: ate 1,5)\n", run.segundos / referencia);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "erro: %s\n", e.what());
        resultado = 1;
    }
    // The error_code overload keeps a failed removal from throwing, and this runs after the catch,
    // so the folder also goes when an error was reported.
    std::error_code ec;
    fs::remove_all(pasta, ec);
    return resultado;
}

}  // namespace sped::bench
