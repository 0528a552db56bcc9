#pragma once
// Controls bound to fields of the parameter record: what the operator types
// goes straight into the record, and Atualizar shows the record again after a
// field reaction changed other fields.
#include <functional>
#include <vector>

#include "app/Parametros.h"

class QCheckBox;
class QComboBox;
class QDate;
class QDateEdit;
class QLineEdit;

namespace sped::gui {

QDate ParaQDate(Dia dia);
Dia ParaDia(const QDate& data);

class TVinculos {
public:
    using Reacao = std::function<void()>;

    explicit TVinculos(TParametros& parametros) : p_(parametros) {}
    TVinculos(const TVinculos&) = delete;
    TVinculos& operator=(const TVinculos&) = delete;

    // Fields are named as in the record; the type of the field must suit the
    // control. The reaction runs after the record has the new value.
    void Texto(QLineEdit* edit, const char* campo, Reacao reacao = {});
    // An integer code; 0 shows as an empty field.
    void Inteiro(QLineEdit* edit, const char* campo, Reacao reacao = {});
    // A text field chosen from a list whose item data are the codes.
    void Lista(QComboBox* lista, const char* campo, Reacao reacao = {});
    // An integer field chosen from a list whose item data are the integers.
    void ListaInteiros(QComboBox* lista, const char* campo, Reacao reacao = {});
    // "S" when checked, "N" when not.
    void Marcador(QCheckBox* marcador, const char* campo, Reacao reacao = {});
    void Data(QDateEdit* edit, const char* campo, Reacao reacao = {});
    // A whole month: the edit shows the month of `campoIni`; a change sets
    // `campoIni` to its first day and `campoFim` to its last.
    void Mes(QDateEdit* edit, const char* campoIni, const char* campoFim, Reacao reacao = {});
    // A date that may be absent: the edit's minimum date stands for none.
    void DataOpcional(QDateEdit* edit, const char* campo, Reacao reacao = {});

    void Atualizar();

private:
    template <class T>
    T TParametros::*Membro(const char* campo) const;

    TParametros& p_;
    std::vector<std::function<void()>> mostrar_;
};

}  // namespace sped::gui
