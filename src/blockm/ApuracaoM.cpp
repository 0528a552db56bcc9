/*
 * Turns the end-of-run accumulators into the Block M registers and the Block 1 credit control
 * registers. RegistrosBlocoM checks for movement first. ApurarCreditos then deducts each credit
 * table from its tax's non-cumulative contribution, and TotalizarContribuicao runs again with the
 * deducted sum to fill M200/M600. Registers go into one vector in file order: for PIS the credits,
 * the total, the amounts to pay, the contribution lines with their adjustments and the revenue
 * without contribution, then the same for COFINS. RegistrosControleCreditos recomputes the credits
 * on its own and only reads the accumulators.
 */
#include "blockm/ApuracaoM.h"

#include <algorithm>
#include <array>
#include <map>

#include "framework/LeiauteEfd.h"
#include "framework/NovoRegistro.h"

namespace sped {

namespace {

// The precision every amount is rounded to before it enters a sum or is written, so that the
// file's totals equal the sum of their written lines.
constexpr int kCasas = 2;

TValor Duas(TValor v) { return Arredondar(v, kCasas); }

bool NaLista(std::string_view codCont, std::initializer_list<std::string_view> lista) {
    return std::find(lista.begin(), lista.end(), codCont) != lista.end();
}

using Linhas = std::map<std::tuple<std::string, TValor>, TLinhaContribuicao>;
using Ajustes = std::map<TAcumuladoresM::ChaveAjuste, TAjusteContribuicao>;

// M100/M105 (`pis`) or M500/M505: each credit line, then its bases by nature
// of the base and tax situation.
void RegistrosCredito(bool pis, const TAcumuladoresM::TabelaCreditos& creditos,
                      const TAcumuladoresM::TabelaBasesCredito& bases, const std::vector<TUsoCredito>& usos, int codVer,
                      std::vector<TRegistroEFD>& saida) {
    const TLeiauteEfd& leiaute = TLeiauteEfd::Padrao();
    const std::string_view tributo = pis ? "PIS" : "COFINS";
    // prefix + PIS/COFINS + suffix
    auto nome = [&](std::string_view prefixo, std::string_view sufixo = {}) {
        std::string n;
        n.reserve(prefixo.size() + tributo.size() + sufixo.size());
        n.append(prefixo).append(tributo).append(sufixo);
        return n;
    };
    // Advances in step with the credit table. The list must hold one entry per credit line, in the
    // same map order; DeduzirCreditos builds it from the same table, so the n-th use belongs to
    // the n-th credit.
    auto uso = usos.begin();
    for (const auto& [chave, credito] : creditos) {
        // Quantities only for the credits by quantity, which are not
        // declared: QUANT_BC_ and ALIQ_..._QUANT stay empty. The rate
        // (ALIQ_PIS/ALIQ_COFINS, four places in the layout) is written at two.
        TNovoRegistro r = leiaute.Novo(pis ? "M100" : "M500", codVer);
        // The base and credit come from the use, not from credito.VL_BC. The use's base is the sum
        // of the rounded M105/M505 bases, so the M100/M500 base always equals its written details.
        r.TextoInteiro("COD_CRED", credito.COD_CRED)
            .TextoInteiro("IND_CRED_ORI", credito.IND_CRED_ORI)
            .Valor(nome("VL_BC_"), uso->VL_BC)
            .ValorCasas(nome("ALIQ_"), credito.ALIQ, kCasas)
            .Valor("VL_CRED", uso->VL_CRED)
            .Valor("VL_AJUS_ACRES", {})
            .Valor("VL_AJUS_REDUC", {})
            .Valor(pis ? "VL_CRED_DIF" : "VL_CRED_DIFER", {})
            .Valor("VL_CRED_DISP", uso->VL_CRED_DISP)
            .TextoInteiro("IND_DESC_CRED", uso->IND_DESC_CRED)
            .Valor("VL_CRED_DESC", uso->VL_CRED_DESC)
            .Valor("SLD_CRED", uso->SLD_CRED);
        saida.push_back(std::move(r).Tomar());
        ++uso;

        const auto& [codCred, aliq] = chave;
        // Empty strings sort before any nature or situation, so lower_bound lands on the first
        // base of this (code, rate). The loop stops at the first key with another code or rate.
        for (auto it = bases.lower_bound({codCred, aliq, "", ""});
             it != bases.end() && std::get<0>(it->first) == codCred && std::get<1>(it->first) == aliq; ++it) {
            const TRegM105& b = it->second;
            // One rounded base fills the total, the non-cumulative part and the credit base; the
            // cumulative part is written as zero.
            const TValor base = Duas(b.VL_BC_TOT);
            // The quantities (QUANT_BC_..._TOT and QUANT_BC_, three places in
            // the layout) are written as a zero at two places.
            TNovoRegistro d = leiaute.Novo(pis ? "M105" : "M505", codVer);
            d.TextoInteiro("NAT_BC_CRED", b.NAT_BC_CRED)
                .TextoInteiro(nome("CST_"), b.CST)
                .Valor(nome("VL_BC_", "_TOT"), base)
                .Valor(nome("VL_BC_", "_CUM"), {})
                .Valor(nome("VL_BC_", "_NC"), base)
                .Valor(nome("VL_BC_"), base)
                .ValorCasas(nome("QUANT_BC_", "_TOT"), {}, kCasas)
                .ValorCasas(nome("QUANT_BC_"), {}, kCasas);
            saida.push_back(std::move(d).Tomar());
        }
    }
}

// Writes all twelve fields. Those that TotalizarContribuicao never sets (deductions of earlier
// periods, retentions, other deductions) go out as zero.
TRegistroEFD RegistroTotal(std::string_view reg, const TTotalContribuicao& t, int codVer) {
    TNovoRegistro r = TLeiauteEfd::Padrao().Novo(reg, codVer);
    r.Valor("VL_TOT_CONT_NC_PER", t.VL_TOT_CONT_NC_PER)
        .Valor("VL_TOT_CRED_DESC", t.VL_TOT_CRED_DESC)
        .Valor("VL_TOT_CRED_DESC_ANT", t.VL_TOT_CRED_DESC_ANT)
        .Valor("VL_TOT_CONT_NC_DEV", t.VL_TOT_CONT_NC_DEV)
        .Valor("VL_RET_NC", t.VL_RET_NC)
        .Valor("VL_OUT_DED_NC", t.VL_OUT_DED_NC)
        .Valor("VL_CONT_NC_REC", t.VL_CONT_NC_REC)
        .Valor("VL_TOT_CONT_CUM_PER", t.VL_TOT_CONT_CUM_PER)
        .Valor("VL_RET_CUM", t.VL_RET_CUM)
        .Valor("VL_OUT_DED_CUM", t.VL_OUT_DED_CUM)
        .Valor("VL_CONT_CUM_REC", t.VL_CONT_CUM_REC)
        .Valor("VL_TOT_CONT_REC", t.VL_TOT_CONT_REC);
    return std::move(r).Tomar();
}

// M205 / M605: the amount to be paid under the revenue code of the register,
// one for the non-cumulative contribution (field 08 of M200/M600) and one for
// the cumulative one (field 12), each when it is above zero.
void RegistrosRecolher(std::string_view reg, const std::string& codRec, const TTotalContribuicao& t, int codVer,
                       std::vector<TRegistroEFD>& saida) {
    // For example, a non-cumulative amount to pay of 150,00 and a cumulative one of zero give a
    // single register, with NUM_CAMPO 08 and VL_DEBITO 150,00.
    for (const auto& [numCampo, valor] : {std::pair{"08", t.VL_CONT_NC_REC}, std::pair{"12", t.VL_CONT_CUM_REC}}) {
        // Zero or negative amounts write no register.
        if (!(valor > TValor{})) continue;
        TNovoRegistro r = TLeiauteEfd::Padrao().Novo(reg, codVer);
        r.TextoInteiro("NUM_CAMPO", numCampo).TextoInteiro("COD_REC", codRec).Valor("VL_DEBITO", valor);
        saida.push_back(std::move(r).Tomar());
    }
}

// M210 / M610 (`pis` selects the field names), each followed by its M220 /
// M620. The base adjustments of M210 / M610 exist from layout 005 on.
void RegistrosLinhas(bool pis, const Linhas& linhas, const Ajustes& ajustes, const std::string& codContPadrao,
                     int codVer, std::vector<TRegistroEFD>& saida) {
    const TLeiauteEfd& leiaute = TLeiauteEfd::Padrao();
    const std::string_view sufixo = pis ? "PIS" : "COFINS";
    auto nome = [&](std::string_view prefixo) { return std::string(prefixo).append(sufixo); };
    auto registro = [&](const TLinhaContribuicao& l) {
        // QUANT_BC_ and ALIQ_..._QUANT are left blank for contributions by
        // rate (the only ones declared).
        TNovoRegistro r = leiaute.Novo(pis ? "M210" : "M610", codVer);
        // A line stored with an empty code is written under the run's default code.
        r.TextoInteiro("COD_CONT", l.COD_CONT.empty() ? codContPadrao : l.COD_CONT)
            .Valor("VL_REC_BRT", l.VL_REC_BRT)
            .Valor("VL_BC_CONT", l.VL_BC_CONT);
        // The layout decides the fields: up to version 004 the register has no base adjustment
        // fields, and this part is skipped.
        if (r.TemCampo("VL_BC_CONT_AJUS")) {
            r.Valor(nome("VL_AJUS_ACRES_BC_"), {})
                .Valor(nome("VL_AJUS_REDUC_BC_"), {})
                // VL_BC_CONT plus and minus the base adjustments, both zero.
                .Valor("VL_BC_CONT_AJUS", l.VL_BC_CONT);
        }
        // VL_CONT_APUR and VL_CONT_PER are computed here from the summed base, not stored in the
        // line.
        r.Valor(nome("ALIQ_"), l.ALIQ)
            .Valor("VL_CONT_APUR", ContribuicaoApurada(l))
            .Valor("VL_AJUS_ACRES", {})
            .Valor("VL_AJUS_REDUC", l.VL_AJUS_REDUC)
            .Valor("VL_CONT_DIFER", {})
            .Valor("VL_CONT_DIFER_ANT", {})
            .Valor("VL_CONT_PER", ContribuicaoPeriodo(l));
        saida.push_back(std::move(r).Tomar());
    };

    // With no contribution lines, one zero line under the default code is still written, so each
    // M200/M600 is followed by an M210/M610.
    if (linhas.empty()) {
        TLinhaContribuicao zero;
        zero.COD_CONT = codContPadrao;
        registro(zero);
    }
    for (const auto& [chave, linha] : linhas) {
        registro(linha);
        const auto& [codCont, aliq] = chave;
        // INT64_MIN is the lowest supplier code, so lower_bound finds the first adjustment of this
        // (code, rate). Adjustments then follow in key order: indicator, adjustment code,
        // document, supplier.
        for (auto it = ajustes.lower_bound({codCont, aliq, "", "", "", INT64_MIN});
             it != ajustes.end() && std::get<0>(it->first) == codCont && std::get<1>(it->first) == aliq; ++it) {
            const TAjusteContribuicao& aj = it->second;
            TNovoRegistro r = leiaute.Novo(pis ? "M220" : "M620", codVer);
            r.TextoInteiro("IND_AJ", aj.IND_AJ)
                .Valor("VL_AJ", aj.VL_AJ)
                .TextoInteiro("COD_AJ", aj.COD_AJ)
                .TextoInteiro("NUM_DOC", aj.NUM_DOC)
                .Texto("DESCR_AJ", aj.DESCR_AJ)
                .Data("DT_REF", aj.DT_REF);
            saida.push_back(std::move(r).Tomar());
        }
    }
}

// M400/M410 ("P") or M800/M810 ("C"): each total by tax situation, then its
// details by nature of the revenue and account. The total is the sum of the
// written details, which make up the same revenue, and carries the principal
// account of its details: the one with the largest revenue (on a tie the
// first in code order).
void RegistrosSemContribuicao(const TAcumuladoresM& acc, char pisCofins, int codVer, std::vector<TRegistroEFD>& saida) {
    const TLeiauteEfd& leiaute = TLeiauteEfd::Padrao();
    const bool pis = pisCofins == 'P';
    for (auto it = acc.cdsRegM400_M800.lower_bound({pisCofins, ""});
         it != acc.cdsRegM400_M800.end() && std::get<0>(it->first) == pisCofins; ++it) {
        const std::string& cst = std::get<1>(it->first);
        // The total's slot is reserved before its details, so M400/M800 precedes its M410/M810. It
        // is filled only once the details are summed.
        const std::size_t posTotal = saida.size();
        saida.emplace_back();  // the total, once its details are summed
        TValor total;
        std::map<std::string, TValor> receitaPorConta;
        for (auto d = acc.cdsRegM410_M810.lower_bound({pisCofins, cst, "", ""});
             d != acc.cdsRegM410_M810.end() && std::get<0>(d->first) == pisCofins && std::get<1>(d->first) == cst;
             ++d) {
            const std::string& codCta = std::get<3>(d->first);
            // Each detail is rounded before it is added. For example, details of 10,004 and 5,004
            // give 10,00 + 5,00 = 15,00, matching the written lines, where rounding the raw sum
            // would give 15,01.
            const TValor vlRec = Duas(d->second.VL_REC);
            total += vlRec;
            receitaPorConta[codCta] += vlRec;
            TNovoRegistro r = leiaute.Novo(pis ? "M410" : "M810", codVer);
            r.TextoInteiro("NAT_REC", std::get<2>(d->first))
                .Valor("VL_REC", vlRec)
                .TextoInteiro("COD_CTA", codCta)
                .Texto("DESC_COMPL", d->second.DESC_COMPL);
            saida.push_back(std::move(r).Tomar());
        }
        // Only a strictly larger revenue replaces the principal account, so on a tie the first
        // account in map order wins. For example, A=100, B=100 and C=50 give A.
        const std::string* principal = nullptr;
        TValor maior;
        for (const auto& [codCta, receita] : receitaPorConta)
            if (!principal || receita > maior) {
                principal = &codCta;
                maior = receita;
            }
        TNovoRegistro r = leiaute.Novo(pis ? "M400" : "M800", codVer);
        r.TextoInteiro(pis ? "CST_PIS" : "CST_COFINS", cst)
            .Valor("VL_TOT_REC", total)
            .TextoInteiro("COD_CTA", principal ? *principal : std::string())
            .Texto("DESC_COMPL", it->second.DESC_COMPL);
        saida[posTotal] = std::move(r).Tomar();
    }
}

}  // namespace

bool RegimeComCreditos(const TParametrosAcumulacao& p) { return p.INCID_TRIB == "1" || p.INCID_TRIB == "3"; }

// 32 is in both lists; because this test runs first, 32 counts as non-cumulative.
bool CodContNaoCumulativo(std::string_view codCont) { return NaLista(codCont, {"01", "02", "03", "04", "32", "71"}); }

bool CodContCumulativo(std::string_view codCont) {
    // The non-cumulative test is repeated here so that a code in both lists is never taken as
    // cumulative.
    return !CodContNaoCumulativo(codCont) && NaLista(codCont, {"31", "32", "51", "52", "53", "54", "72"});
}

TValor ContribuicaoApurada(const TLinhaContribuicao& linha) {
    // The base is rounded before the product and the result is rounded once. For example, a base
    // of 333,33 at 1,65 gives 549,9945 / 100 = 5,499945, written as 5,50.
    return TValor::Dividir(Duas(linha.VL_BC_CONT) * linha.ALIQ, TValor::Inteiro(100), kCasas,
                           Arredondamento::MeioAfastandoDoZero);
}

TValor ContribuicaoPeriodo(const TLinhaContribuicao& linha) {
    // VL_AJUS_ACRES, VL_CONT_DIFER and VL_CONT_DIFER_ANT are never filled.
    const TValor v = ContribuicaoApurada(linha) - Duas(linha.VL_AJUS_REDUC);
    // A reduction larger than the computed contribution yields zero, never a negative VL_CONT_PER.
    return v < TValor{} ? TValor{} : v;
}

TTotalContribuicao TotalizarContribuicao(const Linhas& linhas, TValor credDesc) {
    TTotalContribuicao t;
    // A line whose code is in neither list adds to neither total, but it is still written as an
    // M210/M610.
    for (const auto& [chave, linha] : linhas) {
        const std::string& cod = linha.COD_CONT;
        if (CodContNaoCumulativo(cod))
            t.VL_TOT_CONT_NC_PER += ContribuicaoPeriodo(linha);
        else if (CodContCumulativo(cod))
            t.VL_TOT_CONT_CUM_PER += ContribuicaoPeriodo(linha);
    }
    t.VL_TOT_CRED_DESC = credDesc;
    // Earlier-period credits, retentions and other deductions stay zero, so only credDesc is
    // subtracted. For example, non-cumulative 500,00 with 300,00 deducted gives 200,00 due and to
    // pay; with cumulative 100,00, VL_TOT_CONT_REC is 300,00.
    t.VL_TOT_CONT_NC_DEV = t.VL_TOT_CONT_NC_PER - t.VL_TOT_CRED_DESC - t.VL_TOT_CRED_DESC_ANT;
    t.VL_CONT_NC_REC = t.VL_TOT_CONT_NC_DEV - t.VL_RET_NC - t.VL_OUT_DED_NC;
    t.VL_CONT_CUM_REC = t.VL_TOT_CONT_CUM_PER - t.VL_RET_CUM - t.VL_OUT_DED_CUM;
    t.VL_TOT_CONT_REC = t.VL_CONT_NC_REC + t.VL_CONT_CUM_REC;
    return t;
}

std::vector<TUsoCredito> DeduzirCreditos(const TAcumuladoresM::TabelaCreditos& creditos,
                                         const TAcumuladoresM::TabelaBasesCredito& bases, TValor contribuicaoNc) {
    std::vector<TUsoCredito> usos;
    // A contribution of zero or below leaves nothing to deduct, so every credit then stays whole
    // in its balance.
    TValor restante = contribuicaoNc > TValor{} ? contribuicaoNc : TValor{};
    for (const auto& [chave, credito] : creditos) {
        TUsoCredito u;
        const auto& [codCred, aliq] = chave;
        u.COD_CRED = codCred;
        u.ALIQ = aliq;
        for (auto it = bases.lower_bound({codCred, aliq, "", ""});
             it != bases.end() && std::get<0>(it->first) == codCred && std::get<1>(it->first) == aliq; ++it)
            u.VL_BC += Duas(it->second.VL_BC_TOT);
        u.VL_CRED = TValor::Dividir(u.VL_BC * aliq, TValor::Inteiro(100), kCasas, Arredondamento::MeioAfastandoDoZero);
        u.VL_CRED_DISP = u.VL_CRED;
        const TValor disponivel = u.VL_CRED_DISP > TValor{} ? u.VL_CRED_DISP : TValor{};
        // Credits take from the contribution in table order. For example, with a contribution of
        // 500,00 and credits of 300,00 then 400,00, the first deducts 300,00 (IND "0") and the
        // second 200,00, leaving SLD_CRED 200,00 (IND "1"). Any later credit deducts nothing.
        u.VL_CRED_DESC = std::min(disponivel, restante);
        restante -= u.VL_CRED_DESC;
        u.SLD_CRED = u.VL_CRED_DISP - u.VL_CRED_DESC;
        // A zero credit has its whole available amount deducted and takes "0".
        u.IND_DESC_CRED.assign(1, u.VL_CRED_DESC == u.VL_CRED_DISP ? '0' : '1');
        usos.push_back(std::move(u));
    }
    return usos;
}

TApuracaoCreditos ApurarCreditos(const TAcumuladoresM& acc) {
    TApuracaoCreditos a;
    // Regimes without non-cumulative credits return both lists empty, so nothing is deducted and
    // no M100/M500 is written.
    if (!RegimeComCreditos(acc.parametros())) return a;
    // Only VL_TOT_CONT_NC_PER is used, and it does not depend on credDesc, so totalling here
    // without credits is sufficient.
    a.pis = DeduzirCreditos(acc.cdsRegM100, acc.cdsRegM105, TotalizarContribuicao(acc.cdsRegM210).VL_TOT_CONT_NC_PER);
    a.cofins =
        DeduzirCreditos(acc.cdsRegM500, acc.cdsRegM505, TotalizarContribuicao(acc.cdsRegM610).VL_TOT_CONT_NC_PER);
    return a;
}

std::vector<TRegistroEFD> RegistrosBlocoM(const TAcumuladoresM& acc, const TOpcoesBlocoM& opcoes) {
    std::vector<TRegistroEFD> saida;
    // Without movement no register is written, not even the totals.
    if (!acc.BlocoMComMovimento()) return saida;
    const std::string codContPadrao = acc.CodContPadrao();
    const TApuracaoCreditos creditos = ApurarCreditos(acc);
    auto deduzido = [](const std::vector<TUsoCredito>& usos) {
        TValor soma;
        for (const auto& u : usos) soma += u.VL_CRED_DESC;
        return soma;
    };
    // The totals are computed a second time, now with the deducted credits, because M200/M600
    // shows what is left to pay after them.
    const TTotalContribuicao pis = TotalizarContribuicao(acc.cdsRegM210, deduzido(creditos.pis));
    const TTotalContribuicao cofins = TotalizarContribuicao(acc.cdsRegM610, deduzido(creditos.cofins));

    // Credit registers are written only for regimes "1" and "3"; the total, the amounts to pay and
    // the lines are always written.
    const bool declara = RegimeComCreditos(acc.parametros());
    const int codVer = opcoes.codVer;
    if (declara) RegistrosCredito(true, acc.cdsRegM100, acc.cdsRegM105, creditos.pis, codVer, saida);
    saida.push_back(RegistroTotal("M200", pis, codVer));
    RegistrosRecolher("M205", opcoes.COD_RECEITA_M205, pis, codVer, saida);
    RegistrosLinhas(true, acc.cdsRegM210, acc.cdsRegM220, codContPadrao, codVer, saida);
    RegistrosSemContribuicao(acc, 'P', codVer, saida);

    if (declara) RegistrosCredito(false, acc.cdsRegM500, acc.cdsRegM505, creditos.cofins, codVer, saida);
    saida.push_back(RegistroTotal("M600", cofins, codVer));
    RegistrosRecolher("M605", opcoes.COD_RECEITA_M605, cofins, codVer, saida);
    RegistrosLinhas(false, acc.cdsRegM610, acc.cdsRegM620, codContPadrao, codVer, saida);
    RegistrosSemContribuicao(acc, 'C', codVer, saida);
    return saida;
}

std::vector<TRegistroEFD> RegistrosControleCreditos(const TAcumuladoresM& acc, Dia inicio) {
    std::vector<TRegistroEFD> saida;
    const TApuracaoCreditos creditos = ApurarCreditos(acc);
    const TLeiauteEfd& leiaute = TLeiauteEfd::Padrao();
    // The layout version comes from the period's last day, not from the Block M options.
    const int codVer = leiaute.VersaoDoPeriodo(acc.parametros().DATA_FIM);
    for (const auto& [reg, usos] : {std::pair{"1100", &creditos.pis}, std::pair{"1500", &creditos.cofins}}) {
        // The lines of one code (several rates) make one balance.
        std::map<std::string, std::pair<TValor, TValor>> porCodigo;  // code -> available, deducted
        for (const TUsoCredito& u : *usos) {
            // Lines of one code at several rates are added into a single balance.
            auto& [disponivel, descontado] = porCodigo[u.COD_CRED];
            disponivel += u.VL_CRED_DISP;
            descontado += u.VL_CRED_DESC;
        }
        for (const auto& [codCred, valores] : porCodigo) {
            const auto& [disponivel, descontado] = valores;
            // A code whose credits were wholly deducted, or whose leftover is not above zero,
            // writes no register.
            if (!(disponivel - descontado > TValor{})) continue;
            const TValor totalApurado = disponivel;       // 06 + 07, nothing extemporaneous
            const TValor saldoDisponivel = totalApurado;  // 08 - 09 - 10 - 11, nothing used before
            TNovoRegistro r = leiaute.Novo(reg, codVer);
            // The credit is dated with the month and year of the period's first day, with origin
            // "01".
            r.MesAno("PER_APU_CRED", inicio)
                .TextoInteiro("ORIG_CRED", "01")
                .TextoInteiro("COD_CRED", codCred)
                .Valor("VL_CRED_APU", disponivel)
                .Valor("VL_CRED_EXT_APU", {})
                .Valor("VL_TOT_CRED_APU", totalApurado)
                .Valor("VL_CRED_DESC_PA_ANT", {})
                .Valor("SD_CRED_DISP_EFD", saldoDisponivel)
                .Valor("VL_CRED_DESC_EFD", descontado)
                .Valor("VL_CRED_TRANS", {})
                .Valor("VL_CRED_OUT", {})
                .Valor("SLD_CRED_FIM", saldoDisponivel - descontado);
            // Refund and compensation apply to the credits tied to untaxed
            // revenue and exports (2xx, 3xx) only; for 1xx they stay empty.
            if (codCred[0] != '1')
                for (const char* campo :
                     {"VL_CRED_PER_PA_ANT", "VL_CRED_DCOMP_PA_ANT", "VL_CRED_PER_EFD", "VL_CRED_DCOMP_EFD"})
                    r.Valor(campo, {});
            saida.push_back(std::move(r).Tomar());
        }
    }
    return saida;
}

}  // namespace sped
