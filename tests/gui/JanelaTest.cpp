/*
 * Tests the main window TfrmSped over a company with two establishments: how its controls write
 * into the data module's parameters, the two record dialogs' check boxes, and the generation run
 * with its progress, locking and final state. Tests find widgets by object name through the
 * fixture's Controle and Escolher, replace the run with DefinirGerador to script progress or
 * failures, and read back the recorded messages, the count of reports in relatorios_ and the files
 * opened in abertos_. Clicking btGerar returns only once the run is over; the run goes on in a
 * worker thread while the window's thread keeps handling events.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "JanelaTeste.h"
#include "MensagensGravadas.h"
#include "app/Geracao.h"
#include "gui/DlgRegistro1010.h"
#include "gui/DlgRegistroP100.h"
#include "gui/FPrinc.h"

using namespace Qt::StringLiterals;

namespace sped::gui {
namespace {

class Janela : public JanelaTeste {};

TEST_F(Janela, EscolherFilialPreencheCnpjEInscricao) {
    auto* lista = Controle<QComboBox>(u"cbNomeFil");
    auto* codigo = Controle<QLineEdit>(u"dbeFilial");
    auto* cnpj = Controle<QLineEdit>(u"dbeCnpjFil");
    auto* insc = Controle<QLineEdit>(u"dbeInscFil");
    // The list holds the two establishments, the second one inserted by CriarSegundaFilial.
    ASSERT_EQ(lista->count(), 2);
    EXPECT_EQ(lista->currentIndex(), -1);  // no saved record: no establishment yet
    EXPECT_EQ(cnpj->text(), QString());

    // Choosing by item data fills FILIAL and the formatted CNPJ, and copies the establishment's
    // item grouping, PRODGRADE for establishment 2, into the parameters.
    lista->setCurrentIndex(lista->findData(2));
    EXPECT_EQ(dm_->cdsParams.FILIAL, 2);
    EXPECT_EQ(codigo->text(), u"2"_s);
    EXPECT_EQ(cnpj->text(), u"11.222.333/0002-62"_s);
    EXPECT_EQ(insc->text(), u"244123456789"_s);
    EXPECT_EQ(dm_->cdsParams.FORMA_AGRUP_ITENS, "PRODGRADE");

    // Typing the code chooses the establishment as well.
    codigo->setText(u"1"_s);
    EXPECT_EQ(dm_->cdsParams.FILIAL, 1);
    EXPECT_EQ(lista->currentText(), u"Tecelagem São João Ltda"_s);
    EXPECT_EQ(cnpj->text(), u"11.222.333/0001-81"_s);
    EXPECT_EQ(insc->text(), u"110042490114"_s);

    // An unknown code clears what came from the establishment.
    codigo->setText(u"99"_s);
    EXPECT_EQ(dm_->cdsParams.FILIAL, 99);
    EXPECT_EQ(lista->currentIndex(), -1);
    EXPECT_EQ(cnpj->text(), QString());
    EXPECT_EQ(insc->text(), QString());
    EXPECT_EQ(dm_->cdsParams.FORMA_AGRUP_ITENS, "");
}

// The incidence sequence 2, 1, 2, 3 checks the box being cleared and set again in both directions,
// with GERAR_ENTRADAS following it as "N" or "S".
TEST_F(Janela, IncidenciaTributariaCumulativaDesmarcaEntradas) {
    auto* entradas = Controle<QCheckBox>(u"cbEntradas");
    ASSERT_TRUE(entradas->isChecked());
    const struct {
        QString incidencia;
        bool marcada;
    } casos[] = {{u"2"_s, false}, {u"1"_s, true}, {u"2"_s, false}, {u"3"_s, true}};
    for (const auto& c : casos) {
        Escolher(u"cbIncidTrib", c.incidencia);
        EXPECT_EQ(dm_->cdsParams.INCID_TRIB, c.incidencia.toStdString());
        EXPECT_EQ(entradas->isChecked(), c.marcada) << c.incidencia.toStdString();
        EXPECT_EQ(dm_->cdsParams.GERAR_ENTRADAS, c.marcada ? "S" : "N");
    }
}

// The parameters hold the item's code, not its shown text.
TEST_F(Janela, ListasGravamOCodigoNoRegistro) {
    Escolher(u"cbIndRegCum", u"9"_s);
    Escolher(u"cbAPropCred", u"2"_s);
    EXPECT_EQ(dm_->cdsParams.IND_REG_CUM, "9");
    EXPECT_EQ(dm_->cdsParams.APROP_CRED, "2");
    EXPECT_EQ(Controle<QComboBox>(u"cbIndRegCum")->currentText(), u"Regime de Competência - Escrituração detalhada"_s);
    // The empty item gives the empty code back.
    Escolher(u"cbIndRegCum", QString());
    EXPECT_EQ(dm_->cdsParams.IND_REG_CUM, "");

    auto* m205 = Controle<QLineEdit>(u"dbeCodReceitaM205");
    m205->setText(u"6912011"_s);  // wider than the field
    // The seventh character is dropped, so only the field's six are kept.
    EXPECT_EQ(dm_->cdsParams.COD_RECEITA_M205, "691201");
}

// A member pointer lets one loop cover both dialogs: each group is enabled only while its box is
// checked, and the flag follows as "S" or "N".
TEST_F(Janela, MarcadoresDosDialogosHabilitamSeusGrupos) {
    const struct {
        TDialogoRegistro* dialogo;
        std::string TParametros::*campo;
    } casos[] = {{&janela_->dlgP100(), &TParametros::GERAR_REG_P}, {&janela_->dlg1010(), &TParametros::GERAR_REG_1010}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.dialogo->windowTitle().toStdString());
        EXPECT_FALSE(c.dialogo->grupo()->isEnabled());
        c.dialogo->marcador()->click();
        EXPECT_TRUE(c.dialogo->grupo()->isEnabled());
        EXPECT_EQ(dm_->cdsParams.*c.campo, "S");
        c.dialogo->marcador()->click();
        EXPECT_FALSE(c.dialogo->grupo()->isEnabled());
        EXPECT_EQ(dm_->cdsParams.*c.campo, "N");
    }
}

// A dialog built when 1010 is already requested shows the box checked but the group disabled;
// clicking twice (off, then on again) enables it and leaves the flag "S".
TEST_F(Janela, Registro1010JaPedidoMostraMarcadoComGrupoDesabilitado) {
    dm_->cdsParams.GERAR_REG_1010 = "S";
    dm_->cdsParams.IND_NAT_ACAO_REG_1010 = "12";
    TfrmSped outra(*dm_, mensagens_);
    auto& dlg = outra.dlg1010();
    EXPECT_TRUE(dlg.marcador()->isChecked());
    EXPECT_FALSE(dlg.grupo()->isEnabled());
    EXPECT_TRUE(Controle<QComboBox>(&dlg, u"cbNatAcao")->currentText().startsWith(u"12 - "_s));
    dlg.marcador()->click();
    dlg.marcador()->click();
    EXPECT_TRUE(dlg.grupo()->isEnabled());
    EXPECT_EQ(dm_->cdsParams.GERAR_REG_1010, "S");

    // The decision date may be left empty.
    auto* data = Controle<QDateEdit>(&dlg, u"dtSentenca");
    // The date is optional: setting it fills the parameter, and the Delete key clears it back to
    // no value.
    EXPECT_FALSE(dm_->cdsParams.DT_SETENCA_JUD_REG_1010.has_value());
    data->setDate(QDate(2023, 5, 17));
    EXPECT_EQ(dm_->cdsParams.DT_SETENCA_JUD_REG_1010, FazerDataHora(FazerDia(2023, 5, 17)));
    QKeyEvent apagar(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(data, &apagar);
    EXPECT_FALSE(dm_->cdsParams.DT_SETENCA_JUD_REG_1010.has_value());
}

// Validation happens before any work, so the output folder is never created, the bar stays hidden
// and DIR_GERACAO stays unset.
TEST_F(Janela, GerarSemIndicadorDeCreditoMostraAvisoENaoExecuta) {
    const auto pasta = banco_.pasta() / "saida";
    PrepararExecucao(pasta);
    Escolher(u"cbIndRegCum", QString());
    Controle<QPushButton>(u"btGerar")->click();

    ASSERT_EQ(mensagens_.mostradas.size(), 1u);
    EXPECT_EQ(mensagens_.mostradas[0].tipo, TMensagens::Tipo::Aviso);
    EXPECT_EQ(mensagens_.mostradas[0].texto, u"Selecione uma opção no campo \"Indicador de crédito\" ."_s);
    EXPECT_FALSE(std::filesystem::exists(pasta));
    EXPECT_TRUE(Controle<QProgressBar>(u"pbProgresso")->isHidden());
    EXPECT_EQ(dm_->cdsParams.DIR_GERACAO, "");  // the folder is taken only for a run
}

TEST_F(Janela, GerarComSucessoGravaArquivoEMostraConcluido) {
    const auto pasta = banco_.pasta() / "saida";
    PrepararExecucao(pasta);
    Controle<QPushButton>(u"btGerar")->click();

    // On success no message is shown, the month's file is written, the label reads "Concluído.",
    // the bar is hidden and the controls are usable again; one error report is printed only when
    // the data had errors.
    EXPECT_TRUE(mensagens_.mostradas.empty()) << mensagens_.mostradas[0].texto.toStdString();
    EXPECT_TRUE(std::filesystem::exists(pasta / "SPED_EFD_2024_03.TXT"));
    EXPECT_EQ(dm_->cdsParams.DIR_GERACAO, pasta.string());
    EXPECT_EQ(Controle<QLabel>(u"lbProgresso")->text(), u"Concluído."_s);
    EXPECT_FALSE(Controle<QLabel>(u"lbProgresso")->isHidden());
    EXPECT_TRUE(Controle<QProgressBar>(u"pbProgresso")->isHidden());
    EXPECT_TRUE(Controle<QPushButton>(u"btGerar")->isEnabled());
    EXPECT_TRUE(Controle<QGroupBox>(u"gbEmpresa")->isEnabled());
    EXPECT_FALSE(janela_->Executando());
    EXPECT_EQ(relatorios_, dm_->cdsErros.empty() ? 0 : 1);
}

// The generator fails after setting a progress text. The error box shows the exception's text, the
// bar and that text stay visible, the controls come back and the wait cursor is removed.
TEST_F(Janela, GerarComFalhaMantemBarraERestauraBotao) {
    PrepararExecucao(banco_.pasta() / "saida");
    janela_->DefinirGerador([](TdmPrinc& dm) -> std::filesystem::path {
        dm.progresso.SetTexto("Processando Notas de Saída...");
        throw std::runtime_error("O disco encheu.");
    });
    Controle<QPushButton>(u"btGerar")->click();

    ASSERT_EQ(mensagens_.mostradas.size(), 1u);
    EXPECT_EQ(mensagens_.mostradas[0].tipo, TMensagens::Tipo::Erro);
    EXPECT_FALSE(mensagens_.mostradas[0].texto.isEmpty());
    EXPECT_EQ(mensagens_.mostradas[0].texto, u"O disco encheu."_s);
    EXPECT_FALSE(Controle<QProgressBar>(u"pbProgresso")->isHidden());
    EXPECT_EQ(Controle<QLabel>(u"lbProgresso")->text(), u"Processando Notas de Saída..."_s);
    EXPECT_TRUE(Controle<QPushButton>(u"btGerar")->isEnabled());
    EXPECT_TRUE(Controle<QGroupBox>(u"gbOpcoes")->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(Janela, DuranteAExecucaoNadaMudaOsParametrosNemOutraExecucaoComeca) {
    PrepararExecucao(banco_.pasta() / "saida");
    mensagens_.resposta = false;  // closing asks; the operator lets the run go on
    auto* botao = Controle<QPushButton>(u"btGerar");
    // Each field starts as the opposite of what is expected, so every check below fails unless the
    // queued call really saw the state during the run.
    struct {
        bool visto = false;
        bool botao = true;
        bool empresa = true;
        Qt::CursorShape cursor = Qt::ArrowCursor;
        bool fechou = true;
    } durante;
    // Runs inside the progress handler's processing of pending events.
    QMetaObject::invokeMethod(
        janela_.get(),
        [&] {
            durante.visto = true;
            durante.botao = botao->isEnabled();
            durante.empresa = Controle<QGroupBox>(u"gbEmpresa")->isEnabled();
            if (const QCursor* c = QApplication::overrideCursor()) durante.cursor = c->shape();
            // Closing asks the question; since the answer is no, close returns false and the run
            // goes on.
            durante.fechou = janela_->close();
            janela_->GerarArquivo();  // a second run must not start
        },
        Qt::QueuedConnection);
    botao->click();

    ASSERT_TRUE(durante.visto);
    EXPECT_FALSE(durante.botao);
    EXPECT_FALSE(durante.empresa);
    EXPECT_EQ(durante.cursor, Qt::WaitCursor);
    EXPECT_FALSE(durante.fechou);
    // Only one question and no message, with "Concluído." at the end, show that the second call
    // neither ran nor complained.
    ASSERT_EQ(mensagens_.perguntas.size(), 1u);
    EXPECT_TRUE(mensagens_.perguntas[0].texto.startsWith(u"Uma geração está em andamento. Deseja cancelá-la"_s));
    EXPECT_TRUE(mensagens_.mostradas.empty());
    EXPECT_TRUE(botao->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(Controle<QLabel>(u"lbProgresso")->text(), u"Concluído."_s);
}

// Waits on the worker thread, up to ten seconds, until `feito` holds.
template <class F>
bool Aguardar(F feito) {
    // Gives the window's thread ten seconds, checking every millisecond, so a broken notice fails
    // the test and does not hang it.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!feito()) {
        if (std::chrono::steady_clock::now() > limite) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST_F(Janela, ProgressoDaExecucaoChegaAoRotuloEABarra) {
    PrepararExecucao(banco_.pasta() / "saida");
    auto* rotulo = Controle<QLabel>(u"lbProgresso");
    auto* barra = Controle<QProgressBar>(u"pbProgresso");
    // The window's thread looks at its widgets; the run waits until they
    // show what it sent.
    std::atomic<int> visto{0};
    QTimer observador;
    observador.setInterval(1);
    QObject::connect(&observador, &QTimer::timeout, [&] {
        // With minimum 10, maximum 20 and position 10, Avancar(4) must show 14; the second step,
        // Avancar(6), must reach 20.
        if (visto == 0 && rotulo->text() == u"Processando Notas de Saída..."_s && barra->minimum() == 10 &&
            barra->maximum() == 20 && barra->value() == 14)
            visto = 1;
        else if (visto == 1 && barra->value() == 20)
            visto = 2;
    });
    observador.start();
    bool chegou1 = false, chegou2 = false;
    janela_->DefinirGerador([&](TdmPrinc& dm) {
        TProgresso& p = dm.progresso;
        p.minimo = 10;
        p.maximo = 20;
        p.posicao = 10;
        p.SetTexto("Processando Notas de Saída...");
        p.Avancar(4);
        chegou1 = Aguardar([&] { return visto == 1; });
        p.Avancar(6);  // within the interval of the last notice: shown when it is over
        chegou2 = Aguardar([&] { return visto == 2; });
        return std::filesystem::path();
    });
    Controle<QPushButton>(u"btGerar")->click();

    EXPECT_TRUE(chegou1);
    EXPECT_TRUE(chegou2);
    EXPECT_EQ(rotulo->text(), u"Concluído."_s);
    // After the run the window no longer listens.
    dm_->progresso.SetTexto("depois");
    QApplication::processEvents();
    EXPECT_EQ(rotulo->text(), u"Concluído."_s);
}

// A run notifies once per line; the widgets hear of it a few times per second.
TEST_F(Janela, ProgressoChegaAJanelaPoucasVezesPorSegundo) {
    PrepararExecucao(banco_.pasta() / "saida");
    // Written only by the generator and read after the click has returned, when the run is over.
    long avisos = 0;
    janela_->DefinirGerador([&](TdmPrinc& dm) {
        TProgresso& p = dm.progresso;
        // The maximum is so large that the bar never reaches it during the 600 ms loop.
        p.maximo = 1000000000;
        p.SetTexto("Linhas");
        const auto fim = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
        while (std::chrono::steady_clock::now() < fim) {
            p.Avancar();
            ++avisos;
        }
        return std::filesystem::path();
    });
    Controle<QPushButton>(u"btGerar")->click();

    EXPECT_GT(avisos, 10000);
    EXPECT_GE(janela_->AtualizacoesProgresso(), 2);
    // 600 ms at one notice per 200 ms, the text's own, the last state.
    EXPECT_LE(janela_->AtualizacoesProgresso(), 8);
}

// While a run over the company is in progress the window's thread goes on
// handling events: a timer fires, the window moves and paints.
TEST_F(Janela, AJanelaAtendeEventosDuranteAExecucao) {
    const auto pasta = banco_.pasta() / "saida";
    PrepararExecucao(pasta);
    janela_->show();
    std::atomic<bool> emExecucao = false;
    std::atomic<int> tiques = 0;
    bool pintou = false;
    QPoint posicao;
    QTimer relogio;
    relogio.setInterval(1);
    // Acts once, on the first tick during the run: it moves the window and grabs it, which shows
    // the window's thread handling events while the worker runs. `tiques` is atomic because the
    // generator waits on it.
    QObject::connect(&relogio, &QTimer::timeout, [&] {
        if (!emExecucao) return;
        if (tiques++ == 0) {
            janela_->move(janela_->pos() + QPoint(7, 5));
            posicao = janela_->pos();
            pintou = !janela_->grab().isNull();
        }
    });
    relogio.start();
    bool atendeu = false;
    janela_->DefinirGerador([&](TdmPrinc& dm) {
        emExecucao = true;
        // This is the real generation over the company, wrapped so the test can hold the run open.
        const auto arquivo = GerarArquivoSped(dm);
        // The run is not over until the window's thread has handled the timer.
        atendeu = Aguardar([&] { return tiques >= 3; });
        emExecucao = false;
        return arquivo;
    });
    const QPoint antes = janela_->pos();
    Controle<QPushButton>(u"btGerar")->click();

    EXPECT_TRUE(atendeu);
    EXPECT_TRUE(pintou);
    // The move made while the run was going on took effect.
    EXPECT_EQ(posicao, antes + QPoint(7, 5));
    EXPECT_TRUE(std::filesystem::exists(pasta / "SPED_EFD_2024_03.TXT"));
    EXPECT_EQ(Controle<QLabel>(u"lbProgresso")->text(), u"Concluído."_s);
    EXPECT_EQ(relatorios_, dm_->cdsErros.empty() ? 0 : 1);
}

// With no run yet, the error names the period's month and year (03/2024) and nothing is opened.
TEST_F(Janela, AbrirArquivoGeradoAntesDeGerarMostraMesEAno) {
    Controle<QPushButton>(u"btAbrirArquivo")->click();
    ASSERT_EQ(mensagens_.mostradas.size(), 1u);
    EXPECT_EQ(mensagens_.mostradas[0].tipo, TMensagens::Tipo::Erro);
    EXPECT_EQ(mensagens_.mostradas[0].texto, u"Não Existe Arquivo Gerado para o Mês/Ano \"03/2024\"."_s);
    EXPECT_TRUE(abertos_.empty());
}

TEST_F(Janela, AbrirArquivoGeradoUsaAPastaDaUltimaExecucao) {
    const auto primeira = banco_.pasta() / "primeira";
    PrepararExecucao(primeira);
    Controle<QPushButton>(u"btGerar")->click();
    ASSERT_TRUE(mensagens_.mostradas.empty());

    // The directory field is changed after the run; opening must still use the folder of the last
    // run.
    Controle<QLineEdit>(u"edDiretorio")->setText(QString::fromStdString((banco_.pasta() / "outra").string()));
    Controle<QPushButton>(u"btAbrirArquivo")->click();
    EXPECT_TRUE(mensagens_.mostradas.empty());
    ASSERT_EQ(abertos_.size(), 1u);
    EXPECT_EQ(abertos_[0], primeira / "SPED_EFD_2024_03.TXT");
}

TEST_F(Janela, EnterPassaAoProximoControle) {
    janela_->show();
    // The window must be active for the focus to land on f2.
    QApplication::setActiveWindow(janela_.get());
    auto* f2 = Controle<QLineEdit>(u"dbeFilial2");
    auto* f3 = Controle<QLineEdit>(u"dbeFilial3");
    f2->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), f2);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(f2, &enter);
    EXPECT_EQ(QApplication::focusWidget(), f3);
    EXPECT_EQ(f2->text(), QString());  // the key went no further
}

TEST_F(Janela, TituloTamanhoEBarraDeStatus) {
    EXPECT_EQ(janela_->windowTitle(), u"SPED - EFD - Contribuições - Corvata"_s);
    // The window has a fixed size. The status bar shows the version and the database file, and the
    // progress widgets start hidden.
    EXPECT_EQ(janela_->size(), QSize(728, 480));
    EXPECT_TRUE(Controle<QLabel>(u"lbStatusVersao")->text().startsWith(u"  Versão : 1.0.10 - "_s));
    EXPECT_EQ(Controle<QLabel>(u"lbStatusBanco")->text(),
              u"  BD : "_s + QString::fromStdString(banco_.arquivo().string()));
    EXPECT_TRUE(Controle<QLabel>(u"lbProgresso")->isHidden());
    EXPECT_TRUE(Controle<QProgressBar>(u"pbProgresso")->isHidden());
}

}  // namespace
}  // namespace sped::gui
