/*
 * Compares a full generation run on the demo company with two references measured on the same
 * database: the engine's count(*) over each document family's selection, and a bare prepared
 * insert of the file's lines. TBenchGeracao::execute warms the cache with an unmeasured scan and
 * runs the generation. It then times both references and prints the ratios and the peak memory per
 * line. With detail on, it starts this same program again as "geracao-detalhe", handled by
 * TGeracaoDetalhada, which generates in its own process with statement statistics on; that output
 * is captured to a file and echoed.
 */
#include "BenchGeracao.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <fmt/format.h>

#include "RodadaDemo.h"
#include "app/DPrinc.h"
#include "app/Geracao.h"
#include "app/Inicializacao.h"
#include "app/Parametros.h"
#include "db/Database.h"
#include "support/Datas.h"

namespace sped::bench {

namespace {

namespace fs = std::filesystem;

// ru_maxrss is the peak resident size of this process so far, printed here as kilobytes, so a
// later mark never shows less than an earlier one.
long PicoMemoriaKb() {
    rusage uso{};
    ::getrusage(RUSAGE_SELF, &uso);
    return uso.ru_maxrss;
}

// The declared establishment with its two branches, as scripts/demo runs it.
const std::vector<std::string> kAjustesFiliais = {"FILIAL_2=2", "FILIAL_3=3", "COD_RECEITA_M205=691201",
                                                  "COD_RECEITA_M605=585601"};

// A label for the printout plus the count(*) statement that is timed for it.
struct Familia {
    const char* nome;
    std::string sql;
};

// count(*) over each family's selection joined to its lines, with the
// conditions the readers use.
std::vector<Familia> Familias(const std::string& filiais) {
    // Outgoing selection: the IN list comes from the caller, e.g. "1, 2, 3". The CFOP and
    // ESPECIE_DOC tests compare text, and each has an IS NULL branch so rows with no value stay
    // in. An NFE row also needs a non-empty protocol.
    const std::string saidas =
        "where NS.FILIAL_NS in (" + filiais +
        ") and NS.EMISSAO_NS>=:DATA_INI and NS.EMISSAO_NS<=:DATA_FIM "
        "and ((CFOP_NS>='5000') or (CFOP_NS is null) or (CFOP_NS<'4000' and TPNOTA_NS in ('C', 'N'))) "
        "and ((ESPECIE_DOC_NS <> 'NFE') or (ESPECIE_DOC_NS is null) or (ESPECIE_DOC_NS = 'NFE' and "
        "NUM_PROTOC_NFE_NS <> '')) and ((ESPECIE_DOC_NS <> 'NFS') OR (ESPECIE_DOC_NS IS NULL))";
    // The same incoming conditions as the readers, over the given branch list.
    const std::string entradas = "where NE.FILIAL_NE in (" + filiais +
                                 ") and NE.ENTRADA_NE>=:DATA_INI and NE.ENTRADA_NE<=:DATA_FIM "
                                 "and (((NE.TPDOC_NE <> 'NFS') AND (NE.TPDOC_NE <> 'CTRS')) OR (NE.TPDOC_NE IS NULL))";
    // Only {0} is used, for both the alias and the column suffix, so one argument gives e.g.
    // EP.FILIAL_EP = NE.FILIAL_NE.
    const std::string chave =
        " on {0}.FILIAL_{0} = NE.FILIAL_NE and {0}.FORNEC_{0} = NE.FORNEC_NE and {0}.DOCTO_{0} = NE.DOCTO_NE and "
        "{0}.SERIE_{0} = NE.SERIE_NE ";
    // Three families: the ENTRADAMP one left joins, so a document without lines still counts once,
    // while the other two inner join.
    return {
        {"notas de saida e itens",
         "select count(*) from NOTASAI NS inner join ITENSNS I on I.FILIAL_SA = NS.FILIAL_NS and I.DOCTO_SA = "
         "NS.DOCTO_NS and I.SERIE_SA = NS.SERIE_NS " +
             saidas},
        {"notas de entrada e itens (ENTRADAMP)", "select count(*) from NOTAENT NE left join ENTRADAMP EMP" +
                                                     fmt::format(fmt::runtime(chave), "EMP") + entradas},
        {"itens de produto das entradas (ENTRADAPROD)", "select count(*) from NOTAENT NE inner join ENTRADAPROD EP" +
                                                            fmt::format(fmt::runtime(chave), "EP") + entradas},
    };
}

db::Connection Abrir(const fs::path& banco) {
    db::ConnectionSettings s;
    s.location = banco.string();
    return db::Connection::open(s);
}

// The engine's own scan of each family; the total time.
Tempo Varredura(const fs::path& banco, const std::vector<Familia>& familias, bool mostrar) {
    // All families are counted on one connection and transaction; each gets its own wall and
    // process CPU time, which are added into the total.
    auto con = Abrir(banco);
    auto tx = con.begin(true);
    Tempo total;
    for (const Familia& f : familias) {
        const auto t0 = Relogio::now();
        const double c0 = CpuProcesso();
        db::Statement st(con, f.sql);
        // The March 2024 period, with the end at 23:59:59 so the whole last day is inside;
        // TGeracaoDetalhada sets the same days.
        st.set("DATA_INI", FazerDataHora(FazerDia(2024, 3, 1)))
            .set("DATA_FIM", FazerDataHora(FazerDia(2024, 3, 31), 23, 59, 59));
        auto c = st.open(tx);
        // A count(*) returns one row; 0 is kept if the cursor yields none.
        const std::int64_t n = c.next() ? c.getInt(0) : 0;
        c.close();
        const double parede = Segundos(Relogio::now() - t0).count(), cpu = CpuProcesso() - c0;
        total.parede += parede;
        total.cpu += cpu;
        if (mostrar)
            std::printf("  varredura %-45s %8lld linhas %6.2f s (CPU %.2f s)\n", f.nome, (long long)n, parede, cpu);
    }
    return total;
}

// A prepared insert of every line of the file into SPED_EFD in one
// transaction, then the rows are deleted again.
Tempo InsercaoSimples(const fs::path& banco, const std::vector<std::string>& linhas) {
    // The clock starts before the transaction begins and stops after the commit, so the deletion
    // afterwards is not in the measured time.
    auto con = Abrir(banco);
    const DataHora agora = FazerDataHora(FazerDia(2024, 4, 1));
    const auto t0 = Relogio::now();
    const double c0 = CpuProcesso();
    auto tx = con.begin();
    // Every row gets the same key, so one delete by that key removes them all afterwards; ORDEM_SE
    // counts up from 1.
    const std::int64_t chave = -7;
    db::Statement ins(con,
                      "insert into SPED_EFD (CHAVE_SE, ORDEM_SE, COD_REG_SE, CONTEUDO_SE, CHAVE_AGRUP_SE, "
                      "DATA_GERACAO_SE) values (?, ?, ?, ?, ?, ?)");
    std::int64_t ordem = 0;
    for (const auto& l : linhas) {
        // std::size_t{0} picks the positional overload, since a bare 0 is also a null pointer
        // constant and could match a name-taking one. COD_REG_SE is the four characters after the
        // leading '|', e.g. "C100" from "|C100|...".
        ins.set(std::size_t{0}, chave)
            .set(1, ++ordem)
            .set(2, l.substr(1, 4))
            .set(3, l)
            .set(4, std::string())
            .set(5, agora);
        ins.execute(tx);
    }
    tx.commit();
    Tempo t;
    t.parede = Segundos(Relogio::now() - t0).count();
    t.cpu = CpuProcesso() - c0;
    // The delete runs in its own committed transaction, so the database holds no benchmark rows
    // when later steps of this run use it.
    auto limpa = con.begin();
    db::Statement del(con, "delete from SPED_EFD where CHAVE_SE=:CHAVE");
    del.set("CHAVE", chave).execute(limpa);
    limpa.commit();
    return t;
}

// Builds the child's --banco and --pasta arguments and, with branches on, adds one --set pair per
// kAjustesFiliais entry.
std::vector<std::string> ArgumentosGeracao(const fs::path& banco, const fs::path& pasta, bool filiais) {
    std::vector<std::string> a = {"--banco", banco.string(), "--pasta", pasta.string()};
    if (filiais)
        for (const auto& s : kAjustesFiliais) {
            a.push_back("--set");
            a.push_back(s);
        }
    return a;
}

}  // namespace

int TBenchGeracao::execute(const std::vector<std::string>& args) {
    OpcoesDemo opcoes;
    bool filiais = true, detalhe = true;
    // An unknown option, or a value option at the end of the list, prints the usage and returns 2.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--notas" && i + 1 < args.size())
            opcoes.notas = std::stoll(args[++i]);
        else if (args[i] == "--banco" && i + 1 < args.size())
            opcoes.banco = args[++i];
        else if (args[i] == "--sem-filiais")
            filiais = false;
        else if (args[i] == "--sem-detalhe")
            detalhe = false;
        else {
            std::fprintf(stderr,
                         "uso: sped-efd-bench geracao [--notas N] [--banco PATH] [--sem-filiais] "
                         "[--sem-detalhe]\n");
            return 2;
        }
    }
    const auto temporaria = CriarPastaTemporaria("sped-bench-geracao");
    if (!temporaria) return 1;
    const fs::path& pasta = *temporaria;
    int resultado = 0;
    try {
        const fs::path banco = BancoDemo(opcoes, pasta, "notas");
        // Branch 1 alone, or branches 1 to 3 when the branch settings are also passed to the run
        // below, so both sides cover the same branches.
        const auto familias = Familias(filiais ? "1, 2, 3" : "1");
        Varredura(banco, familias, false);  // not measured: the file into the cache

        const Filho run = GerarMarco(pasta, banco, filiais ? kAjustesFiliais : std::vector<std::string>{});
        const auto linhas = LinhasArquivo(ArquivoMarco(pasta));

        std::printf("varredura do motor (count(*) de cada familia):\n");
        // Timed after the generation has run, on the same database file.
        const Tempo varredura = Varredura(banco, familias, true);
        const Tempo insercao = InsercaoSimples(banco, linhas);
        const double referencia = varredura.parede + insercao.parede;
        const double cpuReferencia = varredura.cpu + insercao.cpu;
        // Peak memory in bytes divided by the file's line count. For example, 512000 kB over
        // 1,000,000 lines gives about 524 bytes per line. An empty file gives 0 rather than a
        // division by zero.
        const double bytesPorLinha =
            linhas.empty() ? 0 : static_cast<double>(run.picoKb) * 1024.0 / static_cast<double>(linhas.size());

        std::printf("linhas do arquivo: %zu%s\n", linhas.size(), filiais ? " (com as filiais 2 e 3)" : "");
        std::printf("%-40s %7.2f s (CPU %.2f s)\n", "varredura do motor:", varredura.parede, varredura.cpu);
        std::printf("%-40s %7.2f s (CPU %.2f s)\n", "insercao simples das linhas:", insercao.parede, insercao.cpu);
        std::printf("%-40s %7.2f s (CPU %.2f s)\n", "referencia (varredura + insercao):", referencia, cpuReferencia);
        std::printf("%-40s %7.2f s (CPU %.2f s, saida %d)\n", "geracao completa (sped-efd generate):", run.segundos,
                    run.cpu, run.status);
        // Above 1 means the generation costs more than the two references together; wall time and
        // CPU are compared separately.
        std::printf("razao geracao / referencia: %.2f (CPU %.2f) (meta: ate 1,5)\n", run.segundos / referencia,
                    run.cpu / cpuReferencia);
        std::printf("memoria maxima: %.0f MB, %.0f bytes por linha do arquivo\n",
                    static_cast<double>(run.picoKb) / 1024.0, bytesPorLinha);

        if (detalhe) {
            const fs::path subpasta = pasta / "detalhe";
            fs::create_directories(subpasta);
            // The detail run is this same program started again under the geracao-detalhe command.
            // Its output goes to detalhe.out in its own subfolder and is printed whole after it
            // ends.
            std::vector<std::string> argv = {Irmao("sped-efd-bench").string(), "geracao-detalhe"};
            for (auto& a : ArgumentosGeracao(banco, subpasta, filiais)) argv.push_back(a);
            const Filho filho = Executar(argv, subpasta / "detalhe.out");
            std::ifstream in(subpasta / "detalhe.out");
            std::printf(
                "\ngeracao com as estatisticas ligadas: %.2f s (CPU %.2f s, saida %d), memoria maxima %.0f MB\n",
                filho.segundos, filho.cpu, filho.status, static_cast<double>(filho.picoKb) / 1024.0);
            std::printf("%s", std::string(std::istreambuf_iterator<char>(in), {}).c_str());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "erro: %s\n", e.what());
        resultado = 1;
    }
    std::error_code ec;
    fs::remove_all(pasta, ec);
    return resultado;
}

