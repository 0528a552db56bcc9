#include "cli/ComandoValidar.h"

#include <fmt/format.h>

#include <ostream>

#include "cli/ComandoGerar.h"
#include "framework/ValidadorLeiaute.h"
#include "support/Codificacao.h"

namespace sped::cli {

ComandoValidar::ComandoValidar(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

const char* ComandoValidar::Ajuda() {
    return "Uso: sped-efd validar ARQUIVO\n"
           "\n"
           "Confere um arquivo da EFD-Contribuições contra o leiaute oficial: fim de\n"
           "linha, delimitadores, caracteres, ordem e abertura/encerramento dos blocos,\n"
           "bloco 9, campos de cada registro na versão do arquivo, formato de cada campo,\n"
           "registros pai, códigos referidos, datas do período e totais do bloco M.\n"
           "Um problema por linha: linha do arquivo, registro, campo e o problema.\n"
           "\n"
           "Códigos de saída: 0 sem problemas; 3 com problemas; 1 arquivo ilegível.\n";
}

int ComandoValidar::execute(const std::vector<std::string>& args) {
    if (args.size() != 1 || args[0].empty() || args[0].starts_with("-")) {
        err_ << Cp1252ParaUtf8(Ajuda());
        return SAIDA_PARAMETROS;
    }
    // The argument comes from the terminal (UTF-8), as the file system wants it.
    const std::filesystem::path arquivo(args[0]);
    TResultadoValidacao r;
    try {
        r = ValidarArquivo(arquivo);
    } catch (const std::exception& e) {
        err_ << "sped-efd: " << Cp1252ParaUtf8(e.what()) << '\n';
        return SAIDA_FALHA;
    }
    for (const auto& p : r.problemas) out_ << Cp1252ParaUtf8(TextoProblema(p)) << '\n';
    if (r.omitidos > 0) out_ << Cp1252ParaUtf8(fmt::format("... e mais {} problema(s) não listados\n", r.omitidos));
    const std::string resumo = r.Limpo() ? std::string("nenhum problema") : fmt::format("{} problema(s)", r.Total());
    err_ << arquivo.string() << ": " << r.linhas << " linhas conferidas contra o leiaute; " << resumo << '\n';
    return r.Limpo() ? SAIDA_OK : SAIDA_COM_ERROS;
}

}  // namespace sped::cli
