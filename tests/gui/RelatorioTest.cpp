/*
 * Tests the printing of the error report: reports built from numbered C170 entries are paged,
 * written as PDF and their page objects counted; writing into a folder that does not exist must
 * throw; and a page drawn onto an image must put each written character inside its grid cell and
 * leave every other pixel light.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <fstream>
#include <regex>
#include <sstream>

#include "BancoTeste.h"
#include "gui/ImpressaoErros.h"

namespace sped::gui {
namespace {

using test::LerArquivo;

// Page objects of a PDF ("/Type /Page", not the "/Type /Pages" tree).
std::size_t ContarPaginasPdf(const std::string& pdf) {
    // The lookahead rejects a following letter, so "/Type /Pages" is not counted while
    // "/Type/Page" with no space is.
    static const std::regex pagina(R"(/Type\s*/Page(?![a-zA-Z]))");
    return static_cast<std::size_t>(
        std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), pagina), std::sregex_iterator()));
}

std::vector<TPaginaRelatorio> RelatorioCom(int entradas) {
    TListaErros erros;
    for (int i = 0; i < entradas; ++i) erros.AdicionarErro("C170", "Item sem código NCM na nota " + std::to_string(i));
    return MontarRelatorioErros(erros, "Tecelagem São João Ltda", FazerDia(2024, 3, 1), FazerDia(2024, 3, 31),
                                FazerDataHora(FazerDia(2024, 4, 15), 9, 30));
}

TEST(RelatorioPdf, SessentaEntradasDaoDuasPaginas) {
    const auto paginas = RelatorioCom(60);
    // Paged before writing: 60 entries must give exactly two pages, which the PDF must then
    // contain.
    ASSERT_EQ(paginas.size(), 2u);
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath(QStringLiteral("erros.pdf"));
    GravarRelatorioPdf(caminho, paginas);

    const std::string pdf = LerArquivo(caminho.toStdString());
    // More than a thousand bytes and the PDF header, before the pages are counted.
    ASSERT_GT(pdf.size(), 1000u);
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    EXPECT_EQ(ContarPaginasPdf(pdf), 2u);
}

TEST(RelatorioPdf, UmaEntradaDaUmaPagina) {
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath(QStringLiteral("erros.pdf"));
    GravarRelatorioPdf(caminho, RelatorioCom(1));
    EXPECT_EQ(ContarPaginasPdf(LerArquivo(caminho.toStdString())), 1u);
}

TEST(RelatorioPdf, PastaInexistenteLevantaErro) {
    QTemporaryDir pasta;
    EXPECT_THROW(GravarRelatorioPdf(pasta.filePath(QStringLiteral("nao/existe/erros.pdf")), RelatorioCom(1)),
                 std::runtime_error);
}

// The ink of a page drawn on an image, as the bounding box of dark pixels in
// a region.
QRect Tinta(const QImage& img, const QRect& regiao) {
    // Starts null; uniting with a null rectangle gives the pixel itself, so the result stays null
    // only when no pixel is darker than gray 128.
    QRect caixa;
    for (int y = regiao.top(); y <= regiao.bottom(); ++y)
        for (int x = regiao.left(); x <= regiao.right(); ++x)
            if (qGray(img.pixel(x, y)) < 128) caixa = caixa.united(QRect(x, y, 1, 1));
    return caixa;
}

TEST(RelatorioDesenho, LinhaEColunaCaemNaSuaCelulaEPreenchemAArea) {
    // Cells of 10 x 20 pixels after a margin of 30: column c, line n start at
    // 30 + (c-1)*10, 30 + (n-1)*20.
    const int margem = 30, largura = 10, altura = 20;
    // A grid of 136 columns by 66 lines plus a margin on each side: 1420 by 1380 pixels.
    QImage img(2 * margem + 136 * largura, 2 * margem + 66 * altura, QImage::Format_RGB32);
    img.fill(Qt::white);
    TPaginaRelatorio pagina;
    // Escrever takes line then column: the first cell, the last and one near the middle.
    pagina.Escrever(1, 1, "M");
    pagina.Escrever(66, 136, "M");
    pagina.Escrever(33, 68, "M");
    {
        QPainter p(&img);
        DesenharPagina(p, QRectF(margem, margem, 136 * largura, 66 * altura), pagina);
    }
    const struct { int linha, coluna; } casos[] = {{1, 1}, {66, 136}, {33, 68}};
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.linha) + "," + std::to_string(c.coluna));
        const QRect celula(margem + (c.coluna - 1) * largura, margem + (c.linha - 1) * altura, largura, altura);
        // Everything drawn near the cell lies inside it (one pixel of
        // anti-aliasing allowed) and covers most of its width.
        const QRect tinta =
            Tinta(img, celula.adjusted(-2 * largura, -altura, 2 * largura, altura).intersected(img.rect()));
        // The search spans two cells either side and one line above and below, clipped to the
        // image, so ink spilling out of the cell would be seen.
        ASSERT_FALSE(tinta.isNull());
        EXPECT_TRUE(celula.adjusted(-1, -1, 1, 1).contains(tinta))
            << tinta.x() << "," << tinta.y() << " " << tinta.width() << "x" << tinta.height();
        EXPECT_GE(tinta.width(), largura / 2);
        EXPECT_GE(tinta.height(), altura / 3);
    }
    // Nothing anywhere else.
    int escuros = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) escuros += qGray(img.pixel(x, y)) < 128;
    const int nasCelulas = [&] {
        int n = 0;
        for (const auto& c : casos) {
            // Each cell widened by the same one pixel of tolerance; equal counts mean every dark
            // pixel in the image lies in the three cells.
            const QRect celula(margem + (c.coluna - 1) * largura - 1, margem + (c.linha - 1) * altura - 1, largura + 2,
                               altura + 2);
            for (int y = celula.top(); y <= celula.bottom(); ++y)
                for (int x = celula.left(); x <= celula.right(); ++x) n += qGray(img.pixel(x, y)) < 128;
        }
        return n;
    }();
    EXPECT_EQ(escuros, nasCelulas);
}

}  // namespace
}  // namespace sped::gui
