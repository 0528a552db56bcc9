#pragma once
// The coded fields of the parameter record and the texts the window's lists
// show for each code. The record holds the code.
#include <QString>
#include <vector>

class QComboBox;

namespace sped::gui {

struct TItemLista {
    QString codigo;
    QString texto;
};
using TListaCodificada = std::vector<TItemLista>;

const TListaCodificada& ListaTipoEscrituracao();      // TIPO_ESCRITURACAO
const TListaCodificada& ListaIncidTrib();             // INCID_TRIB
const TListaCodificada& ListaIndRegCum();             // IND_REG_CUM (with an empty item)
const TListaCodificada& ListaApropCred();             // APROP_CRED (with an empty item)
const TListaCodificada& ListaTipoContrib();           // TIPO_CONTRIB
const TListaCodificada& ListaIncidTribPrev();         // INCID_TRIB_PREV
const TListaCodificada& ListaNaturezaAcaoJudicial();  // IND_NAT_ACAO_REG_1010 (with an empty item)

// Fills the list: the texts as items, the codes as their data. The list is
// as wide as its longest text.
void PreencherLista(QComboBox* lista, const TListaCodificada& itens);
// For a list narrower than its texts: the open list is as wide as the
// longest, and the chosen text is the list's tip.
void LarguraDaListaAberta(QComboBox* lista);

}  // namespace sped::gui
