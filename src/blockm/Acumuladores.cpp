/*
 * Sums, over a run, the lines of Block M and P: written C170 registers are read back by field name
 * into the contribution lines (M210, M610), and callers add credits (M100/M105, M500/M505),
 * revenues without contribution (M400/M800 with M410/M810), Block P revenue by activity (P100) and
 * sales returns (M220/M620 with their M210/M610 line). Each table is keyed by the columns that
 * group its lines, so the first call for a key fills those columns and later calls only add
 * amounts. The codes come from TParametrosAcumulacao through CodCont and CodCred, and missing
 * codes are reported to the TListaErros passed in. BlocoMComMovimento then reads the tables to
 * tell whether Block M has movement.
 */
#include "blockm/Acumuladores.h"

#include <array>

#include "framework/ListaErros.h"

namespace sped {

namespace {

// The tables' text fields have a fixed length; longer texts are cut.
std::string Cortar(std::string_view texto, std::size_t tamanho) { return std::string(texto.substr(0, tamanho)); }

char MinusculaAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Case-insensitive equality over ASCII letters only; names of different length, or empty ones,
// never match.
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
            // A field already found is not overwritten, so the first entry with a name wins, and
            // the count lets the scan stop once all nine fields are found.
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
                       const std::string& codCont, TValor aliq, TValor vlItem, TValor vlBc) {
    // A first (code, rate) pair creates the line and fills its key columns; later calls with the
    // same pair only add the item value to VL_REC_BRT and the base to VL_BC_CONT.
    auto [it, novo] = tabela.try_emplace({codCont, aliq});
    TLinhaContribuicao& linha = it->second;
    if (novo) {
        linha.COD_CONT = codCont;
        linha.ALIQ = aliq;
    }
    linha.VL_REC_BRT += vlItem;
    linha.VL_BC_CONT += vlBc;
}

// The rates of the two regimes: non-cumulative and cumulative, PIS and COFINS.
const TValor kAliqPisNaoCumulativa = TValor::Unidades(165, 2);
const TValor kAliqCofinsNaoCumulativa = TValor::Unidades(760, 2);
const TValor kAliqPisCumulativa = TValor::Unidades(65, 2);
const TValor kAliqCofinsCumulativa = TValor::Inteiro(3);

// The group of COD_CRED by the credit situation: "1" credits tied to taxed
// revenue, "2" to untaxed revenue, "3" to exports; 0 for a situation that
// gives no credit (57 to 59 do not exist).
char GrupoCredito(std::string_view cst) {
    // No group is the char 0, not '0': "53" gives '1', "61" gives '2', "62" gives '3', while "57"
    // and "7" give 0.
    if (cst.size() != 2 || (cst[0] != '5' && cst[0] != '6')) return 0;
    switch (cst[1]) {
        case '0':
        case '3':
        case '4':
        case '6':
            return '1';
        case '1':
        case '5':
            return '2';
        case '2':
            return '3';
        default:
            return 0;
    }
}

}  // namespace

TAcumuladoresM::TAcumuladoresM(TParametrosAcumulacao p) : params_(std::move(p)) {
    // INCID_TRIB "1" takes prefix "0", any other value "5": with TIPO_CONTRIB "1", incidence "1"
    // gives "01" and "2" gives "51".
    codContPadrao_ = (params_.INCID_TRIB == "1" ? "0" : "5") + params_.TIPO_CONTRIB;
}

std::string TAcumuladoresM::CodContPadrao() const { return codContPadrao_; }

std::string TAcumuladoresM::CodCont(char pisCofins, TValor aliq) const {
    // Only incidence "3" picks the code by rate: PIS at 1.65 or COFINS at 7.60 gets "0" plus the
    // type, PIS at 0.65 or COFINS at 3 gets "5" plus it, any other rate the default.
    if (params_.INCID_TRIB != "3") return codContPadrao_;
    const bool pis = pisCofins == 'P';
    if (aliq == (pis ? kAliqPisNaoCumulativa : kAliqCofinsNaoCumulativa)) return "0" + params_.TIPO_CONTRIB;
    if (aliq == (pis ? kAliqPisCumulativa : kAliqCofinsCumulativa)) return "5" + params_.TIPO_CONTRIB;
    return codContPadrao_;
}

std::string TAcumuladoresM::CodCred(std::string_view cst, bool importacao) const {
    const char grupo = GrupoCredito(cst);
    if (grupo == 0) return {};
    // The group, then "08" for an import or "0" plus the contribution type: "50" with type "1"
    // gives "101", an imported "62" gives "308"; an empty result means no credit.
    return std::string(1, grupo) + (importacao ? std::string("08") : "0" + params_.TIPO_CONTRIB);
}

bool TAcumuladoresM::CstComContribuicao(std::string_view cst) { return CstTributado(cst); }

void TAcumuladoresM::AcumularContribuicaoC170(const TRegistroEFD& c170) {
    const CamposC170 c(c170);
    const TValor vlPis = ValorDe(c.VL_PIS);
    const TValor vlCofins = ValorDe(c.VL_COFINS);
    // A contribution counts only with a positive value read back and a situation "01" to "05"; the
    // item value goes whole into each table fed, so a line with both adds it to M210 and to M610.
    const bool pis = vlPis > TValor{} && CstTributado(c.CST_PIS);
    const bool cofins = vlCofins > TValor{} && CstTributado(c.CST_COFINS);
    if (!pis && !cofins) return;
    const TValor vlItem = ValorDe(c.VL_ITEM);
    if (pis) {
        const TValor aliq = ValorDe(c.ALIQ_PIS);
        SomarContribuicao(cdsRegM210, CodCont('P', aliq), aliq, vlItem, ValorDe(c.VL_BC_PIS));
    }
    if (cofins) {
        const TValor aliq = ValorDe(c.ALIQ_COFINS);
        SomarContribuicao(cdsRegM610, CodCont('C', aliq), aliq, vlItem, ValorDe(c.VL_BC_COFINS));
    }
}

