/*
 * Builds a two-level item model with one group row per document and one row per problem, and shows
 * it in a tree view through a proxy that filters by free text across all columns and by kind. The
 * constructor builds the widgets and their connections, then calls Mostrar, which rebuilds the
 * model and can be called again for another run. Filtrar reapplies both filters whenever the text
 * or the kind changes. TextoParaCopiar reads the proxy, so copied rows follow the current filter
 * and sort, and Copiar hands that text to the clipboard.
 */
#include "gui/FProblemas.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>
#include <map>

#include "gui/TextoQt.h"

using namespace Qt::StringLiterals;

namespace sped::gui {

namespace {

// Gives the text stored in the Tipo column, which is also the kind combo's item data, so the
// filter compares these same strings; Dados, and any value outside the three cases, falls through
// to "Dados".
QString NomeTipo(TProblemaGeracao::Tipo t) {
    switch (t) {
        case TProblemaGeracao::Tipo::Leiaute:
            return u"Leiaute"_s;
        case TProblemaGeracao::Tipo::Aviso:
            return u"Aviso"_s;
        case TProblemaGeracao::Tipo::Dados:
            break;
    }
    return u"Dados"_s;
}

// A row is shown when it or its group matches: the groups are filtered by
// their rows.
class TFiltroProblemas : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    // Set by Filtrar from the kind combo's item data and compared with the text of the Tipo
    // column.
    QString tipo;  // empty: every kind

protected:
    bool filterAcceptsRow(int linha, const QModelIndex& pai) const override {
        if (!pai.isValid()) return false;  // a group shows when a row of it does (recursive filtering)
        // Only problem rows get this far: their Tipo cell is read from the source model, then the
        // base class checks the text filter against every column.
        const QString t = sourceModel()->index(linha, TfrmProblemas::ColTipo, pai).data().toString();
        if (!tipo.isEmpty() && t != tipo) return false;
        return QSortFilterProxyModel::filterAcceptsRow(linha, pai);
    }
};

}  // namespace

// For example, 0 data problems, 4 layout problems and 1 warning give "0 problema(s) nos dados, 4
// de leiaute e 1 aviso(s)"; the short text is used only when all three counts are zero.
QString ContagemProblemas(const TUltimaGeracao& g) {
    const auto dados = g.Quantidade(TProblemaGeracao::Tipo::Dados);
    const auto leiaute = g.Quantidade(TProblemaGeracao::Tipo::Leiaute);
    const auto avisos = g.Quantidade(TProblemaGeracao::Tipo::Aviso);
    if (dados + leiaute + avisos == 0) return u"Nenhum problema."_s;
    return u"%1 problema(s) nos dados, %2 de leiaute e %3 aviso(s)"_s.arg(dados).arg(leiaute).arg(avisos);
}

