/*
 * Runs the generate command. It reads the options and opens the database, either from --database
 * or through Parametros.Ini. It loads the saved parameter record and applies on top of it the
 * filial, the month, the output folder and each --set, in that order. Every parameter and
 * destination is checked before generation, so a refusal exits with SAIDA_PARAMETROS having
 * touched nothing. Once GerarArquivoSped returns, the file stays in place: problems are listed
 * briefly, the report is written or an old one is dealt with, and a later failure only turns the
 * exit into SAIDA_COM_ERROS.
 */
#include "cli/ComandoGerar.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <optional>

#include "app/DestinoRelatorio.h"
#include "app/Filiais.h"
#include "app/Geracao.h"
#include "app/Inicializacao.h"
#include "app/PastaSaida.h"
#include "framework/Interrupcao.h"
#include "framework/RelatorioErros.h"
#include "framework/RelatorioTexto.h"
#include "support/Codificacao.h"
#include "support/Datas.h"
#include "support/URotinas.h"

namespace sped::cli {
namespace {

// The options as read. A repeated option overwrites the earlier value, except --set, which keeps
// every pair in the order given.
struct Opcoes {
    std::optional<std::string> banco;
    std::optional<std::string> usuario;
    std::optional<int> filial;
    // The year and the month (1 to 12) of --periodo.
    std::optional<std::pair<int, unsigned>> periodo;
    std::optional<std::string> saida;
    std::vector<std::pair<std::string, std::string>> sets;
    std::optional<std::filesystem::path> relatorio;
    std::optional<std::filesystem::path> ini;
    std::optional<std::filesystem::path> registro;
    bool salvar = false;
};

// Raised for any refused option; execute turns it into SAIDA_PARAMETROS before any database is
// opened.
class ErroOpcao : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Exactly "AAAA-MM": four digits, a hyphen, two digits; nothing around.
std::optional<std::pair<int, unsigned>> LerPeriodo(const std::string& s) {
    // Returns -1 on any non-digit, which the range checks below then refuse.
    auto digitos = [&](std::size_t de, std::size_t n) {
        int v = 0;
        for (std::size_t i = de; i < de + n; ++i) {
            if (s[i] < '0' || s[i] > '9') return -1;
            v = v * 10 + (s[i] - '0');
        }
        return v;
    };
    if (s.size() != 7 || s[4] != '-') return std::nullopt;
    const int ano = digitos(0, 4);
    const int mes = digitos(5, 2);
    // Example: "2024-03" gives {2024, 3}. "1999-12", "2024-13" and "2024-3a" are all refused.
    if (ano < 2000 || mes < 1 || mes > 12) return std::nullopt;
    return std::pair{ano, static_cast<unsigned>(mes)};
}

Opcoes LerOpcoes(const std::vector<std::string>& args) {
    Opcoes o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto valor = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw ErroOpcao(fmt::format("a opção {} precisa de um valor", a));
            // Consumes the next argument, so "--banco --filial" takes "--filial" as the database.
            return args[++i];
        };
        if (a == "--database" || a == "--banco") {
            o.banco = valor();
        } else if (a == "--user" || a == "--usuario") {
            o.usuario = valor();
        } else if (a == "--filial") {
            // Any positive COD_FI (an INTEGER column); digits only.
            const std::string& v = valor();
            std::int64_t n = 0;
            const auto [fim, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
            // from_chars skips no spaces and accepts no '+', so " 5" and "+5" fail. A leading '-'
            // is refused outright, which also catches "-0". Values above the int32 range are
            // refused too, even though they fit in the int64 read.
            if (v.empty() || v.front() == '-' || ec != std::errc{} || fim != v.data() + v.size() || n < 1 ||
                n > std::numeric_limits<std::int32_t>::max())
                throw ErroOpcao(fmt::format("--filial \"{}\" não é um código de filial (1 a 2147483647)", v));
            o.filial = static_cast<int>(n);
        } else if (a == "--periodo") {
            o.periodo = LerPeriodo(valor());
            if (!o.periodo)
                throw ErroOpcao(
                    fmt::format("--periodo \"{}\" não é um mês no formato AAAA-MM (ex.: 2024-03)", args[i]));
        } else if (a == "--saida") {
            o.saida = valor();
            if (o.saida->empty()) throw ErroOpcao("--saida precisa do caminho de uma pasta");
            // The folder must survive a round trip from UTF-8 to Windows-1252 and back unchanged,
            // because the record stores it in that code page.
            if (Cp1252ParaUtf8(Utf8ParaCp1252(*o.saida)) != *o.saida)
                throw ErroOpcao(
                    fmt::format("--saida \"{}\" tem caracteres fora do Windows-1252, que o registro de "
                                "parâmetros não guarda; escolha uma pasta sem eles",
                                *o.saida));
        } else if (a == "--set") {
            const std::string& v = valor();
            auto igual = v.find('=');
            // "=x" is refused, while "CAMPO=" is kept with an empty value.
            if (igual == std::string::npos || igual == 0) throw ErroOpcao("--set espera CAMPO=VALOR");
            const auto* campo = LocalizarCampo(v.substr(0, igual));
            if (campo && std::string_view(campo->nome) == "DIR_GERACAO")
                throw ErroOpcao("a pasta do arquivo é dada por --saida, não por --set DIR_GERACAO");
            o.sets.emplace_back(v.substr(0, igual), v.substr(igual + 1));
        } else if (a == "--relatorio") {
            o.relatorio = valor();
            if (o.relatorio->empty()) throw ErroOpcao("--relatorio precisa do caminho de um arquivo");
        } else if (a == "--ini") {
            o.ini = valor();
        } else if (a == "--parametros") {
            o.registro = valor();
        } else if (a == "--salvar") {
            o.salvar = true;
        } else if (a == "--password" || a == "--senha") {
            // A password option is refused rather than treated as unknown, so the message can
            // point to ISC_PASSWORD.
            throw ErroOpcao("a senha não é aceita na linha de comando: use ISC_PASSWORD");
        } else {
            throw ErroOpcao(fmt::format("opção desconhecida \"{}\"", a));
        }
    }
    // --filial is not required here: without it FILIAL is set to 0, and the parameter check then
    // reports it with the list of filiais.
    if (!o.saida) throw ErroOpcao("falta --saida PASTA (a pasta onde o arquivo é gravado)");
    if (!o.periodo)
        throw ErroOpcao(
            "falta --periodo AAAA-MM: o mês da escrituração (ex.: --periodo 2024-03); a geração cobre o mês inteiro");
    return o;
}

}  // namespace

