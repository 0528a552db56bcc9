// Screenshots of the window, its two dialogs, the window after a run and the
// error report's preview, over an ERP database (the demo company serves):
//   gui_capturas --database ERP.fdb --saida PASTA
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <iostream>

#include "app/DPrinc.h"
#include "app/Inicializacao.h"
#include "gui/DlgRegistro1010.h"
#include "gui/DlgRegistroP100.h"
#include "gui/FPrinc.h"
#include "gui/FProblemas.h"
#include "gui/FResumo.h"
#include "gui/ImpressaoErros.h"
#include "gui/Mensagens.h"
#include "gui/TextoQt.h"
#include "gui/Traducoes.h"

using namespace Qt::StringLiterals;
using namespace sped;
using namespace sped::gui;

namespace {

// Grabs the modal dialog that `abrir` opens, then closes it.
void CapturarModal(const QString& arquivo, const std::function<void()>& abrir) {
    QTimer::singleShot(800, [arquivo] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            w->grab().save(arquivo);
            w->close();
        }
    });
    abrir();
}

void Escolher(QWidget* janela, const QString& lista, const QVariant& codigo) {
    auto* c = janela->findChild<QComboBox*>(lista);
    c->setCurrentIndex(c->findData(codigo));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    InstalarTraducoes(app);
    const QStringList args = app.arguments();
    const auto i = args.indexOf(u"--database"_s), s = args.indexOf(u"--saida"_s);
    if (i < 0 || s < 0 || i + 1 >= args.size() || s + 1 >= args.size()) {
        std::cerr << "uso: gui_capturas --database ERP.fdb --saida PASTA\n";
        return 2;
    }
    const QString saida = args[s + 1];
    TOpcoesInicio inicio;
    inicio.registroSalvo = (saida + u"/nao-existe.json"_s).toStdString();
    inicio.hoje = FazerDia(2024, 4, 15);
    db::ConnectionSettings banco = ConfigurarConexao(args[i + 1].toStdString(), "");
    banco.user = "SYSDBA";
    auto dm = CriarDataModule(db::Connection::open(banco), inicio);

    TMensagensQt mensagens;
    TfrmSped janela(*dm, mensagens);
    janela.DefinirArquivoUltimaGeracao((saida + u"/ultima-geracao.json"_s).toStdString());
    janela.findChild<QComboBox*>(u"cbNomeFil"_s)->setCurrentIndex(0);
    // The demo company's head office with its two branches in one file.
    janela.findChild<QLineEdit*>(u"dbeFilial2"_s)->setText(u"2"_s);
    janela.findChild<QLineEdit*>(u"dbeFilial3"_s)->setText(u"3"_s);
    Escolher(&janela, u"cbTipoEscrituracao"_s, u"0"_s);
    Escolher(&janela, u"cbIncidTrib"_s, u"1"_s);
    Escolher(&janela, u"cbIndRegCum"_s, u"9"_s);
    Escolher(&janela, u"cbAPropCred"_s, u"1"_s);
    Escolher(&janela, u"cbTipoContrib"_s, u"1"_s);
    janela.findChild<QLineEdit*>(u"dbeCodReceitaM205"_s)->setText(u"691201"_s);
    janela.findChild<QLineEdit*>(u"dbeCodReceitaM605"_s)->setText(u"585601"_s);
    janela.findChild<QLineEdit*>(u"edDiretorio"_s)->setText(saida + u"/arquivos"_s);
    janela.show();
    QApplication::processEvents();
    janela.grab().save(saida + u"/janela.png"_s);

    janela.dlgP100().marcador()->click();
    CapturarModal(saida + u"/registro-p100.png"_s, [&] { janela.MostrarRegistroP100(); });
    janela.dlg1010().marcador()->click();
    CapturarModal(saida + u"/registro-1010.png"_s, [&] { janela.MostrarRegistro1010(); });

    janela.DefinirImpressaoErros([&](TdmPrinc& d) {
        std::cout << d.cdsErros.size() << " erro(s) nos dados\n";
        CapturarModal(saida + u"/relatorio.png"_s, [&] { ImprimirErros(&janela, d, mensagens); });
    });
    // Runs at the first progress notification, in the middle of the run.
    QMetaObject::invokeMethod(
        &janela, [&] { janela.grab().save(saida + u"/janela-executando.png"_s); }, Qt::QueuedConnection);
    janela.GerarArquivo();
    QApplication::processEvents();
    janela.grab().save(saida + u"/janela-concluida.png"_s);
    // The problems view (open by itself when the run had problems) and the
    // month's summary, as the operator sees them after the run.
    janela.MostrarProblemas();
    QApplication::processEvents();
    janela.problemas()->grab().save(saida + u"/problemas.png"_s);
    janela.problemas()->hide();
    janela.MostrarResumo();
    QApplication::processEvents();
    if (janela.resumo()) janela.resumo()->grab().save(saida + u"/resumo.png"_s);

    // The report's preview and PDF; without problems in the data, with made-up
    // ones, enough for two pages.
    if (dm->cdsErros.empty()) {
        for (int n = 1; n <= 60; ++n)
            dm->AdicionarErro(n % 3 ? "C170" : "0200", "Produto " + std::to_string(n) +
                                                           " sem código NCM; a descrição \"Calçado de couro nº " +
                                                           std::to_string(30 + n % 15) + "\" foi usada.");
    }
    CapturarModal(saida + u"/relatorio.png"_s, [&] { ImprimirErros(&janela, *dm, mensagens); });
    const TFilial* f = dm->FilialDeclarada();
    GravarRelatorioPdf(saida + u"/relatorio.pdf"_s,
                       MontarRelatorioErros(dm->cdsErros, f ? f->NOME_FI : "", dm->cdsParams.DATA_INI,
                                            dm->cdsParams.DATA_FIM, FazerDataHora(inicio.hoje, 10, 5)));
    std::cout << "capturas em " << saida.toStdString() << "\n";
    return 0;
}
