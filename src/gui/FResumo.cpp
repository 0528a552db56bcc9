/*
 * Turns a TResumoEfd into a dialog with a title line, a table of PIS and COFINS totals and revenue
 * by CST, a table per establishment and a painted bar chart. TfrmResumo::Mostrar fills the title
 * and both tables, then passes the same summary to the chart, which copies the establishments and
 * repaints. The helpers at the top format money, CNPJ and cells for both the tables and the chart.
 */
#include "gui/FResumo.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "gui/TextoQt.h"

using namespace Qt::StringLiterals;

namespace sped::gui {

namespace {

// Money as text with thousands separators, used for the table cells and for the chart's top label.
QString Valor(TValor v) { return ParaQString(ValorComMilhares(v)); }

// A double used only to scale bar heights, taken from the value's count of hundredths rounded half
// away from zero and divided by 100.
double Numero(TValor v) { return static_cast<double>(v.UnidadesEm(2, Arredondamento::MeioAfastandoDoZero)) / 100.0; }

// Any length other than 14 passes through unchanged; 14 digits such as 12345678000190 become
// 12.345.678/0001-90.
QString Cnpj(const std::string& s) {
    if (s.size() != 14) return QString::fromStdString(s);
    const QString c = QString::fromStdString(s);
    return c.mid(0, 2) + u'.' + c.mid(2, 3) + u'.' + c.mid(5, 3) + u'/' + c.mid(8, 4) + u'-' + c.mid(12);
}

QTableWidgetItem* Celula(const QString& texto, bool numero) {
    auto* item = new QTableWidgetItem(texto);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    if (numero) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// Indexed in step with kSeries and with the order in which each establishment's bars are drawn.
const QColor kCores[] = {QColor(0x1f, 0x77, 0xb4), QColor(0xff, 0x7f, 0x0e), QColor(0x8e, 0xc1, 0xe6),
                         QColor(0xff, 0xc0, 0x8a)};
const char16_t* const kSeries[] = {u"PIS", u"COFINS", u"Crédito PIS", u"Crédito COFINS"};

}  // namespace

TGraficoEstabelecimentos::TGraficoEstabelecimentos(QWidget* pai) : QWidget(pai) {
    setObjectName(u"graficoEstabelecimentos"_s);
    setMinimumHeight(200);
}

void TGraficoEstabelecimentos::Mostrar(const TResumoEfd& resumo) {
    estabelecimentos_ = resumo.estabelecimentos;
    update();
}

void TGraficoEstabelecimentos::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), palette().base());
    const QFontMetrics fm = p.fontMetrics();
    const int legenda = fm.height() + 8;
    // The largest value of all four series over every establishment sets the scale; it starts at a
    // default TValor.
    TValor maior;
    for (const auto& e : estabelecimentos_)
        for (TValor v : {e.pis, e.cofins, e.creditoPis, e.creditoCofins}) maior = std::max(maior, v);
    const QString topo = Valor(maior);
    // On the left the margin is the width of the top value's text plus 12, at the top it is the
    // legend, and at the bottom one text line is kept for the CNPJs.
    const QRect area = rect().adjusted(fm.horizontalAdvance(topo) + 12, legenda + 6, -12, -(fm.height() + 10));
    // With no establishments, or a plot area under 40 pixels in either direction, only the message
    // is drawn.
    if (estabelecimentos_.empty() || area.width() < 40 || area.height() < 40) {
        p.drawText(rect(), Qt::AlignCenter, u"Nenhum estabelecimento no arquivo."_s);
        return;
    }
    // When the largest value is not above zero, the scale is 1.0, which avoids dividing by zero.
    const double maximo = maior > TValor{} ? Numero(maior) : 1.0;
    // Legend across the top.
    int x = area.left();
    // Each legend entry moves the next one right by its swatch, its name and an 18-pixel gap.
    for (int s = 0; s < 4; ++s) {
        p.fillRect(QRect(x, 6, 12, 12), kCores[s]);
        const QString nome = QString::fromUtf16(kSeries[s]);
        p.setPen(palette().text().color());
        p.drawText(QPoint(x + 16, 6 + fm.ascent()), nome);
        x += 16 + fm.horizontalAdvance(nome) + 18;
    }
    // Axis with the largest value.
    p.setPen(palette().mid().color());
    p.drawLine(area.bottomLeft(), area.bottomRight());
    p.drawLine(area.bottomLeft(), area.topLeft());
    p.setPen(palette().text().color());
    p.drawText(QRect(0, area.top() - fm.height() / 2, area.left() - 4, fm.height()), Qt::AlignRight, topo);
    p.drawText(QRect(0, area.bottom() - fm.height() / 2, area.left() - 4, fm.height()), Qt::AlignRight, u"0"_s);
    const int n = static_cast<int>(estabelecimentos_.size());
    // For example, a plot 400 pixels wide with 2 establishments gives groups of 200 and bars of
    // (200-16)/4 = 46; the four bars, 184 wide, start 8 pixels into each group, and each is
    // painted 2 pixels narrower to leave a gap.
    const int grupo = area.width() / n;
    const int barra = std::max(4, (grupo - 16) / 4);
    for (int i = 0; i < n; ++i) {
        const auto& e = estabelecimentos_[static_cast<std::size_t>(i)];
        const TValor valores[] = {e.pis, e.cofins, e.creditoPis, e.creditoCofins};
        const int inicio = area.left() + i * grupo + (grupo - 4 * barra) / 2;
        for (int s = 0; s < 4; ++s) {
            // Heights are proportional to the largest value, so the largest bar reaches the top of
            // the area.
            const int altura = static_cast<int>(Numero(valores[s]) / maximo * area.height());
            p.fillRect(QRect(inicio + s * barra, area.bottom() - altura, barra - 2, altura), kCores[s]);
        }
        p.setPen(palette().text().color());
        p.drawText(QRect(area.left() + i * grupo, area.bottom() + 4, grupo, fm.height()), Qt::AlignHCenter,
                   Cnpj(e.cnpj));
    }
}