TfrmProblemas::TfrmProblemas(QWidget* pai, const TUltimaGeracao& geracao)
    : QDialog(pai, Qt::Window),
      fonte_(new QStandardItemModel(this)),
      filtro_(new TFiltroProblemas(this)),
      tabela_(new QTreeView(this)),
      edFiltro_(new QLineEdit(this)),
      cbTipo_(new QComboBox(this)),
      lbContagem_(new QLabel(this)),
      lbArquivo_(new QLabel(this)) {
    setObjectName(u"frmProblemas"_s);
    setWindowTitle(u"Problemas da geração"_s);
    resize(1100, 600);
    tabela_->setObjectName(u"tvProblemas"_s);
    edFiltro_->setObjectName(u"edFiltro"_s);
    cbTipo_->setObjectName(u"cbTipoProblema"_s);
    lbContagem_->setObjectName(u"lbContagem"_s);
    lbArquivo_->setObjectName(u"lbArquivo"_s);
    lbArquivo_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    edFiltro_->setPlaceholderText(u"Filtrar por documento, registro, campo, valor ou mensagem"_s);
    edFiltro_->setClearButtonEnabled(true);
    // The first item's data is an empty string, which the filter reads as every kind; the other
    // items carry the same name that NomeTipo writes into the Tipo column.
    cbTipo_->addItem(u"Todos os tipos"_s, QString());
    for (auto t : {TProblemaGeracao::Tipo::Dados, TProblemaGeracao::Tipo::Leiaute, TProblemaGeracao::Tipo::Aviso})
        cbTipo_->addItem(NomeTipo(t), NomeTipo(t));
    cbTipo_->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    filtro_->setSourceModel(fonte_);
    filtro_->setFilterCaseSensitivity(Qt::CaseInsensitive);
    // Column -1 makes the text match against every column of a row; recursive filtering keeps a
    // group visible while any of its rows passes.
    filtro_->setFilterKeyColumn(-1);
    filtro_->setRecursiveFilteringEnabled(true);
    filtro_->setSortLocaleAware(true);
    tabela_->setModel(filtro_);
    tabela_->setSortingEnabled(true);
    tabela_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tabela_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabela_->setUniformRowHeights(true);
    tabela_->setAlternatingRowColors(true);

    auto* btCopiar = new QPushButton(u"Copiar"_s, this);
    btCopiar->setObjectName(u"btCopiar"_s);
    btCopiar->setToolTip(u"Copia as linhas selecionadas (ou todas as mostradas) para colar numa planilha"_s);
    auto* btFechar = new QPushButton(u"Fechar"_s, this);
    btFechar->setObjectName(u"btFechar"_s);
    // With autoDefault off, Enter in the filter box or the tree presses neither button.
    btFechar->setAutoDefault(false);
    btCopiar->setAutoDefault(false);

    auto* topo = new QHBoxLayout;
    topo->addWidget(new QLabel(u"Filtro"_s, this));
    topo->addWidget(edFiltro_, 1);
    topo->addWidget(cbTipo_);
    auto* rodape = new QHBoxLayout;
    rodape->addWidget(lbContagem_, 1);
    rodape->addWidget(btCopiar);
    rodape->addWidget(btFechar);
    auto* v = new QVBoxLayout(this);
    v->addWidget(lbArquivo_);
    v->addLayout(topo);
    v->addWidget(tabela_, 1);
    v->addLayout(rodape);

    connect(edFiltro_, &QLineEdit::textChanged, this, &TfrmProblemas::Filtrar);
    connect(cbTipo_, &QComboBox::currentIndexChanged, this, &TfrmProblemas::Filtrar);
    connect(btCopiar, &QPushButton::clicked, this, &TfrmProblemas::Copiar);
    connect(btFechar, &QPushButton::clicked, this, &QDialog::close);
    // The platform's copy key copies rows only while the tree has focus, so the filter box keeps
    // its own copy behaviour.
    auto* copiar = new QShortcut(QKeySequence::Copy, tabela_);
    copiar->setContext(Qt::WidgetShortcut);
    connect(copiar, &QShortcut::activated, this, &TfrmProblemas::Copiar);
    // The model is filled last, once the proxy and the view are connected.
    Mostrar(geracao);
}

