#include "cli/ComandoGerar.h"

#include <fmt/format.h>

#include <cstdlib>
#include <iostream>
#include <optional>

#include "app/Geracao.h"
#include "app/Inicializacao.h"
#include "framework/RelatorioErros.h"
#include "framework/RelatorioTexto.h"
#include "support/Codificacao.h"
#include "support/Datas.h"
#include "support/URotinas.h"

namespace sped::cli {
namespace {

struct Opcoes {
    std::optional<std::string> banco;
    std::optional<std::string> usuario;
    std::optional<int> filial;
    std::optional<std::pair<int, unsigned>> periodo;
    std::optional<std::string> saida;
    std::vector<std::pair<std::string, std::string>> sets;
    std::optional<std::filesystem::path> relatorio;
    std::optional<std::filesystem::path> ini;
    std::optional<std::filesystem::path> registro;
    bool salvar = false;
};

class ErroOpcao : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::optional<std::pair<int, unsigned>> LerPeriodo(const std::string& s) {
    int ano = 0;
    unsigned mes = 0;
    int lidos = 0;
    if (std::sscanf(s.c_str(), "%4d-%2u%n", &ano, &mes, &lidos) != 2 || static_cast<std::size_t>(lidos) != s.size() ||
        mes < 1 || mes > 12 || ano < 2000)
        return std::nullopt;
    return std::pair{ano, mes};
}

Opcoes LerOpcoes(const std::vector<std::string>& args) {
    Opcoes o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto valor = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw ErroOpcao(fmt::format("a opção {} precisa de um valor", a));
            return args[++i];
        };
        if (a == "--database" || a == "--banco") {
            o.banco = valor();
        } else if (a == "--user" || a == "--usuario") {
            o.usuario = valor();
        } else if (a == "--filial") {
            const std::string& v = valor();
            char* fim = nullptr;
            long n = std::strtol(v.c_str(), &fim, 10);
            if (v.empty() || *fim || n < 0 || n > 999999) throw ErroOpcao("--filial precisa de um código numérico");
            o.filial = static_cast<int>(n);
        } else if (a == "--periodo") {
            o.periodo = LerPeriodo(valor());
            if (!o.periodo) throw ErroOpcao("--periodo deve ser AAAA-MM");
        } else if (a == "--saida") {
            o.saida = valor();
        } else if (a == "--set") {
            const std::string& v = valor();
            auto igual = v.find('=');
            if (igual == std::string::npos || igual == 0) throw ErroOpcao("--set espera CAMPO=VALOR");
            o.sets.emplace_back(v.substr(0, igual), v.substr(igual + 1));
        } else if (a == "--relatorio") {
            o.relatorio = valor();
        } else if (a == "--ini") {
            o.ini = valor();
        } else if (a == "--parametros") {
            o.registro = valor();
        } else if (a == "--salvar") {
            o.salvar = true;
        } else if (a == "--password" || a == "--senha") {
            throw ErroOpcao("a senha não é aceita na linha de comando: use ISC_PASSWORD");
        } else {
            throw ErroOpcao(fmt::format("opção desconhecida \"{}\"", a));
        }
    }
    if (!o.saida) throw ErroOpcao("--saida é obrigatória");
    return o;
}

std::filesystem::path RelatorioPadrao(const std::filesystem::path& arquivo) {
    auto r = arquivo;
    r.replace_extension();
    return r.string() + "_erros.txt";
}

}  // namespace

ComandoGerar::ComandoGerar(std::ostream& out, std::ostream& err, bool terminal)
    : out_(out), err_(err), terminal_(terminal) {}

const char* ComandoGerar::Ajuda() {
    return "Uso: sped-efd generate --saida PASTA [opções]\n"
           "\n"
           "Gera o arquivo da EFD-Contribuições de um estabelecimento e de um mês.\n"
           "\n"
           "  --database LOCAL    banco do ERP: um caminho abre o arquivo sem servidor;\n"
           "                      host:caminho ou host/porta:caminho vai a um servidor.\n"
           "                      Sem esta opção o banco é achado pelo Parametros.Ini.\n"
           "  --user USUARIO      usuário do banco (padrão: ISC_USER, senão SYSDBA);\n"
           "                      a senha vem de ISC_PASSWORD, nunca da linha de comando.\n"
           "  --ini ARQUIVO       Parametros.Ini a usar (padrão: ao lado do programa).\n"
           "  --filial N          estabelecimento declarado (FILIAL).\n"
           "  --periodo AAAA-MM   mês da escrituração (DATA_INI e DATA_FIM).\n"
           "  --saida PASTA       pasta onde o arquivo é gravado (DIR_GERACAO).\n"
           "  --set CAMPO=VALOR   qualquer campo do registro de parâmetros, pelo nome\n"
           "                      (ex.: --set INCID_TRIB=1 --set IND_REG_CUM=9\n"
           "                      --set GERAR_ENTRADAS=N); pode repetir.\n"
           "  --relatorio ARQ     relatório de erros (padrão: ao lado do arquivo,\n"
           "                      mesmo nome terminado em _erros.txt).\n"
           "  --parametros ARQ    registro de parâmetros salvo a usar.\n"
           "  --salvar            grava o registro de parâmetros ao final.\n"
           "\n"
           "A execução parte do registro de parâmetros salvo e aplica as opções na ordem.\n"
           "\n"
           "Saída: a última linha é o caminho do arquivo gravado.\n"
           "Códigos de saída: 0 arquivo gravado sem problemas nos dados; 3 arquivo gravado\n"
           "com erros nos dados (relatório gravado); 2 parâmetros recusados; 1 outra falha.\n";
}