TfrmResumo::TfrmResumo(QWidget* pai, const TResumoEfd& resumo)
    : QDialog(pai, Qt::Window),
      tributos_(new QTableWidget(this)),
      estabelecimentos_(new QTableWidget(this)),
      grafico_(new TGraficoEstabelecimentos(this)),
      titulo_(new QLabel(this)) {
    setObjectName(u"frmResumo"_s);
    setWindowTitle(u"Resumo do mês"_s);
    resize(780, 720);
    tributos_->setObjectName(u"twTributos"_s);
    estabelecimentos_->setObjectName(u"twEstabelecimentos"_s);
    titulo_->setObjectName(u"lbTitulo"_s);
    titulo_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    for (QTableWidget* t : {tributos_, estabelecimentos_}) {
        t->verticalHeader()->hide();
        t->setEditTriggers(QAbstractItemView::NoEditTriggers);
        t->setSelectionBehavior(QAbstractItemView::SelectRows);
        t->horizontalHeader()->setStretchLastSection(false);
        t->verticalHeader()->setDefaultSectionSize(t->fontMetrics().height() + 8);
    }
    auto* fechar = new QPushButton(u"Fechar"_s, this);
    fechar->setObjectName(u"btFechar"_s);
    fechar->setAutoDefault(false);
    connect(fechar, &QPushButton::clicked, this, &QDialog::close);
    auto* rodape = new QHBoxLayout;
    rodape->addStretch();
    rodape->addWidget(fechar);
    auto* v = new QVBoxLayout(this);
    v->addWidget(titulo_);
    v->addWidget(tributos_, 3);
    v->addWidget(new QLabel(u"Por estabelecimento (linhas dos documentos)"_s, this));
    v->addWidget(estabelecimentos_, 1);
    v->addWidget(grafico_, 2);
    v->addLayout(rodape);
    Mostrar(resumo);
}