// terminal_ decides whether the progress line is drawn and erased on err_.
ComandoGerar::ComandoGerar(std::ostream& out, std::ostream& err, bool terminal)
    : out_(out), err_(err), terminal_(terminal) {}

const char* ComandoGerar::Ajuda() {
    return "Uso: sped-efd generate --filial N --periodo AAAA-MM --saida PASTA [opções]\n"
           "\n"
           "Gera o arquivo da EFD-Contribuições de um estabelecimento e de um mês inteiro.\n"
           "Cada opção vale como --opção valor ou --opção=valor.\n"
           "\n"
           "  --database LOCAL    banco do ERP: um caminho abre o arquivo sem servidor;\n"
           "                      host:caminho ou host/porta:caminho vai a um servidor.\n"
           "                      Sem esta opção o banco é achado pelo Parametros.Ini.\n"
           "  --user USUARIO      usuário do banco (padrão: ISC_USER, senão SYSDBA);\n"
           "                      a senha vem de ISC_PASSWORD, nunca da linha de comando.\n"
           "  --ini ARQUIVO       Parametros.Ini a usar (padrão: ao lado do programa).\n"
           "  --filial N          estabelecimento declarado (FILIAL); obrigatória.\n"
           "  --periodo AAAA-MM   mês da escrituração, do primeiro ao último dia;\n"
           "                      obrigatória.\n"
           "  --saida PASTA       pasta onde o arquivo é gravado (DIR_GERACAO).\n"
           "  --set CAMPO=VALOR   qualquer campo do registro de parâmetros, pelo nome\n"
           "                      (ex.: --set INCID_TRIB=1 --set IND_REG_CUM=9\n"
           "                      --set GERAR_ENTRADAS=N); pode repetir. Retificadora:\n"
           "                      --set TIPO_ESCRITURACAO=1 --set NUM_REC_ANTERIOR=recibo.\n"
           "  --relatorio ARQ     relatório de erros (padrão: ao lado do arquivo,\n"
           "                      mesmo nome terminado em _erros.txt); só substitui um\n"
           "                      relatório deste programa, nunca o banco, o registro\n"
           "                      de parâmetros, o arquivo ou a pasta backup.\n"
           "  --parametros ARQ    registro de parâmetros salvo a usar.\n"
           "  --salvar            grava o registro de parâmetros ao final.\n"
           "\n"
           "A execução parte do registro de parâmetros salvo e aplica as opções na ordem.\n"
           "\n"
           "Escolhas que a geração exige (no registro salvo ou com --set):\n"
           "  --set INCID_TRIB=1|2|3      incidência: 1 não-cumulativo, 2 cumulativo,\n"
           "                              3 ambos\n"
           "  --set IND_REG_CUM=9         regime de competência, escrituração detalhada\n"
           "  --set TIPO_ESCRITURACAO=0|1 0 original, 1 retificadora (esta pede\n"
           "                              --set NUM_REC_ANTERIOR=recibo de 41 caracteres)\n"
           "  --set APROP_CRED=1|2        apropriação dos créditos comuns: 1 direta,\n"
           "                              2 rateio proporcional (INCID_TRIB 1 ou 3)\n"
           "  --set TIPO_CONTRIB=1|2      1 alíquota básica, 2 alíquotas específicas\n"
           "  --set COD_RECEITA_M205=NNNNNN --set COD_RECEITA_M605=NNNNNN\n"
           "                              códigos de receita (DCTF) do PIS e da COFINS a\n"
           "                              recolher, seis dígitos (ex.: 691201, 585601)\n"
           "\n"
           "Saída: a última linha é o caminho do arquivo gravado.\n"
           "O arquivo gravado é conferido contra o leiaute oficial; os problemas saem na\n"
           "saída de erros e no relatório, sob título próprio.\n"
           "\n"
           "Códigos de saída: 0 arquivo gravado sem problemas nos dados nem de leiaute\n"
           "(avisos do leiaute podem haver); 3 arquivo gravado com problemas (relatório\n"
           "gravado) ou com uma falha depois de gravado; 2 parâmetros ou destinos\n"
           "recusados antes da geração; 1 outra falha (o arquivo anterior fica como\n"
           "estava); 130 ou 143 interrompida por SIGINT (Ctrl-C) ou SIGTERM, sem arquivo\n"
           "novo.\n";
}

