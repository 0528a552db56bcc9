/*
 * Builds the register 1010 dialog: process number, judicial section, type of action, court,
 * decision and sentence date, plus the register 1011 options and their CFOPs. Each field is bound
 * to its setting through vinculos_. Two helpers shape input: an optional date edit that can stay
 * blank, and a process number field that strips punctuation from a pasted number.
 */
#include "gui/DlgRegistro1010.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "gui/ListasCodificadas.h"
#include "gui/Vinculos.h"

using namespace Qt::StringLiterals;

namespace sped::gui {

namespace {

// A date edit that may be left empty: its minimum date shows blank and
// stands for no date; Delete empties it. Empty, it takes a date typed after a
// click (today's date is the starting point the digits overwrite), and its
// calendar opens at today's month, not at the minimum date.
class TDataOpcional : public QDateEdit {
public:
    // The minimum date, 1900-01-01, displays as the single space of the special value text, which
    // stands for no date.
    explicit TDataOpcional(QWidget* pai) : QDateEdit(pai) {
        setDisplayFormat(u"dd/MM/yyyy"_s);
        setCalendarPopup(true);
        setMinimumDate(QDate(1900, 1, 1));
        setSpecialValueText(u" "_s);
        setDate(minimumDate());
        // Filters the calendar's own events to catch it opening.
        calendarWidget()->installEventFilter(this);
    }

protected:
    void keyPressEvent(QKeyEvent* evento) override {
        if (evento->key() == Qt::Key_Delete) {
            setDate(minimumDate());
            return;
        }
        // The first digit typed into a blank date starts from today with the day section selected,
        // so the typed digits overwrite the day.
        if (date() == minimumDate() && evento->key() >= Qt::Key_0 && evento->key() <= Qt::Key_9) {
            setDate(QDate::currentDate());
            setCurrentSection(QDateTimeEdit::DaySection);
            setSelectedSection(QDateTimeEdit::DaySection);
        }
        QDateEdit::keyPressEvent(evento);
    }
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        // Only a blank date moves the calendar to today's month; an existing date keeps the
        // calendar on its own month.
        if (objeto == calendarWidget() && evento->type() == QEvent::Show && date() == minimumDate()) {
            const QDate hoje = QDate::currentDate();
            calendarWidget()->setCurrentPage(hoje.year(), hoje.month());
        }
        return QDateEdit::eventFilter(objeto, evento);
    }
};

// A process number pasted in the court's form ("5001234-56.2023.4.03.6100")
// keeps its digits: the record takes the 20 digits, not the first 20
// characters.
void SomenteDigitosDoProcesso(QLineEdit* edit) {
    // The field allows 40 characters, so a fully punctuated number fits before it is stripped.
    edit->setMaxLength(40);
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString& texto) {
        // Only text made of digits, spaces, dots, slashes and hyphens is stripped; text with any
        // other character is left as typed.
        static const QRegularExpression pontuado(u"^[0-9][0-9 ./-]*$"_s);
        if (!pontuado.match(texto).hasMatch()) return;
        QString digitos;
        for (QChar c : texto)
            if (c.isDigit()) digitos += c;
        // setText fires textChanged again, but the second pass finds nothing to strip and stops.
        // For example, "5001234-56.2023.4.03.6100" becomes its 20 digits.
        if (digitos != texto) edit->setText(digitos);
    });
}

// The new edit is owned by pai and named for lookup.
QLineEdit* Edicao(QWidget* pai, const QString& nome) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    return e;
}

}  // namespace

TdlgRegistro1010::TdlgRegistro1010(QWidget* pai, TVinculos& vinculos)
    : TDialogoRegistro(pai, vinculos, u"Registro 1010"_s, u"Gerar Reg 1010 -  Processo Referenciado Ação Judicial"_s,
                       "GERAR_REG_1010") {
    auto* dbeNumProcesso = Edicao(grupo(), u"dbeNumProcesso"_s);
    auto* dbeSecaoJud = Edicao(grupo(), u"dbeSecaoJud"_s);
    auto* cbNatAcao = new QComboBox(grupo());
    cbNatAcao->setObjectName(u"cbNatAcao"_s);
    PreencherLista(cbNatAcao, ListaNaturezaAcaoJudicial());
    // Its texts are long: the list opens as wide as the longest, and the
    // chosen one is shown whole in the tip.
    cbNatAcao->setMinimumContentsLength(40);
    // The combo's own width is based on 40 characters rather than its longest item.
    cbNatAcao->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    LarguraDaListaAberta(cbNatAcao);
    auto* dbeVara = Edicao(grupo(), u"dbeVara"_s);
    dbeVara->setMaximumWidth(50);
    auto* dbeDescDecisao = Edicao(grupo(), u"dbeDescDecisao"_s);
    auto* dtSentenca = new TDataOpcional(grupo());
    dtSentenca->setObjectName(u"dtSentenca"_s);
    auto* cbReg1011SemIcms = new QCheckBox(u"Gerar Reg 1011 com Base Calc Pis/Cofins abatendo o Icms"_s, grupo());
    cbReg1011SemIcms->setObjectName(u"cbReg1011SemIcms"_s);

    auto* gbCfops = new QGroupBox(u" CFOPs para Geração do Reg. 1011 "_s, grupo());
    gbCfops->setObjectName(u"gbCfops1011"_s);
    auto* dbeCfopSaida = Edicao(gbCfops, u"dbeCfopSaida"_s);
    auto* dbeCfopEntrada = Edicao(gbCfops, u"dbeCfopEntrada"_s);
    auto* cfops = new QFormLayout(gbCfops);
    cfops->addRow(u"Saída"_s, dbeCfopSaida);
    cfops->addRow(u"Entrada"_s, dbeCfopEntrada);

    auto* campos = new QFormLayout;
    campos->addRow(u"Número Processo"_s, dbeNumProcesso);
    campos->addRow(u"Seção Judiciária"_s, dbeSecaoJud);
    campos->addRow(u"Natureza da Ação Judicial"_s, cbNatAcao);
    campos->addRow(u"Vara"_s, dbeVara);
    campos->addRow(u"Desc. Resumida Decisão Judicial"_s, dbeDescDecisao);
    campos->addRow(u"Data Sentença/Decisão Judicial"_s, dtSentenca);
    auto* layout = new QVBoxLayout(grupo());
    layout->addLayout(campos);
    layout->addWidget(cbReg1011SemIcms);
    layout->addWidget(gbCfops);

    vinculos_.Texto(dbeNumProcesso, "NUM_PROCESSO_REG_1010");
    SomenteDigitosDoProcesso(dbeNumProcesso);
    vinculos_.Texto(dbeSecaoJud, "IDENTIF_SECAO_JUD_REG_1010");
    vinculos_.Lista(cbNatAcao, "IND_NAT_ACAO_REG_1010");
    vinculos_.Texto(dbeVara, "IDENTIF_VARA_REG_1010");
    vinculos_.Texto(dbeDescDecisao, "DESC_DESCICAO_JUD_REG_1010");
    vinculos_.DataOpcional(dtSentenca, "DT_SETENCA_JUD_REG_1010");
    vinculos_.Marcador(cbReg1011SemIcms, "REG_1011_SEM_ICMS_BC_PISCOFINS");
    vinculos_.Texto(dbeCfopSaida, "REG_1011_CFOP_SAIDA");
    vinculos_.Texto(dbeCfopEntrada, "REG_1011_CFOP_ENTRADA");
    // Wide enough for the long labels and the 40-character combo.
    setMinimumWidth(600);
}

}  // namespace sped::gui
