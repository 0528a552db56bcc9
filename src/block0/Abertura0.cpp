#include <fmt/format.h>

#include "app/DPrinc.h"
#include "app/Execucao.h"
#include "block0/Bloco0.h"
#include "block0/ConferenciaEstabelecimento.h"
#include "db/LeituraValores.h"
#include "framework/Formatacao.h"
#include "framework/LeiauteEfd.h"
#include "support/URotinas.h"

namespace sped {

TNovoRegistro NovoRegistro(const TExecucao& run, std::string_view codigo) {
    const TLeiauteEfd& leiaute = TLeiauteEfd::Padrao();
    return leiaute.Novo(codigo, leiaute.VersaoDoPeriodo(run.parametros.DATA_FIM));
}

std::string VersaoLeiaute(Dia dataFim) { return fmt::format("{:03}", TLeiauteEfd::Padrao().VersaoDoPeriodo(dataFim)); }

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

void GerarReg0000(TdmPrinc& dm, const TExecucao& run, const TFilial& fil) {
    const TPeriodo& periodo = run.periodo;
    const TParametros& p = run.parametros;
    TNovoRegistro reg = NovoRegistro(run, "0000");
    reg.TextoInteiro("COD_VER", VersaoLeiaute(periodo.fim))
        .TextoInteiro("TIPO_ESCRIT", p.TIPO_ESCRITURACAO)
        // Only an amending filing names the filing it replaces.
        .TextoInteiro("NUM_REC_ANTERIOR", p.TIPO_ESCRITURACAO == "1" ? p.NUM_REC_ANTERIOR : std::string())
        .Data("DT_INI", periodo.inicio)
        .Data("DT_FIN", periodo.fim)
        .Texto("NOME", NomeEmpresa0000(fil.NOME_FI))
        .TextoInteiro("CNPJ", desFormataCGCCPF(fil.CGC_FI))
        .TextoInteiro("UF", fil.UF_FI)
        .TextoInteiro("COD_MUN", fil.CODMUNICIPIO_FI)
        .TextoInteiro("IND_NAT_PJ", "00")
        .TextoInteiro("IND_ATIV", fil.TIPO_ATIVIDADE_SPED_FI.empty() ? "0" : fil.TIPO_ATIVIDADE_SPED_FI);
    dm.GravarRegistro(reg);
    ConferirEstabelecimento(dm.cdsErros, "0000", fil);
    ConferirMatriz(dm.cdsErros, fil);
}

void GerarReg0001(TdmPrinc& dm, const TExecucao& run) {
    dm.GravarRegistro(NovoRegistro(run, "0001").Inteiro("IND_MOV", 0));
}

// The accountant of the declared establishment. A missing accountant leaves
// the file without 0100; a missing e-mail is reported but the register is
// still written, so the operator sees both problems in one run.
void GerarReg0100(TdmPrinc& dm, const TExecucao& run, const TFilial& fil) {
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

    TNovoRegistro reg = NovoRegistro(run, "0100");
    reg.Texto("NOME", Texto(c, "NOME_CT"))
        .TextoInteiro("CPF", Texto(c, "CPF_CT"))
        .TextoInteiro("CRC", Texto(c, "CRC_CT"))
        .TextoInteiro("CNPJ", Texto(c, "CNPJ_CT"))
        .TextoInteiro("CEP", SomenteNumeros(Texto(c, "CEP_CT")))
        .Texto("END", Texto(c, "ENDER_CT"))
        .Texto("NUM", Texto(c, "ENDER_NUMERO_CT"))
        .Texto("COMPL", Texto(c, "ENDER_COMPL_CT"))
        .Texto("BAIRRO", Texto(c, "BAIRRO_CT"))
        .TextoInteiro("FONE", SomenteNumeros(Texto(c, "FONE_CT")))
        .TextoInteiro("FAX", SomenteNumeros(Texto(c, "FAX_CT")))
        .TextoInteiro("EMAIL", email)
        .TextoInteiro("COD_MUN", Texto(c, "COD_MUNICIPIO_CT"));
    c.close();
    dm.GravarRegistro(reg);
}

void GerarReg0110(TdmPrinc& dm, const TExecucao& run) {
    const TParametros& p = run.parametros;
    TNovoRegistro reg = NovoRegistro(run, "0110");
    reg.TextoInteiro("COD_INC_TRIB", p.INCID_TRIB)
        // The method of apportioning credits exists only where the
        // non-cumulative regime applies (1 or 3); the cumulative regime alone
        // has no credits.
        .TextoInteiro("IND_APRO_CRED", p.INCID_TRIB == "2" ? std::string() : p.APROP_CRED)
        .TextoInteiro("COD_TIPO_CONT", p.TIPO_CONTRIB);
    // The field exists from the layout of July 2012 on; it only means
    // something for the cumulative regime alone.
    if (reg.TemCampo("IND_REG_CUM"))
        reg.TextoInteiro("IND_REG_CUM", p.INCID_TRIB == "2" ? p.IND_REG_CUM : std::string());
    dm.GravarRegistro(reg);
}

// Apportionment of credits by gross revenue: only when both regimes may
// apply and the operator chose the proportional method. The amounts are not
// kept by the ERP, so they go as zero, written "0" although the fields take
// two places.
void GerarReg0111(TdmPrinc& dm, const TExecucao& run) {
    const TParametros& p = run.parametros;
    if ((p.INCID_TRIB != "1" && p.INCID_TRIB != "3") || p.APROP_CRED != "2") return;
    TNovoRegistro reg = NovoRegistro(run, "0111");
    for (const char* campo :
         {"REC_BRU_NCUM_TRIB_MI", "REC_BRU_NCUM_NT_MI", "REC_BRU_NCUM_EXP", "REC_BRU_CUM", "REC_BRU_TOTAL"})
        reg.ValorCasas(campo, TValor{}, 0);
    dm.GravarRegistro(reg);
}

}  // namespace

void GerarAbertura0(TdmPrinc& dm, TExecucao& run) {
    // Validation refuses a run for an unknown establishment; should one get
    // here anyway, its fields are written empty.
    const TFilial* declarada = dm.cdsFil.Localizar(run.parametros.FILIAL);
    const TFilial fil = declarada ? *declarada : TFilial{};

    GerarReg0000(dm, run, fil);
    GerarReg0001(dm, run);
    GerarReg0100(dm, run, fil);
    GerarReg0110(dm, run);
    GerarReg0111(dm, run);
    if (run.parametros.FILIAL >= 1) GerarReg0140(dm, run, run.parametros.FILIAL);
}

}  // namespace sped
