#include "blockm/Acumuladores.h"

#include <array>

#include "framework/ListaErros.h"

namespace sped {

namespace {

// The tables' text fields have a fixed length; longer texts are cut.
std::string Cortar(std::string_view texto, std::size_t tamanho) { return std::string(texto.substr(0, tamanho)); }

char MinusculaAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool MesmoNome(std::string_view a, std::string_view b) {
    // Most names differ in their last letter; it is looked at first.
    if (a.size() != b.size() || a.empty() || MinusculaAscii(a.back()) != MinusculaAscii(b.back())) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (MinusculaAscii(a[i]) != MinusculaAscii(b[i])) return false;
    return true;
}

// The fields of a C170 that the contribution lines read, found in one pass
// over the register (names ignore case, as LerValor does; a register holds a
// name once). Candidates are picked by the length of the name.
struct CamposC170 {
    std::string_view VL_ITEM, CST_PIS, VL_BC_PIS, ALIQ_PIS, VL_PIS, CST_COFINS, VL_BC_COFINS, ALIQ_COFINS, VL_COFINS;

    explicit CamposC170(const TRegistroEFD& reg) {
        int achados = 0;
        auto ler = [&](const TRegistroEFD::Entrada& e, std::string_view nome, std::string_view& campo) {
            if (campo.data() != nullptr || !MesmoNome(e.nome, nome)) return false;
            campo = e.valor;
            ++achados;
            return true;
        };
        for (const auto& e : reg.entradas()) {
            switch (e.nome.size()) {
                case 6:
                    ler(e, "VL_PIS", VL_PIS);
                    break;
                case 7:
                    ler(e, "VL_ITEM", VL_ITEM) || ler(e, "CST_PIS", CST_PIS);
                    break;
                case 8:
                    ler(e, "ALIQ_PIS", ALIQ_PIS);
                    break;
                case 9:
                    ler(e, "VL_BC_PIS", VL_BC_PIS) || ler(e, "VL_COFINS", VL_COFINS);
                    break;
                case 10:
                    ler(e, "CST_COFINS", CST_COFINS);
                    break;
                case 11:
                    ler(e, "ALIQ_COFINS", ALIQ_COFINS);
                    break;
                case 12:
                    ler(e, "VL_BC_COFINS", VL_BC_COFINS);
                    break;
                default:
                    break;
            }
            if (achados == 9) break;
        }
    }
};

// A register amount read back; what does not read counts as zero.
TValor ValorDe(std::string_view texto) { return TValor::Ler(texto).value_or(TValor{}); }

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

TAcumuladoresM::TAcumuladoresM(TParametrosAcumulacao p) : params_(std::move(p)) {
    codContPadrao_ = (params_.INCID_TRIB == "1" ? "0" : "5") + params_.TIPO_CONTRIB;
}

std::string TAcumuladoresM::CodContPadrao() const { return codContPadrao_; }

void TAcumuladoresM::AcumularContribuicaoC170(const TRegistroEFD& c170) {
    const CamposC170 c(c170);
    const TValor vlPis = ValorDe(c.VL_PIS);
    const TValor vlCofins = ValorDe(c.VL_COFINS);
    const bool pis = vlPis > TValor{} && CstTributado(c.CST_PIS);
    const bool cofins = vlCofins > TValor{} && CstTributado(c.CST_COFINS);
    if (!pis && !cofins) return;
    const TValor vlItem = ValorDe(c.VL_ITEM);
    if (pis) SomarContribuicao(cdsRegM210, codContPadrao_, ValorDe(c.ALIQ_PIS), vlItem, ValorDe(c.VL_BC_PIS), vlPis);
    if (cofins)
        SomarContribuicao(cdsRegM610, codContPadrao_, ValorDe(c.ALIQ_COFINS), vlItem, ValorDe(c.VL_BC_COFINS),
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
                                                    std::string_view descCompl, TValor valor, std::string_view codCta) {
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
    auto& detalhe = cdsRegM410_M810[{pisCofins, cstCortado, natCortado, Cortar(codCta, 255)}];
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
    const std::string& codCont = codContPadrao_;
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
