#include <fmt/format.h>

#include "app/DPrinc.h"
#include "app/Execucao.h"
#include "block0/Bloco0.h"
#include "block0/Historico0205.h"
#include "block0/ResolverItem.h"
#include "db/LeituraValores.h"
#include "framework/Formatacao.h"
#include "framework/RegistroEFD.h"
#include "support/URotinas.h"

namespace sped {
namespace {

constexpr std::size_t kTamanhoCodItem = 60;  // COD_ITEM of 0200

// Everything of a line that decides its item; the label and the line's unit
// do not.
std::string ChaveLinha(const std::string& codItem, const TEntrada0200& e) {
    std::string chave;
    chave.reserve(codItem.size() + e.produto.size() + e.descricaoProposta.size() + e.tamanho.size() + e.cor.size() +
                  e.padroniz.size() + 48);
    for (const std::string* s : {&codItem, &e.produto, &e.descricaoProposta, &e.tamanho, &e.cor, &e.padroniz}) {
        chave += *s;
        chave += '\x1f';
    }
    chave += std::to_string(e.idProdItemEstoque);
    chave += '\x1f';
    chave += std::to_string(e.mprima);
    return chave;
}

bool Digito(char c) { return c >= '0' && c <= '9'; }
bool DoisDigitos(std::string_view s) { return s.size() == 2 && Digito(s[0]) && Digito(s[1]); }

// The genre of the goods is a two-digit code: a one-digit genre ("5") is
// written with its leading zero ("05"). Blanks around it are not part of it.
std::string GeneroDoisDigitos(const std::string& genero) {
    std::string g = Aparar(genero);
    if (g.size() == 1 && Digito(g[0])) g.insert(0, 1, '0');
    return g;
}

std::string CodigoMaterial(const TEntrada0200& e) {
    return e.produto.empty() ? "m.prima \"" + std::to_string(e.mprima) + "\"" : "produto \"" + e.produto + "\"";
}

// `codArquivo`: the item's code as the file writes it (CodigoNoArquivo).
TReg0200& RegistrarItem(TdmPrinc& dm, TExecucao& run, const TItemResolvido& item, const TEntrada0200& e,
                        const std::string& codArquivo) {
    auto& estado = run.bloco0;
    TReg0200 r;
    r.ID = ++estado.contadorItens;
    r.COD_ITEM = codArquivo;
    const bool normalizar = run.periodo.inicio >= FazerDia(2019, 11, 1);
    r.DESCR_ITEM = TruncaTexto(normalizar ? NormalizaTextoXml(item.descricao) : item.descricao, 250);
    r.UNID_INV = TruncaTexto(item.unidade, 6);
    r.TIPO_ITEM = TruncaTexto(item.tipoFiscal, 5);
    r.COD_NCM = TruncaTexto(item.ncm, 8);
    r.EX_IPI = TruncaTexto(item.exIpi, 3);
    const std::string genero = GeneroDoisDigitos(item.genero);
    r.COD_GEN = TruncaTexto(genero, 2);
    r.COD_LST = TruncaTexto(item.codServico, 5);
    r.ALIQ_ICMS = item.aliqIcms;
    r.CEST = TruncaTexto(item.cest, 10);
    const int id = r.ID;
    TReg0200& novo = estado.cdsReg0200.emplace(r.COD_ITEM, std::move(r)).first->second;

    // Reported once per item, on the line where the run first met it.
    if (!genero.empty() && !DoisDigitos(genero))
        dm.AdicionarErro("0200", "Código do genero \"" + item.genero + "\" informado para " + CodigoMaterial(e) +
                                     " (item \"" + item.codItem + "\") deve ter 2 dígitos.");
    if (Aparar(item.ncm).empty())
        dm.AdicionarErro("0200", "Item com código \"" + item.codItem + "\" com NCM em branco.");
    ColetarHistorico0205(dm, run, id, item.codItem, e);
    if (Aparar(item.tipoFiscal).empty())
        dm.AdicionarErro("0200", "Tipo Fiscal não informado para " + CodigoMaterial(e) + " .");
    return novo;
}

// The code a document receives is the code its 0200 has, as the file writes
// it: the layout keeps 60 characters, and the line builder trims it and
// replaces "|" and control bytes. Two items whose codes differ only in what
// that drops would become one item in the file; that is reported.
std::string CodigoNoArquivo(TdmPrinc& dm, TExecucao& run, const std::string& codItem) {
    auto& estado = run.bloco0;
    const std::string cortado = TruncaTexto(codItem, kTamanhoCodItem);
    std::string escrito = ValorEscrito(cortado);
    auto [it, novo] = estado.codigosItemNoArquivo.try_emplace(escrito, codItem);
    if (!novo && !MesmoValorDado(it->second, codItem) && estado.codigosItemColididos.insert(codItem).second) {
        if (TruncaTexto(it->second, kTamanhoCodItem) == cortado)
            dm.AdicionarErro("0200",
                             fmt::format("Os itens \"{}\" e \"{}\" só diferem depois do {}º caractere do código, "
                                         "que o arquivo não guarda: ambos ficariam com o código \"{}\". Encurte "
                                         "um dos códigos.",
                                         it->second, codItem, kTamanhoCodItem, cortado));
        else
            dm.AdicionarErro("0200", MensagemColisao("0200", "COD_ITEM", escrito, it->second, codItem));
    }
    return escrito;
}

}  // namespace

TResultado0200 GerarReg0200(TdmPrinc& dm, TExecucao& run, const TEntrada0200& entrada) {
    auto& estado = run.bloco0;
    std::string codItem = RemoverQuebras(entrada.codItemProposto);
    if (codItem.empty() && entrada.mprima > 0) codItem = std::to_string(entrada.mprima);

    // A line met before needs only its units and its item under the current
    // establishment.
    const int filial = run.filialAtual();
    const std::string chave = ChaveLinha(codItem, entrada);
    if (auto it = estado.itensResolvidos.find(chave); it != estado.itensResolvidos.end()) {
        const TItemMemorizado& m = it->second;
        if (m.item) {
            GerarReg0190(dm, run, m.unidade);
            GerarReg0190(dm, run, entrada.unidadeLinha);
            m.item->UsadoEm(filial);
        }
        return {m.codItem, m.codConta};
    }

    const TItemResolvido item = ResolverItem(dm, run, codItem, entrada);
    if (item.Erro()) {
        estado.itensResolvidos.emplace(chave, TItemMemorizado{item.codItem, item.conta, item.unidade, nullptr});
        return {item.codItem, {}};
    }
    const std::string codArquivo = CodigoNoArquivo(dm, run, item.codItem);
    GerarReg0190(dm, run, item.unidade);
    GerarReg0190(dm, run, entrada.unidadeLinha);
    auto registrado = estado.cdsReg0200.find(codArquivo);
    TReg0200& reg0200 =
        registrado != estado.cdsReg0200.end() ? registrado->second : RegistrarItem(dm, run, item, entrada, codArquivo);
    reg0200.UsadoEm(filial);
    // An item without a description may still find one on a later line (the
    // billing object's), so only settled answers are remembered.
    if (item.resolvido)
        estado.itensResolvidos.emplace(chave, TItemMemorizado{codArquivo, item.conta, item.unidade, &reg0200});
    return {codArquivo, item.conta};
}

}  // namespace sped
