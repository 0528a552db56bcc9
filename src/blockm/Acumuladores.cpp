#include "blockm/Acumuladores.h"

#include <array>

#include "framework/ListaErros.h"

namespace sped {

namespace {

// The tables' text fields have a fixed length; longer texts are cut.
std::string Cortar(std::string_view texto, std::size_t tamanho) { return std::string(texto.substr(0, tamanho)); }

// A register amount read back; what does not read counts as zero.
TValor ValorDe(const TRegistroEFD& reg, std::string_view nome) {
    return TValor::Ler(LerValor(reg, nome)).value_or(TValor{});
}

// Tax situations whose revenue bears the contribution.
bool CstTributado(std::string_view cst) {
    static constexpr std::array<std::string_view, 5> kCsts{"01", "02", "03", "04", "05"};
    for (auto c : kCsts)
        if (c == cst) return true;
    return false;
}

void SomarContribuicao(std::map<std::tuple<std::string, TValor>, TLinhaContribuicao>& tabela,
                       const std::string& codCont, TValor aliq, TValor vlItem, TValor vlBc, TValor vlCont) {
    auto [it, novo] = tabela.try_emplace({codCont, aliq});
    TLinhaContribuicao& linha = it->second;
    if (novo) {
        linha.COD_CONT = codCont;
        linha.ALIQ = aliq;
    }
    linha.VL_REC_BRT += vlItem;
    linha.VL_BC_CONT += vlBc;
    linha.VL_CONT_APUR += vlCont;
}

}  // namespace

std::string TAcumuladoresM::CodContPadrao() const {
    return (params_.INCID_TRIB == "1" ? "0" : "5") + params_.TIPO_CONTRIB;
}

void TAcumuladoresM::AcumularContribuicaoC170(const TRegistroEFD& c170) {
    const std::string codCont = CodContPadrao();
    const TValor vlItem = ValorDe(c170, "VL_ITEM");
    const TValor vlPis = ValorDe(c170, "VL_PIS");
    if (vlPis > TValor{} && CstTributado(LerValor(c170, "CST_PIS")))
        SomarContribuicao(cdsRegM210, codCont, ValorDe(c170, "ALIQ_PIS"), vlItem, ValorDe(c170, "VL_BC_PIS"), vlPis);
    const TValor vlCofins = ValorDe(c170, "VL_COFINS");
    if (vlCofins > TValor{} && CstTributado(LerValor(c170, "CST_COFINS")))
        SomarContribuicao(cdsRegM610, codCont, ValorDe(c170, "ALIQ_COFINS"), vlItem, ValorDe(c170, "VL_BC_COFINS"),
                          vlCofins);
}

void TAcumuladoresM::AcumularCredito(std::string_view natBcCred, std::string_view cst, TValor aliq, TValor vlBc,
                                     TValor vlCred) {
    // Only the tax situations that give a credit right.
    if (cst < "50" || cst > "66") return;
    const std::string codCred = "10" + params_.TIPO_CONTRIB;
    auto [m100, novo] = cdsRegM100.try_emplace({codCred, aliq});
    if (novo) {
        m100->second.COD_CRED = codCred;
        m100->second.ALIQ_PIS = aliq;
    }
    m100->second.VL_BC_PIS += vlBc;
    m100->second.VL_CRED += vlCred;

    const std::string nat = Cortar(natBcCred, 2);
    const std::string cstPis = Cortar(cst, 2);
    auto [m105, novo105] = cdsRegM105.try_emplace({codCred, aliq, nat, cstPis});
    if (novo105) {
        m105->second.NAT_BC_CRED = nat;
        m105->second.CST_PIS = cstPis;
    }
    m105->second.VL_BC_PIS_TOT += vlBc;
}

void TAcumuladoresM::AcumularReceitaSemContribuicao(TListaErros& erros, std::string_view documento, char pisCofins,
                                                    std::string_view cst, std::string_view natRec,
                                                    std::string_view descCompl, TValor valor) {
    if (natRec.empty()) {
        std::string mens = "Cód. Nat. Receita não informado para NF \"";
        mens += documento;
        mens +=
            "\".\rÉ necessário informar esse cód para itens sem incidencia de PIS/COFINS.\rUtilize a opção "
            "\"Manutenção de Notas Fiscais\" para informar o código da natureza da receita.";
        erros.AdicionarErro(pisCofins == 'P' ? "M410" : "M810", mens);
        return;
    }
    const std::string cstCortado = Cortar(cst, 3);
    const std::string natCortado = Cortar(natRec, 3);
    const std::string desc = Cortar(descCompl, 100);
    auto& total = cdsRegM400_M800[{pisCofins, cstCortado}];
    total.VL_TOT_REC += valor;
    total.DESC_COMPL = desc;  // the last item's description wins
    auto& detalhe = cdsRegM410_M810[{pisCofins, cstCortado, natCortado}];
    detalhe.VL_REC += valor;
    detalhe.DESC_COMPL = desc;
}

void TAcumuladoresM::AcumularItemBlocoP(TListaErros& erros, const TItemBlocoP& item) {
    if (!item.cfopGeraReceita) return;
    if (item.ATIV_ECON_CONTPREV_PR.empty()) {
        erros.AdicionarErro("P100", "Cod. Ativ. Econ. NF " + item.DOCTO_NS + " item " + item.ITEM_SA +
                                        " inválido. Produto " + item.PROD_SA + ".");
        return;
    }
    if (!(item.ALIQ_CONTPREV > TValor{})) {
        erros.AdicionarErro("P100", "Alíq. Cont. Prev. para NF " + item.DOCTO_NS + " item " + item.ITEM_SA +
                                        " inválida. Cód. Ativ. " + item.ATIV_ECON_CONTPREV_PR + ".");
        return;
    }
    const std::string cod = Cortar(item.ATIV_ECON_CONTPREV_PR, 8);
    auto [it, novo] = cdsRegP100.try_emplace(cod);
    TRegP100& p100 = it->second;
    if (novo) {
        p100.DT_INI = params_.DATA_INI;
        p100.DT_FIM = params_.DATA_FIM;
        p100.COD_ATIV_ECON = cod;
        p100.COD_CTA = Cortar(params_.CODCONT_PREV, 60);
    }
    // Ten-thousandths, summed exactly.
    p100.VL_REC_ATIV_ESTAB += item.receita.Arredondado(TValor::kDezMilesimos, Arredondamento::MeioAfastandoDoZero);
    p100.ALIQ_CONT = item.ALIQ_CONTPREV;  // the last item's rate wins
}

void TAcumuladoresM::AcumularDevolucao(char pisCofins, std::string_view numDoc, std::int64_t codFornec,
                                       DataHora entrada, TValor aliq, TValor valor) {
    const std::string codCont = CodContPadrao();
    auto& linhas = pisCofins == 'P' ? cdsRegM210 : cdsRegM610;
    auto [linha, nova] = linhas.try_emplace({codCont, aliq});
    if (nova) {
        linha->second.COD_CONT = codCont;
        linha->second.ALIQ = aliq;
    }
    if (valor > TValor{}) linha->second.VL_AJUS_REDUC += valor;

    auto& ajustes = pisCofins == 'P' ? cdsRegM220 : cdsRegM620;
    const std::string doc = Cortar(numDoc, 9);
    auto [it, novo] = ajustes.try_emplace({codCont, aliq, "0", "06", doc, codFornec});
    TAjusteContribuicao& aj = it->second;
    if (novo) {
        aj.IND_AJ = "0";  // reduction
        aj.COD_AJ = "06";
        aj.NUM_DOC = doc;
        aj.COD_FORNEC = codFornec;
        aj.DESCR_AJ = "DEVOLUCAO DE VENDAS";
        aj.DT_REF = entrada;
    }
    aj.VL_AJ += valor;
}

bool TAcumuladoresM::BlocoMComMovimento() const {
    return !cdsRegM100.empty() || !cdsRegM220.empty() || !cdsRegM210.empty() || !cdsRegM610.empty() ||
           !cdsRegM400_M800.empty();
}

}  // namespace sped
