// The accountant's month in the window: the month chosen whole, a half month
// refused, the folder kept, the problems view, the summary, a run cancelled
// by closing the window, Portuguese throughout.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QTreeView>
#include <cstdlib>
#include <fstream>

#include "JanelaTeste.h"
#include "MensagensGravadas.h"
#include "app/Geracao.h"
#include "app/UltimaGeracao.h"
#include "gui/AbrirDesktop.h"
#include "gui/DlgRegistro1010.h"
#include "gui/DlgRegistroP100.h"
#include "gui/FPrinc.h"
#include "gui/FProblemas.h"
#include "gui/FResumo.h"
#include "gui/Traducoes.h"

using namespace Qt::StringLiterals;

namespace sped::gui {
namespace {

// Tests directory from the SPED_TESTS_DIR macro; the summary test copies its golden file from
// under it.
const std::filesystem::path kTestes = SPED_TESTS_DIR;

// Window tests whose window keeps its last run in a file inside the test bank's folder, so a
// reopened window reads back what the previous one wrote.
class Mes : public JanelaTeste {
protected:
    void AbrirJanela() override {
        JanelaTeste::AbrirJanela();
        // Set in the override because AbrirJanela runs from SetUp and again on every restart, and
        // each new window must point at the same file to find the kept run.
        janela_->DefinirArquivoUltimaGeracao(banco_.pasta() / "ultima.json");
    }
};

TEST_F(Mes, MesAnoCobreOMesInteiroTambemDigitado) {
    auto* mes = Controle<QDateEdit>(u"dtMesAno");
    // Started on 15/04/2024: the previous month.
    EXPECT_EQ(mes->displayFormat(), u"MM/yyyy"_s);
    EXPECT_EQ(mes->text(), u"03/2024"_s);
    // Only the month-and-year edit exists, so the parameters' last day can only come from the
    // month.
    EXPECT_EQ(janela_->findChild<QDateEdit*>(u"dtDataFim"_s), nullptr);  // no day to get wrong

    // Each case picks a day inside a month and expects the whole month: 10/02/2024 gives 01/02 to
    // 29/02 because 2024 is a leap year, and 30/11/2023 gives the 30th as the end.
    const struct {
        QDate escolhida;
        Dia inicio, fim;
    } casos[] = {
        {QDate(2024, 2, 10), FazerDia(2024, 2, 1), FazerDia(2024, 2, 29)},
        {QDate(2023, 11, 30), FazerDia(2023, 11, 1), FazerDia(2023, 11, 30)},
        {QDate(2024, 3, 1), FazerDia(2024, 3, 1), FazerDia(2024, 3, 31)},
    };
    for (const auto& c : casos) {
        mes->setDate(c.escolhida);
        EXPECT_EQ(dm_->cdsParams.DATA_INI, c.inicio);
        EXPECT_EQ(dm_->cdsParams.DATA_FIM, c.fim);
    }
    // Typed after November: March keeps its 31st.
    mes->setDate(QDate(2023, 11, 1));
    // The window is shown and the edit focused so the key presses below are handled as typing.
    janela_->show();
    mes->setFocus();
    mes->setSelectedSection(QDateTimeEdit::MonthSection);
    // Each digit becomes a key press, '3' as Qt::Key_3 with text "3"; with the month section
    // selected, 0 3 fills the month and 2 0 2 4 the year, and the end day must come out as 31, not
    // November's 30.
    for (QChar c : u"032024"_s) Teclar(mes, static_cast<Qt::Key>(Qt::Key_0 + c.digitValue()), QString(c));
    EXPECT_EQ(mes->text(), u"03/2024"_s);
    EXPECT_EQ(dm_->cdsParams.DATA_INI, FazerDia(2024, 3, 1));
    EXPECT_EQ(dm_->cdsParams.DATA_FIM, FazerDia(2024, 3, 31));
}

TEST_F(Mes, MeioMesRecusadoAntesDaExecucao) {
    const auto pasta = banco_.pasta() / "saida";
    PrepararExecucao(pasta);
    // Set after PrepararExecucao and only on the start, so the end stays 31/03 from the chosen
    // month and the message names 15/03/2024 to 31/03/2024.
    dm_->cdsParams.DATA_INI = FazerDia(2024, 3, 15);  // as a saved record or --set could hold it
    Controle<QPushButton>(u"btGerar")->click();
    ASSERT_EQ(mensagens_.mostradas.size(), 1u);
    EXPECT_EQ(mensagens_.mostradas[0].tipo, TMensagens::Tipo::Aviso);
    EXPECT_TRUE(mensagens_.mostradas[0].texto.startsWith(
        u"O período de 15/03/2024 a 31/03/2024 não é um mês inteiro: a escrituração é mensal, de 01/03/2024 a "
        u"31/03/2024."_s))
        << mensagens_.mostradas[0].texto.toStdString();
    // No output folder shows the refusal came before anything was created.
    EXPECT_FALSE(std::filesystem::exists(pasta));
}

TEST_F(Mes, SemMetodoDeApropriacaoNaoExecuta) {
    const auto pasta = banco_.pasta() / "saida";
    PrepararExecucao(pasta);
    // Selects the entry whose data is an empty string; Escolher's assertion requires the list to
    // have one.
    Escolher(u"cbAPropCred", QString());
    Controle<QPushButton>(u"btGerar")->click();
    ASSERT_EQ(mensagens_.mostradas.size(), 1u);
    EXPECT_TRUE(mensagens_.mostradas[0].texto.contains(u"Método de apropriação de créditos comuns"_s));
    EXPECT_FALSE(std::filesystem::exists(pasta));
}

TEST_F(Mes, PastaQueNaoGravaRecusadaAntesEPastaMantida) {
    const auto arquivo = banco_.pasta() / "um-arquivo";
    // A regular file used as the parent of the output folder, so no folder can be made under it.
    std::ofstream(arquivo) << "x";
    PrepararExecucao(arquivo / "saida");
    Controle<QPushButton>(u"btGerar")->click();
    ASSERT_EQ(mensagens_.mostradas.size(), 1u);
    EXPECT_EQ(mensagens_.mostradas[0].tipo, TMensagens::Tipo::Aviso);
    EXPECT_TRUE(mensagens_.mostradas[0].texto.endsWith(u"escolha outra pasta."_s))
        << mensagens_.mostradas[0].texto.toStdString();
    EXPECT_TRUE(Controle<QProgressBar>(u"pbProgresso")->isHidden());  // the run never started

    // A run in a folder: the next start shows it again.
    mensagens_.mostradas.clear();
    const auto pasta = banco_.pasta() / "escritorio";
    PrepararExecucao(pasta);
    Controle<QPushButton>(u"btGerar")->click();
    // Empty because the list was cleared after the refused run; the streamed message indexes [0]
    // only on failure, when an entry exists.
    ASSERT_TRUE(mensagens_.mostradas.empty()) << mensagens_.mostradas[0].texto.toStdString();
    dm_->GravarParametros(banco_.pasta() / "parametros.json");
    // The window goes first because it holds a reference to *dm_; the context is then reopened
    // from the same bank and the run's folder must reappear.
    janela_.reset();
    dm_.reset();
    dm_ = teste::AbrirContexto(banco_);
    AbrirJanela();
    EXPECT_EQ(Controle<QLineEdit>(u"edDiretorio")->text(), QString::fromStdString(pasta.string()));
}

// Problems of a run: the view opens by itself, grouped by document, filtered,
// copied, counted; the report is written beside the file; after a restart
// the view opens again.
TEST_F(Mes, ProblemasNaJanelaPorDocumentoEDepoisDeReiniciar) {
    const auto pasta = banco_.pasta() / "saida";
    PrepararExecucao(pasta);
    // The generator writes the real file and then adds three data errors, one layout problem and
    // one layout warning, so the window has every kind to show.
    janela_->DefinirGerador([](TdmPrinc& dm) {
        const auto arquivo = GerarArquivoSped(dm);
        dm.AdicionarErro("C170", "CST de ICMS do item 1 da NF saída num. 101 inválido.");
        dm.AdicionarErro("C170", "CST de ICMS do item 2 da NF saída num. 101 inválido.");
        dm.AdicionarErro("0100", "E-mail do contabilista não informado.");
        // The last argument carries document, field and value, which become the NF 106 group and
        // its columns; the bracketed document is not part of the message column.
        dm.cdsErros.AdicionarProblemaLeiaute("C100", "linha 27, campo 02 IND_OPER: \"1\": o leiaute espera 0 [NF 106]",
                                             "C100.EMIT_OPER", {"NF 106", "IND_OPER", "1"});
        // An empty document puts this warning in the (sem documento) group, beside the 0100 error.
        dm.cdsErros.AdicionarAvisoLeiaute("M210", "linha 40, campo 08 ALIQ_PIS: aviso", "M210.ALIQ",
                                          {"", "ALIQ_PIS", "0,0000"});
        return arquivo;
    });
    Controle<QPushButton>(u"btGerar")->click();
    ASSERT_TRUE(mensagens_.mostradas.empty()) << mensagens_.mostradas[0].texto.toStdString();
    // Counts calls of the print hook installed by JanelaTeste.
    EXPECT_EQ(relatorios_, 1);  // the print preview as before

    // End of run: path, lines, problems, time; the buttons.
    const QString resultado = Controle<QLabel>(u"lbResultado")->text();
    // 4 problems are the three data errors plus the layout problem; the warning is counted apart.
    EXPECT_TRUE(resultado.contains(u" linhas, 4 problema(s), 1 aviso(s), em "_s)) << resultado.toStdString();
    EXPECT_EQ(Controle<QLabel>(u"lbResultado")->toolTip(),
              QString::fromStdString((pasta / "SPED_EFD_2024_03.TXT").string()));
    for (const char16_t* bt : {u"btProblemas", u"btResumo", u"btAbrirPasta"})
        EXPECT_TRUE(Controle<QPushButton>(bt)->isEnabled());
    // The opener hook only records paths, so the click must hand it the output folder, not the
    // file.
    Controle<QPushButton>(u"btAbrirPasta")->click();
    ASSERT_EQ(abertos_.size(), 1u);
    EXPECT_EQ(abertos_[0], pasta);
    // The report beside the file, as the command line writes it.
    const std::string relatorio = test::LerArquivo(pasta / "SPED_EFD_2024_03_erros.txt");
    EXPECT_TRUE(relatorio.starts_with("Gerador do arquivo SPED EFD"));
    // A prefix that ends before the accented letter.
    EXPECT_NE(relatorio.find("NF sa"), std::string::npos);

    TfrmProblemas* problemas = janela_->problemas();
    ASSERT_NE(problemas, nullptr);
    // The view was opened by the run itself, without a click on btProblemas.
    EXPECT_TRUE(problemas->isVisible());
    EXPECT_EQ(Controle<QLabel>(problemas, u"lbContagem")->text(),
              u"3 problema(s) nos dados, 1 de leiaute e 1 aviso(s)"_s);
    QAbstractItemModel* m = problemas->modelo();
    // Groups: NF saída 101 (2), (sem documento) (2), NF 106 (1).
    std::map<QString, int> grupos;
    // Top-level rows are groups and their children the problems; each group's child count goes
    // into the map.
    for (int g = 0; g < m->rowCount(); ++g) grupos[m->index(g, 0).data().toString()] = m->rowCount(m->index(g, 0));
    EXPECT_EQ(grupos, (std::map<QString, int>{{u"NF saída 101"_s, 2}, {u"(sem documento)"_s, 2}, {u"NF 106"_s, 1}}));
    // The layout problem's columns.
    for (int g = 0; g < m->rowCount(); ++g) {
        const QModelIndex grupo = m->index(g, 0);
        if (grupo.data().toString() != u"NF 106"_s) continue;
        EXPECT_EQ(m->index(0, TfrmProblemas::ColRegistro, grupo).data().toString(), u"C100"_s);
        EXPECT_EQ(m->index(0, TfrmProblemas::ColCampo, grupo).data().toString(), u"IND_OPER"_s);
        EXPECT_EQ(m->index(0, TfrmProblemas::ColValor, grupo).data().toString(), u"1"_s);
        EXPECT_EQ(m->index(0, TfrmProblemas::ColMensagem, grupo).data().toString(),
                  u"linha 27, campo 02 IND_OPER: \"1\": o leiaute espera 0"_s);
        EXPECT_EQ(m->index(0, TfrmProblemas::ColTipo, grupo).data().toString(), u"Leiaute"_s);
    }
    // Filtered by text, then by kind.
    Controle<QLineEdit>(problemas, u"edFiltro")->setText(u"item 2"_s);
    // One group with one child is left: only the second C170 error contains "item 2".
    ASSERT_EQ(m->rowCount(), 1);
    EXPECT_EQ(m->rowCount(m->index(0, 0)), 1);
    // Header plus the visible rows, tab separated; Campo and Valor are empty because AdicionarErro
    // gave none.
    const QString copiado = problemas->TextoParaCopiar();
    EXPECT_EQ(copiado,
              u"Documento\tRegistro\tCampo\tValor\tMensagem\tTipo\n"
              u"NF saída 101\tC170\t\t\tCST de ICMS do item 2 da NF saída num. 101 inválido.\tDados\n"_s);
    Controle<QLineEdit>(problemas, u"edFiltro")->clear();
    auto* tipo = Controle<QComboBox>(problemas, u"cbTipoProblema");
    // Chosen by item data; only the M210 warning remains, in the group without document.
    tipo->setCurrentIndex(tipo->findData(u"Aviso"_s));
    ASSERT_EQ(m->rowCount(), 1);
    EXPECT_EQ(m->index(0, 0).data().toString(), u"(sem documento)"_s);
    // Sortable by any column.
    tipo->setCurrentIndex(0);
    // Ascending puts "(sem documento)" first since '(' sorts before 'N'; descending compares "NF
    // saída 101" with "NF 106" at the fourth character, 's' against '1', so the saída group leads.
    m->sort(TfrmProblemas::ColDocumento, Qt::AscendingOrder);
    EXPECT_EQ(m->index(0, 0).data().toString(), u"(sem documento)"_s);
    m->sort(TfrmProblemas::ColDocumento, Qt::DescendingOrder);
    EXPECT_EQ(m->index(0, 0).data().toString(), u"NF saída 101"_s);

    // After a restart: the same problems from the kept run.
    janela_.reset();
    // Only the window is rebuilt; the context stays, and the problems come back through the
    // last-run file set in Mes.
    AbrirJanela();
    EXPECT_TRUE(Controle<QPushButton>(u"btProblemas")->isEnabled());
    EXPECT_TRUE(Controle<QLabel>(u"lbResultado")->text().contains(u"4 problema(s)"_s));
    Controle<QPushButton>(u"btProblemas")->click();
    ASSERT_NE(janela_->problemas(), nullptr);
    EXPECT_EQ(Controle<QLabel>(janela_->problemas(), u"lbContagem")->text(),
              u"3 problema(s) nos dados, 1 de leiaute e 1 aviso(s)"_s);
    EXPECT_EQ(janela_->problemas()->modelo()->rowCount(), 3);
}

// The summary of the file: a table per tax and per establishment, and the
// chart, read from the file the run wrote.
TEST_F(Mes, ResumoDoArquivoGerado) {
    const auto pasta = banco_.pasta() / "saida";
    PrepararExecucao(pasta);
    // The generator copies a golden file instead of generating, so the summary reads known values.
    janela_->DefinirGerador([&](TdmPrinc&) {
        std::filesystem::create_directories(pasta);
        const auto destino = pasta / "SPED_EFD_2024_03.TXT";
        std::filesystem::copy_file(kTestes / "block0_estabelecimentos" / "golden" / "SPED_EFD_2024_03.TXT", destino);
        return destino;
    });
    Controle<QPushButton>(u"btGerar")->click();
    ASSERT_TRUE(mensagens_.mostradas.empty());
    EXPECT_TRUE(Controle<QLabel>(u"lbResultado")->text().startsWith(u"113 linhas, 0 problema(s), em "_s));
    Controle<QPushButton>(u"btResumo")->click();
    TfrmResumo* resumo = janela_->resumo();
    ASSERT_NE(resumo, nullptr);
    EXPECT_TRUE(resumo->isVisible());
    QTableWidget* t = resumo->tributos();
    // Finds a row by its first column and returns columns 1 and 2; an absent row gives empty
    // strings, so the comparison fails showing them.
    auto linha = [&](const QString& rotulo) {
        for (int i = 0; i < t->rowCount(); ++i)
            if (t->item(i, 0)->text() == rotulo) return std::pair{t->item(i, 1)->text(), t->item(i, 2)->text()};
        return std::pair{QString(), QString()};
    };
    EXPECT_EQ(linha(u"Contribuição apurada (M200/M600)"_s), std::pair(u"28,88"_s, u"133,00"_s));
    EXPECT_EQ(linha(u"A recolher"_s), std::pair(u"22,28"_s, u"102,60"_s));
    EXPECT_EQ(linha(u"Receita CST 01"_s), std::pair(u"1.750,00"_s, u"1.750,00"_s));
    QTableWidget* e = resumo->estabelecimentos();
    // One row per establishment of the two the bank holds.
    ASSERT_EQ(e->rowCount(), 2);
    EXPECT_EQ(e->item(1, 0)->text(), u"11.222.333/0002-62"_s);
    EXPECT_EQ(e->item(1, 2)->text(), u"12,38"_s);
    auto* grafico = resumo->findChild<TGraficoEstabelecimentos*>(u"graficoEstabelecimentos"_s);
    ASSERT_NE(grafico, nullptr);
    EXPECT_FALSE(grafico->grab().isNull());
}

// Closing the window in the middle of a run asks; yes stops the run, no file
// is written, the window closes once the run has stopped; the next run runs.
TEST_F(Mes, FecharDuranteAExecucaoCancelaSemArquivo) {
    const auto pasta = banco_.pasta() / "saida";
    PrepararExecucao(pasta);
    janela_->show();
    bool interrompida = false;
    // The generator spins for up to 20 seconds advancing progress; a huge maximum keeps it from
    // finishing, so only a stop ends it early.
    janela_->DefinirGerador([&](TdmPrinc& dm) -> std::filesystem::path {
        dm.progresso.maximo = 1000000000;
        try {
            const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (std::chrono::steady_clock::now() < limite) {
                dm.progresso.Avancar();
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
        } catch (const ErroInterrompido&) {
            // The flag shows the stop reached the generator through Avancar, and the rethrow lets
            // the window handle the cancel.
            interrompida = true;
            throw;
        }
        return GerarArquivoSped(dm);
    });
    // Queued, so the close runs only when events are processed during the run the click starts;
    // the recorded question is answered yes by default.
    QMetaObject::invokeMethod(
        janela_.get(), [&] { janela_->close(); }, Qt::QueuedConnection);
    Controle<QPushButton>(u"btGerar")->click();

    EXPECT_TRUE(interrompida);
    ASSERT_EQ(mensagens_.perguntas.size(), 1u);
    EXPECT_FALSE(janela_->isVisible());
    EXPECT_EQ(Controle<QLabel>(u"lbProgresso")->text(), u"Geração cancelada."_s);
    // No file, since the generator threw before GerarArquivoSped.
    EXPECT_FALSE(std::filesystem::exists(pasta / "SPED_EFD_2024_03.TXT"));
    EXPECT_FALSE(janela_->Executando());

    // The stop is forgotten: a new run goes through.
    janela_->DefinirGerador({});
    janela_->show();
    Controle<QPushButton>(u"btGerar")->click();
    EXPECT_TRUE(std::filesystem::exists(pasta / "SPED_EFD_2024_03.TXT"));
}

// Every list shows its longest text whole (or, for the long judicial natures,
// opens as wide as it and tells the chosen one in its tip).
TEST_F(Mes, ListasLargasParaSeusTextos) {
    janela_->show();
    auto& p100 = janela_->dlgP100();
    auto& d1010 = janela_->dlg1010();
    p100.show();
    d1010.show();
    QApplication::processEvents();
    int conferidas = 0;
    for (QWidget* dono :
         {static_cast<QWidget*>(janela_.get()), static_cast<QWidget*>(&p100), static_cast<QWidget*>(&d1010)})
        for (QComboBox* c : dono->findChildren<QComboBox*>()) {
            // findChildren may also return lists inside other top-level windows; this keeps each
            // list to the window it belongs to.
            if (c->window() != dono) continue;
            int maior = 0;
            for (int i = 0; i < c->count(); ++i)
                maior = std::max(maior, c->fontMetrics().horizontalAdvance(c->itemText(i)));
            // 20 pixels of the closed list are left for what is not text; cbNatAcao is judged by
            // its popup's minimum width instead.
            const int largura = c->objectName() == u"cbNatAcao"_s ? c->view()->minimumWidth() : c->width() - 20;
            EXPECT_GE(largura, maior) << c->objectName().toStdString();
            ++conferidas;
        }
    // At least eight lists, so a search that found nothing cannot pass.
    EXPECT_GE(conferidas, 8);
    auto* natureza = Controle<QComboBox>(&d1010, u"cbNatAcao");
    natureza->setCurrentIndex(natureza->findData(u"16"_s));
    EXPECT_EQ(natureza->toolTip(), natureza->currentText());
    p100.hide();
    d1010.hide();
}

TEST_F(Mes, ProcessoColadoNoFormatoDoTribunalGuardaOsVinteDigitos) {
    auto* processo = Controle<QLineEdit>(&janela_->dlg1010(), u"dbeNumProcesso");
    processo->setText(u"5001234-56.2023.4.03.6100"_s);
    // Only the digits are kept: 7+2+4+1+2+4 gives the 20.
    EXPECT_EQ(dm_->cdsParams.NUM_PROCESSO_REG_1010, "50012345620234036100");
    EXPECT_EQ(processo->text(), u"50012345620234036100"_s);
    // Any other text stays as typed.
    processo->setText(u"AÇÃO 12/2020"_s);
    EXPECT_EQ(processo->text(), u"AÇÃO 12/2020"_s);
}

TEST_F(Mes, DataVaziaAceitaDigitacaoECalendarioAbreHoje) {
    auto& d1010 = janela_->dlg1010();
    d1010.marcador()->click();
    d1010.show();
    auto* data = Controle<QDateEdit>(&d1010, u"dtSentenca");
    ASSERT_FALSE(dm_->cdsParams.DT_SETENCA_JUD_REG_1010.has_value());
    // The calendar of an empty date opens at today's month, not in 1900.
    data->calendarWidget()->window()->show();
    // With no date set, the popup must still show the current year and month.
    EXPECT_EQ(data->calendarWidget()->yearShown(), QDate::currentDate().year());
    EXPECT_EQ(data->calendarWidget()->monthShown(), QDate::currentDate().month());
    data->calendarWidget()->window()->hide();
    EXPECT_FALSE(dm_->cdsParams.DT_SETENCA_JUD_REG_1010.has_value());  // opening chose nothing
    // Typed after a click.
    data->setFocus();
    // One key press per digit, 17 05 2023, into the empty date.
    for (QChar c : u"17052023"_s) Teclar(data, static_cast<Qt::Key>(Qt::Key_0 + c.digitValue()), QString(c));
    EXPECT_EQ(data->date(), QDate(2023, 5, 17));
    // The parameter holds the typed day as a date-time.
    EXPECT_EQ(dm_->cdsParams.DT_SETENCA_JUD_REG_1010, FazerDataHora(FazerDia(2023, 5, 17)));
    d1010.hide();
}

TEST(Traducoes, TextosDoQtEmPortugues) {
    // InstalarTraducoes reports success; Qt's own Cancel text in context QPlatformTheme must come
    // back in Portuguese.
    ASSERT_TRUE(InstalarTraducoes(*QCoreApplication::instance()));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), u"Cancelar"_s);
}

// A file the desktop cannot open is said, with what to do.
TEST(AbrirNoDesktop, FalhaDoProgramaDoDesktopEMostrada) {
    test::BancoTeste banco;
    const auto bin = banco.pasta() / "bin";
    std::filesystem::create_directories(bin);
    {
        // A script named xdg-open that exits with 4, placed alone on PATH so AbrirNoDesktop runs
        // it.
        std::ofstream script(bin / "xdg-open");
        script << "#!/bin/sh\nexit 4\n";
    }
    // owner_all includes execute, so the shell script can be run.
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    // PATH is saved to be restored at the end; a missing PATH is restored as empty.
    const std::string antes = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", bin.c_str(), 1);
    try {
        AbrirNoDesktop(banco.pasta() / "SPED_EFD_2024_03.TXT");
        // Reached only if no exception was thrown.
        ADD_FAILURE() << "a falha não foi dita";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("xdg-open terminou com o c"), std::string::npos) << e.what();
    }
    {
        // The same script now exits 0, and opening the folder must succeed.
        std::ofstream script(bin / "xdg-open");
        script << "#!/bin/sh\nexit 0\n";
    }
    EXPECT_NO_THROW(AbrirNoDesktop(banco.pasta()));
    setenv("PATH", antes.c_str(), 1);
}

}  // namespace
}  // namespace sped::gui
