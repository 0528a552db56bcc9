/*
 * Generates the demo company's incoming documents for the period and writes them as rows through
 * table inserters: purchases of materials and resale goods, imports, customer returns, freight
 * bills, utility bills and a few service documents. Each generator fills a Documento, writes its
 * lines through inserirItem or inserirItemProduto while adding their figures to the document's
 * totals, then calls inserirDocumento for the header and its instalment, cost-centre and
 * complementary-text rows. Documents the company issues itself also get an outgoing-invoice row
 * from notaPropria. The set chaves_ holds every (filial, issuer, number, series) handed out, and
 * gerar fixes the order in which the generators run.
 */
#include "Entradas.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <string_view>

#include "Documentos.h"
#include "Textos.h"
#include "Valores.h"

namespace sped::demo {

namespace {

using std::chrono::days;

// Year and month of a day, which the NF-e/CT-e access key in inserirDocumento needs.
int Ano(Dia d) { return static_cast<int>(std::chrono::year_month_day(d).year()); }
int Mes(Dia d) { return static_cast<int>(unsigned(std::chrono::year_month_day(d).month())); }

}  // namespace

// One incoming document with the figures that its lines add up to.
struct Entradas::Documento {
    // Points into Empresa's vectors, so the Empresa must outlive the document and its vectors must
    // not grow while it is in use.
    const FilialDemo* filial = nullptr;
    const ParticipanteDemo* emitente = nullptr;
    // 'F' for suppliers; devolucoes sets 'C', and that also selects purpose "4" for an NF-e and is
    // written to instalment and outgoing rows.
    char clifor = 'F';
    int numero = 0;
    // Default series "1"; returns from customers issued by the customer switch it to "3", and
    // utility and service documents use "B" or "U".
    std::string serie = "1";
    std::string tipo = "NFE";  // TIPO_DOCTO_FISCAL code
    std::string modelo = "55";
    Dia emissao;
    Dia entrada;
    bool propria = false;  // issued by the company itself
    std::string natoper;   // the CFOP of the operation
    std::string descNatoper;
    std::string obs;
    std::string situacao;  // SIT_DOC_NE
    // Document-level taxes (freight and utility documents).
    std::string cstPis, natBcCred;
    std::int64_t aliqPis = 0, aliqCofins = 0;
    // Money totals in cents, summed from the lines by each generator (or set directly for
    // document-level bills).
    std::int64_t valor = 0, desconto = 0, frete = 0, despesa = 0, baseIcms = 0, icms = 0, ipi = 0, pis = 0, cofins = 0,
                 isento = 0, outros = 0;
    std::string freteEntSai;
    const Documento* freteDe = nullptr;  // purchase whose freight this is
    int freteNumero = 0;
    int freteTransportadora = 0;
    // NUMPARCELAS_NE value; ignored and written as null when titulos is set.
    int parcelas = 0;
    // When set, inserirDocumento writes one to three TITULO rows instead of a parcel count.
    bool titulos = false;
    bool centroCusto = false;
    std::string prazo;
};

// One row of an entry line. Money is in cents; quantities, percentages and rates are in
// ten-thousandths, as DecimosMilesimos receives them, so aliqIcms 120000 stands for 12 % and qtde4
// 10000 for one unit.
struct Entradas::Item {
    int mprima = 0;
    std::string cor, produto, padron, tamanho, codBarras, infAdic, unidade, cfop;
    int idEstoque = 0;
    std::int64_t qtde4 = 0, preco = 0, total = 0, prreal = 0, desconto = 0, percDesconto4 = 0, freteItem = 0,
                 despesa = 0, baseIcms = 0, aliqIcms = 0, icms = 0, baseIpi = 0, aliqIpi = 0, ipi = 0, aliqPis = 0,
                 aliqCofins = 0, pis = 0, cofins = 0;
    // The PIS CST is reused as the COFINS CST in every row written.
    std::string cst = "000", cstIpi = "00", cfisipi = "1", cstPis = "50", natBcCred = "02", movFisica;
    // Nonzero only on returns, where they name the sale line being returned; zero is written as
    // null.
    int filialDevol = 0, nfDevol = 0, itemDevol = 0;
    std::string serieDevol, tpImport, numImport, acDrawback;
    // PRECO_TOTAL_EMP: the item's total, which every size row of the item repeats.
    std::int64_t totalItem = 0;
};

namespace {

// The contributions of the rows of one line, row by row: each row stores what
// its base adds to the rounded contributions of the running sum, so the rows
// add up to the contributions of the line's summed base, and each row stays
// within a cent of its own.
struct ParcelaContribuicoes {
    std::int64_t base = 0, pis = 0, cofins = 0;
    template <class Item>
    void proxima(std::int64_t baseLinha, Item& it) {
        base += baseLinha;
        // Row k stores P(sum of k bases) minus P(sum of k-1 bases). For three rows of base B, the
        // third stores P(3B) minus P(2B), so the three rows add up to exactly P(3B) whatever
        // rounding Percentual does.
        it.pis = Percentual(base, it.aliqPis) - pis;
        it.cofins = Percentual(base, it.aliqCofins) - cofins;
        pis += it.pis;
        cofins += it.cofins;
    }
};

}  // namespace

Entradas::Entradas(Contexto& ctx, long long notas)
    : ctx_(ctx),
      notas_(notas),
      notaent_(ctx.con, "NOTAENT"),
      entradamp_(ctx.con, "ENTRADAMP"),
      entradaprod_(ctx.con, "ENTRADAPROD"),
      notasai_(ctx.con, "NOTASAI"),
      titulos_(ctx.con, "TITULO"),
      ccusto_(ctx.con, "CCUSTO"),
      infCompl_(ctx.con, "INFCOMPL_NF") {}

void Entradas::gerar() {
    // Counts scale with notas_ but have floors: with notas_ = 1000 there are 250 purchases, 5
    // imports and 2 service documents; with notas_ = 8 there are 10, 2 and 1.
    compras(std::max(10LL, notas_ / 4));
    importacoes(std::max(2LL, notas_ / 200));
    // Returns read Empresa::vendidos as it stands when gerar runs, one return per sold item.
    devolucoes();
    // Must follow compras, which appends the CT-e records of purchase freight to Empresa::fretes;
    // fretes() then writes a document for every record.
    fretes();
    utilidades();
    outrosDocumentos(std::max(1LL, notas_ / 500));
    // Concluded only after every generator, since inserirDocumento and notaPropria write to
    // several of these tables for one document.
    for (auto* ins : {&notaent_, &entradamp_, &entradaprod_, &notasai_, &titulos_, &ccusto_, &infCompl_}) {
        ins->concluir(ctx_.tx);
    }
}

Dia Entradas::dataNoPeriodo() {
    const auto& emp = ctx_.empresa;
    // Offset in days from inicio, drawn by rnd.entre from zero to the length of the period.
    return emp.inicio + days{ctx_.rnd.entre(0, (emp.fim - emp.inicio).count())};
}

int Entradas::numeroLivre(int filial, int fornec, const std::string& serie, int sugestao) {
    int numero = sugestao;
    // The key includes the series, so the same number may be reused under another series or
    // issuer; on a clash a random number from 1 to 999999 is tried until one is free, and the
    // suggestion is kept whenever it is free.
    while (!chaves_.insert({filial, fornec, numero, serie}).second)
        numero = static_cast<int>(ctx_.rnd.entre(1, 999999));
    return numero;
}

int Entradas::numeroProprio(FilialDemo& filial, int fornec, const std::string& serie) {
    // The company's own numbering, shared with its outgoing invoices.
    int numero = filial.proximaNota++;
    while (!chaves_.insert({filial.codigo, fornec, numero, serie}).second) numero = filial.proximaNota++;
    // Numbers already taken under this key are skipped, and proximaNota still advances past them.
    return numero;
}

// Builds one material line with its taxes; callers may override the CFOP and the contribution
// rates afterwards, as importacoes does.
Entradas::Item Entradas::itemMateria(const Documento& doc, const MateriaDemo& m) {
    auto& rnd = ctx_.rnd;
    Item it;
    it.mprima = m.codigo;
    it.cor = m.cores.empty() ? std::string() : m.cores[rnd.indice(m.cores.size())];
    it.unidade = m.unidade;
    // Whole units from 5 to 400; only M2 and KG add a random fraction, e.g. 12 units plus 3456
    // gives 123456, that is 12.3456.
    it.qtde4 = rnd.entre(5, 400) * 10000 + (m.unidade == "M2" || m.unidade == "KG" ? rnd.entre(0, 9999) : 0);
    it.preco = m.precoCentavos;
    it.total = Total(it.qtde4, it.preco);
    const bool interestadual = doc.emitente->uf != doc.filial->uf;
    // Keeps the material's purchase CFOP but sets the first digit by origin: "1101" stays "1101"
    // from the same state and becomes "2101" from another.
    it.cfop = fmt::format("{}{}", interestadual ? '2' : '1', m.cfopCompra.substr(1));
    // 12 % across states, otherwise 17 % in RS and 18 % elsewhere.
    it.aliqIcms = interestadual ? 120000 : (doc.filial->uf == "RS" ? 170000 : 180000);
    if (rnd.chance(0.1)) {
        // A 3 % discount on one line in ten.
        it.percDesconto4 = 30000;
        it.desconto = Percentual(it.total, it.percDesconto4);
    }
    if (rnd.chance(0.15)) {
        it.aliqIpi = 50000;
        it.cstIpi = rnd.chance(0.3) ? "" : "00";  // some lines keep only the IPI classification
        it.cfisipi = rnd.chance(0.5) ? "9" : "2";
    } else {
        it.cstIpi = "49";
    }
    // IPI is charged on the value after discount, and only when a rate was drawn; lines with CST
    // 49 keep rate and base at zero.
    it.baseIpi = it.aliqIpi > 0 ? it.total - it.desconto : 0;
    it.ipi = Percentual(it.baseIpi, it.aliqIpi);
    // The real cost adds IPI, while the ICMS base below leaves it out.
    it.prreal = it.total - it.desconto + it.ipi;
    it.baseIcms = it.total - it.desconto;
    it.icms = Percentual(it.baseIcms, it.aliqIcms);
    // Materials for use and consumption give no credit: CST 70, no credit-base nature and zero
    // rates.
    if (m.usoConsumo) {
        it.cstPis = "70";
        it.natBcCred = "";
    } else {
        it.aliqPis = kAliqPis;
        it.aliqCofins = kAliqCofins;
    }
    // The contribution base is derived by BaseContribuicoes from the entry date, the real cost and
    // the ICMS.
    it.pis = Percentual(BaseContribuicoes(doc.entrada, it.prreal, it.icms), it.aliqPis);
    it.cofins = Percentual(BaseContribuicoes(doc.entrada, it.prreal, it.icms), it.aliqCofins);
    it.infAdic = rnd.chance(0.1) ? fmt::format("Lote {}", rnd.entre(1000, 9999)) : "";
    const double mov = rnd.real();
    // Physical movement is left blank on about 60 % of lines, "S" on 30 % and "N" on 10 %.
    it.movFisica = mov < 0.6 ? "" : (mov < 0.9 ? "S" : "N");
    return it;
}

void Entradas::compras(long long quantidade) {
    auto& rnd = ctx_.rnd;
    auto& emp = ctx_.empresa;
    for (long long n = 0; n < quantidade; ++n) {
        Documento doc;
        // Spreads documents 6:3:1 over the first three branches by n modulo 10 (0–5, 6–8, 9), so
        // at least three branches must exist.
        doc.filial = &emp.filiais[n % 10 < 6 ? 0 : (n % 10 < 9 ? 1 : 2)];
        doc.emitente = &rnd.escolher(emp.fornecedores);
        // An issuer document of 11 digits marks a rural producer: its invoices are always model 04
        // and never resale.
        const bool produtor = doc.emitente->documento.size() == 11;
        const double tipo = rnd.real();
        // One draw picks the kind: below 0.08 resale, up to 0.11 the old model 01, up to 0.115
        // model 1B, otherwise NF-e; producers skip all of these.
        const bool revenda = !produtor && tipo < 0.08;
        const bool antiga = !produtor && !revenda && tipo < 0.11;
        const bool avulsa = !produtor && !revenda && !antiga && tipo < 0.115;
        doc.tipo = produtor ? "NFP" : (antiga ? "NF" : (avulsa ? "NF1B" : "NFE"));
        doc.modelo = produtor ? "04" : (antiga ? "01" : (avulsa ? "1B" : "55"));
        doc.entrada = dataNoPeriodo();
        doc.emissao = doc.entrada - days{rnd.entre(0, 5)};
        doc.numero =
            numeroLivre(doc.filial->codigo, doc.emitente->codigo, doc.serie, static_cast<int>(rnd.entre(1, 999999)));
        const double prazo = rnd.real();
        doc.prazo = prazo < 0.2 ? "A VISTA" : (prazo < 0.7 ? "30/60/90 DD" : "28 DDL");
        // Cash has no parcels; "30/60/90 DD" has 3 and "28 DDL" 1, except that three in ten credit
        // purchases get 0, and those are the ones whose instalments go to TITULO (next line).
        doc.parcelas = prazo < 0.2 ? 0 : (rnd.chance(0.3) ? 0 : (prazo < 0.7 ? 3 : 1));
        doc.titulos = prazo >= 0.2 && doc.parcelas == 0;
        // Drawn only after the parcel logic so the sequence of random draws stays as it is.
        doc.obs = rnd.chance(0.1) ? TextoComplementar(rnd) : "";
        const int itens = static_cast<int>(rnd.entre(1, 6));
        if (revenda) {
            // Goods for resale, kept in the older product-lines table.
            for (int i = 1; i <= itens; ++i) {
                const auto& p = emp.produtos[rnd.indice(emp.produtos.size())];
                Item it;
                it.produto = p.codigo;
                it.padron = p.padronizacoes[rnd.indice(p.padronizacoes.size())];
                it.unidade = p.unidade;
                it.cfop = doc.emitente->uf != doc.filial->uf ? "2102" : "1102";
                it.aliqIcms = doc.emitente->uf != doc.filial->uf ? 120000 : 180000;
                it.natBcCred = "01";
                it.aliqPis = kAliqPis;
                it.aliqCofins = kAliqCofins;
                const std::size_t tamanhos = p.tamanhos.empty() ? 1 : std::min<std::size_t>(3, p.tamanhos.size());
                // Picks a run of up to three consecutive sizes that fits: with 5 sizes and 3
                // wanted, the start is one of the first three.
                const std::size_t primeiro = p.tamanhos.empty() ? 0 : rnd.indice(p.tamanhos.size() - tamanhos + 1);
                // The item's sizes are declared as one line: each row's share
                // of the contributions is what the running sum adds, so that
                // the line's stored amounts are those of its summed base.
                ParcelaContribuicoes parcela;
                for (std::size_t k = 0; k < tamanhos; ++k) {
                    it.tamanho = p.tamanhos.empty() ? std::string() : p.tamanhos[primeiro + k];
                    it.qtde4 = rnd.entre(6, 48) * 10000;
                    // Resale goods are bought at half the product's price, with no discount and no
                    // IPI.
                    it.preco = p.precoCentavos / 2;
                    it.total = Total(it.qtde4, it.preco);
                    it.prreal = it.total;
                    it.baseIcms = it.total;
                    it.icms = Percentual(it.baseIcms, it.aliqIcms);
                    // Each size row has its own quantity, so each row passes its own base.
                    parcela.proxima(BaseContribuicoes(doc.entrada, it.prreal, it.icms), it);
                    inserirItemProduto(doc, it, i, static_cast<int>(k + 1));
                    doc.valor += it.prreal;
                    doc.baseIcms += it.baseIcms;
                    doc.icms += it.icms;
                    doc.pis += it.pis;
                    doc.cofins += it.cofins;
                }
                // The document's nature of operation is the CFOP of its first line.
                if (i == 1) doc.natoper = it.cfop;
            }
        } else {
            for (int i = 1; i <= itens; ++i) {
                const auto& m = emp.materias[rnd.indice(emp.materias.size())];
                Item it = itemMateria(doc, m);
                if (i == 1) doc.natoper = it.cfop;
                // Materials bought per size come as one row per size of the item.
                const std::size_t tamanhos = m.tamanhos.empty() ? 1 : 2 + rnd.indice(3);
                const std::size_t primeiro = m.tamanhos.empty() ? 0 : rnd.indice(m.tamanhos.size() - tamanhos + 1);
                // Every size row copies the same Item, so the line's total is the row total times
                // the row count, written as PRECO_TOTAL_EMP on each row.
                it.totalItem = it.total * static_cast<std::int64_t>(tamanhos);
                // Size rows that are declared as one line add up to the
                // contributions of its summed base (see ParcelaContribuicoes).
                ParcelaContribuicoes parcela;
                // All rows share one base, computed once for the common figures.
                const std::int64_t baseLinha = BaseContribuicoes(doc.entrada, it.prreal, it.icms);
                for (std::size_t k = 0; k < tamanhos; ++k) {
                    it.tamanho = m.tamanhos.empty() ? std::string() : m.tamanhos[primeiro + k];
                    parcela.proxima(baseLinha, it);
                    inserirItem(doc, it, i, static_cast<int>(k + 1));
                    doc.valor += it.prreal;
                    doc.desconto += it.desconto;
                    doc.baseIcms += it.baseIcms;
                    doc.icms += it.icms;
                    doc.ipi += it.ipi;
                    doc.pis += it.pis;
                    doc.cofins += it.cofins;
                }
            }
        }
        doc.descNatoper = revenda ? "COMPRA PARA COMERCIALIZAÇÃO" : "COMPRA PARA INDUSTRIALIZAÇÃO";
        // Freight paid by the company on some purchases comes on a CT-e of its own.
        if (doc.modelo == "55" && !emp.transportadoras.empty() && rnd.chance(0.15)) {
            const auto& t = rnd.escolher(emp.transportadoras);
            // Shared CT-e counter in Empresa; the record is marked as purchase freight (daVenda
            // false) and is written as a document later by fretes().
            doc.freteNumero = ++emp.proximoCte;
            doc.freteTransportadora = t.codigo;
            emp.fretes.push_back({doc.filial->codigo, t.codigo, doc.freteNumero, "1", false, doc.valor, doc.entrada});
        }
        inserirDocumento(doc);
    }
}

void Entradas::importacoes(long long quantidade) {
    auto& rnd = ctx_.rnd;
    auto& emp = ctx_.empresa;
    for (long long n = 0; n < quantidade; ++n) {
        Documento doc;
        // Imports always enter at the first branch and are issued by the company under its own
        // numbering.
        auto& filial = emp.filiais[0];
        doc.filial = &filial;
        doc.emitente = &rnd.escolher(emp.importadores);
        doc.propria = true;
        doc.entrada = dataNoPeriodo();
        doc.emissao = doc.entrada;
        doc.numero = numeroProprio(filial, doc.emitente->codigo, doc.serie);
        doc.natoper = "3101";
        doc.descNatoper = "COMPRA PARA INDUSTRIALIZAÇÃO (IMPORTAÇÃO)";
        doc.prazo = "A VISTA";
        // Import declaration number shared by every line of the document.
        const std::string di = fmt::format("24/{:07}-{}", rnd.entre(1, 9999999), rnd.entre(0, 9));
        const int itens = static_cast<int>(rnd.entre(1, 4));
        for (int i = 1; i <= itens; ++i) {
            // Only the first six materials (or fewer, if fewer exist) are imported.
            const auto& m = emp.materias[rnd.indice(std::min<std::size_t>(emp.materias.size(), 6))];
            Item it = itemMateria(doc, m);
            it.cfop = "3101";
            it.aliqPis = 21000;     // PIS-importação
            it.aliqCofins = 96500;  // COFINS-importação
            it.cstPis = "50";
            it.natBcCred = "02";
            // Recomputed because the rates were just replaced; itemMateria's values used the
            // domestic ones.
            it.pis = Percentual(BaseContribuicoes(doc.entrada, it.prreal, it.icms), it.aliqPis);
            it.cofins = Percentual(BaseContribuicoes(doc.entrada, it.prreal, it.icms), it.aliqCofins);
            it.tpImport = "DI";
            it.numImport = di;
            // Only the second line carries a drawback act number.
            it.acDrawback = i == 2 ? fmt::format("2024{:07}", rnd.entre(1, 9999999)) : "";
            inserirItem(doc, it, i, 1);
            doc.valor += it.prreal;
            doc.baseIcms += it.baseIcms;
            doc.icms += it.icms;
            doc.ipi += it.ipi;
            doc.pis += it.pis;
            doc.cofins += it.cofins;
        }
        inserirDocumento(doc);
        // The company's own entry invoice is also written to the outgoing table, never as
        // cancelled here.
        notaPropria(doc, false);
    }
}

void Entradas::devolucoes() {
    auto& rnd = ctx_.rnd;
    auto& emp = ctx_.empresa;
    for (const auto& v : emp.vendidos) {
        Documento doc;
        // Branch and customer are looked up by position, so their codes must equal position plus
        // one.
        auto& filial = emp.filiais[static_cast<std::size_t>(v.filial - 1)];
        doc.filial = &filial;
        doc.emitente = &emp.clientes[static_cast<std::size_t>(v.cliente - 1)];
        doc.clifor = 'C';
        // The company issues the return itself unless the customer has a 14-digit document, and
        // then still in half the cases; customers issuing their own use series "3" and a free
        // number.
        doc.propria = doc.emitente->documento.size() != 14 || rnd.chance(0.5);
        doc.entrada = dataNoPeriodo();
        doc.emissao = doc.entrada;
        if (!doc.propria) doc.serie = "3";
        doc.numero = doc.propria
                         ? numeroProprio(filial, v.cliente, doc.serie)
                         : numeroLivre(filial.codigo, v.cliente, doc.serie, static_cast<int>(rnd.entre(1, 99999)));
        const bool interestadual = doc.emitente->uf != filial.uf;
        // The sold product must be present in Empresa::produtos, since the result is dereferenced
        // unchecked.
        const auto& produto = *std::find_if(emp.produtos.begin(), emp.produtos.end(),
                                            [&](const ProdutoDemo& p) { return p.codigo == v.produto; });
        // "202" when the product has a raw material (resale goods), "201" otherwise, with the
        // first digit again set by origin.
        doc.natoper = fmt::format("{}{}", interestadual ? '2' : '1', produto.mprima > 0 ? "202" : "201");
        doc.descNatoper = "DEVOLUÇÃO DE VENDA";
        doc.obs = rnd.chance(0.5) ? fmt::format("Devolução referente à NF {} de {}", v.docto, v.serie) : "";
        Item it;
        it.produto = v.produto;
        it.padron = v.padronizacao;
        it.tamanho = v.tamanho;
        it.unidade = produto.unidade;
        it.cfop = doc.natoper;
        // Half the sold quantity, cut to whole units and at least one: 75000 (7.5 units) gives
        // 37500, then 3 units (30000); 10000 gives 0 and is raised to 10000.
        it.qtde4 = std::max<std::int64_t>(10000, v.quantidade4 / 2 / 10000 * 10000);
        it.preco = v.precoCentavos;
        it.total = Total(it.qtde4, it.preco);
        it.prreal = it.total;
        it.aliqIcms = interestadual ? 120000 : 180000;
        it.baseIcms = it.total;
        it.icms = Percentual(it.baseIcms, it.aliqIcms);
        it.natBcCred = "12";
        it.aliqPis = kAliqPis;
        it.aliqCofins = kAliqCofins;
        it.pis = Percentual(BaseContribuicoes(doc.entrada, it.prreal, it.icms), it.aliqPis);
        it.cofins = Percentual(BaseContribuicoes(doc.entrada, it.prreal, it.icms), it.aliqCofins);
        it.filialDevol = v.filial;
        it.nfDevol = v.docto;
        it.serieDevol = v.serie;
        it.itemDevol = v.item;
        const auto estoque = emp.itensEstoque.find({v.produto, v.padronizacao, v.tamanho});
        if (estoque != emp.itensEstoque.end()) it.idEstoque = estoque->second;
        // An own return keeps the sale's item number; one issued by the customer is always item 1.
        inserirItem(doc, it, doc.propria ? v.item : 1, 1);
        doc.valor = it.prreal;
        doc.baseIcms = it.baseIcms;
        doc.icms = it.icms;
        doc.pis = it.pis;
        doc.cofins = it.cofins;
        inserirDocumento(doc);
        // Own returns are also written as outgoing invoices, one in ten marked cancelled.
        if (doc.propria) notaPropria(doc, rnd.chance(0.1));
    }
}

void Entradas::fretes() {
    auto& rnd = ctx_.rnd;
    auto& emp = ctx_.empresa;
    // A few freight documents that name no invoice of ours.
    const long long soltos = std::max(2LL, notas_ / 1000);
    for (long long i = 0; i < soltos && !emp.transportadoras.empty(); ++i) {
        const auto& t = rnd.escolher(emp.transportadoras);
        emp.fretes.push_back({emp.filiais[0].codigo, t.codigo, ++emp.proximoCte, "1", i % 2 == 0,
                              rnd.entre(100000, 2000000), dataNoPeriodo()});
    }
    // Covers every record in Empresa::fretes, those from purchases and the loose ones just added.
    for (const auto& f : emp.fretes) {
        Documento doc;
        doc.filial = &emp.filiais[static_cast<std::size_t>(f.filial - 1)];
        // The carrier must be present among the transportadoras, since the lookup is dereferenced
        // unchecked.
        doc.emitente = &*std::find_if(emp.transportadoras.begin(), emp.transportadoras.end(),
                                      [&](const ParticipanteDemo& p) { return p.codigo == f.transportadora; });
        // One in twenty is the older CTRC, model 08, which gets no access key in inserirDocumento.
        const bool antigo = rnd.chance(0.05);
        doc.tipo = antigo ? "CTRC" : "CTE";
        doc.modelo = antigo ? "08" : "57";
        // The CT-e number recorded earlier is the suggestion; it is kept when the key is still
        // free.
        doc.numero = numeroLivre(doc.filial->codigo, f.transportadora, f.serie, f.numero);
        doc.serie = f.serie;
        // Dates stay inside the period: emission is capped at the end, and entry, up to three days
        // later, is capped again.
        doc.emissao = std::min(f.data, ctx_.empresa.fim);
        doc.entrada = std::min(doc.emissao + days{rnd.entre(0, 3)}, emp.fim);
        doc.natoper = doc.emitente->uf != doc.filial->uf ? "2353" : "1353";
        doc.descNatoper = "AQUISIÇÃO DE SERVIÇO DE TRANSPORTE";
        doc.freteEntSai = f.daVenda ? "S" : "E";
        // Freight is 3 % of the merchandise value, at least 3000 cents.
        doc.valor = std::max<std::int64_t>(3000, Percentual(f.valorMercadoriaCentavos, 30000));
        doc.baseIcms = doc.valor;
        doc.icms = Percentual(doc.valor, 120000);
        doc.cstPis = "50";
        // Credit-base nature "07" for sale freight and "03" for purchase freight.
        doc.natBcCred = f.daVenda ? "07" : "03";
        doc.aliqPis = kAliqPis;
        doc.aliqCofins = kAliqCofins;
        doc.pis = Percentual(BaseContribuicoes(doc.entrada, doc.valor, doc.icms), kAliqPis);
        doc.cofins = Percentual(BaseContribuicoes(doc.entrada, doc.valor, doc.icms), kAliqCofins);
        doc.centroCusto = true;
        doc.prazo = "30 DD";
        doc.parcelas = 1;
        inserirDocumento(doc);
    }
}

void Entradas::utilidades() {
    auto& rnd = ctx_.rnd;
    auto& emp = ctx_.empresa;
    // One energy bill per branch, plus one per 20000 notes.
    const long long energiaPorFilial = 1 + notas_ / 20000;
    for (std::size_t f = 0; f < emp.filiais.size(); ++f) {
        struct Conta {
            const ParticipanteDemo* emitente;
            std::string_view tipo, modelo, cfop, cst, nat;
        };
        std::vector<Conta> contas;
        for (long long i = 0; i < energiaPorFilial; ++i) {
            // Concessionaires 0–2 are energy (by branch modulo 3), 3 water and 4 gas, so at least
            // five must exist.
            contas.push_back({&emp.concessionarias[f % 3], "NFEE", "06", "1253", "50", "04"});
        }
        contas.push_back({&emp.concessionarias[3], "NFA", "29", "1556", "70", ""});
        // Gas is billed only at the first branch.
        if (f == 0) contas.push_back({&emp.concessionarias[4], "NFG", "28", "1653", "50", "02"});
        for (const auto& t : emp.telecomunicacoes) {
            const double r = rnd.real();
            // Telecom bills mostly give no credit; some have no known tax situation at all.
            contas.push_back({&t, r < 0.5 ? "NFST" : "NFSC", r < 0.5 ? "22" : "21", "1303",
                              r < 0.4 ? "50" : (r < 0.9 ? "70" : "99"), r < 0.4 ? "03" : ""});
        }
        for (const auto& c : contas) {
            Documento doc;
            doc.filial = &emp.filiais[f];
            doc.emitente = c.emitente;
            doc.tipo = c.tipo;
            doc.modelo = c.modelo;
            // Series "B" for energy bills and "U" for the rest.
            doc.serie = c.modelo == "06" ? "B" : "U";
            doc.entrada = dataNoPeriodo();
            doc.emissao = doc.entrada - days{rnd.entre(0, 10)};
            doc.numero = numeroLivre(doc.filial->codigo, c.emitente->codigo, doc.serie,
                                     static_cast<int>(rnd.entre(100000, 9999999)));
            doc.natoper = c.cfop;
            doc.descNatoper = c.modelo == "06" ? "ENERGIA ELÉTRICA" : (c.modelo == "29" ? "ÁGUA" : "SERVIÇOS");
            doc.valor = rnd.entre(15000, 2500000);
            doc.cstPis = c.cst;
            doc.cofins = 0;
            // Only energy and gas bear ICMS, at 18 %; the others put the whole value under other
            // ICMS.
            if (c.modelo == "06" || c.modelo == "28") {
                doc.baseIcms = doc.valor;
                doc.icms = Percentual(doc.valor, 180000);
            } else {
                doc.outros = doc.valor;
            }
            // Only CST 50 gives credit; the other bills keep zero rates and amounts.
            if (c.cst == "50") {
                doc.natBcCred = c.nat;
                doc.aliqPis = kAliqPis;
                doc.aliqCofins = kAliqCofins;
                doc.pis = Percentual(BaseContribuicoes(doc.entrada, doc.valor, doc.icms), kAliqPis);
                doc.cofins = Percentual(BaseContribuicoes(doc.entrada, doc.valor, doc.icms), kAliqCofins);
            }
            doc.centroCusto = true;
            doc.prazo = "A VISTA";
            inserirDocumento(doc);
        }
    }
}

void Entradas::outrosDocumentos(long long quantidade) {
    auto& rnd = ctx_.rnd;
    auto& emp = ctx_.empresa;
    // Service invoices and service freight documents: kept by the ERP, never declared here.
    for (long long i = 0; i < quantidade; ++i) {
        Documento doc;
        doc.filial = &emp.filiais[0];
        doc.emitente = &rnd.escolher(emp.fornecedores);
        doc.tipo = i % 2 == 0 ? "NFS" : "CTRS";
        doc.modelo = "";
        doc.serie = "U";
        doc.entrada = dataNoPeriodo();
        doc.emissao = doc.entrada;
        doc.numero =
            numeroLivre(doc.filial->codigo, doc.emitente->codigo, doc.serie, static_cast<int>(rnd.entre(1, 99999)));
        doc.natoper = "1556";
        doc.valor = rnd.entre(10000, 500000);
        inserirDocumento(doc);
    }
}

void Entradas::inserirItem(const Documento& doc, const Item& it, int numero, int seq) {
    Linha l;
    // The first six fields, DOCTO_EMP, SERIE_EMP, ITEM_EMP and SEQ_EMP with branch and issuer, tie
    // the row to its NOTAENT header; SEQ_EMP numbers the size rows of one item.
    l.com("FILIAL_EMP", I(doc.filial->codigo))
        .com("FORNEC_EMP", I(doc.emitente->codigo))
        .com("DOCTO_EMP", I(doc.numero))
        .com("SERIE_EMP", doc.serie)
        .com("ITEM_EMP", I(numero))
        .com("SEQ_EMP", I(seq))
        .com("DATA_EMP", doc.entrada)
        .com("MPRIMA_EMP", I(it.mprima))
        .texto("COR_EMP", it.cor)
        .texto("PROD_EMP", it.produto)
        .texto("PADRON_EMP", it.padron)
        .texto("TAMANHO_EMP", it.tamanho)
        .com("ID_PROD_ITEM_ESTOQUE_EMP", it.idEstoque > 0 ? db::Value{I(it.idEstoque)} : db::Value{})
        .texto("CODBARRAS_EMP", it.codBarras)
        .texto("INFADIC_EMP", it.infAdic)
        .texto("UN_COMERCIAL_EMP", it.unidade)
        .com("QTDE_COMERCIAL_EMP", DecimosMilesimos(it.qtde4))
        .com("QTDE_EMP", DecimosMilesimos(it.qtde4))
        .com("PRECO_EMP", DecimosMilesimos(it.preco * 100))
        .com("PRECO_TOTAL_EMP", Centavos(it.totalItem > 0 ? it.totalItem : it.total))
        .com("PRREAL_EMP", Centavos(it.prreal))
        .com("PERC_DESCTO_EMP", DecimosMilesimos(it.percDesconto4))
        .com("VRDESCTO_EMP", Centavos(it.desconto))
        .com("TOT_DESCTO_SUFRAMA_EMP", Centavos(0))
        .com("VRFRETE_ITEM_EMP", Centavos(it.freteItem))
        .com("DESPES_EMP", Centavos(it.despesa))
        .texto("CFOP_EMP", it.cfop)
        .texto("CST_EMP", it.cst)
        .texto("CFISICM_EMP", "1")
        .com("BICM_EMP", Centavos(it.baseIcms))
        .com("ALIQICM_EMP", DecimosMilesimos(it.aliqIcms))
        .com("VRICM_EMP", Centavos(it.icms))
        .com("ALIQICMS_ST_EMP", DecimosMilesimos(0))
        .com("BASECALC_ST_EMP", Centavos(0))
        .com("VRICMS_ST_EMP", Centavos(0))
        .texto("CST_IPI_EMP", it.cstIpi)
        .texto("CFISIPI_EMP", it.cfisipi)
        .com("BASEIPI_EMP", Centavos(it.baseIpi))
        .com("ALIQIPI_EMP", DecimosMilesimos(it.aliqIpi))
        .com("VRIPI_EMP", Centavos(it.ipi))
        .texto("CST_PIS_EMP", it.cstPis)
        .texto("CST_COFINS_EMP", it.cstPis)
        .com("BASE_CALC_PIS_COFINS_EMP", db::Value{})
        .com("ALIQ_PIS_EMP", DecimosMilesimos(it.aliqPis))
        .com("ALIQ_COFINS_EMP", DecimosMilesimos(it.aliqCofins))
        .com("VALOR_PIS_EMP", Centavos(it.pis))
        .com("VALOR_COFINS_EMP", Centavos(it.cofins))
        .texto("NAT_BC_CRED_EMP", it.natBcCred)
        .texto("ATUEST_EMP", "S")
        .texto("MOV_FISICA_EMP", it.movFisica)
        .com("FILIAL_DEVOL_EMP", it.filialDevol > 0 ? db::Value{I(it.filialDevol)} : db::Value{})
        .com("NF_DEVOL_EMP", it.nfDevol > 0 ? db::Value{I(it.nfDevol)} : db::Value{})
        .texto("SERIE_DEVOL_EMP", it.serieDevol)
        .com("ITEM_DEVOL_EMP", it.itemDevol > 0 ? db::Value{I(it.itemDevol)} : db::Value{})
        .texto("TPDOC_IMPORT_EMP", it.tpImport)
        .texto("NUMDOC_IMPORT_EMP", it.numImport)
        .texto("NUM_ACDRAW_IMPORT_EMP", it.acDrawback);
    entradamp_.inserir(ctx_.tx, std::move(l));
}

// Resale goods go to ENTRADAPROD with no IPI and no discount, whatever the Item holds.
void Entradas::inserirItemProduto(const Documento& doc, const Item& it, int numero, int seq) {
    Linha l;
    l.com("FILIAL_EP", I(doc.filial->codigo))
        .com("FORNEC_EP", I(doc.emitente->codigo))
        .com("DOCTO_EP", I(doc.numero))
        .com("SERIE_EP", doc.serie)
        .com("ITEM_EP", I(numero))
        .com("SEQ_EP", I(seq))
        .texto("PROD_EP", it.produto)
        .texto("PADRONIZ_EP", it.padron)
        .texto("TAMANHO_EP", it.tamanho)
        .com("QTDE_EP", DecimosMilesimos(it.qtde4))
        .com("PRECO_EP", DecimosMilesimos(it.preco * 100))
        .com("PRREAL_EP", Centavos(it.prreal))
        .com("PERC_DESCTO_EP", DecimosMilesimos(0))
        .texto("CFOP_EP", it.cfop)
        .texto("CST_EP", it.cst)
        .com("BICM_EP", Centavos(it.baseIcms))
        .com("ALIQICM_EP", DecimosMilesimos(it.aliqIcms))
        .com("VRICM_EP", Centavos(it.icms))
        .texto("CST_IPI_EP", "49")
        .com("BASEIPI_EP", Centavos(0))
        .com("ALIQIPI_EP", DecimosMilesimos(0))
        .com("VRIPI_EP", Centavos(0))
        .texto("CST_PIS_EP", it.cstPis)
        .texto("CST_COFINS_EP", it.cstPis)
        .com("ALIQ_PIS_EP", DecimosMilesimos(it.aliqPis))
        .com("ALIQ_COFINS_EP", DecimosMilesimos(it.aliqCofins))
        .com("VALOR_PIS_EP", Centavos(it.pis))
        .com("VALOR_COFINS_EP", Centavos(it.cofins));
    entradaprod_.inserir(ctx_.tx, std::move(l));
}

void Entradas::inserirDocumento(Documento& doc) {
    auto& rnd = ctx_.rnd;
    // Only NF-e (55) and CT-e (57) get an access key.
    const bool eletronico = doc.modelo == "55" || doc.modelo == "57";
    // The key carries the issuer: the branch's CNPJ for own documents, otherwise the issuer's
    // document.
    const std::string emissor = doc.propria ? doc.filial->cnpj : doc.emitente->documento;
    // The key carries the document's own series (a number for the
    // electronic models).
    const int serieChave =
        std::all_of(doc.serie.begin(), doc.serie.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
                !doc.serie.empty()
            ? std::stoi(doc.serie)
            : 0;
    // The last argument is a random eight-digit code, so a rerun gives other keys.
    const std::string chave = eletronico ? ChaveAcesso(CodigoUf(doc.propria ? doc.filial->uf : doc.emitente->uf),
                                                       Ano(doc.emissao), Mes(doc.emissao), emissor, doc.modelo,
                                                       serieChave, doc.numero, rnd.entre(10000000, 99999999))
                                         : std::string();
    const bool parcelasNosTitulos = doc.titulos;
    Linha l;
    l.com("FILIAL_NE", I(doc.filial->codigo))
        .com("FORNEC_NE", I(doc.emitente->codigo))
        .com("DOCTO_NE", I(doc.numero))
        .com("SERIE_NE", doc.serie)
        .texto("CLIFOR_NE", std::string(1, doc.clifor))
        .com("EMISSAO_NE", doc.emissao)
        .com("ENTRADA_NE", doc.entrada)
        .texto("TPDOC_NE", doc.tipo)
        .texto("TPNOTA_NE", "E")
        .texto("EMITENTE_NE", doc.propria ? "S" : "N")
        .texto("SERFISC_NE", doc.serie)
        .texto("DOCTO_FISCAL_NE", eletronico || rnd.chance(0.7) ? "" : fmt::format("{:09}", doc.numero))
        .texto("CHAVE_NFE_NE", chave)
        .texto("SIT_DOC_NE", doc.situacao)
        .texto("FINALIDADE_NFE_NE", doc.modelo == "55" ? (doc.clifor == 'C' ? "4" : "1") : "")
        .texto("NATOPER_NE", doc.natoper)
        .texto("DESC_NATOPER_NE", doc.descNatoper)
        .texto("PRAZO_NE", doc.prazo)
        .com("NUMPARCELAS_NE", parcelasNosTitulos ? db::Value{} : db::Value{I(doc.parcelas)})
        .texto("INDPAG_XML_NE", doc.modelo == "55" ? (doc.prazo == "A VISTA" ? "0" : "1") : "")
        .com("VALOR_NE", Centavos(doc.valor))
        .com("VRDESCTO_NE", Centavos(0))
        .texto("TPFRETE_NE", doc.freteNumero > 0 ? "2" : "1")
        .com("VRFRETE_NE", Centavos(0))
        .com("VRSEGURO_NE", Centavos(0))
        .com("VRDESPESA_NE", Centavos(doc.despesa))
        .com("BICM_NE", Centavos(doc.baseIcms))
        .com("ALIQICMS_NE", DecimosMilesimos(doc.baseIcms > 0 ? 120000 : 0))
        .com("VRICM_NE", Centavos(doc.icms))
        .texto("CST_ICMS_NE", "000")
        .com("ISENTOICMS_NE", Centavos(doc.isento))
        .com("OUTROSICMS_NE", Centavos(doc.outros))
        .com("BICMSSUBST_NE", Centavos(0))
        .com("VRICMSSUBST_NE", Centavos(0))
        .com("ALIQ_ICMS_ST_NE", DecimosMilesimos(0))
        .texto("CFISIPI_NE", "1")
        .com("VRIPI_NE", Centavos(doc.ipi))
        .com("VRSERVICO_NE", Centavos(doc.tipo == "NFS" ? doc.valor : 0))
        .com("VALOR_ISS_NE", Centavos(doc.tipo == "NFS" ? Percentual(doc.valor, 50000) : 0))
        .texto("CST_PIS_NE", doc.cstPis)
        .texto("CST_COFINS_NE", doc.cstPis)
        .com("ALIQ_PIS_NE", DecimosMilesimos(doc.aliqPis))
        .com("ALIQ_COFINS_NE", DecimosMilesimos(doc.aliqCofins))
        .com("VALORPIS_NE", Centavos(doc.pis))
        .com("VALORCOFINS_NE", Centavos(doc.cofins))
        .texto("NAT_BC_CRED_NE", doc.natBcCred)
        .texto("FRETE_ENTSAI_NE", doc.freteEntSai)
        .texto("FRETEFORA_NE", "N")
        .com("FRETE_NF_NE", doc.freteNumero > 0 ? db::Value{I(doc.freteNumero)} : db::Value{})
        .texto("FRETESERIE_NE", doc.freteNumero > 0 ? "1" : "")
        .com("FRETEFORNEC_NE", doc.freteNumero > 0 ? db::Value{I(doc.freteTransportadora)} : db::Value{})
        .texto("CTE_COD_MUNICIPIO_INI_NE", doc.modelo == "57" ? doc.filial->municipio : "")
        .texto("CTE_COD_MUNICIPIO_FIM_NE", doc.modelo == "57" ? "3550308" : "")
        .texto("CTE_COD_MUNICIPIO_ENV_NE", doc.modelo == "57" ? doc.filial->municipio : "")
        .texto("COD_GRUPO_TENSAO_ELETRICA_NE", doc.modelo == "06" ? "08" : "")
        .texto("COD_CLASSE_CONSUMO_NE", doc.modelo == "06" || doc.modelo == "29" ? "03" : "")
        .texto("TIPO_LIGACAO_ELETRICA_NE", doc.modelo == "06" ? "3" : "")
        .com("OBS_NE", doc.obs.empty() ? db::Value{} : db::Value{doc.obs})
        .texto("OBSREGENT_NE", "");
    notaent_.inserir(ctx_.tx, std::move(l));

    if (parcelasNosTitulos) {
        // One to three instalments thirty days apart, each the integer share of the value: 10001
        // cents in 3 gives 3333 each.
        const int parcelas = static_cast<int>(rnd.entre(1, 3));
        for (int p = 1; p <= parcelas; ++p) {
            Linha t;
            t.com("FILIAL_TI", I(doc.filial->codigo))
                .com("CLIFORREP_TI", std::string(1, doc.clifor))
                .com("FORNEC_TI", I(doc.emitente->codigo))
                .com("NUM_TI", I(doc.numero))
                .com("PARCELA_TI", I(p))
                .com("EMISSAO_TI", doc.emissao)
                .com("VENCTO_TI", doc.emissao + days{30 * p})
                .com("VALOR_TI", Centavos(doc.valor / parcelas));
            titulos_.inserir(ctx_.tx, std::move(t));
        }
    }
    if (doc.centroCusto) {
        // Account by model: freight (57 and 08), energy, water, gas, and 4110003 for the rest.
        const std::string conta = doc.modelo == "57" || doc.modelo == "08" ? "4110002"
                                  : doc.modelo == "06"                     ? "4110001"
                                  : doc.modelo == "29"                     ? "4110004"
                                  : doc.modelo == "28"                     ? "4110005"
                                                                           : "4110003";
        Linha c;
        // The row ID comes from a member counter, so IDs run on across every document of this run.
        c.com("ID_CC", I(++proximoCentroCusto_))
            .com("FILIAL_CC", I(doc.filial->codigo))
            .com("FORNEC_CC", I(doc.emitente->codigo))
            .com("NUMDUP_CC", I(doc.numero))
            .texto("CCUSTO_CC", doc.modelo == "57" ? "COMERCIAL" : "ADM")
            .texto("CODCONTAB_CC", conta)
            .com("VALOR_CC", Centavos(doc.valor));
        ccusto_.inserir(ctx_.tx, std::move(c));
    }
    // One in twenty third-party NF-es gets a C110 complementary text.
    if (doc.modelo == "55" && !doc.propria && rnd.chance(0.05)) {
        Linha ic;
        ic.com("FILIAL_IC", I(doc.filial->codigo))
            .com("FORNEC_IC", I(doc.emitente->codigo))
            .com("DOCTO_IC", I(doc.numero))
            .com("SERIE_IC", doc.serie)
            .com("COD_INF_IC", std::string("000001"))
            .texto("TIPO_REG_IC", "C110")
            .com("TXT_COMPL_IC", TextoComplementar(rnd));
        infCompl_.inserir(ctx_.tx, std::move(ic));
    }
}

void Entradas::notaPropria(const Documento& doc, bool cancelada) {
    // The company's own entry invoice is kept with the outgoing ones too.
    Linha l;
    // Uses the same branch, number and series as the entry header, so the two rows describe one
    // document.
    l.com("FILIAL_NS", I(doc.filial->codigo))
        .com("DOCTO_NS", I(doc.numero))
        .com("SERIE_NS", doc.serie)
        .com("EMISSAO_NS", doc.emissao)
        .com("VALOR_NS", Centavos(doc.valor))
        .texto("CLIFORREP_NS", std::string(1, doc.clifor))
        .com("CODIGO_NS", I(doc.emitente->codigo))
        .texto("ESPECIE_DOC_NS", "NFE")
        .texto("MODELO_DOC_NS", "55")
        .texto("SERFISC_NS", doc.serie)
        .texto("TPNOTA_NS", cancelada ? "C" : "E")
        .texto("SITUACAO_NS", cancelada ? "C" : "N")
        .texto("CODSTATUS_NFE_NS", cancelada ? "101" : "100")
        .texto("NUM_PROTOC_NFE_NS", fmt::format("1{:02}24{:010}", CodigoUf(doc.filial->uf), doc.numero))
        .texto("CFOP_NS", doc.natoper)
        .texto("NATOPER_NS", doc.descNatoper);
    notasai_.inserir(ctx_.tx, std::move(l));
}

}  // namespace sped::demo
