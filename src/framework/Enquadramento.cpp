/*
 * Writes the opening and closing registers of the blocks and all of Block 9 into the store, taking
 * every count from QuantidadeRegistros on a code prefix. Each register is built from the layout's
 * last listed version, whose fields these registers share. The order of the calls matters: a
 * closing count covers only what is already stored. For the same reason GerarBloco9 closes Blocks
 * 0 and C before it summarises the codes.
 */
#include "framework/Enquadramento.h"

#include <string>

#include "framework/Formatacao.h"
#include "framework/LeiauteEfd.h"
#include "framework/NovoRegistro.h"
#include "framework/RegistroEFD.h"

namespace sped {

namespace {

// The opening, closing and Block 9 registers have the same fields in every
// version of the layout.
TNovoRegistro Novo(std::string_view codigo) {
    const TLeiauteEfd& leiaute = TLeiauteEfd::Padrao();
    // The last entry of Versoes() is taken as the version for these fixed registers.
    return leiaute.Novo(codigo, leiaute.Versoes().back().codVer);
}

void Gravar(TArmazemRegistros& armazem, std::string_view reg, std::string_view campo, std::string_view valor) {
    armazem.GravarRegistro(Novo(reg).Texto(campo, valor));
}

void Gravar(TArmazemRegistros& armazem, std::string_view reg, std::string_view campo, std::int64_t quantidade) {
    armazem.GravarRegistro(Novo(reg).Inteiro(campo, quantidade));
}

std::string Codigo(char letra, std::string_view sufixo) { return std::string(1, letra).append(sufixo); }

// A block framed at once, with the count taken before its opening register:
// the opening, the lines already stored and the closing make n + 1.
void EnquadrarBlocoContadoAntes(TArmazemRegistros& armazem, char letra) {
    // n is the count of lines already stored plus one, so n > 1 means the block has data; with no
    // D lines n is 1, D001 gets "1" and D990 gets 2, covering D001 and D990.
    std::int64_t n = ContarLinhasBloco(armazem, std::string(1, letra));
    AbrirBloco(armazem, letra, n > 1 ? "0" : "1");
    Gravar(armazem, Codigo(letra, "990"), std::string("QTD_LIN_") + letra, n + 1);
}

void Gravar9900(TArmazemRegistros& armazem, std::string_view codigo, std::int64_t quantidade) {
    armazem.GravarRegistro(Novo("9900").Texto("REG_BLC", codigo).Inteiro("QTD_REG_BLC", quantidade));
}

}  // namespace

std::int64_t ContarLinhasBloco(const TArmazemRegistros& armazem, std::string_view prefixo) {
    // "%" is appended to the prefix for the store's count; the extra one is the closing register
    // not yet stored.
    return armazem.QuantidadeRegistros(std::string(prefixo) + "%") + 1;
}

void AbrirBloco(TArmazemRegistros& armazem, char letra, std::string_view indMov) {
    Gravar(armazem, Codigo(letra, "001"), "IND_MOV", indMov);
}

void FecharBloco(TArmazemRegistros& armazem, char letra, std::string_view campoQtd) {
    // Counted after xx001 is stored, so the total includes the opening, every data line and,
    // through the +1, this closing register.
    Gravar(armazem, Codigo(letra, "990"), campoQtd, ContarLinhasBloco(armazem, std::string(1, letra)));
}

void AbrirBlocoC(TArmazemRegistros& armazem) {
    // Called after the C lines are stored, so a count above 1 means at least one C line exists.
    AbrirBloco(armazem, 'C', ContarLinhasBloco(armazem, "C") > 1 ? "0" : "1");
}

void EnquadrarBlocoA(TArmazemRegistros& armazem) { EnquadrarBlocoContadoAntes(armazem, 'A'); }

void EnquadrarBlocoD(TArmazemRegistros& armazem) { EnquadrarBlocoContadoAntes(armazem, 'D'); }

void EnquadrarBlocoF(TArmazemRegistros& armazem) {
    AbrirBloco(armazem, 'F', "1");
    FecharBloco(armazem, 'F', "QTD_LIN_F");
}

void EnquadrarBlocoI(TArmazemRegistros& armazem, Dia dataIni) {
    if (const auto inicio = TLeiauteEfd::Padrao().InicioBloco('I'); inicio && dataIni < *inicio) return;
    AbrirBloco(armazem, 'I', "1");
    FecharBloco(armazem, 'I', "QTD_LIN_I");
}

void GerarBloco9(TArmazemRegistros& armazem) {
    FecharBloco(armazem, '0', "QTD_LIN_0");
    FecharBloco(armazem, 'C', "QTD_LIN_C");
    AbrirBloco(armazem, '9', "0");
    std::int64_t k = 0;
    // The summary is taken before any 9900 is stored, so k is the number of codes already in the
    // file, 9001 among them.
    for (const auto& [codigo, quantidade] : armazem.ResumoRegistros()) {
        Gravar9900(armazem, codigo, quantidade);
        ++k;
    }
    // This 9900 and the two that follow are not stored yet.
    Gravar9900(armazem, "9900", k + 3);
    Gravar9900(armazem, "9990", 1);
    Gravar9900(armazem, "9999", 1);
    // 9990 itself and 9999 still to come.
    Gravar(armazem, "9990", "QTD_LIN_9", ContarLinhasBloco(armazem, "9") + 1);
    // The prefix "%" counts every stored line, and the +1 inside ContarLinhasBloco is 9999 itself.
    Gravar(armazem, "9999", "QTD_LIN", ContarLinhasBloco(armazem, "%"));
}

}  // namespace sped
