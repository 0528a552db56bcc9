/*
 * Turns an invoice's complementary information into C110 registers. ProcessarInfComplementar reads
 * the information lines of one document and then the note codes that have adjustment rows. It
 * hands both to EscreverInfComplementar, which picks at most one line to write. GerarRegC110 then
 * splits that line's text into pieces and writes each piece as its own C110, under the code
 * GerarReg0450 returns for it.
 */
#include <string_view>

#include "app/DPrinc.h"
#include "app/Execucao.h"
#include "block0/Bloco0.h"
#include "blockc/BlocoC.h"
#include "db/LeituraValores.h"
#include "framework/LeiauteEfd.h"
#include "framework/NovoRegistro.h"

namespace sped {

void GerarRegC110(TdmPrinc& dm, TExecucao& run, const std::string& texto) {
    const TLeiauteEfd& leiaute = TLeiauteEfd::Padrao();
    for (const std::string& pedaco : PedacosInfComplementar(texto)) {
        const std::string codInf = GerarReg0450(dm, run, pedaco);
        TNovoRegistro c110 = leiaute.Novo("C110", leiaute.VersaoDoPeriodo(run.parametros.DATA_FIM));
        c110.TextoInteiro("COD_INF", codInf);
        run.Gravar(c110);
    }
}

bool EscreverInfComplementar(TdmPrinc& dm, TExecucao& run, const std::vector<TLinhaInfComplementar>& linhas,
                             const std::set<std::string>& codigosComAjuste) {
    bool ajusteVisto = false, c110Escrito = false;
    for (const TLinhaInfComplementar& l : linhas) {
        // Adjustment lines belong to another file: after the first line that
        // has them, no information line becomes C110.
        if (codigosComAjuste.contains(l.COD_INF_IC)) ajusteVisto = true;
        // Example: lines [A (C195), B, C] with no adjustments write only B's text. If A's code has
        // adjustments, ajusteVisto turns true at A and nothing is written.
        if (!ajusteVisto && !c110Escrito && l.TIPO_REG_IC != "C195") {
            GerarRegC110(dm, run, l.TXT_COMPL_IC);
            c110Escrito = true;
        }
    }
    // False when no line became C110, because every line was C195 or came at or after the first
    // adjusted one.
    return c110Escrito;
}

bool ProcessarInfComplementar(TdmPrinc& dm, TExecucao& run, int filial, std::int64_t fornec, std::int64_t docto,
                              const std::string& serie, char direcao, bool emitidaPelaEmpresa) {
    auto ler = [&](std::int64_t parceiro) {
        db::Statement& st = dm.Consulta(
            "select COD_INF_IC, TIPO_REG_IC, TXT_COMPL_IC, O.OBS_OBS\n"
            "from INFCOMPL_NF I\n"
            "left join OBSNF O on O.FILIAL_OBS = :FIL and O.COD_OBS = I.COD_INF_IC\n"
            "where FILIAL_IC=:FIL\n"
            "and FORNEC_IC=:FORNEC\n"
            "and DOCTO_IC=:DOC\n"
            "and SERIE_IC=:SER");
        st.set("FIL", std::int64_t{filial}).set("FORNEC", parceiro).set("DOC", docto).set("SER", serie);
        auto c = st.open(dm.Leitura());
        std::vector<TLinhaInfComplementar> linhas;
        while (c.next()) linhas.push_back({Texto(c, "COD_INF_IC"), Texto(c, "TIPO_REG_IC"), Texto(c, "TXT_COMPL_IC")});
        return linhas;
    };
    std::vector<TLinhaInfComplementar> linhas = ler(fornec);
    // The retry with partner 0 happens only for incoming ('E') invoices the company issued, and
    // only when the first read found nothing.
    if (linhas.empty() && direcao == 'E' && emitidaPelaEmpresa) linhas = ler(0);
    if (linhas.empty()) return false;

    db::Statement& aj = dm.Consulta(
        "select COD_INF_AJ, COD_AJUSTE_AJ, DESC_COMPL_AJ, COD_ITEM_AJ, VL_BC_ICMS_AJ, ALIQ_ICMS_AJ, VL_ICMS_AJ, "
        "VL_OUTROS_AJ\n"
        "from INFCOMPL_NF_AJUSTES AJ\n"
        "where FILIAL_AJ=:FIL\n"
        "and FORNEC_AJ=:FORNEC\n"
        "and DOCTO_AJ=:DOC\n"
        "and SERIE_AJ=:SER");
    // Adjustments are always read under the original `fornec`, even when the lines came from
    // partner 0.
    aj.set("FIL", std::int64_t{filial}).set("FORNEC", fornec).set("DOC", docto).set("SER", serie);
    std::set<std::string> codigos;
    auto c = aj.open(dm.Leitura());
    while (c.next()) codigos.insert(Texto(c, "COD_INF_AJ"));
    return EscreverInfComplementar(dm, run, linhas, codigos);
}

}  // namespace sped
