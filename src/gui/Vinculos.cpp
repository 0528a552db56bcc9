/*
 * Binds widgets to fields of the parameter record p_, each field found by name through
 * LocalizarCampo. Each binding method connects the widget's change signal to a lambda that writes
 * the field and then runs the optional reaction. It also queues in mostrar_ a lambda that writes
 * the field back into the widget. Atualizar runs those in binding order, and each one blocks the
 * widget's signals while it sets the widget, so showing a value never writes it back or fires a
 * reaction.
 */
#include "gui/Vinculos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QIntValidator>
#include <QLineEdit>
#include <QSignalBlocker>
#include <stdexcept>

#include "gui/TextoQt.h"

namespace sped::gui {

QDate ParaQDate(Dia dia) {
    // Dia converts to year_month_day, whose year, month and day go to QDate as plain numbers.
    const std::chrono::year_month_day ymd{dia};
    return QDate(static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
                 static_cast<int>(static_cast<unsigned>(ymd.day())));
}

Dia ParaDia(const QDate& data) {
    return FazerDia(data.year(), static_cast<unsigned>(data.month()), static_cast<unsigned>(data.day()));
}

template <class T>
T TParametros::*TVinculos::Membro(const char* campo) const {
    const TCampoParametro* c = LocalizarCampo(campo);
    if (!c || !std::holds_alternative<T TParametros::*>(c->membro))
        throw std::logic_error(std::string("campo sem o tipo do controle: ") + campo);
    return std::get<T TParametros::*>(c->membro);
}

void TVinculos::Texto(QLineEdit* edit, const char* campo, Reacao reacao) {
    auto membro = Membro<std::string>(campo);
    // A positive size in the field's description limits how many characters the edit takes; zero
    // or less leaves the edit's limit as it is.
    if (const int largura = LocalizarCampo(campo)->tamanho; largura > 0) edit->setMaxLength(largura);
    QObject::connect(edit, &QLineEdit::textChanged, edit, [this, membro, reacao](const QString& texto) {
        // The typed text is stored as Windows-1252 on every change.
        p_.*membro = ParaCp1252(texto);
        if (reacao) reacao();
    });
    mostrar_.push_back([this, edit, membro] {
        const QString texto = ParaQString(p_.*membro);
        if (edit->text() == texto) return;  // keeps the cursor while typing
        const QSignalBlocker bloqueio(edit);
        edit->setText(texto);
    });
}

void TVinculos::Inteiro(QLineEdit* edit, const char* campo, Reacao reacao) {
    auto membro = Membro<int>(campo);
    // The validator accepts 0 to 999999 and is parented to the edit, so it is deleted together
    // with the edit.
    edit->setValidator(new QIntValidator(0, 999999, edit));
    QObject::connect(edit, &QLineEdit::textChanged, edit, [this, membro, reacao](const QString& texto) {
        // Empty or invalid text gives 0, which the display side shows back as empty.
        p_.*membro = texto.trimmed().toInt();
        if (reacao) reacao();
    });
    mostrar_.push_back([this, edit, membro] {
        const int valor = p_.*membro;
        // Zero is shown as an empty edit, so the value 0 and an empty text turn into each other
        // both ways.
        const QString texto = valor == 0 ? QString() : QString::number(valor);
        if (edit->text() == texto) return;  // keeps the cursor while typing
        const QSignalBlocker bloqueio(edit);
        edit->setText(texto);
    });
}

void TVinculos::Lista(QComboBox* lista, const char* campo, Reacao reacao) {
    auto membro = Membro<std::string>(campo);
    QObject::connect(lista, &QComboBox::currentIndexChanged, lista, [this, lista, membro, reacao](int indice) {
        // Index -1, a cleared list, stores an empty code. Any other index stores the item's data,
        // the code put there by PreencherLista.
        p_.*membro = indice < 0 ? std::string() : ParaCp1252(lista->itemData(indice).toString());
        if (reacao) reacao();
    });
    mostrar_.push_back([this, lista, membro] {
        const QSignalBlocker bloqueio(lista);
        // A code not in the list makes findData return -1, which clears the selection; with
        // signals blocked, the record keeps that code.
        lista->setCurrentIndex(lista->findData(ParaQString(p_.*membro)));
    });
}

void TVinculos::ListaInteiros(QComboBox* lista, const char* campo, Reacao reacao) {
    auto membro = Membro<int>(campo);
    QObject::connect(lista, &QComboBox::currentIndexChanged, lista, [this, lista, membro, reacao](int indice) {
        if (indice < 0) return;  // nothing chosen: the code stays
        p_.*membro = lista->itemData(indice).toInt();
        if (reacao) reacao();
    });
    mostrar_.push_back([this, lista, membro] {
        const QSignalBlocker bloqueio(lista);
        lista->setCurrentIndex(lista->findData(p_.*membro));
    });
}

void TVinculos::Marcador(QCheckBox* marcador, const char* campo, Reacao reacao) {
    auto membro = Membro<std::string>(campo);
    QObject::connect(marcador, &QCheckBox::toggled, marcador, [this, membro, reacao](bool marcado) {
        (p_.*membro).assign(1, marcado ? 'S' : 'N');
        if (reacao) reacao();
    });
    mostrar_.push_back([this, marcador, membro] {
        const QSignalBlocker bloqueio(marcador);
        // Only exactly "S" checks the box; an empty or any other value shows it unchecked.
        marcador->setChecked(p_.*membro == "S");
    });
}

void TVinculos::Data(QDateEdit* edit, const char* campo, Reacao reacao) {
    auto membro = Membro<Dia>(campo);
    QObject::connect(edit, &QDateEdit::dateChanged, edit, [this, membro, reacao](const QDate& data) {
        p_.*membro = ParaDia(data);
        if (reacao) reacao();
    });
    mostrar_.push_back([this, edit, membro] {
        const QSignalBlocker bloqueio(edit);
        edit->setDate(ParaQDate(p_.*membro));
    });
}

void TVinculos::Mes(QDateEdit* edit, const char* campoIni, const char* campoFim, Reacao reacao) {
    auto ini = Membro<Dia>(campoIni);
    auto fim = Membro<Dia>(campoFim);
    QObject::connect(edit, &QDateEdit::dateChanged, edit, [this, ini, fim, reacao](const QDate& data) {
        // Both fields are replaced by the pair MesDe gives for the chosen date.
        const auto [primeiro, ultimo] = MesDe(ParaDia(data));
        p_.*ini = primeiro;
        p_.*fim = ultimo;
        if (reacao) reacao();
    });
    mostrar_.push_back([this, edit, ini] {
        const QSignalBlocker bloqueio(edit);
        const QDate data = ParaQDate(p_.*ini);
        // Only the start field is shown, moved to the first day of its month.
        edit->setDate(QDate(data.year(), data.month(), 1));
    });
}

void TVinculos::DataOpcional(QDateEdit* edit, const char* campo, Reacao reacao) {
    auto membro = Membro<std::optional<DataHora>>(campo);
    QObject::connect(edit, &QDateEdit::dateChanged, edit, [this, edit, membro, reacao](const QDate& data) {
        // The edit's minimum date stands for no value, so a date at or below it clears the field.
        if (data <= edit->minimumDate())
            p_.*membro = std::nullopt;
        else
            p_.*membro = FazerDataHora(ParaDia(data));
        if (reacao) reacao();
    });
    mostrar_.push_back([this, edit, membro] {
        const QSignalBlocker bloqueio(edit);
        const auto& valor = p_.*membro;
        // An empty field shows the minimum date; a value shows only its date, floored to whole
        // days.
        edit->setDate(valor ? ParaQDate(std::chrono::floor<std::chrono::days>(*valor)) : edit->minimumDate());
    });
}

// Runs every display lambda in the order the bindings were made.
void TVinculos::Atualizar() {
    for (const auto& mostrar : mostrar_) mostrar();
}

}  // namespace sped::gui
