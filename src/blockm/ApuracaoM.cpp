#include "blockm/ApuracaoM.h"

#include <algorithm>
#include <array>
#include <map>

#include "framework/Formatacao.h"

namespace sped {

namespace {

constexpr int kCasas = 2;

TValor Duas(TValor v) { return Arredondar(v, kCasas); }
std::string V2(TValor v) { return v.Formatar(kCasas); }

bool NaLista(std::string_view codCont, std::initializer_list<std::string_view> lista) {
    return std::find(lista.begin(), lista.end(), codCont) != lista.end();
}

TRegistroEFD Registro(std::string_view reg) {
    TRegistroEFD r;
    AtribuirValor(r, "REG", reg);
    return r;
}

using Linhas = std::map<std::tuple<std::string, TValor>, TLinhaContribuicao>;
using Ajustes = std::map<TAcumuladoresM::ChaveAjuste, TAjusteContribuicao>;

// M100/M105 (`pis`) or M500/M505: each credit line, then its bases by nature
// of the base and tax situation.
void RegistrosCredito(bool pis, const TAcumuladoresM::TabelaCreditos& creditos,
                      const TAcumuladoresM::TabelaBasesCredito& bases, const std::vector<TUsoCredito>& usos,
                      std::vector<TRegistroEFD>& saida) {
    const std::string_view tributo = pis ? "PIS" : "COFINS";
    // prefix + PIS/COFINS + suffix
    auto nome = [&](std::string_view prefixo, std::string_view sufixo = {}) {
        std::string n;
        n.reserve(prefixo.size() + tributo.size() + sufixo.size());
        n.append(prefixo).append(tributo).append(sufixo);
        return n;
    };
    auto uso = usos.begin();
    for (const auto& [chave, credito] : creditos) {
        TRegistroEFD r = Registro(pis ? "M100" : "M500");
        AtribuirValor(r, "COD_CRED", credito.COD_CRED);
        AtribuirValor(r, "IND_CRED_ORI", credito.IND_CRED_ORI);
        AtribuirValor(r, nome("VL_BC_"), V2(uso->VL_BC));
        AtribuirValor(r, nome("ALIQ_"), V2(credito.ALIQ));
        // Quantities only for the credits by quantity, which are not declared.
        AtribuirValor(r, nome("QUANT_BC_"), "");
        AtribuirValor(r, nome("ALIQ_", "_QUANT"), "");
        AtribuirValor(r, "VL_CRED", V2(uso->VL_CRED));
        AtribuirValor(r, "VL_AJUS_ACRES", V2({}));
        AtribuirValor(r, "VL_AJUS_REDUC", V2({}));
        AtribuirValor(r, pis ? "VL_CRED_DIF" : "VL_CRED_DIFER", V2({}));
        AtribuirValor(r, "VL_CRED_DISP", V2(uso->VL_CRED_DISP));
        AtribuirValor(r, "IND_DESC_CRED", uso->IND_DESC_CRED);
        AtribuirValor(r, "VL_CRED_DESC", V2(uso->VL_CRED_DESC));
        AtribuirValor(r, "SLD_CRED", V2(uso->SLD_CRED));
        saida.push_back(std::move(r));
        ++uso;

        const auto& [codCred, aliq] = chave;
        for (auto it = bases.lower_bound({codCred, aliq, "", ""});
             it != bases.end() && std::get<0>(it->first) == codCred && std::get<1>(it->first) == aliq; ++it) {
            const TRegM105& b = it->second;
            const TValor base = Duas(b.VL_BC_TOT);
            TRegistroEFD d = Registro(pis ? "M105" : "M505");
            AtribuirValor(d, "NAT_BC_CRED", b.NAT_BC_CRED);
            AtribuirValor(d, nome("CST_"), b.CST);
            AtribuirValor(d, nome("VL_BC_", "_TOT"), V2(base));
            AtribuirValor(d, nome("VL_BC_", "_CUM"), V2({}));
            AtribuirValor(d, nome("VL_BC_", "_NC"), V2(base));
            AtribuirValor(d, nome("VL_BC_"), V2(base));
            AtribuirValor(d, nome("QUANT_BC_", "_TOT"), V2({}));
            AtribuirValor(d, nome("QUANT_BC_"), V2({}));
            AtribuirValor(d, "DESC_CRED", "");
            saida.push_back(std::move(d));
        }
    }
}

TRegistroEFD RegistroTotal(std::string_view reg, const TTotalContribuicao& t) {
    TRegistroEFD r = Registro(reg);
    AtribuirValor(r, "VL_TOT_CONT_NC_PER", V2(t.VL_TOT_CONT_NC_PER));
    AtribuirValor(r, "VL_TOT_CRED_DESC", V2(t.VL_TOT_CRED_DESC));
    AtribuirValor(r, "VL_TOT_CRED_DESC_ANT", V2(t.VL_TOT_CRED_DESC_ANT));
    AtribuirValor(r, "VL_TOT_CONT_NC_DEV", V2(t.VL_TOT_CONT_NC_DEV));
    AtribuirValor(r, "VL_RET_NC", V2(t.VL_RET_NC));
    AtribuirValor(r, "VL_OUT_DED_NC", V2(t.VL_OUT_DED_NC));
    AtribuirValor(r, "VL_CONT_NC_REC", V2(t.VL_CONT_NC_REC));
    AtribuirValor(r, "VL_TOT_CONT_CUM_PER", V2(t.VL_TOT_CONT_CUM_PER));
    AtribuirValor(r, "VL_RET_CUM", V2(t.VL_RET_CUM));
    AtribuirValor(r, "VL_OUT_DED_CUM", V2(t.VL_OUT_DED_CUM));
    AtribuirValor(r, "VL_CONT_CUM_REC", V2(t.VL_CONT_CUM_REC));
    AtribuirValor(r, "VL_TOT_CONT_REC", V2(t.VL_TOT_CONT_REC));
    return r;
}

// M205 / M605: the amount to be paid under the revenue code of the register,
// one for the non-cumulative contribution (field 08 of M200/M600) and one for
// the cumulative one (field 12), each when it is above zero.
void RegistrosRecolher(std::string_view reg, const std::string& codRec, const TTotalContribuicao& t,
                       std::vector<TRegistroEFD>& saida) {
    for (const auto& [numCampo, valor] : {std::pair{"08", t.VL_CONT_NC_REC}, std::pair{"12", t.VL_CONT_CUM_REC}}) {
        if (!(valor > TValor{})) continue;
        TRegistroEFD r = Registro(reg);
        AtribuirValor(r, "NUM_CAMPO", numCampo);
        AtribuirValor(r, "COD_REC", codRec);
        AtribuirValor(r, "VL_DEBITO", V2(valor));
        saida.push_back(std::move(r));
    }
}

// M210 / M610 (`pis` selects the field names), each followed by its M220 / M620.
void RegistrosLinhas(bool pis, const Linhas& linhas, const Ajustes& ajustes, const std::string& codContPadrao,
                     bool leiauteAte004, std::vector<TRegistroEFD>& saida) {
    const std::string_view sufixo = pis ? "PIS" : "COFINS";
    auto nome = [&](std::string_view prefixo) { return std::string(prefixo).append(sufixo); };
    auto registro = [&](const TLinhaContribuicao& l) {
        TRegistroEFD r = Registro(pis ? "M210" : "M610");
        AtribuirValor(r, "COD_CONT", l.COD_CONT.empty() ? codContPadrao : l.COD_CONT);
        AtribuirValor(r, "VL_REC_BRT", V2(l.VL_REC_BRT));
        AtribuirValor(r, "VL_BC_CONT", V2(l.VL_BC_CONT));
        if (!leiauteAte004) {
            AtribuirValor(r, nome("VL_AJUS_ACRES_BC_"), V2({}));
            AtribuirValor(r, nome("VL_AJUS_REDUC_BC_"), V2({}));
            // VL_BC_CONT plus and minus the base adjustments, both zero.
            AtribuirValor(r, "VL_BC_CONT_AJUS", V2(l.VL_BC_CONT));
        }
        AtribuirValor(r, nome("ALIQ_"), l.ALIQ.Formatar(4));
        // Left blank for contributions by rate (the only ones declared).
        AtribuirValor(r, nome("QUANT_BC_"), "");
        AtribuirValor(r, nome("ALIQ_") + "_QUANT", "");
        AtribuirValor(r, "VL_CONT_APUR", V2(ContribuicaoApurada(l)));
        AtribuirValor(r, "VL_AJUS_ACRES", V2({}));
        AtribuirValor(r, "VL_AJUS_REDUC", V2(l.VL_AJUS_REDUC));
        AtribuirValor(r, "VL_CONT_DIFER", V2({}));
        AtribuirValor(r, "VL_CONT_DIFER_ANT", V2({}));
        AtribuirValor(r, "VL_CONT_PER", V2(ContribuicaoPeriodo(l)));
        saida.push_back(std::move(r));
    };

    if (linhas.empty()) {
        TLinhaContribuicao zero;
        zero.COD_CONT = codContPadrao;
        registro(zero);
    }
    for (const auto& [chave, linha] : linhas) {
        registro(linha);
        const auto& [codCont, aliq] = chave;
        for (auto it = ajustes.lower_bound({codCont, aliq, "", "", "", INT64_MIN});
             it != ajustes.end() && std::get<0>(it->first) == codCont && std::get<1>(it->first) == aliq; ++it) {
            const TAjusteContribuicao& aj = it->second;
            TRegistroEFD r = Registro(pis ? "M220" : "M620");
            AtribuirValor(r, "IND_AJ", aj.IND_AJ);
            AtribuirValor(r, "VL_AJ", V2(aj.VL_AJ));
            AtribuirValor(r, "COD_AJ", aj.COD_AJ);
            AtribuirValor(r, "NUM_DOC", aj.NUM_DOC);
            AtribuirValor(r, "DESCR_AJ", aj.DESCR_AJ);
            AtribuirValor(r, "DT_REF", FormatarData(aj.DT_REF));
            saida.push_back(std::move(r));
        }
    }
}

// M400/M410 ("P") or M800/M810 ("C"): each total by tax situation, then its
// details by nature of the revenue and account. The total is the sum of the
// written details, which make up the same revenue, and carries the principal
// account of its details: the one with the largest revenue (on a tie the
// first in code order).
void RegistrosSemContribuicao(const TAcumuladoresM& acc, char pisCofins, std::vector<TRegistroEFD>& saida) {
    const bool pis = pisCofins == 'P';
    for (auto it = acc.cdsRegM400_M800.lower_bound({pisCofins, ""});
         it != acc.cdsRegM400_M800.end() && std::get<0>(it->first) == pisCofins; ++it) {
        const std::string& cst = std::get<1>(it->first);
        const std::size_t posTotal = saida.size();
        saida.push_back(Registro(pis ? "M400" : "M800"));
        TValor total;
        std::map<std::string, TValor> receitaPorConta;
        for (auto d = acc.cdsRegM410_M810.lower_bound({pisCofins, cst, "", ""});
             d != acc.cdsRegM410_M810.end() && std::get<0>(d->first) == pisCofins && std::get<1>(d->first) == cst;
             ++d) {
            const std::string& codCta = std::get<3>(d->first);
            const TValor vlRec = Duas(d->second.VL_REC);
            total += vlRec;
            receitaPorConta[codCta] += vlRec;
            TRegistroEFD r = Registro(pis ? "M410" : "M810");
            AtribuirValor(r, "NAT_REC", std::get<2>(d->first));
            AtribuirValor(r, "VL_REC", V2(vlRec));
            AtribuirValor(r, "COD_CTA", codCta);
            AtribuirValor(r, "DESC_COMPL", d->second.DESC_COMPL);
            saida.push_back(std::move(r));
        }
        const std::string* principal = nullptr;
        TValor maior;
        for (const auto& [codCta, receita] : receitaPorConta)
            if (!principal || receita > maior) {
                principal = &codCta;
                maior = receita;
            }
        TRegistroEFD& r = saida[posTotal];
        AtribuirValor(r, pis ? "CST_PIS" : "CST_COFINS", cst);
        AtribuirValor(r, "VL_TOT_REC", V2(total));
        AtribuirValor(r, "COD_CTA", principal ? *principal : std::string());
        AtribuirValor(r, "DESC_COMPL", it->second.DESC_COMPL);
    }
}

}  // namespace

bool RegimeComCreditos(const TParametrosAcumulacao& p) { return p.INCID_TRIB == "1" || p.INCID_TRIB == "3"; }

bool CodContNaoCumulativo(std::string_view codCont) { return NaLista(codCont, {"01", "02", "03", "04", "32", "71"}); }

bool CodContCumulativo(std::string_view codCont) {
    return !CodContNaoCumulativo(codCont) && NaLista(codCont, {"31", "32", "51", "52", "53", "54", "72"});
}

TValor ContribuicaoApurada(const TLinhaContribuicao& linha) {
    return TValor::Dividir(Duas(linha.VL_BC_CONT) * linha.ALIQ, TValor::Inteiro(100), kCasas,
                           Arredondamento::MeioAfastandoDoZero);
}

TValor ContribuicaoPeriodo(const TLinhaContribuicao& linha) {
    // VL_AJUS_ACRES, VL_CONT_DIFER and VL_CONT_DIFER_ANT are never filled.
    const TValor v = ContribuicaoApurada(linha) - Duas(linha.VL_AJUS_REDUC);
    return v < TValor{} ? TValor{} : v;
}

TTotalContribuicao TotalizarContribuicao(const Linhas& linhas, TValor credDesc) {
    TTotalContribuicao t;
    for (const auto& [chave, linha] : linhas) {
        const std::string& cod = linha.COD_CONT;
        if (CodContNaoCumulativo(cod))
            t.VL_TOT_CONT_NC_PER += ContribuicaoPeriodo(linha);
        else if (CodContCumulativo(cod))
            t.VL_TOT_CONT_CUM_PER += ContribuicaoPeriodo(linha);
    }
    t.VL_TOT_CRED_DESC = credDesc;
    t.VL_TOT_CONT_NC_DEV = t.VL_TOT_CONT_NC_PER - t.VL_TOT_CRED_DESC - t.VL_TOT_CRED_DESC_ANT;
    t.VL_CONT_NC_REC = t.VL_TOT_CONT_NC_DEV - t.VL_RET_NC - t.VL_OUT_DED_NC;
    t.VL_CONT_CUM_REC = t.VL_TOT_CONT_CUM_PER - t.VL_RET_CUM - t.VL_OUT_DED_CUM;
    t.VL_TOT_CONT_REC = t.VL_CONT_NC_REC + t.VL_CONT_CUM_REC;
    return t;
}

std::vector<TUsoCredito> DeduzirCreditos(const TAcumuladoresM::TabelaCreditos& creditos,
                                         const TAcumuladoresM::TabelaBasesCredito& bases, TValor contribuicaoNc) {
    std::vector<TUsoCredito> usos;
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
        u.VL_CRED_DESC = std::min(disponivel, restante);
        restante -= u.VL_CRED_DESC;
        u.SLD_CRED = u.VL_CRED_DISP - u.VL_CRED_DESC;
        u.IND_DESC_CRED.assign(1, u.VL_CRED_DESC == u.VL_CRED_DISP ? '0' : '1');
        usos.push_back(std::move(u));
    }
    return usos;
}