namespace {

// The refusal of a field as the command line says it: the option to use.
std::string RecusaNaLinhaDeComando(const TRecusaParametros& r, const TFiliais& filiais, bool filialDada) {
    // Lists every filial as "COD (NOME)" separated by ", ", or "nenhuma" when the register is
    // empty.
    if (r.campo == "FILIAL") {
        std::string lista;
        for (const TFilial& f : filiais.todas())
            lista += fmt::format("{}{} ({})", lista.empty() ? "" : ", ", f.COD_FI, f.NOME_FI);
        if (lista.empty()) lista = "nenhuma";
        if (!filialDada) return fmt::format("falta --filial N, o estabelecimento declarado; as filiais são: {}", lista);
        return fmt::format("--filial \"{}\" não está no cadastro de filiais; as filiais são: {}", r.valor, lista);
    }
    // The refusal's own message is used when it names no field or no options, or when its options
    // hold a space and so cannot be a single --set value.
    if (r.campo.empty() || r.opcoes.empty() || r.opcoes.find(' ') != std::string::npos) return r.mensagem;
    const std::string uso = fmt::format("use --set {}={}", r.campo, r.opcoes);
    if (r.campo == "IND_REG_CUM" && !r.valor.empty() && r.valor.size() == 1 && r.valor != "9")
        return fmt::format(
            "IND_REG_CUM \"{}\" não é suportado: só a escrituração detalhada pelo regime de competência "
            "é gerada; {}",
            r.valor, uso);
    // Example: an empty TIPO_CONTRIB gives "falta TIPO_CONTRIB: use --set TIPO_CONTRIB=" followed
    // by the refusal's options.
    if (r.valor.empty()) return fmt::format("falta {}: {}", r.campo, uso);
    return fmt::format("{} \"{}\" não é aceito: {}", r.campo, r.valor, uso);
}

// Redraws of the progress line on a terminal: at most this often.
constexpr auto kIntervaloProgresso = std::chrono::milliseconds(100);
// Problems listed on standard error; the rest are in the report.
constexpr std::size_t kProblemasListados = 5;
// One budget shared by layout problems and layout warnings together.
constexpr std::size_t kLeiauteListados = 10;

}  // namespace

