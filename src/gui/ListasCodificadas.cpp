/*
 * Holds the fixed code lists for the window's combo boxes and fills those boxes from them. Each
 * list is a function-local static built on its first call, so every caller shares one vector for
 * the rest of the run. PreencherLista puts each text in as an item and its code as that item's
 * data, and a bound list looks that data up and writes it back. LarguraDaListaAberta then widens
 * only the open list and keeps the chosen text as the tip.
 */
#include "gui/ListasCodificadas.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace sped::gui {

namespace {

QString T(const char16_t* s) { return QString::fromUtf16(s); }

// Items of the judicial-action list read "code - description".
TListaCodificada ComCodigo(std::initializer_list<std::pair<const char16_t*, const char16_t*>> itens) {
    // The list starts with an empty item, so that no code can be chosen.
    TListaCodificada lista{{QString(), QString()}};
    // Each code appears twice, as the data and at the head of the text: "01" becomes "01 - Decisão
    // judicial transitada em julgado, ...".
    for (const auto& [codigo, descricao] : itens) lista.push_back({T(codigo), T(codigo) + u" - "_s + T(descricao)});
    return lista;
}

}  // namespace

const TListaCodificada& ListaTipoEscrituracao() {
    static const TListaCodificada l{{u"0"_s, u"Original"_s}, {u"1"_s, u"Retificadora"_s}};
    return l;
}

const TListaCodificada& ListaIncidTrib() {
    static const TListaCodificada l{
        {u"1"_s, u"Exclusivamente no regime não-cumulativo"_s},
        {u"2"_s, u"Exclusivamente no regime cumulativo"_s},
        {u"3"_s, u"Regimes não-cumulativo e cumulativo"_s},
    };
    return l;
}

const TListaCodificada& ListaIndRegCum() {
    static const TListaCodificada l{
        {QString(), QString()},
        {u"1"_s, u"Regime de Caixa - Escrituração consolidada"_s},
        {u"2"_s, u"Regime de Competência - Escrituração consolidada"_s},
        {u"9"_s, u"Regime de Competência - Escrituração detalhada"_s},
    };
    return l;
}

const TListaCodificada& ListaApropCred() {
    static const TListaCodificada l{
        {QString(), QString()},
        {u"1"_s, u"Apropriação direta"_s},
        {u"2"_s, u"Rateio Proporcional (Receita Bruta)"_s},
    };
    return l;
}

const TListaCodificada& ListaTipoContrib() {
    static const TListaCodificada l{
        {u"1"_s, u"Exclusivamente a alíquota básica"_s},
        {u"2"_s, u"Alíquotas específicas"_s},
    };
    return l;
}

const TListaCodificada& ListaIncidTribPrev() {
    static const TListaCodificada l{
        {u"1"_s, u"Exclusivamente com base na receita bruta"_s},
        {u"2"_s, u"Com base na receita bruta e remun. pagas"_s},
    };
    return l;
}

const TListaCodificada& ListaNaturezaAcaoJudicial() {
    static const TListaCodificada l = ComCodigo({
        {u"01", u"Decisão judicial transitada em julgado, a favor da pessoa jurídica."},
        {u"02", u"Decisão judicial não transitada em julgado, a favor da pessoa jurídica."},
        {u"03", u"Decisão judicial oriunda de liminar em mandado de segurança."},
        {u"04", u"Decisão judicial oriunda de liminar em medida cautelar."},
        {u"05", u"Decisão judicial oriunda de antecipação de tutela."},
        {u"06", u"Decisão judicial vinculada a depósito administrativo ou judicial em montante integral."},
        {u"07", u"Medida judicial em que a pessoa jurídica não é o autor."},
        {u"08", u"Súmula vinculante aprovada pelo STF."},
        {u"09", u"Decisão judicial oriunda de liminar em mandado de segurança coletivo."},
        {u"12",
         u"Decisão judicial não transitada em julgado, a favor da pessoa jurídica - Exigibilidade suspensa "
         u"de contribuição."},
        {u"13",
         u"Decisão judicial oriunda de liminar em mandado de segurança - Exigibilidade suspensa de "
         u"contribuição."},
        {u"14", u"Decisão judicial oriunda de liminar em medida cautelar - Exigibilidade suspensa de contribuição."},
        {u"15", u"Decisão judicial oriunda de antecipação de tutela - Exigibilidade suspensa de contribuição."},
        {u"16",
         u"Decisão judicial vinculada a depósito administrativo ou judicial em montante integral - "
         u"Exigibilidade suspensa de contribuição."},
        {u"17", u"Medida judicial em que a pessoa jurídica não é o autor - Exigibilidade suspensa de contribuição."},
        {u"19",
         u"Decisão judicial oriunda de liminar em mandado de segurança coletivo - Exigibilidade suspensa de "
         u"contribuição."},
        {u"99", u"Outros"},
    });
    return l;
}

void PreencherLista(QComboBox* lista, const TListaCodificada& itens) {
    // Clearing first lets a list be filled again without keeping its old items.
    lista->clear();
    for (const TItemLista& item : itens) lista->addItem(item.texto, item.codigo);
    lista->setSizeAdjustPolicy(QComboBox::AdjustToContents);
}

void LarguraDaListaAberta(QComboBox* lista) {
    int largura = 0;
    // The width of each text is measured in the list's own font, in pixels, and the largest is
    // kept.
    for (int i = 0; i < lista->count(); ++i)
        largura = std::max(largura, lista->fontMetrics().horizontalAdvance(lista->itemText(i)));
    // The open list gets 40 pixels more than the longest text; the closed box keeps its own width.
    lista->view()->setMinimumWidth(largura + 40);
    // The tip follows each change of the chosen text, including changes made by code.
    QObject::connect(lista, &QComboBox::currentTextChanged, lista, &QComboBox::setToolTip);
}

}  // namespace sped::gui