TApuracaoCreditos ApurarCreditos(const TAcumuladoresM& acc) {
    TApuracaoCreditos a;
    if (!RegimeComCreditos(acc.parametros())) return a;
    a.pis = DeduzirCreditos(acc.cdsRegM100, acc.cdsRegM105, TotalizarContribuicao(acc.cdsRegM210).VL_TOT_CONT_NC_PER);
    a.cofins =
        DeduzirCreditos(acc.cdsRegM500, acc.cdsRegM505, TotalizarContribuicao(acc.cdsRegM610).VL_TOT_CONT_NC_PER);
    return a;
}

std::vector<TRegistroEFD> RegistrosBlocoM(const TAcumuladoresM& acc, const TOpcoesBlocoM& opcoes) {
    std::vector<TRegistroEFD> saida;
    if (!acc.BlocoMComMovimento()) return saida;
    const std::string codContPadrao = acc.CodContPadrao();
    const TApuracaoCreditos creditos = ApurarCreditos(acc);
    auto deduzido = [](const std::vector<TUsoCredito>& usos) {
        TValor soma;
        for (const auto& u : usos) soma += u.VL_CRED_DESC;
        return soma;
    };
    const TTotalContribuicao pis = TotalizarContribuicao(acc.cdsRegM210, deduzido(creditos.pis));
    const TTotalContribuicao cofins = TotalizarContribuicao(acc.cdsRegM610, deduzido(creditos.cofins));

    const bool declara = RegimeComCreditos(acc.parametros());
    if (declara) RegistrosCredito(true, acc.cdsRegM100, acc.cdsRegM105, creditos.pis, saida);
    saida.push_back(RegistroTotal("M200", pis));
    RegistrosRecolher("M205", opcoes.COD_RECEITA_M205, pis, saida);
    RegistrosLinhas(true, acc.cdsRegM210, acc.cdsRegM220, codContPadrao, opcoes.leiauteAte004, saida);
    RegistrosSemContribuicao(acc, 'P', saida);

    if (declara) RegistrosCredito(false, acc.cdsRegM500, acc.cdsRegM505, creditos.cofins, saida);
    saida.push_back(RegistroTotal("M600", cofins));
    RegistrosRecolher("M605", opcoes.COD_RECEITA_M605, cofins, saida);
    RegistrosLinhas(false, acc.cdsRegM610, acc.cdsRegM620, codContPadrao, opcoes.leiauteAte004, saida);
    RegistrosSemContribuicao(acc, 'C', saida);
    return saida;
}

