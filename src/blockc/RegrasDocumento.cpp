/*
 * Holds document rules shared by the invoice producers: the revenue test and account of a CFOP,
 * the check of stored against computed PIS/COFINS, the suspended half of a 1011 row, the
 * over-limit messages, duplicate detection and the code checks of a register's fields. Faults go
 * to dm.AdicionarErro under the register they concern. ConferirRegistroDocumento walks a
 * register's entries by position. It matches each entry against a list of official domains that is
 * built once per register code and cached behind a mutex, and sends coded fields to
 * ConferirCodigo.
 */
#include "blockc/RegrasDocumento.h"

#include <fmt/format.h>

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "app/Caches.h"
#include "app/DPrinc.h"
#include "app/Execucao.h"
#include "app/Parametros.h"
#include "blockp1/EstadoBloco1.h"
#include "db/LeituraValores.h"
#include "framework/Formatacao.h"
#include "framework/LeiauteEfd.h"
#include "framework/RegistroEFD.h"
#include "framework/RegrasConteudo.h"
#include "framework/TabelasOficiais.h"
#include "support/Texto.h"

namespace sped {

// The CFOP table's flag decides when it is filled: "S" is revenue and any other text is not.
// Without a record or a flag, "5929" (second digit '9') is not revenue, while "5102" and a
// one-character code are.
bool CfopGeraReceita(const TCaches& caches, std::string_view cfop) {
    const std::string c(cfop);
    if (const TCFOP* reg = caches.CFOPPorCodigo(c); reg && !reg->OPERACAO_GERA_RECEITA_CF.empty())
        return reg->OPERACAO_GERA_RECEITA_CF == "S";
    return !(c.size() >= 2 && c[1] == '9');
}

void ContaDoCfop(const TCaches& caches, const TParametros& p, std::string_view cfop, std::string& conta) {
    // A filled account survives only when the parameter says so. Otherwise the CFOP's SPED account
    // replaces it, and a CFOP without one leaves `conta` untouched.
    if (!Aparar(conta).empty() && p.CONSIDERAR_COD_CONT_CADASTRO) return;
    if (const TCFOP* reg = caches.CFOPPorCodigo(std::string(cfop)); reg && !reg->CODCONTAB_SPED_CF.empty())
        conta = reg->CODCONTAB_SPED_CF;
}

void ConferirContribuicao(TdmPrinc& dm, std::string_view reg, std::string_view tributo, std::string_view onde,
                          TValor armazenado, TValor calculado, TValor base, TValor aliquota) {
    if (!DivergeDoCalculado(armazenado, calculado)) return;
    // All four values are shown at two places, so the reader can redo base x rate.
    dm.AdicionarErro(
        reg, fmt::format("{} {}: valor no ERP {}, calculado {} (base {} x {} %).", tributo, onde,
                         armazenado.Formatar(2), calculado.Formatar(2), base.Formatar(2), aliquota.Formatar(2)));
}

void SuspenderIcms1011(TReg1011& r, TValor icms) {
    // Example: VL_BC_PIS 1000 with icms 180 gives a suspended base of 820 and, at rate 1.65,
    // VL_PIS_SUSP 13.53.
    r.VL_BC_PIS_SUSP = r.VL_BC_PIS - icms;
    r.VL_PIS_SUSP = ValorContribuicao(r.VL_BC_PIS_SUSP, r.ALIQ_PIS);
    r.VL_BC_COFINS_SUSP = r.VL_BC_COFINS - icms;
    r.VL_COFINS_SUSP = ValorContribuicao(r.VL_BC_COFINS_SUSP, r.ALIQ_COFINS);
    r.ALIQ_PIS_SUSP = r.ALIQ_PIS;
    r.CST_PIS_SUSP = r.CST_PIS;
    r.ALIQ_COFINS_SUSP = r.ALIQ_COFINS;
    r.CST_COFINS_SUSP = r.CST_COFINS;
}

void VerificarJanelaExclusaoIcms(TdmPrinc& dm, const TParametros& p) {
    for (const auto& [nome, valor] : {std::pair{"DT_INI_ABAT_ICMS_BC_PIS_COFINS", &p.DT_INI_ABAT_ICMS_BC_PIS_COFINS},
                                      std::pair{"DT_FIM_ABAT_ICMS_BC_PIS_COFINS", &p.DT_FIM_ABAT_ICMS_BC_PIS_COFINS}}) {
        // A date that is already set is fine. Only an unset date whose PARAM text is non-blank is
        // reported, since a blank text asks for no window.
        if (*valor) continue;
        const std::string texto = Aparar(dm.LerParametro("SPED", nome));
        if (texto.empty()) continue;
        dm.AdicionarErro("C170", std::string("Data inválida no parâmetro ") + nome + ": \"" + texto +
                                     "\" (use dd/mm/aaaa). A exclusão do ICMS da base de PIS/COFINS não foi "
                                     "aplicada.");
    }
}

std::string MensagemValorForaDoLimite(std::string_view documento, std::string_view problema) {
    return fmt::format("{}: {} passa do limite de um valor; o documento ficou fora do arquivo.", documento, problema);
}

std::string MensagemValorForaDoLimiteAoGravar(std::string_view documento, std::string_view erro) {
    return fmt::format(
        "{}: um valor calculado passa do limite ({}); o documento pode ter ficado incompleto no arquivo.", documento,
        erro);
}

bool DocumentoRepetido(TdmPrinc& dm, TExecucao& run, std::string_view registro,
                       std::initializer_list<std::string_view> identidade, const std::string& descricao) {
    std::string chave;
    // The parts are joined with the 0x1F separator, so ("12","3") and ("1","23") give different
    // keys.
    for (std::string_view parte : identidade) {
        chave.append(parte);
        chave += '\x1f';
    }
    // Registrar gives the earlier description when the key is already known. An empty result means
    // this is the first time, and the function returns false.
    const auto primeiro = run.documentosEscritos.Registrar(chave, descricao);
    if (!primeiro) return false;
    dm.AdicionarErro(registro,
                     fmt::format("{} é o mesmo documento que {} (mesmo estabelecimento, participante, modelo, "
                                 "série, número e chave): só o primeiro foi escrito, e seu crédito conta uma "
                                 "vez.",
                                 descricao, *primeiro));
    return true;
}

namespace {

// Reports `valor` when `dominio` does not take it in the period.
void ConferirCodigo(TdmPrinc& dm, const TParametros& p, const TDominioCampo& dominio, std::string_view valor,
                    std::string_view documento) {
    const std::string escrito = ValorEscrito(valor);
    if (escrito.empty()) return;  // whether it may be empty is the layout's question
    const Dia periodo = p.DATA_INI;
    const TSituacaoCodigo situacao = dominio.Situacao(escrito, periodo);
    if (situacao == TSituacaoCodigo::Permitido || situacao == TSituacaoCodigo::ComAviso) return;  // the check warns
    // The codes the period may use, unless the table's name is all there is to say.
    const std::string esperado = dominio.Esperado(periodo);
    // When Esperado says no more than the table's name, the "; esperado:" part is left out so the
    // name is not repeated.
    const std::string lista = esperado == dominio.NomeTabela() ? std::string() : "; esperado: " + esperado;
    // ForaDaTabela means the code is absent from the table. Any other non-permitted situation is
    // reported as not valid for the period.
    if (situacao == TSituacaoCodigo::ForaDaTabela)
        dm.AdicionarErro(dominio.registro,
                         fmt::format("{}: {} {} \"{}\" não está na {}{}.", documento, dominio.registro, dominio.campo,
                                     escrito, dominio.NomeTabela(), lista));
    else
        dm.AdicionarErro(dominio.registro, fmt::format("{}: {} {} \"{}\" não vale para o período{}.", documento,
                                                       dominio.registro, dominio.campo, escrito, lista));
}

// The layout's length of the field at place `k` of register `cod`.
std::size_t TamanhoCampo(const std::string& cod, std::size_t k) {
    const TLeiauteEfd& leiaute = TLeiauteEfd::Padrao();
    const int indice = leiaute.Indice(cod);
    // Returns 0 for an unknown register code or a place beyond its fields.
    // ConferirRegistroDocumento compares that value as a length.
    if (indice < 0) return 0;
    const auto& campos = leiaute.Registro(indice).campos;
    return k < campos.size() ? static_cast<std::size_t>(campos[k].tamanho) : 0;
}

// The coded fields of a register by their place in the line (REG first),
// under the layout's names (a description may call a field otherwise:
// IND_PAGTO is IND_PGTO). Worked out once per register code.
const std::vector<const TDominioCampo*>& DominiosPorPosicao(const std::string& cod) {
    // The mutex guards the shared map. The returned reference stays valid after later inserts,
    // because unordered_map does not move its elements on rehash.
    static std::mutex mutex;
    static std::unordered_map<std::string, std::vector<const TDominioCampo*>> porCodigo;
    std::lock_guard trava(mutex);
    auto [it, novo] = porCodigo.try_emplace(cod);
    if (novo) {
        const TLeiauteEfd& leiaute = TLeiauteEfd::Padrao();
        const TTabelasOficiais& tabelas = TTabelasOficiais::Padrao();
        // An unknown code caches an empty list, so none of its fields are checked. An entry is
        // null for a field without a domain.
        if (const int indice = leiaute.Indice(cod); indice >= 0)
            for (const TCampoLeiaute& campo : leiaute.Registro(indice).campos)
                it->second.push_back(tabelas.Dominio(cod, campo.nome));
    }
    return it->second;
}

}  // namespace

void ConferirCodigoDocumento(TdmPrinc& dm, const TParametros& p, std::string_view registro, std::string_view campo,
                             std::string_view valor, std::string_view documento) {
    if (const TDominioCampo* dominio = TTabelasOficiais::Padrao().Dominio(registro, campo))
        ConferirCodigo(dm, p, *dominio, valor, documento);
}

void ConferirRegistroDocumento(TdmPrinc& dm, const TParametros& p, const TRegistroEFD& reg, std::string_view documento,
                               std::initializer_list<std::string_view> formaPropria) {
    const std::string cod = LerValor(reg, "REG");
    const auto& dominios = DominiosPorPosicao(cod);
    const auto& entradas = reg.entradas();
    // Starts at 1 to skip REG, in step with the domain list built by layout position.
    for (std::size_t k = 1; k < entradas.size(); ++k) {
        const auto& e = entradas[k];
        const std::string_view nome = e.nome;
        // The field's name alone decides. Such fields get only the leading '-' test and never the
        // code check.
        const bool numerico = nome.starts_with("VL_") || nome.starts_with("ALIQ_") || nome.starts_with("QTD") ||
                              nome.starts_with("QUANT_");
        if (numerico) {
            if (!e.valor.empty() && e.valor.front() == '-')
                dm.AdicionarErro(cod, fmt::format("{}: {} {} negativo ({}).", documento, cod, nome, e.valor));
        } else if (k < dominios.size() && dominios[k]) {
            // Example: a caller lists CST_PIS and its value has 2 characters where the layout
            // length is 3. The code check is skipped, since the caller reports the length. At the
            // layout's length, the value is still checked.
            const bool relatadaPeloChamador =
                std::find(formaPropria.begin(), formaPropria.end(), nome) != formaPropria.end() &&
                ApararVista(e.valor).size() != TamanhoCampo(cod, k);
            if (!relatadaPeloChamador) ConferirCodigo(dm, p, *dominios[k], e.valor, documento);
        }
    }
}

}  // namespace sped