void TfrmProblemas::Mostrar(const TUltimaGeracao& g) {
    // clear also drops the header labels, so they are set again on every call.
    fonte_->clear();
    fonte_->setHorizontalHeaderLabels(
        {u"Documento"_s, u"Registro"_s, u"Campo"_s, u"Valor"_s, u"Mensagem"_s, u"Tipo"_s});
    // One group per document, in the order of the first problem of each;
    // problems that name no document under their own group.
    std::map<QString, QStandardItem*> grupos;
    // The map finds a document's group, and this vector keeps the groups in first-seen order,
    // because the map would sort them by name.
    std::vector<QStandardItem*> ordem;
    for (const auto& p : g.problemas) {
        const QString documento = p.documento.empty() ? u"(sem documento)"_s : ParaQString(p.documento);
        auto& grupo = grupos[documento];
        if (!grupo) {
            grupo = new QStandardItem(documento);
            grupo->setEditable(false);
            ordem.push_back(grupo);
        }
        QList<QStandardItem*> linha;
        // Each problem row repeats the document in its first column, so the text filter and the
        // copied lines carry it too.
        for (const QString& texto : {documento, ParaQString(p.reg), ParaQString(p.campo), ParaQString(p.valor),
                                     ParaQString(p.mensagem), NomeTipo(p.tipo)}) {
            auto* item = new QStandardItem(texto);
            item->setEditable(false);
            item->setToolTip(texto);
            linha.append(item);
        }
        grupo->appendRow(linha);
    }
    // Group rows are added only after every problem is placed, so rowCount gives the final count:
    // a document with 3 problems shows "3 problema(s)" in the Mensagem column.
    for (QStandardItem* grupo : ordem) {
        QList<QStandardItem*> linha{grupo};
        for (int c = 1; c < kColunas; ++c) {
            auto* vazio = new QStandardItem(c == ColMensagem ? u"%1 problema(s)"_s.arg(grupo->rowCount()) : QString());
            vazio->setEditable(false);
            linha.append(vazio);
        }
        fonte_->appendRow(linha);
    }
    lbContagem_->setText(ContagemProblemas(g));
    lbArquivo_->setText(g.arquivo.empty() ? QString()
                                          : u"Arquivo: %1   Gerado em %2"_s.arg(QString::fromStdString(g.arquivo),
                                                                                QString::fromStdString(g.quando)));
    tabela_->expandAll();
    // Widths are fixed in pixels; the Tipo column, which comes last, is left to the header.
    tabela_->header()->resizeSection(ColDocumento, 380);
    tabela_->header()->resizeSection(ColRegistro, 64);
    tabela_->header()->resizeSection(ColCampo, 110);
    tabela_->header()->resizeSection(ColValor, 80);
    tabela_->header()->resizeSection(ColMensagem, 560);
}

void TfrmProblemas::Filtrar() {
    // filtro_ is always created as a TFiltroProblemas in the constructor.
    auto* f = static_cast<TFiltroProblemas*>(filtro_);
    f->tipo = cbTipo_->currentData().toString();
    // The text is matched literally, not as a pattern.
    f->setFilterFixedString(edFiltro_->text());
    // tipo is a plain field that the proxy does not watch, so a change of kind takes effect only
    // through this invalidate.
    f->invalidate();
    // Rows that reappear after refiltering would otherwise show collapsed.
    tabela_->expandAll();
}

QAbstractItemModel* TfrmProblemas::modelo() const { return filtro_; }

QString TfrmProblemas::TextoParaCopiar() const {
    QStringList linhas;
    QStringList cabecalho;
    for (int c = 0; c < kColunas; ++c) cabecalho << fonte_->horizontalHeaderItem(c)->text();
    linhas << cabecalho.join(u'\t');
    // selectedRows gives one proxy index per selected row, in column 0, and its parent tells a
    // problem row from a group.
    const QModelIndexList selecionadas = tabela_->selectionModel()->selectedRows();
    auto linha = [&](const QModelIndex& i) {
        QStringList campos;
        for (int c = 0; c < kColunas; ++c) campos << filtro_->index(i.row(), c, i.parent()).data().toString();
        linhas << campos.join(u'\t');
    };
    bool algumaSelecionada = false;
    for (const QModelIndex& i : selecionadas)
        if (i.parent().isValid()) {
            linha(i);
            algumaSelecionada = true;
        } else {
            // A group selected copies its rows.
            for (int r = 0; r < filtro_->rowCount(i); ++r) linha(filtro_->index(r, 0, i));
            algumaSelecionada = true;
        }
    // With nothing selected, every visible problem row is copied in the view's current sort, and
    // group rows never become lines. For example, two selected problem rows give three lines,
    // header included, each ending in a newline.
    if (!algumaSelecionada)
        for (int g = 0; g < filtro_->rowCount(); ++g) {
            const QModelIndex grupo = filtro_->index(g, 0);
            for (int r = 0; r < filtro_->rowCount(grupo); ++r) linha(filtro_->index(r, 0, grupo));
        }
    return linhas.join(u'\n') + u'\n';
}

void TfrmProblemas::Copiar() { QApplication::clipboard()->setText(TextoParaCopiar()); }

}  // namespace sped::gui
