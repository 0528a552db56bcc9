/*
 * Chooses and runs one command from the command line, and answers help and version requests
 * itself. The first argument names the command. The remaining arguments go through SepararIgual,
 * so each command receives "--option value" pairs whether or not "=" was used. Unknown commands
 * end with status 2, and a few near misses are told the right name.
 */
#include "cli/LinhaComando.h"

#include <ostream>

#include "app/Atualizacao.h"
#include "cli/ComandoGerar.h"
#include "cli/ComandoResumo.h"
#include "cli/ComandoValidar.h"
#include "support/Codificacao.h"

namespace sped::cli {

std::vector<std::string> SepararIgual(const std::vector<std::string>& args) {
    std::vector<std::string> r;
    for (const auto& a : args) {
        const auto igual = a.find('=');
        // Splits at the first '=' only when the option name is non-empty: "--saida=/tmp" becomes
        // "--saida", "/tmp" and "--set=A=B" becomes "--set", "A=B", while "--=x" and "-x=1" stay
        // whole.
        if (a.starts_with("--") && a.size() > 2 && igual != std::string::npos && igual > 2) {
            r.push_back(a.substr(0, igual));
            r.push_back(a.substr(igual + 1));
        } else {
            r.push_back(a);
        }
    }
    return r;
}

std::string UsoCurto() {
    return "Uso: sped-efd generate --filial N --periodo AAAA-MM --saida PASTA [--set CAMPO=VALOR]...\n"
           "     sped-efd validar [--estrito] ARQUIVO\n"
           "     sped-efd resumo [--json] ARQUIVO\n"
           "     sped-efd --help | --version\n"
           "\n"
           "sped-efd COMANDO --help explica cada comando.\n";
}

std::string AjudaCompleta() {
    return std::string("sped-efd: gerador do arquivo da EFD-Contribuições (PIS/PASEP e COFINS).\n\n") +
           "Comandos:\n"
           "  generate  gera o arquivo de um estabelecimento e de um mês\n"
           "  validar   confere um arquivo contra o leiaute oficial\n"
           "  resumo    resume o que um arquivo apura, para a conferência com as guias\n"
           "\n" +
           ComandoGerar::Ajuda() + "\n" + ComandoValidar::Ajuda() + "\n" + ComandoResumo::Ajuda();
}

int ExecutarLinhaComando(const std::vector<std::string>& argumentos, std::ostream& out, std::ostream& err,
                         bool terminal, const std::function<void()>& antesDeGerar) {
    // A bare "sped-efd" gets the short usage on err and status 2, not the full help.
    if (argumentos.empty()) {
        err << Cp1252ParaUtf8(UsoCurto());
        return SAIDA_PARAMETROS;
    }
    const std::string& comando = argumentos[0];
    // Help and version are recognised only in first position; after a command name they belong to
    // that command.
    if (comando == "--help" || comando == "-h" || comando == "help") {
        out << Cp1252ParaUtf8(AjudaCompleta());
        return SAIDA_OK;
    }
    if (comando == "--version" || comando == "-V") {
        out << "sped-efd " << VERSAO_PROGRAMA << '\n';
        return SAIDA_OK;
    }
    // The command name itself is left out of the split and out of what the command receives.
    const std::vector<std::string> args = SepararIgual({argumentos.begin() + 1, argumentos.end()});
    if (comando == "generate") {
        // The hook runs only for generate, so validar and resumo never call it, and it runs before
        // the command reads its options.
        if (antesDeGerar) antesDeGerar();
        return ComandoGerar(out, err, terminal).execute(args);
    }
    if (comando == "validar") return ComandoValidar(out, err).execute(args);
    if (comando == "resumo") return ComandoResumo(out, err).execute(args);
    // One name per command; a near miss is told the name to use.
    const char* sugestao = comando == "gerar" || comando == "generar"    ? "generate"
                           : comando == "validate"                       ? "validar"
                           : comando == "summary" || comando == "resume" ? "resumo"
                                                                         : nullptr;
    // For example, "gerar" gives: comando desconhecido "gerar"; o comando é "generate" (veja
    // sped-efd --help).
    std::string mensagem = "sped-efd: comando desconhecido \"" + comando + "\"";
    if (sugestao) mensagem += std::string("; o comando é \"") + sugestao + "\"";
    err << Cp1252ParaUtf8(mensagem + " (veja sped-efd --help)\n");
    return SAIDA_PARAMETROS;
}

}  // namespace sped::cli