void TfrmResumo::Mostrar(const TResumoEfd& r) {
    // The name is HTML-escaped because the label shows rich text. The dates get a slash at 4 and
    // then at 2, so 31012024 becomes 3101/2024 and then 31/01/2024; inserting at 4 first leaves
    // position 2 where it was.
    titulo_->setText(u"<b>%1</b> — CNPJ %2<br>Período de %3 a %4, %5 linhas"_s.arg(
        QString::fromStdString(r.nome).toHtmlEscaped(), Cnpj(r.cnpj),
        QString::fromStdString(r.dtIni).insert(4, u'/').insert(2, u'/'),
        QString::fromStdString(r.dtFin).insert(4, u'/').insert(2, u'/'), QString::number(r.linhas)));
    struct Linha {
        QString rotulo;
        TValor pis, cofins;
    };
    // The bold row below is chosen by index 2, so it depends on this order: inserting a row above
    // "A recolher" moves the bold to another row.
    std::vector<Linha> linhas = {
        {u"Contribuição apurada (M200/M600)"_s, r.pis.contribuicaoApurada, r.cofins.contribuicaoApurada},
        {u"Crédito descontado"_s, r.pis.creditoDescontado, r.cofins.creditoDescontado},
        {u"A recolher"_s, r.pis.aRecolher, r.cofins.aRecolher},
        {u"Créditos apurados (M100/M500)"_s, r.pis.creditoApurado, r.cofins.creditoApurado},
        {u"Créditos descontados"_s, r.pis.creditoUtilizado, r.cofins.creditoUtilizado},
        {u"Saldo de créditos"_s, r.pis.creditoSaldo, r.cofins.creditoSaldo},
    };
    // PIS and COFINS revenue are merged by CST into one row each, sorted by the CST string; a CST
    // found in only one tax keeps a default TValor in the other column.
    std::map<std::string, std::pair<TValor, TValor>> csts;
    for (const auto& [cst, v] : r.pis.receitaPorCst) csts[cst].first = v;
    for (const auto& [cst, v] : r.cofins.receitaPorCst) csts[cst].second = v;
    for (const auto& [cst, v] : csts)
        linhas.push_back({u"Receita CST %1"_s.arg(QString::fromStdString(cst)), v.first, v.second});

    // clear removes the items and headers of the previous call before the sizes are set again.
    tributos_->clear();
    tributos_->setColumnCount(3);
    tributos_->setHorizontalHeaderLabels({QString(), u"PIS/PASEP"_s, u"COFINS"_s});
    tributos_->setRowCount(static_cast<int>(linhas.size()));
    for (int i = 0; i < static_cast<int>(linhas.size()); ++i) {
        const Linha& l = linhas[static_cast<std::size_t>(i)];
        tributos_->setItem(i, 0, Celula(l.rotulo, false));
        tributos_->setItem(i, 1, Celula(Valor(l.pis), true));
        tributos_->setItem(i, 2, Celula(Valor(l.cofins), true));
        if (i == 2)
            for (int c = 0; c < 3; ++c) {
                QFont f = tributos_->item(i, c)->font();
                f.setBold(true);
                tributos_->item(i, c)->setFont(f);
            }
    }
    // The label column takes the remaining width, and the two money columns stay at 150 pixels.
    tributos_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    tributos_->setColumnWidth(1, 150);
    tributos_->setColumnWidth(2, 150);

    estabelecimentos_->clear();
    estabelecimentos_->setColumnCount(6);
    estabelecimentos_->setHorizontalHeaderLabels(
        {u"CNPJ"_s, u"Receita"_s, u"PIS"_s, u"COFINS"_s, u"Crédito PIS"_s, u"Crédito COFINS"_s});
    estabelecimentos_->setRowCount(static_cast<int>(r.estabelecimentos.size()));
    for (int i = 0; i < static_cast<int>(r.estabelecimentos.size()); ++i) {
        const auto& e = r.estabelecimentos[static_cast<std::size_t>(i)];
        estabelecimentos_->setItem(i, 0, Celula(Cnpj(e.cnpj), false));
        int c = 1;
        // Columns 1 to 5 follow the header order: revenue, PIS, COFINS and the two credits.
        for (TValor v : {e.receita, e.pis, e.cofins, e.creditoPis, e.creditoCofins})
            estabelecimentos_->setItem(i, c++, Celula(Valor(v), true));
    }
    estabelecimentos_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grafico_->Mostrar(r);
}

}  // namespace sped::gui
