/*
 * Builds the dialog for register P100 inside the base dialog's group: a coded list for the tax
 * incidence and two text fields for the accounting code and the DCTF revenue code. Each control
 * gets an object name, a row in a form layout, and a binding by field name to the parameter record
 * through the links object the main window shares.
 */
#include "gui/DlgRegistroP100.h"

#include <algorithm>

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>

#include "gui/ListasCodificadas.h"
#include "gui/Vinculos.h"

using namespace Qt::StringLiterals;

namespace sped::gui {

TdlgRegistroP100::TdlgRegistroP100(QWidget* pai, TVinculos& vinculos)
    : TDialogoRegistro(pai, vinculos, u"Registro P100"_s, u"Gerar Reg P100 - Cont. Prev. Sobre Receita"_s,
                       "GERAR_REG_P") {
    auto* cbIncidTribPrev = new QComboBox(grupo());
    cbIncidTribPrev->setObjectName(u"cbIncidTribPrev"_s);
    PreencherLista(cbIncidTribPrev, ListaIncidTribPrev());
    auto* dbeCodContPrev = new QLineEdit(grupo());
    dbeCodContPrev->setObjectName(u"dbeCodContPrev"_s);
    auto* dbeCodReceitaDctf = new QLineEdit(grupo());
    dbeCodReceitaDctf->setObjectName(u"dbeCodReceitaDctf"_s);

    auto* campos = new QFormLayout(grupo());
    // The list takes the width its longest text needs, whatever the style.
    campos->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    campos->addRow(u"Incidencia Tributária"_s, cbIncidTribPrev);
    campos->addRow(u"Cód. Contábil Contrib. Prev. sobre Receita Bruta"_s, dbeCodContPrev);
    campos->addRow(u"Cód. Receita conf. DCTF"_s, dbeCodReceitaDctf);

    vinculos_.Lista(cbIncidTribPrev, "INCID_TRIB_PREV");
    vinculos_.Texto(dbeCodContPrev, "CODCONT_PREV");
    vinculos_.Texto(dbeCodReceitaDctf, "COD_RECEITA_DCTF");
    // The width is at least 520 pixels, or more when the laid-out rows and the longest list text
    // ask for more.
    setMinimumWidth(std::max(520, sizeHint().width()));
}

}  // namespace sped::gui