void TAcumuladoresM::AcumularCredito(char pisCofins, std::string_view natBcCred, std::string_view cst, TValor aliq,
                                     TValor vlBc, bool importacao) {
    const std::string codCred = CodCred(cst, importacao);
    // A situation outside the credit groups adds nothing to either table.
    if (codCred.empty()) return;
    const bool pis = pisCofins == 'P';
    auto [credito, novo] = (pis ? cdsRegM100 : cdsRegM500).try_emplace({codCred, aliq});
    if (novo) {
        credito->second.COD_CRED = codCred;
        credito->second.ALIQ = aliq;
    }
    credito->second.VL_BC += vlBc;

    const std::string nat = Cortar(natBcCred, 2);
    // The detail is keyed further by the nature cut to two characters and the situation, and every
    // call adds the same base to both, so each M100/M500 total is the sum of its M105/M505 lines.
    auto [base, novaBase] = (pis ? cdsRegM105 : cdsRegM505).try_emplace({codCred, aliq, nat, std::string(cst)});
    if (novaBase) {
        base->second.NAT_BC_CRED = nat;
        base->second.CST = std::string(cst);
    }
    base->second.VL_BC_TOT += vlBc;
}

void TAcumuladoresM::AcumularReceitaSemContribuicao(TListaErros& erros, std::string_view documento, char pisCofins,
                                                    std::string_view cst, std::string_view natRec,
                                                    std::string_view descCompl, TValor valor, std::string_view codCta) {
    // Without a revenue nature the item is reported on M410 or M810 and nothing is summed for it.
    if (natRec.empty()) {
        std::string mens = "Cód. Nat. Receita não informado para NF \"";
        mens += documento;
        mens +=
            "\".\rÉ necessário informar esse cód para itens sem incidencia de PIS/COFINS.\rUtilize a opção "
            "\"Manutenção de Notas Fiscais\" para informar o código da natureza da receita.";
        erros.AdicionarErro(pisCofins == 'P' ? "M410" : "M810", mens);
        return;
    }
    // Grouped on the codes as M400/M800 and M410/M810 write them: " 06" and
    // "06" are one line, and the operator hears that the ERP has both.
    const std::string cstEscrito = Cortar(ValorEscrito(cst), 3);
    const std::string natCortado = Cortar(ValorEscrito(natRec), 3);
    const std::string desc = Cortar(descCompl, 100);
    auto [linha, nova] = cdsRegM400_M800.try_emplace({pisCofins, cstEscrito});
    auto& total = linha->second;
    const char* reg = pisCofins == 'P' ? "M400" : "M800";
    // A second original CST that writes the same is reported as a collision, yet its value is
    // still summed into the line.
    if (nova)
        total.CST_ORIGEM = cst;
    else if (!MesmoValorDado(total.CST_ORIGEM, cst))
        erros.AdicionarErro(
            reg, MensagemColisao(reg, pisCofins == 'P' ? "CST_PIS" : "CST_COFINS", cstEscrito, total.CST_ORIGEM, cst));
    total.VL_TOT_REC += valor;
    total.DESC_COMPL = desc;  // the last item's description wins
    // The index operator makes the detail line on first use, keyed by contribution, written CST,
    // nature and account cut to 255.
    auto& detalhe = cdsRegM410_M810[{pisCofins, cstEscrito, natCortado, Cortar(codCta, 255)}];
    detalhe.VL_REC += valor;
    detalhe.DESC_COMPL = desc;
}

void TAcumuladoresM::AcumularItemBlocoP(TListaErros& erros, const TItemBlocoP& item) {
    // Items whose CFOP generates no revenue are skipped silently; a missing activity code or a
    // rate not above zero is reported on P100 and the item skipped.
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
    // The first item of an activity code sets the period and account; later ones only add revenue.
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
    const std::string codCont = CodCont(pisCofins, aliq);
    auto& linhas = pisCofins == 'P' ? cdsRegM210 : cdsRegM610;
    // The contribution line is created even for a value not above zero, which then adds no
    // reduction.
    auto [linha, nova] = linhas.try_emplace({codCont, aliq});
    if (nova) {
        linha->second.COD_CONT = codCont;
        linha->second.ALIQ = aliq;
    }
    if (valor > TValor{}) linha->second.VL_AJUS_REDUC += valor;

    auto& ajustes = pisCofins == 'P' ? cdsRegM220 : cdsRegM620;
    const std::string doc = Cortar(numDoc, 9);
    // Returns with the same document number (cut to nine characters) and supplier under one code
    // and rate share one adjustment; DT_REF comes from the first of them.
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
    // Every M105/M505 line comes with an M100/M500 line, every M220/M620 with an M210/M610 and
    // every M410/M810 with an M400/M800, so these six tables tell movement; P100 lines are not
    // counted.
    return !cdsRegM100.empty() || !cdsRegM500.empty() || !cdsRegM220.empty() || !cdsRegM210.empty() ||
           !cdsRegM610.empty() || !cdsRegM400_M800.empty();
}

}  // namespace sped