// Options are read as name and value pairs: an unknown name skips its value, and a lone word at
// the end is ignored.
int TGeracaoDetalhada::execute(const std::vector<std::string>& args) {
    std::string banco;
    fs::path pasta;
    std::vector<std::string> ajustes;
    for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == "--banco")
            banco = args[i + 1];
        else if (args[i] == "--pasta")
            pasta = args[i + 1];
        else if (args[i] == "--set")
            ajustes.push_back(args[i + 1]);
    }
    if (banco.empty() || pasta.empty()) {
        std::fprintf(stderr, "uso: sped-efd-bench geracao-detalhe --banco PATH --pasta PASTA [--set CAMPO=VALOR]...\n");
        return 2;
    }
    try {
        // Statistics are switched on before the data module is made; resetStatementStats below
        // clears what set-up recorded, so only the generation is counted.
        db::enableStatementStats(true);
        TOpcoesInicio inicio;
        inicio.registroSalvo = pasta / "parametros.json";
        inicio.hoje = Hoje();
        auto dm = CriarDataModule(ConectarPeloAmbiente(banco), inicio);
        TParametros& p = dm->cdsParams;
        // Branch 1 first, with its dependent fields refreshed, then the March 2024 period and an
        // output folder under pasta.
        p.FILIAL = 1;
        AoAlterarFilial(p, dm->cdsFil);
        p.DATA_INI = FazerDia(2024, 3, 1);
        p.DATA_FIM = FazerDia(2024, 3, 31);
        p.DIR_GERACAO = (pasta / "saida").string();
        // Each insert goes to the front, so the five regime settings come before every --set, and
        // a user value for the same field, applied later, wins. Their own order ends reversed:
        // APROP_CRED first and INCID_TRIB last.
        for (const char* regime :
             {"INCID_TRIB=1", "IND_REG_CUM=9", "TIPO_ESCRITURACAO=0", "TIPO_CONTRIB=1", "APROP_CRED=1"})
            ajustes.insert(ajustes.begin(), regime);
        for (const auto& a : ajustes) {
            const auto igual = a.find('=');
            const std::string campo = a.substr(0, igual);
            DefinirCampoTexto(p, campo, a.substr(igual + 1));
            // The field's own name is compared, not the text as typed. After FILIAL or INCID_TRIB
            // is set, AoAlterarFilial or AoAlterarIncidTrib runs at once, so later settings see
            // its effect.
            if (std::string_view(LocalizarCampo(campo)->nome) == "FILIAL") AoAlterarFilial(p, dm->cdsFil);
            if (std::string_view(LocalizarCampo(campo)->nome) == "INCID_TRIB") AoAlterarIncidTrib(p);
        }
        // A validation message becomes an exception, so the run ends with exit code 1 before
        // anything is generated.
        if (auto mensagem = ValidarParametros(p, dm->cdsFil)) throw std::runtime_error(*mensagem);

        // One snapshot per step start; a step's figures are the difference to the next snapshot.
        struct Marca {
            std::string etapa;
            Relogio::time_point parede;
            double cpu;
            long picoKb;                    // peak memory of the process so far
            std::int64_t motor, picoMotor;  // the engine's memory for the database (page cache, sorts), bytes
        };
        std::vector<Marca> marcas;
        // Prepared once and reused in every callback; the monitoring row of stat group 0 gives the
        // engine's current and peak allocation.
        db::Statement memoriaMotor(dm->sqlCon(),
                                   "select MON$MEMORY_ALLOCATED, MON$MAX_MEMORY_ALLOCATED from MON$MEMORY_USAGE "
                                   "where MON$STAT_GROUP = 0");
        // Called at each step's start. Wall time and CPU are read before the memory query, so the
        // query's own cost falls into the step that is starting.
        dm->progresso.SetHandlerEtapa([&](std::string_view etapa) {
            const auto parede = Relogio::now();
            const double cpu = CpuProcesso();
            std::int64_t motor = 0, picoMotor = 0;
            {
                // A short read transaction of its own, which ends with this block before the mark
                // is stored.
                auto tx = dm->sqlCon().begin(true);
                auto c = memoriaMotor.open(tx);
                if (c.next()) {
                    motor = c.getInt(0);
                    picoMotor = c.getInt(1);
                }
            }
            marcas.push_back({std::string(etapa), parede, cpu, PicoMemoriaKb(), motor, picoMotor});
        });
        db::resetStatementStats();
        const auto t0 = Relogio::now();
        const double c0 = CpuProcesso();
        GerarArquivoSped(*dm);
        const double total = Segundos(Relogio::now() - t0).count(), cpuTotal = CpuProcesso() - c0;

        std::printf(
            "etapas da geracao (parede, CPU do processo, que inclui o motor embutido, memoria maxima do processo ao "
            "fim da etapa; memoria do motor para o banco ao fim da etapa e a maxima ate entao):\n");
        // Step i runs from mark i to mark i+1, so the last mark only closes the previous step. The
        // memory columns show mark i+1, the values at the step's end, and >> 20 turns bytes into
        // MB, e.g. 3145728 into 3.
        for (std::size_t i = 0; i + 1 < marcas.size(); ++i) {
            const double s = Segundos(marcas[i + 1].parede - marcas[i].parede).count();
            std::printf("  %-36s %7.2f s %5.1f %%  CPU %7.2f s  %5ld MB  motor %4lld MB (max %4lld MB)\n",
                        marcas[i].etapa.c_str(), s, 100.0 * s / total, marcas[i + 1].cpu - marcas[i].cpu,
                        marcas[i + 1].picoKb / 1024, static_cast<long long>(marcas[i + 1].motor >> 20),
                        static_cast<long long>(marcas[i + 1].picoMotor >> 20));
        }
        std::printf("  %-36s %7.2f s          CPU %7.2f s\n", "total", total, cpuTotal);

        // Engine seconds and executions are summed over all statements, and the seconds are shown
        // as a share of the whole generation.
        const auto estatisticas = db::statementStats();
        double soma = 0;
        std::int64_t execucoes = 0;
        for (const auto& s : estatisticas) {
            soma += s.seconds;
            execucoes += s.executions;
        }
        std::printf("comandos preparados: %zu textos, %lld execucoes, %.2f s no banco (%.1f %% da geracao)\n",
                    estatisticas.size(), static_cast<long long>(execucoes), soma, 100.0 * soma / total);
        std::printf("  %8s %9s %10s %8s  comando\n", "prepar.", "execucoes", "linhas", "s");
        std::size_t mostrados = 0;
        for (const auto& s : estatisticas) {
            // At most 25 statements are listed, in the order statementStats returns them.
            if (++mostrados > 25) break;
            std::string sql = s.sql;
            std::replace(sql.begin(), sql.end(), '\n', ' ');
            // Newlines become spaces and long text is cut to 107 characters plus "...", 110 in
            // all, so each statement stays on one row.
            if (sql.size() > 110) sql = sql.substr(0, 107) + "...";
            std::printf("  %8lld %9lld %10lld %8.2f  %s\n", static_cast<long long>(s.prepares),
                        static_cast<long long>(s.executions), static_cast<long long>(s.rows), s.seconds, sql.c_str());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "erro: %s\n", e.what());
        return 1;
    }
    return 0;
}

}  // namespace sped::bench
