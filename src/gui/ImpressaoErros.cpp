/*
 * Prints the error report's fixed-size text pages to a printer, a PDF file or a print preview.
 * ImprimirErros builds the pages from the data module and opens VisualizarRelatorio; its preview
 * calls ImprimirPaginas whenever it needs the pages and offers a Save PDF action that goes through
 * GravarRelatorioPdf. Every output is set up by ConfigurarImpressora and draws each page with
 * DesenharPagina, which lays the text on a grid of kLinhas lines by kColunas columns. Failures
 * surface as std::runtime_error.
 */
#include "gui/ImpressaoErros.h"

#include "support/Datas.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <QToolBar>
#include <stdexcept>

#include "app/DPrinc.h"
#include "app/Geracao.h"
#include "gui/ImagensAcoes.h"
#include "gui/Mensagens.h"
#include "gui/TextoQt.h"

using namespace Qt::StringLiterals;

namespace sped::gui {

namespace {

// A fixed-pitch font, so the advance of one 'M' measures every character and the text stays on the
// grid.
QFont FonteRelatorio() {
    QFont fonte = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fonte.setStyleHint(QFont::Monospace);
    fonte.setFixedPitch(true);
    fonte.setKerning(false);
    fonte.setHintingPreference(QFont::PreferNoHinting);
    return fonte;
}

}  // namespace

void ConfigurarImpressora(QPrinter& impressora) {
    impressora.setPageSize(QPageSize(QPageSize::A4));
    impressora.setPageOrientation(QPageLayout::Portrait);
    impressora.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    impressora.setCopyCount(1);
    impressora.setDocName(u"Relatório de erros"_s);
}

void DesenharPagina(QPainter& pintor, const QRectF& area, const TPaginaRelatorio& pagina) {
    const qreal alturaLinha = area.height() / TPaginaRelatorio::kLinhas;
    const qreal larguraColuna = area.width() / TPaginaRelatorio::kColunas;

    // The font takes most of the line's height; its characters are then
    // narrowed (as a compressed printer font is) to the column's width.
    QFont fonte = FonteRelatorio();
    fonte.setPixelSize(std::max(1, static_cast<int>(alturaLinha * 0.78)));
    const QFontMetricsF medidas(fonte, pintor.device());
    const qreal avanco = medidas.horizontalAdvance(QLatin1Char('M'));
    const qreal escala = avanco > 0 ? larguraColuna / avanco : 1.0;
    const qreal base = (alturaLinha + medidas.ascent() - medidas.descent()) / 2;

    pintor.save();
    pintor.setFont(fonte);
    pintor.setPen(Qt::black);
    for (int n = 1; n <= TPaginaRelatorio::kLinhas; ++n) {
        const std::string& linha = pagina.linha(n);
        // Empty lines are skipped, but n still counts them, so later lines keep their vertical
        // place.
        if (linha.empty()) continue;
        // Saving and restoring around each line keeps the translation and the horizontal scale
        // from building up.
        pintor.save();
        pintor.translate(area.left(), area.top() + (n - 1) * alturaLinha + base);
        pintor.scale(escala, 1.0);
        pintor.drawText(QPointF(0, 0), ParaQString(linha));
        pintor.restore();
    }
    pintor.restore();
}

void ImprimirPaginas(QPrinter& impressora, const std::vector<TPaginaRelatorio>& paginas) {
    QPainter pintor;
    if (!pintor.begin(&impressora)) throw std::runtime_error("Não foi possível iniciar a impressão do relatório.");
    // The painter's origin is the corner of the printable area, so the area starts at 0,0 with the
    // size of the page rect in device pixels.
    const QRectF area(QPointF(0, 0), impressora.pageRect(QPrinter::DevicePixel).size());
    for (std::size_t i = 0; i < paginas.size(); ++i) {
        // A new page is started before every page except the first.
        if (i > 0 && !impressora.newPage()) throw std::runtime_error("Falha ao passar para a próxima página.");
        DesenharPagina(pintor, area, paginas[i]);
    }
    if (!pintor.end()) throw std::runtime_error("Falha ao concluir a impressão do relatório.");
}

void GravarRelatorioPdf(const QString& caminho, const std::vector<TPaginaRelatorio>& paginas) {
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(caminho);
    ConfigurarImpressora(pdf);
    try {
        ImprimirPaginas(pdf, paginas);
    } catch (const std::runtime_error&) {
        throw std::runtime_error(
            ParaCp1252(u"Não foi possível gravar \"%1\"."_s.arg(QDir::toNativeSeparators(caminho))));
    }
}

void VisualizarRelatorio(QWidget* pai, const std::vector<TPaginaRelatorio>& paginas, const QString& pdfSugerido,
                         TMensagens& mensagens) {
    QPrinter impressora(QPrinter::HighResolution);
    ConfigurarImpressora(impressora);
    QPrintPreviewDialog previa(&impressora, pai);
    previa.setWindowTitle(u"Visualização do Relatório"_s);
    if (const QScreen* tela = pai ? pai->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = tela->availableGeometry();
        // The preview takes 90% of the available screen, with its width capped at 1000 pixels.
        previa.resize(std::min(area.width() * 9 / 10, 1000), area.height() * 9 / 10);
    }
    // The preview can ask for the pages many times; an error is shown as a message instead of
    // leaving the slot. The lambdas capture by reference, which holds because exec blocks until
    // the dialog closes.
    QObject::connect(&previa, &QPrintPreviewDialog::paintRequested, &previa, [&](QPrinter* p) {
        try {
            ImprimirPaginas(*p, paginas);
        } catch (const std::exception& e) {
            mensagens.Mostrar(&previa, TMensagens::Tipo::Erro, previa.windowTitle(), ParaQString(e.what()));
        }
    });

    // Saving a PDF: on the preview's own tool bar, beside printing.
    if (auto* barra = previa.findChild<QToolBar*>()) {
        // Reached only when the preview has a tool bar; otherwise there is no Save PDF action.
        barra->addSeparator();
        QAction* salvar = barra->addAction(IconeAcao("SALVAR"), u"Salvar PDF..."_s);
        salvar->setObjectName(u"acSalvarPdf"_s);
        QObject::connect(salvar, &QAction::triggered, &previa, [&] {
            const QString caminho = QFileDialog::getSaveFileName(&previa, u"Salvar relatório em PDF"_s, pdfSugerido,
                                                                 u"Documentos PDF (*.pdf)"_s);
            // A cancelled file dialog returns an empty path, and nothing is written.
            if (caminho.isEmpty()) return;
            try {
                GravarRelatorioPdf(caminho, paginas);
            } catch (const std::exception& e) {
                mensagens.Mostrar(&previa, TMensagens::Tipo::Erro, previa.windowTitle(), ParaQString(e.what()));
            }
        });
    }
    previa.exec();
}

void ImprimirErros(QWidget* pai, TdmPrinc& dm, TMensagens& mensagens) {
    const TParametros& p = dm.cdsParams;
    const TFilial* filial = dm.FilialDeclarada();
    // The report carries the declared branch's name (empty when there is none), the period and the
    // current local time.
    const auto paginas = MontarRelatorioErros(dm.cdsErros, filial ? filial->NOME_FI : std::string(), p.DATA_INI,
                                              p.DATA_FIM, AgoraLocal());
    std::filesystem::path pdf = NomeArquivoTxt(ParametrosArquivo(dm));
    // The suggested PDF name is the text file's name without its extension plus "_erros.pdf", so a
    // file named X.txt suggests X_erros.pdf.
    pdf.replace_extension();
    VisualizarRelatorio(pai, paginas, QString::fromStdString(pdf.string() + "_erros.pdf"), mensagens);
}

}  // namespace sped::gui
