#include <fmt/format.h>

#include "app/DPrinc.h"
#include "app/Execucao.h"
#include "block0/Bloco0.h"
#include "block0/ConferenciaEstabelecimento.h"
#include "db/LeituraValores.h"
#include "framework/Formatacao.h"
#include "support/URotinas.h"

namespace sped {

std::string VersaoLeiaute(Dia dataFim) {
    if (dataFim < FazerDia(2012, 7, 1)) return "002";
    if (dataFim < FazerDia(2018, 6, 1)) return "003";
    if (dataFim < FazerDia(2019, 1, 1)) return "004";
    if (dataFim < FazerDia(2020, 1, 1)) return "005";
    return "006";
}

std::string NomeEmpresa0000(std::string_view nome) {
    static constexpr std::string_view kSinais = "/,.-@:&*+_<>()!?'$% ";
    std::string limpo = RemoveAcentos(nome);
    for (char& c : limpo) {
        const bool letraOuDigito = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!letraOuDigito && kSinais.find(c) == std::string_view::npos) c = ' ';
    }
    return limpo;
}

namespace {

void GerarReg0000(TdmPrinc& dm, const TPeriodo& periodo, const TFilial& fil) {
    const TParametros& p = dm.cdsParams;
    TRegistroEFD reg;
    AtribuirValor(reg, "REG", "0000");
    AtribuirValor(reg, "COD_VER", VersaoLeiaute(periodo.fim));
    AtribuirValor(reg, "TIPO_ESCRIT", p.TIPO_ESCRITURACAO);
    AtribuirValor(reg, "IND_SIT_ESP", "");
    // Only an amending filing names the filing it replaces.
    AtribuirValor(reg, "NUM_REC_ANTERIOR", p.TIPO_ESCRITURACAO == "1" ? p.NUM_REC_ANTERIOR : std::string());
    AtribuirValor(reg, "DT_INI", FormatarData(periodo.inicio));
    AtribuirValor(reg, "DT_FIN", FormatarData(periodo.fim));
    AtribuirValor(reg, "NOME", NomeEmpresa0000(fil.NOME_FI));
    AtribuirValor(reg, "CNPJ", desFormataCGCCPF(fil.CGC_FI));
    AtribuirValor(reg, "UF", fil.UF_FI);
    AtribuirValor(reg, "COD_MUN", fil.CODMUNICIPIO_FI);
    AtribuirValor(reg, "SUFRAMA", "");
    AtribuirValor(reg, "IND_NAT_PJ", "00");
    AtribuirValor(reg, "IND_ATIV", fil.TIPO_ATIVIDADE_SPED_FI.empty() ? "0" : fil.TIPO_ATIVIDADE_SPED_FI);
    dm.GravarRegistro(reg);
    ConferirEstabelecimento(dm.cdsErros, "0000", fil);
    ConferirMatriz(dm.cdsErros, fil);
}

void GerarReg0001(TdmPrinc& dm) {
    TRegistroEFD reg;
    AtribuirValor(reg, "REG", "0001");
    AtribuirValor(reg, "IND_MOV", "0");
    dm.GravarRegistro(reg);
}

// The accountant of the declared establishment. A missing accountant leaves
// the file without 0100; a missing e-mail is reported but the register is
// still written, so the operator sees both problems in one run.
void GerarReg0100(TdmPrinc& dm, const TFilial& fil) {
    db::Statement& sqlContab = dm.Consulta(
        "select * from CONTABILISTA\n"
        "where ID_CT=:ID");
    if (fil.ID_CONTABILISTA_FI)
        sqlContab.set("ID", *fil.ID_CONTABILISTA_FI);
    else
        sqlContab.setNull("ID");
    db::Cursor c = sqlContab.open(dm.Leitura());
    if (!c.next()) {
        const std::string id = fil.ID_CONTABILISTA_FI ? std::to_string(*fil.ID_CONTABILISTA_FI) : std::string();
        dm.AdicionarErro("0100", fmt::format("Contabilista com código \"{}\" não localizado.", id));
        return;
    }
    if (Aparar(Texto(c, "NOME_CT")).empty())
        dm.AdicionarErro("0100", fmt::format("Contabilista com código \"{}\": nome não informado.",
                                             fil.ID_CONTABILISTA_FI.value_or(0)));
    const std::string email = Texto(c, "EMAIL_CT");
    if (email.empty())
        dm.AdicionarErro("0100", "E-mail do contabilista não informado. O e-mail do contabilista é obrigatório.");

    TRegistroEFD reg;
    AtribuirValor(reg, "REG", "0100");
    AtribuirValor(reg, "NOME", Texto(c, "NOME_CT"));
    AtribuirValor(reg, "CPF", Texto(c, "CPF_CT"));
    AtribuirValor(reg, "CRC", Texto(c, "CRC_CT"));
    AtribuirValor(reg, "CNPJ", Texto(c, "CNPJ_CT"));
    AtribuirValor(reg, "CEP", SomenteNumeros(Texto(c, "CEP_CT")));
    AtribuirValor(reg, "END", Texto(c, "ENDER_CT"));
    AtribuirValor(reg, "NUM", Texto(c, "ENDER_NUMERO_CT"));
    AtribuirValor(reg, "COMPL", Texto(c, "ENDER_COMPL_CT"));
    AtribuirValor(reg, "BAIRRO", Texto(c, "BAIRRO_CT"));
    AtribuirValor(reg, "FONE", SomenteNumeros(Texto(c, "FONE_CT")));
    AtribuirValor(reg, "FAX", SomenteNumeros(Texto(c, "FAX_CT")));
    AtribuirValor(reg, "EMAIL", email);
    AtribuirValor(reg, "COD_MUN", Texto(c, "COD_MUNICIPIO_CT"));
    c.close();
    dm.GravarRegistro(reg);
}

void GerarReg0110(TdmPrinc& dm) {
    const TParametros& p = dm.cdsParams;
    TRegistroEFD reg;
    AtribuirValor(reg, "REG", "0110");
    AtribuirValor(reg, "COD_INC_TRIB", p.INCID_TRIB);
    // The method of apportioning credits exists only where the non-cumulative
    // regime applies (1 or 3); the cumulative regime alone has no credits.
    AtribuirValor(reg, "IND_APRO_CRED", p.INCID_TRIB == "2" ? std::string() : p.APROP_CRED);
    AtribuirValor(reg, "COD_TIPO_CONT", p.TIPO_CONTRIB);
    // The field exists from the layout of July 2012 on; it only means
    // something for the cumulative regime alone.
    if (p.DATA_FIM >= FazerDia(2012, 7, 1))
        AtribuirValor(reg, "IND_REG_CUM", p.INCID_TRIB == "2" ? p.IND_REG_CUM : std::string());
    dm.GravarRegistro(reg);
}

// Apportionment of credits by gross revenue: only when both regimes may
// apply and the operator chose the proportional method. The amounts are not
// kept by the ERP, so they go as zero.
void GerarReg0111(TdmPrinc& dm) {
    const TParametros& p = dm.cdsParams;
    if ((p.INCID_TRIB != "1" && p.INCID_TRIB != "3") || p.APROP_CRED != "2") return;
    TRegistroEFD reg;
    AtribuirValor(reg, "REG", "0111");
    AtribuirValor(reg, "REC_BRU_NCUM_TRIB_MI", "0");
    AtribuirValor(reg, "REC_BRU_ NCUM_NT_MI", "0");
    AtribuirValor(reg, "REC_BRU_ NCUM_EXP", "0");
    AtribuirValor(reg, "REC_BRU_CUM", "0");
    AtribuirValor(reg, "REC_BRU_TOTAL", "0");
    dm.GravarRegistro(reg);
}

}  // namespace

void GerarAbertura0(TdmPrinc& dm, TExecucao& run) {
    // Validation refuses a run for an unknown establishment; should one get
    // here anyway, its fields are written empty.
    const TFilial* declarada = dm.FilialDeclarada();
    const TFilial fil = declarada ? *declarada : TFilial{};

    GerarReg0000(dm, run.periodo, fil);
    GerarReg0001(dm);
    GerarReg0100(dm, fil);
    GerarReg0110(dm);
    GerarReg0111(dm);
    if (dm.cdsParams.FILIAL >= 1) GerarReg0140(dm, run, dm.cdsParams.FILIAL);
}

}  // namespace sped
