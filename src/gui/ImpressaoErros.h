#pragma once
// The error report on paper or in a PDF: each line of a page model at its
// line and column, in a fixed-pitch font sized so that the 136 columns and 66
// lines fill the printable area inside margins of 10 mm.
#include <QRectF>
#include <QString>
#include <vector>

#include "framework/RelatorioErros.h"

class QPainter;
class QPrinter;
class QWidget;

namespace sped {
class TdmPrinc;
}

namespace sped::gui {

class TMensagens;

// A4 portrait, margins of 10 mm, one copy.
void ConfigurarImpressora(QPrinter& impressora);

// One page in `area` (device coordinates of the painter).
void DesenharPagina(QPainter& pintor, const QRectF& area, const TPaginaRelatorio& pagina);

// Every page on a printer that is set up; std::runtime_error when the
// printer cannot be drawn on.
void ImprimirPaginas(QPrinter& impressora, const std::vector<TPaginaRelatorio>& paginas);

// The pages as a PDF file (replaced when it exists); std::runtime_error when
// it cannot be written.
void GravarRelatorioPdf(const QString& caminho, const std::vector<TPaginaRelatorio>& paginas);

// The preview ("Visualização do Relatório"), from which the operator prints
// or saves a PDF (proposed as `pdfSugerido`). Closing it abandons the report.
void VisualizarRelatorio(QWidget* pai, const std::vector<TPaginaRelatorio>& paginas, const QString& pdfSugerido,
                         TMensagens& mensagens);

// The report of the run's error list, for the window.
void ImprimirErros(QWidget* pai, TdmPrinc& dm, TMensagens& mensagens);

}  // namespace sped::gui
