#pragma once
// The problems of a run in the window: document, register, field, value and
// message, grouped by document, sortable, filterable by text and by kind,
// rows that can be copied, and a count per kind.
#include <QDialog>

#include "app/UltimaGeracao.h"

class QAbstractItemModel;
class QComboBox;
class QLabel;
class QLineEdit;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTreeView;

namespace sped::gui {

class TfrmProblemas : public QDialog {
    Q_OBJECT
public:
    enum Coluna { ColDocumento, ColRegistro, ColCampo, ColValor, ColMensagem, ColTipo, kColunas };

    TfrmProblemas(QWidget* pai, const TUltimaGeracao& geracao);

    // Shows another run's problems.
    void Mostrar(const TUltimaGeracao& geracao);

    // The rows shown now (after the filter), as the view shows them.
    QAbstractItemModel* modelo() const;
    // The selected rows (or, with none selected, every row shown) as
    // tab-separated text with a header line; "Copiar" puts it on the clipboard.
    QString TextoParaCopiar() const;
    void Copiar();

private:
    void Filtrar();

    QStandardItemModel* fonte_;
    QSortFilterProxyModel* filtro_;
    QTreeView* tabela_;
    QLineEdit* edFiltro_;
    QComboBox* cbTipo_;
    QLabel* lbContagem_;
    QLabel* lbArquivo_;
};

// "3 problema(s) nos dados, 2 de leiaute e 1 aviso(s)".
QString ContagemProblemas(const TUltimaGeracao& geracao);

}  // namespace sped::gui
