#include <string_view>

#include "app/DPrinc.h"
#include "app/Execucao.h"
#include "block0/Bloco0.h"
#include "blockc/BlocoC.h"
#include "db/LeituraValores.h"

namespace sped {
namespace {

// What an empty complementary-information element of an electronic invoice
// leaves in the database.
constexpr std::string_view kInfCplVazio = "<infCpl xmlns=\"http://www.portalfiscal.inf.br/nfe\"/>";
constexpr std::size_t kTamanhoPedaco = 255;

std::string SemInfCplVazio(std::string texto) {
    for (std::size_t p = texto.find(kInfCplVazio); p != std::string::npos; p = texto.find(kInfCplVazio, p))
        texto.erase(p, kInfCplVazio.size());
    return texto;
}

}  // namespace

// A text longer than a note takes is cut at the last blank of each piece of
// 255 characters (or at 255 when the piece has none); every piece gets its own
// note code.
void GerarRegC110(TdmPrinc& dm, TExecucao& run, const std::string& texto) {
    std::string resto = Aparar(texto);
    while (!resto.empty()) {
        resto = Aparar(SemInfCplVazio(std::move(resto)));
        if (resto.empty()) break;
        std::string pedaco;
        if (resto.size() <= kTamanhoPedaco) {
            pedaco = std::move(resto);
            resto.clear();
        } else {
            const std::size_t branco = std::string_view(resto).substr(0, kTamanhoPedaco).rfind(' ');
            if (branco == std::string::npos) {
                pedaco = resto.substr(0, kTamanhoPedaco);
                resto.erase(0, kTamanhoPedaco);
            } else {
                pedaco = resto.substr(0, branco);
                resto.erase(0, branco + 1);
            }
        }
        pedaco = Aparar(pedaco);
        if (pedaco.empty()) continue;
        const std::string codInf = GerarReg0450(dm, run, pedaco);
        TRegistroEFD reg;
        AtribuirValor(reg, "REG", "C110");
        AtribuirValor(reg, "COD_INF", codInf);
        AtribuirValor(reg, "TXT_COMPL", "");
        run.Gravar(reg);
    }
}

bool EscreverInfComplementar(TdmPrinc& dm, TExecucao& run, const std::vector<TLinhaInfComplementar>& linhas,
                             const std::set<std::string>& codigosComAjuste) {
    bool ajusteVisto = false, c110Escrito = false;
    for (const TLinhaInfComplementar& l : linhas) {
        // Adjustment lines belong to another file: after the first line that
        // has them, no information line becomes C110.
        if (codigosComAjuste.contains(l.COD_INF_IC)) ajusteVisto = true;
        if (!ajusteVisto && !c110Escrito && l.TIPO_REG_IC != "C195") {
            GerarRegC110(dm, run, l.TXT_COMPL_IC);
            c110Escrito = true;
        }
    }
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
    aj.set("FIL", std::int64_t{filial}).set("FORNEC", fornec).set("DOC", docto).set("SER", serie);
    std::set<std::string> codigos;
    auto c = aj.open(dm.Leitura());
    while (c.next()) codigos.insert(Texto(c, "COD_INF_AJ"));
    return EscreverInfComplementar(dm, run, linhas, codigos);
}

}  // namespace sped