int ComandoGerar::execute(const std::vector<std::string>& args) {
    // Every message starts with the program's name; the terminal gets UTF-8.
    auto erro = [&](const std::string& texto) { err_ << "sped-efd: " << Cp1252ParaUtf8(texto) << '\n'; };
    auto interrompida = [&](int sinal) {
        erro(fmt::format("geração interrompida ({}); nenhum arquivo foi gravado e o anterior ficou como estava.",
                         NomeSinal(sinal)));
        // Example: SIGINT (2) exits with 130 and SIGTERM (15) with 143, as the help states.
        return 128 + sinal;
    };
    // Help wins wherever it appears, even as the value of another option, before any other
    // argument is looked at.
    for (const auto& a : args)
        if (a == "--help" || a == "-h") {
            // The help text is treated as Windows-1252 and printed as UTF-8, like every message.
            out_ << Cp1252ParaUtf8(Ajuda());
            return SAIDA_OK;
        }
    Opcoes o;
    try {
        o = LerOpcoes(args);
    } catch (const ErroOpcao& e) {
        erro(e.what());
        return SAIDA_PARAMETROS;
    }
    try {
        // The default Parametros.Ini sits in the program's folder.
        const std::filesystem::path ini = o.ini ? *o.ini : std::filesystem::path(PastaPrograma()) / "Parametros.Ini";
        std::optional<db::Connection> con;
        // With --database the ini file is not read. Without it, the secrets file is looked for
        // next to the ini, or in "." when the ini path is a bare file name.
        if (o.banco) {
            con.emplace(ConectarPeloAmbiente(*o.banco, o.usuario));
        } else {
            const auto p = LerParametrosIni(ini);
            const auto pasta = ini.has_parent_path() ? ini.parent_path() : std::filesystem::path(".");
            con.emplace(ConectarBancoPrincipal(p, CarregarSegredosInstalacao(pasta / ARQUIVO_SEGREDOS)));
        }
        TOpcoesInicio inicio;
        inicio.registroSalvo = o.registro ? *o.registro : ArquivoParametrosPadrao();
        inicio.hoje = Hoje();
        // The connection is moved into the data module; from here on it is reached only through
        // dm->sqlCon().
        auto dm = CriarDataModule(std::move(*con), inicio);
        // A stop asked for also ends a long statement of the run at once.
        const TCancelamento cancelamento([&con = dm->sqlCon()] { con.cancel(); });
        TParametros& p = dm->cdsParams;

        try {
            // The filial, month and folder go in before the sets, so a --set of the same field
            // overrides them.
            if (o.filial) {
                p.FILIAL = *o.filial;
                AoAlterarFilial(p, dm->cdsFil);
            } else {
                // The establishment is said every time, like the month.
                p.FILIAL = 0;
            }
            // The month's first and last days become DATA_INI and DATA_FIM; the run always covers
            // a whole month.
            const auto [inicioMes, fimMes] = MesDe(FazerDia(o.periodo->first, o.periodo->second, 1));
            p.DATA_INI = inicioMes;
            p.DATA_FIM = fimMes;
            // The record keeps text in the core's code page; the terminal gives UTF-8.
            p.DIR_GERACAO = Utf8ParaCp1252(*o.saida);
            for (const auto& [campo, valor] : o.sets) {
                DefinirCampoTexto(p, campo, Utf8ParaCp1252(valor));
                // The hooks are chosen by the field's registered name, not by the text typed after
                // --set.
                const std::string nome = LocalizarCampo(campo)->nome;
                // Each hook runs right after its set, so any later set sees the state the hook
                // left.
                if (nome == "FILIAL") AoAlterarFilial(p, dm->cdsFil);
                if (nome == "INCID_TRIB") AoAlterarIncidTrib(p);
            }
        } catch (const ErroParametro& e) {
            erro(e.what());
            return SAIDA_PARAMETROS;
        }
        // Only the first refusal is reported; the exit is SAIDA_PARAMETROS.
        if (auto recusa = ConferirParametros(p, dm->cdsFil, inicio.hoje)) {
            erro(RecusaNaLinhaDeComando(*recusa, dm->cdsFil, o.filial.has_value()));
            return SAIDA_PARAMETROS;
        }
        // Everything the run will replace or create is checked before it
        // starts: a refusal costs nothing and touches nothing.
        if (auto recusa = RecusaPastaSaida(*o.saida)) {
            erro(fmt::format("--saida: {}", *recusa));
            return SAIDA_PARAMETROS;
        }
        // The file name, the default report next to it, and the backup folder are all derived from
        // the parameters just checked.
        const auto destino = ParametrosArquivo(*dm);
        const auto arquivoTxt = NomeArquivoTxt(destino);
        const auto relatorio = o.relatorio ? *o.relatorio : RelatorioPadrao(arquivoTxt);
        const auto pastaBackup = NomeBackup(destino, 1).parent_path();
        // The file, the backup folder, the database location and the saved record are passed so
        // that a report path landing on any of them is refused.
        if (auto recusa =
                RecusaRelatorio(relatorio, arquivoTxt, pastaBackup, dm->sqlCon().location(), *inicio.registroSalvo)) {
            erro(*recusa);
            return SAIDA_PARAMETROS;
        }
        // The record's destination is checked only when --salvar will write it.
        if (o.salvar)
            if (auto recusa = RecusaRegistro(*inicio.registroSalvo, arquivoTxt)) {
                erro(*recusa);
                return SAIDA_PARAMETROS;
            }
        // Checks for a stop already asked for before generation starts.
        VerificarInterrupcao();

        if (terminal_) {
            // A run notifies once per line: the line is drawn again at most
            // ten times a second, or at once for a new step.
            dm->progresso.SetHandler([this, ultimo = std::chrono::steady_clock::time_point{},
                                      texto = std::string()](const TProgresso& pr) mutable {
                const auto agora = std::chrono::steady_clock::now();
                // Same text within 100 ms: no redraw. New text is drawn at once.
                if (pr.texto() == texto && agora - ultimo < kIntervaloProgresso) return;
                ultimo = agora;
                texto = pr.texto();
                const int total = pr.maximo - pr.minimo;
                // Example: minimo 0, maximo 200, posicao 50 gives " 50/200" and 50*30/200 = 7
                // filled cells. A position past the maximum is clamped, and a total of zero or
                // less draws an empty bar with no count. The multiplication is done in int64 so it
                // cannot overflow.
                const int feito = std::clamp(pr.posicao - pr.minimo, 0, std::max(total, 0));
                const int largura = 30;
                const int cheio =
                    total > 0 ? std::min(largura, static_cast<int>(std::int64_t{feito} * largura / total)) : 0;
                const std::string contagem = total > 0 ? fmt::format(" {}/{}", feito, total) : std::string();
                // '\r' returns to the line's start and "\x1b[K" clears what an earlier, longer
                // line left behind. The text is cut to 50 bytes after conversion.
                err_ << '\r' << '[' << std::string(cheio, '#') << std::string(largura - cheio, ' ') << ']' << contagem
                     << ' ' << Cp1252ParaUtf8(pr.texto()).substr(0, 50) << "\x1b[K" << std::flush;
            });
        }
        const auto arquivo = GerarArquivoSped(*dm);
        // Erases the progress line so the messages below start on a clean line.
        if (terminal_) err_ << "\r\x1b[K" << std::flush;
        // The file is in place. What fails from here on cannot undo it: the
        // reason goes out, the path is still the last line, and the exit is 3.
        int saida = SAIDA_OK;
        try {
            const auto& dados = dm->cdsErros.erros();
            const auto& leiaute = dm->cdsErros.problemasLeiaute();
            const auto& avisos = dm->cdsErros.avisosLeiaute();
            // The first few of each; everything is in the report.
            std::size_t n = 0;
            // Every data problem is counted, but only the first kProblemasListados are printed.
            for (const auto& e : dados)
                if (n++ < kProblemasListados) erro(fmt::format("dados: {} {}", e.reg, e.mens));
            if (dados.size() > kProblemasListados)
                erro(fmt::format("dados: ... e mais {} problema(s) no relatório", dados.size() - kProblemasListados));
            n = 0;
            // Layout problems come first, then warnings, under one count. Example: 8 problems and
            // 6 warnings print all 8, then 2 warnings, then "... e mais 4".
            for (const auto* lista : {&leiaute, &avisos})
                for (const auto& e : *lista)
                    if (n++ < kLeiauteListados)
                        erro(fmt::format("{}: {} {}", lista == &leiaute ? "leiaute" : "aviso", e.reg, e.mens));
            if (n > kLeiauteListados) erro(fmt::format("leiaute: ... e mais {} no relatório", n - kLeiauteListados));
            erro(fmt::format(
                "Arquivo verificado contra o leiaute: {}{}.",
                leiaute.empty() ? std::string("nenhum problema") : fmt::format("{} problema(s)", leiaute.size()),
                avisos.empty() ? std::string() : fmt::format(" e {} aviso(s)", avisos.size())));
            // With no entry of any kind no report is written. AfastarRelatorioAntigo is given the
            // report path and the backup folder, and any text it returns is printed.
            if (dm->cdsErros.empty()) {
                if (auto aviso = AfastarRelatorioAntigo(relatorio, pastaBackup)) erro(*aviso);
            } else {
                // Warnings alone do not make a run one with problems.
                if (dm->cdsErros.TemProblemas()) saida = SAIDA_COM_ERROS;
                // The report is still written when only warnings exist, while the exit stays
                // SAIDA_OK.
                const TFilial* f = dm->FilialDeclarada();
                // Without a declared filial the report carries an empty name.
                auto paginas = MontarRelatorioErros(dm->cdsErros, f ? f->NOME_FI : std::string(), p.DATA_INI,
                                                    p.DATA_FIM, AgoraLocal());
                try {
                    GravarRelatorioTexto(relatorio, paginas);
                } catch (const std::exception&) {
                    // The problems are not lost with the report.
                    for (const auto& e : dm->cdsErros.erros()) erro(fmt::format("Reg.: {}-{}", e.reg, e.mens));
                    // Rethrown so the catch below prints the reason and sets SAIDA_COM_ERROS.
                    throw;
                }
                // The path is converted to Windows-1252 because erro converts the whole text back
                // to UTF-8.
                erro(fmt::format("{} problema(s) nos dados e {} de leiaute{}; relatório em {}", dados.size(),
                                 leiaute.size(),
                                 avisos.empty() ? std::string() : fmt::format(", {} aviso(s)", avisos.size()),
                                 Utf8ParaCp1252(relatorio.string())));
            }
            // The record is saved last, only after the file and the report. If saving fails, the
            // exit becomes SAIDA_COM_ERROS.
            if (o.salvar) dm->GravarParametros(*inicio.registroSalvo);
        } catch (const std::exception& e) {
            erro(fmt::format("o arquivo foi gravado, mas a etapa final falhou: {}", e.what()));
            saida = SAIDA_COM_ERROS;
        }
        // The path goes to standard output as the last line, even after a failed final step.
        out_ << arquivo.string() << '\n';
        return saida;
    } catch (const ErroInterrompido& e) {
        if (terminal_) err_ << "\r\x1b[K";
        return interrompida(e.sinal());
    } catch (const ErroInicializacao& e) {
        if (terminal_) err_ << "\r\x1b[K";
        // An initialization failure caused by a stop is reported as an interruption, with 128 plus
        // the signal.
        if (const int sinal = SinalInterrupcao()) return interrompida(sinal);
        erro(e.titulo().empty() ? e.what() : e.titulo() + " " + e.what());
        return SAIDA_FALHA;
    } catch (const std::exception& e) {
        if (terminal_) err_ << "\r\x1b[K";
        // A statement the stop cancelled fails with the database's message.
        if (const int sinal = SinalInterrupcao()) return interrompida(sinal);
        erro(e.what());
        return SAIDA_FALHA;
    }
}

}  // namespace sped::cli