int ComandoGerar::execute(const std::vector<std::string>& args) {
    auto erro = [&](const std::string& texto) { err_ << Cp1252ParaUtf8(texto) << '\n'; };
    Opcoes o;
    try {
        o = LerOpcoes(args);
    } catch (const ErroOpcao& e) {
        erro(fmt::format("sped-efd: {}", e.what()));
        return SAIDA_PARAMETROS;
    }
    try {
        const std::filesystem::path ini = o.ini ? *o.ini : std::filesystem::path(PastaPrograma()) / "Parametros.Ini";
        std::optional<db::Connection> con;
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
        auto dm = CriarDataModule(std::move(*con), inicio);
        TParametros& p = dm->cdsParams;

        try {
            if (o.filial) {
                p.FILIAL = *o.filial;
                AoAlterarFilial(p, dm->cdsFil);
            }
            if (o.periodo) {
                p.DATA_INI = FazerDia(o.periodo->first, o.periodo->second, 1);
                p.DATA_FIM = std::chrono::sys_days{std::chrono::year{o.periodo->first} /
                                                   std::chrono::month{o.periodo->second} / std::chrono::last};
            }
            // The record keeps text in the core's code page; the terminal gives UTF-8.
            p.DIR_GERACAO = Utf8ParaCp1252(*o.saida);
            for (const auto& [campo, valor] : o.sets) {
                DefinirCampoTexto(p, campo, Utf8ParaCp1252(valor));
                const std::string nome = LocalizarCampo(campo)->nome;
                if (nome == "FILIAL") AoAlterarFilial(p, dm->cdsFil);
                if (nome == "INCID_TRIB") AoAlterarIncidTrib(p);
            }
        } catch (const ErroParametro& e) {
            erro(e.what());
            return SAIDA_PARAMETROS;
        }
        if (auto mensagem = ValidarParametros(p, dm->cdsFil)) {
            erro(*mensagem);
            return SAIDA_PARAMETROS;
        }

        if (terminal_) {
            dm->progresso.SetHandler([this](const TProgresso& pr) {
                const int total = pr.maximo - pr.minimo;
                const int feito = pr.posicao - pr.minimo;
                const int largura = 30;
                const int cheio = total > 0 ? std::min(largura, feito * largura / total) : 0;
                err_ << '\r' << '[' << std::string(cheio, '#') << std::string(largura - cheio, ' ') << "] "
                     << Cp1252ParaUtf8(pr.texto()).substr(0, 60) << "\x1b[K" << std::flush;
            });
        }
        const auto arquivo = GerarArquivoSped(*dm);
        if (terminal_) err_ << "\r\x1b[K" << std::flush;
        int saida = SAIDA_OK;
        if (!dm->cdsErros.empty()) {
            const auto relatorio = o.relatorio ? *o.relatorio : RelatorioPadrao(arquivo);
            const TFilial* f = dm->FilialDeclarada();
            auto paginas = MontarRelatorioErros(dm->cdsErros, f ? f->NOME_FI : std::string(), p.DATA_INI, p.DATA_FIM,
                                                AgoraLocal());
            GravarRelatorioTexto(relatorio, paginas);
            erro(fmt::format("{} problema(s) nos dados; relatório em {}", dm->cdsErros.size(), relatorio.string()));
            saida = SAIDA_COM_ERROS;
        }
        if (o.salvar) dm->GravarParametros(*inicio.registroSalvo);
        out_ << arquivo.string() << '\n';
        return saida;
    } catch (const ErroInicializacao& e) {
        if (terminal_) err_ << "\r\x1b[K";
        erro(e.titulo().empty() ? e.what() : e.titulo() + " " + e.what());
        return SAIDA_FALHA;
    } catch (const std::exception& e) {
        if (terminal_) err_ << "\r\x1b[K";
        erro(e.what());
        return SAIDA_FALHA;
    }
}

}  // namespace sped::cli
