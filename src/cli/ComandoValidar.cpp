/*
 * Runs the "validar" command: it parses one optional flag and one file name, validates the file
 * against the layout and prints what was found. Errors go first on out, then warnings under their
 * own heading, then per-type counts when the result is not clean. A one-line summary with the
 * number of lines checked goes to err. The exit status is 3 when errors remain, or when warnings
 * exist under --estrito, and 0 otherwise; bad arguments give 2, and an exception from the
 * validation gives 1.
 */
#include "cli/ComandoValidar.h"

#include <fmt/format.h>

#include <ostream>

#include "cli/ComandoGerar.h"
#include "framework/ValidadorLeiaute.h"
#include "support/Codificacao.h"

namespace sped::cli {

ComandoValidar::ComandoValidar(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

const char* ComandoValidar::Ajuda() {
    return "Uso: sped-efd validar [--estrito] ARQUIVO\n"
           "\n"
           "Confere um arquivo da EFD-Contribuições contra o leiaute oficial: fim de\n"
           "linha, delimitadores, caracteres, ordem e abertura/encerramento dos blocos,\n"
           "bloco 9, campos de cada registro na versão do arquivo, formato de cada campo,\n"
           "registros pai, códigos referidos, e as regras de conteúdo do validador\n"
           "oficial: códigos das tabelas, campos exigidos por outros, base x alíquota,\n"
           "somas e totais do bloco M, chaves repetidas, datas e chaves de acesso dos\n"
           "documentos.\n"
           "Um problema por linha: linha do arquivo, registro, campo, o problema e, entre\n"
           "colchetes, o documento e o item (ou o código e a alíquota do bloco M). Os\n"
           "avisos (o que o programa oficial só adverte) vêm depois, sob \"Avisos\"; no\n"
           "fim, a contagem por tipo.\n"
           "\n"
           "  --estrito  os avisos também contam como problemas\n"
           "\n"
           "Códigos de saída: 0 sem problemas (avisos podem haver); 3 com problemas;\n"
           "1 arquivo ilegível (que não existe, uma pasta, um FIFO, um dispositivo).\n";
}

int ComandoValidar::execute(const std::vector<std::string>& args) {
    bool estrito = false;
    std::vector<std::string> arquivos;
    for (const auto& a : args) {
        if (a == "--help" || a == "-h") {
            out_ << Cp1252ParaUtf8(Ajuda());
            return SAIDA_OK;
        }
        if (a == "--estrito") {
            estrito = true;
        } else if (a.starts_with("-")) {
            err_ << "sped-efd: " << Cp1252ParaUtf8("opção desconhecida \"") << a
                 << Cp1252ParaUtf8("\" (veja sped-efd validar --help)\n");
            return SAIDA_PARAMETROS;
        } else {
            arquivos.push_back(a);
        }
    }
    if (arquivos.size() != 1 || arquivos[0].empty()) {
        err_ << Cp1252ParaUtf8("sped-efd: validar precisa de um arquivo (veja sped-efd validar --help)\n");
        return SAIDA_PARAMETROS;
    }
    // The argument comes from the terminal (UTF-8), as the file system wants it.
    const std::filesystem::path arquivo(arquivos[0]);
    // Declared outside the try so that the result can be printed after the catch, which already
    // returns on failure.
    TResultadoValidacao r;
    try {
        r = ValidarArquivo(arquivo);
    } catch (const std::exception& e) {
        err_ << "sped-efd: " << Cp1252ParaUtf8(e.what()) << '\n';
        return SAIDA_FALHA;
    }
    // The problems come in one list of mixed severities; this pass takes only the errors, and a
    // second pass below takes the warnings, so the two never interleave.
    for (const auto& p : r.problemas)
        if (p.severidade == TSeveridade::Erro) out_ << Cp1252ParaUtf8(TextoProblema(p)) << '\n';
    // omitidos counts the errors the result holds no entry for; it is reported so that the listed
    // lines are not read as the whole.
    if (r.omitidos > 0) out_ << Cp1252ParaUtf8(fmt::format("... e mais {} problema(s) não listados\n", r.omitidos));
    if (r.Avisos() > 0) {
        out_ << "\nAvisos\n";
        for (const auto& p : r.problemas)
            if (p.severidade == TSeveridade::Aviso) out_ << Cp1252ParaUtf8(TextoProblema(p)) << '\n';
        // Warnings have their own omitted count, shown under the warnings heading and not with the
        // errors.
        if (r.avisosOmitidos > 0)
            out_ << Cp1252ParaUtf8(fmt::format("... e mais {} aviso(s) não listados\n", r.avisosOmitidos));
    }
    if (!r.Limpo()) {
        out_ << "\nPor tipo\n";
        for (const auto& linha : ContagemPorTipo(r)) out_ << Cp1252ParaUtf8(linha) << '\n';
    }
    // For example, 2 errors and 1 warning give "2 problema(s) e 1 aviso(s)", and no errors with no
    // warnings give "nenhum problema".
    std::string resumo = r.Erros() == 0 ? std::string("nenhum problema") : fmt::format("{} problema(s)", r.Erros());
    if (r.Avisos() > 0) resumo += fmt::format(" e {} aviso(s)", r.Avisos());
    // The file name is written without conversion, since it came from the terminal already in
    // UTF-8.
    err_ << "sped-efd: " << arquivo.string() << ": " << r.linhas << " linhas conferidas contra o leiaute; "
         << Cp1252ParaUtf8(resumo) << '\n';
    // For example, a file with 0 errors and 2 warnings ends with 0 normally and with 3 under
    // --estrito.
    const bool comProblemas = !r.SemErros() || (estrito && r.Avisos() > 0);
    return comProblemas ? SAIDA_COM_ERROS : SAIDA_OK;
}

}  // namespace sped::cli
