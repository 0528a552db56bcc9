#include "app/DPrinc.h"
#include "app/Execucao.h"
#include "block0/Bloco0.h"
#include "support/URotinas.h"

namespace sped {
namespace {

// One line of text: every control character (CR, LF, tab...) becomes a
// blank, so words on either side stay apart, and blanks never follow a blank
// (so leading blanks go too).
std::string TextoNota(const std::string& texto) {
    std::string limpo;
    limpo.reserve(texto.size());
    char ultimo = ' ';
    for (char ch : texto) {
        if (ch == '|') ch = '/';
        if (static_cast<unsigned char>(ch) < 32) ch = ' ';
        if (ch == ' ' && ultimo == ' ') {
            continue;
        }
        limpo += ch;
        ultimo = ch;
    }
    return limpo;
}

}  // namespace

// Every note gets its own code, even when its text repeats.
std::string GerarReg0450(TdmPrinc& dm, TExecucao& run, const std::string& texto) {
    const std::string cod = FormatarPadrao000(dm.armazem.ProximoNumero0450(), 6);
    run.Gravar(NovoRegistro(run, "0450").TextoInteiro("COD_INF", cod).Texto("TXT", TextoNota(texto)));
    return cod;
}

}  // namespace sped
