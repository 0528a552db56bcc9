/*
 * Builds the shared body of the register dialogs: a check box bound to the register's "S"/"N"
 * field, a group for the subclass's fields, and "Fechar", which accepts the dialog. Subclasses
 * fill grupo() and bind their fields through vinculos_.
 */
#include "gui/DialogoRegistro.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/FiltroEnter.h"
#include "gui/ImagensAcoes.h"
#include "gui/Vinculos.h"

using namespace Qt::StringLiterals;

namespace sped::gui {

TDialogoRegistro::TDialogoRegistro(QWidget* pai, TVinculos& vinculos, const QString& titulo,
                                   const QString& textoMarcador, const char* campoMarcador)
    : QDialog(pai, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      vinculos_(vinculos),
      marcador_(new QCheckBox(textoMarcador, this)),
      grupo_(new QGroupBox(this)),
      fechar_(new QPushButton(IconeAcao("FECHAR"), u"Fechar"_s, this)) {
    setWindowTitle(titulo);
    setModal(true);

    marcador_->setObjectName(u"cbGerar"_s);
    grupo_->setObjectName(u"gbCampos"_s);
    fechar_->setObjectName(u"btFechar"_s);
    // With no auto-default, Enter does not press "Fechar".
    fechar_->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(marcador_);
    layout->addWidget(grupo_);
    auto* rodape = new QHBoxLayout;
    rodape->addStretch();
    rodape->addWidget(fechar_);
    layout->addLayout(rodape);

    vinculos_.Marcador(marcador_, campoMarcador);
    // Only a click changes the group: opening the dialog with the register
    // already asked for shows the box checked and the group still disabled.
    grupo_->setEnabled(false);
    // Uses clicked rather than toggled, so a check made through the binding does not enable the
    // group.
    connect(marcador_, &QCheckBox::clicked, grupo_, &QGroupBox::setEnabled);
    connect(fechar_, &QPushButton::clicked, this, &QDialog::accept);

    // Enter moves focus to the next field instead of closing the dialog.
    new TFiltroEnter(this, [this] { focusNextPrevChild(true); });
}

// exec blocks until "Fechar" or the close button ends the dialog.
void TDialogoRegistro::Mostrar() { exec(); }

}  // namespace sped::gui