std::vector<TRegistroEFD> RegistrosControleCreditos(const TAcumuladoresM& acc, Dia inicio) {
    std::vector<TRegistroEFD> saida;
    const TApuracaoCreditos creditos = ApurarCreditos(acc);
    const std::string periodo = FormatarData(inicio).substr(2);  // MMAAAA
    for (const auto& [reg, usos] : {std::pair{"1100", &creditos.pis}, std::pair{"1500", &creditos.cofins}}) {
        // The lines of one code (several rates) make one balance.
        std::map<std::string, std::pair<TValor, TValor>> porCodigo;  // code -> available, deducted
        for (const TUsoCredito& u : *usos) {
            auto& [disponivel, descontado] = porCodigo[u.COD_CRED];
            disponivel += u.VL_CRED_DISP;
            descontado += u.VL_CRED_DESC;
        }
        for (const auto& [codCred, valores] : porCodigo) {
            const auto& [disponivel, descontado] = valores;
            if (!(disponivel - descontado > TValor{})) continue;
            // Refund and compensation apply to the credits tied to untaxed
            // revenue and exports (2xx, 3xx) only; for 1xx they stay empty.
            const bool ressarcivel = codCred[0] != '1';
            const std::string zeroRessarcivel = ressarcivel ? V2({}) : std::string();
            const TValor totalApurado = disponivel;       // 06 + 07, nothing extemporaneous
            const TValor saldoDisponivel = totalApurado;  // 08 - 09 - 10 - 11, nothing used before
            TRegistroEFD r = Registro(reg);
            AtribuirValor(r, "PER_APU_CRED", periodo);
            AtribuirValor(r, "ORIG_CRED", "01");
            AtribuirValor(r, "CNPJ_SUC", "");
            AtribuirValor(r, "COD_CRED", codCred);
            AtribuirValor(r, "VL_CRED_APU", V2(disponivel));
            AtribuirValor(r, "VL_CRED_EXT_APU", V2({}));
            AtribuirValor(r, "VL_TOT_CRED_APU", V2(totalApurado));
            AtribuirValor(r, "VL_CRED_DESC_PA_ANT", V2({}));
            AtribuirValor(r, "VL_CRED_PER_PA_ANT", zeroRessarcivel);
            AtribuirValor(r, "VL_CRED_DCOMP_PA_ANT", zeroRessarcivel);
            AtribuirValor(r, "SD_CRED_DISP_EFD", V2(saldoDisponivel));
            AtribuirValor(r, "VL_CRED_DESC_EFD", V2(descontado));
            AtribuirValor(r, "VL_CRED_PER_EFD", zeroRessarcivel);
            AtribuirValor(r, "VL_CRED_DCOMP_EFD", zeroRessarcivel);
            AtribuirValor(r, "VL_CRED_TRANS", V2({}));
            AtribuirValor(r, "VL_CRED_OUT", V2({}));
            AtribuirValor(r, "SLD_CRED_FIM", V2(saldoDisponivel - descontado));
            saida.push_back(std::move(r));
        }
    }
    return saida;
}

}  // namespace sped
