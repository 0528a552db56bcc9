/*
 * Times one whole command-line generation of the demo company's outgoing invoices against a
 * reference made of two in-process parts: one joined read of NOTASAI and ITENSNS under the same
 * filter, and the register store writing as many lines as the generation wrote. The database comes
 * from BancoDemo, the read goes through LerMarco and the child run through GerarMarco. All files
 * sit in a temporary folder that execute removes at the end. Each part reports wall and CPU time,
 * and the last line gives generation divided by reference.
 */
#include "BenchSaidas.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include <fmt/format.h>

#include "RodadaDemo.h"
#include "db/Database.h"

namespace sped::bench {

namespace {

namespace fs = std::filesystem;

// Keeps branch 1 rows whose emission date lies between :DATA_INI and :DATA_FIM, narrowed further
// by CFOP, note type and document species; LerMarco binds both dates.
constexpr const char* kCondicoes =
    "where NS.FILIAL_NS=1 and NS.EMISSAO_NS>=:DATA_INI and NS.EMISSAO_NS<=:DATA_FIM "
    "and ((CFOP_NS>='5000') or (CFOP_NS is null) or (CFOP_NS<'4000' and TPNOTA_NS in ('C', 'N'))) "
    "and ((ESPECIE_DOC_NS <> 'NFE') or (ESPECIE_DOC_NS is null) or (ESPECIE_DOC_NS = 'NFE' and NUM_PROTOC_NFE_NS <> "
    "'')) and ((ESPECIE_DOC_NS <> 'NFS') OR (ESPECIE_DOC_NS IS NULL)) ";

// The columns the run reads of each invoice and each line, with one statement.
std::int64_t LeituraSimples(const fs::path& banco, std::int64_t& bytes) {
    db::ConnectionSettings s;
    s.location = banco.string();
    auto con = db::Connection::open(s);
    auto tx = con.begin(true);
    // Reset here so each call reports the text size of its own read and not a running sum.
    bytes = 0;
    // Returns the number of joined rows, one per invoice line, not the number of invoices.
    return LerMarco(con, tx,
                    std::string("select NS.*, I.* from NOTASAI NS inner join ITENSNS I on I.FILIAL_SA = NS.FILIAL_NS "
                                "and I.DOCTO_SA = NS.DOCTO_NS and I.SERIE_SA = NS.SERIE_NS ") +
                        kCondicoes + "order by NS.FILIAL_NS, NS.EMISSAO_NS, NS.DOCTO_NS, NS.SERIE_NS, I.ITEM_SA",
                    bytes);
}

}  // namespace

int TBenchSaidas::execute(const std::vector<std::string>& args) {
    const auto opcoes = LerOpcoesDemo(args, "saidas");
    // Exit code 2 means a bad command line; 1 below means no temporary folder or a failure inside
    // the run.
    if (!opcoes) return 2;
    const auto temporaria = CriarPastaTemporaria("sped-bench-saidas");
    if (!temporaria) return 1;
    const fs::path& pasta = *temporaria;
    int resultado = 0;
    try {
        const fs::path banco = BancoDemo(*opcoes, pasta, "notas de saida");
        // A first read, not measured, so both sides find the file in the cache.
        std::int64_t bytes = 0;
        LeituraSimples(banco, bytes);

        const auto t0 = Relogio::now();
        const double c0 = CpuProcesso();
        const std::int64_t linhasLidas = LeituraSimples(banco, bytes);
        const double leitura = Segundos(Relogio::now() - t0).count();
        const double cpuLeitura = CpuProcesso() - c0;

        const Filho run = GerarMarco(pasta, banco, {"GERAR_ENTRADAS=N"});
        const auto linhas = LinhasArquivo(ArquivoMarco(pasta));
        std::int64_t c100 = 0, c170 = 0;
        for (const auto& l : linhas) {
            c100 += l.starts_with("|C100|");
            // A bool adds as 0 or 1, so these count the lines that start with each register code.
            c170 += l.starts_with("|C170|");
        }

        // The store's own write of as many lines, on the same database.
        const Tempo armazem = EscritaDoArmazem(banco, linhas);
        const double escrita = armazem.parede, cpuEscrita = armazem.cpu;

        // Wall and CPU time side by side: on a shared machine the wall time
        // also measures the neighbours.
        const double referencia = leitura + escrita, cpuReferencia = cpuLeitura + cpuEscrita;
        std::printf("notas na selecao: C100 %lld, C170 %lld; linhas do arquivo %zu\n", static_cast<long long>(c100),
                    static_cast<long long>(c170), linhas.size());
        std::printf("leitura simples de NOTASAI+ITENSNS (%lld linhas, %.1f MB de texto): %.2f s (CPU %.2f s)\n",
                    static_cast<long long>(linhasLidas), static_cast<double>(bytes) / 1e6, leitura, cpuLeitura);
        std::printf("escrita do armazem de %zu linhas: %.2f s (CPU %.2f s)\n", linhas.size(), escrita, cpuEscrita);
        std::printf("referencia (leitura + escrita): %.2f s (CPU %.2f s)\n", referencia, cpuReferencia);
        std::printf("geracao completa pela linha de comando: %.2f s (CPU %.2f s, saida %d), memoria maxima %.0f MB\n",
                    run.segundos, run.cpu, run.status, static_cast<double>(run.picoKb) / 1024.0);
        // A ratio above the stated goal of 1.5 means the generation costs more than half again the
        // read plus the write.
        std::printf("razao geracao / referencia: %.2f (CPU %.2f) (meta: ate 1,5)\n", run.segundos / referencia,
                    run.cpu / cpuReferencia);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "erro: %s\n", e.what());
        resultado = 1;
    }
    // The error code swallows any removal failure, and because this follows the catch the folder
    // is removed after errors too.
    std::error_code ec;
    fs::remove_all(pasta, ec);
    return resultado;
}

}  // namespace sped::bench
