/*
 * Runs the "resumo" command: it reads the options, builds a summary of exactly one file and prints
 * it as text or JSON. The loop over the arguments returns at once for help or for an unknown "--"
 * option. Otherwise it collects file names, and only one non-empty name is accepted. Any
 * std::exception raised while the file is summarised becomes one line on err with status 1. Help
 * and messages pass through Cp1252ParaUtf8 on their way to the streams.
 */
#include "cli/ComandoResumo.h"

#include <ostream>

#include "app/ResumoEfd.h"
#include "cli/ComandoGerar.h"
#include "support/Codificacao.h"

namespace sped::cli {

ComandoResumo::ComandoResumo(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

const char* ComandoResumo::Ajuda() {
    return "Uso: sped-efd resumo [--json] ARQUIVO\n"
           "\n"
           "Resume um arquivo da EFD-Contribuições (gerado por este ou por outro programa)\n"
           "para a conferência com as guias: por tributo (PIS/PASEP e COFINS), a\n"
           "contribuição apurada (M200/M600), o crédito descontado e o valor a recolher;\n"
           "os créditos apurados, descontados e o saldo (M100/M500); a receita por\n"
           "situação tributária (CST 01 a 49) e, por estabelecimento, a receita, a\n"
           "contribuição e os créditos das linhas dos documentos.\n"
           "\n"
           "  --json  o mesmo em JSON, para outros programas\n"
           "\n"
           "Códigos de saída: 0 resumo escrito; 1 arquivo ilegível; 2 argumentos errados.\n";
}

int ComandoResumo::execute(const std::vector<std::string>& args) {
    bool json = false;
    std::vector<std::string> arquivos;
    for (const auto& a : args) {
        // The first help or unknown option met decides the run, so "--xyz --help" is refused with
        // status 2 while "--help --xyz" prints the help.
        if (a == "--help" || a == "-h") {
            out_ << Cp1252ParaUtf8(Ajuda());
            return SAIDA_OK;
        }
        if (a == "--json")
            json = true;
        else if (a.starts_with("--")) {
            err_ << Cp1252ParaUtf8("sped-efd: opção desconhecida \"" + a + "\" (veja sped-efd resumo --help)\n");
            return SAIDA_PARAMETROS;
        } else {
            arquivos.push_back(a);
        }
    }
    // No name, an empty name or two names all give status 2; for example "resumo a b" is refused
    // before either file is opened.
    if (arquivos.size() != 1 || arquivos[0].empty()) {
        err_ << Cp1252ParaUtf8("sped-efd: resumo precisa de um arquivo (veja sped-efd resumo --help)\n");
        return SAIDA_PARAMETROS;
    }
    try {
        const TResumoEfd r = ResumirArquivo(arquivos[0]);
        // The JSON goes out as ResumoEmJson returns it, while the text form is converted from
        // CP-1252 first.
        if (json)
            out_ << ResumoEmJson(r);
        else
            out_ << Cp1252ParaUtf8(ResumoEmTexto(r));
        return SAIDA_OK;
    } catch (const std::exception& e) {
        err_ << "sped-efd: " << Cp1252ParaUtf8(e.what()) << '\n';
        return SAIDA_FALHA;
    }
}

}  // namespace sped::cli
