/*
 * Main window of the generator. It builds four groups (company, options, output folder, run),
 * binds their controls by field name to the parameter record, and runs the generation on a worker
 * thread while a nested event loop keeps the window painting. The worker's progress notices pass
 * through a mutex-guarded state in ReceberProgresso and are throttled onto the GUI thread, where
 * AplicarProgresso draws them. After a run, ConcluirGeracao fills the last-run record (file,
 * lines, time, problems, report), which the result label and the Problems, Summary and Open folder
 * buttons read. A close during a run becomes a cancel request, and the window closes once
 * GerarArquivo has finished.
 */
#include "gui/FPrinc.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <csignal>
#include <exception>
#include <thread>

#include "app/Atualizacao.h"
#include "app/DPrinc.h"
#include "app/DestinoRelatorio.h"
#include "app/Geracao.h"
#include "app/PastaSaida.h"
#include "framework/Interrupcao.h"
#include "framework/RelatorioErros.h"
#include "framework/RelatorioTexto.h"
#include "gui/AbrirDesktop.h"
#include "gui/Banner.h"
#include "gui/DlgRegistro1010.h"
#include "gui/DlgRegistroP100.h"
#include "gui/FProblemas.h"
#include "gui/FResumo.h"
#include "gui/FiltroEnter.h"
#include "gui/ImagensAcoes.h"
#include "gui/ImpressaoErros.h"
#include "gui/ListasCodificadas.h"
#include "gui/Mensagens.h"
#include "gui/TextoQt.h"
#include "support/Datas.h"
#include "support/URotinas.h"

using namespace Qt::StringLiterals;

namespace sped::gui {

namespace {

// The hourglass for as long as the object lives.
class TCursorEspera {
public:
    // The destructor undoes exactly this one override, so the cursor comes back on every way out
    // of the scope, exceptions included; copying is deleted so one override is never restored
    // twice.
    TCursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TCursorEspera() { QApplication::restoreOverrideCursor(); }
    TCursorEspera(const TCursorEspera&) = delete;
    TCursorEspera& operator=(const TCursorEspera&) = delete;
};

// The label is parented so Qt deletes it with its parent.
QLabel* Rotulo(const QString& texto, QWidget* pai) { return new QLabel(texto, pai); }

// Returns the same pointer it was given, so a widget can be created, named and stored in one
// expression.
template <class W>
W* Nomeado(W* w, const QString& nome) {
    w->setObjectName(nome);
    return w;
}

QComboBox* ListaCodificada(QWidget* pai, const QString& nome, const TListaCodificada& itens) {
    auto* lista = Nomeado(new QComboBox(pai), nome);
    PreencherLista(lista, itens);
    return lista;
}

// The period is a month: month and year only, so that no day can be lost
// while it is typed.
QDateEdit* EdicaoMes(QWidget* pai, const QString& nome) {
    auto* d = Nomeado(new QDateEdit(pai), nome);
    d->setDisplayFormat(u"MM/yyyy"_s);
    d->setCalendarPopup(true);
    // The editor refuses any month before April 2011.
    d->setMinimumDate(QDate(2011, 4, 1));
    // Typing starts on the month part of MM/yyyy.
    d->setCurrentSection(QDateTimeEdit::MonthSection);
    d->setToolTip(u"O arquivo cobre o mês inteiro, do primeiro ao último dia."_s);
    return d;
}

// Seconds with one decimal and the Brazilian comma: 1234 ms gives 1.234, printed as "1,2".
QString Segundos(std::chrono::milliseconds d) {
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(static_cast<double>(d.count()) / 1000.0, 'f', 1);
}

}  // namespace

QString TfrmSped::Titulo() { return u"SPED - EFD - Contribuições - Corvata"_s; }

// The flags give a title bar with minimize and close buttons but no maximize button. The error
// printer and the desktop opener are kept as callables and are only called later, from
// GerarArquivo, AbrirPasta and AbrirArquivoGerado.
TfrmSped::TfrmSped(TdmPrinc& dm, TMensagens& mensagens, QWidget* pai)
    : QMainWindow(pai, Qt::Window | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                           Qt::CustomizeWindowHint),
      dm_(dm),
      mensagens_(mensagens),
      vinculos_(dm.cdsParams),
      impressaoErros_([this](TdmPrinc& d) { ImprimirErros(this, d, mensagens_); }),
      abridor_(AbrirNoDesktop) {
    setWindowTitle(Titulo());
    setObjectName(u"frmSped"_s);

    auto* central = new QWidget(this);
    auto* coluna = new QVBoxLayout(central);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->setSpacing(0);
    coluna->addWidget(new TBanner(central));
    auto* corpo = new QWidget(central);
    auto* grupos = new QVBoxLayout(corpo);
    grupos->setContentsMargins(8, 6, 8, 4);
    grupos->setSpacing(5);
    grupos->addWidget(MontarEmpresa());
    grupos->addWidget(MontarOpcoes());
    grupos->addWidget(MontarGravacao());
    grupos->addWidget(MontarExecucao());
    grupos->addStretch();
    // The body takes all the height the banner leaves.
    coluna->addWidget(corpo, 1);
    setCentralWidget(central);
    MontarBarraStatus();

    // Both dialogs bind their own controls through the same vinculos_ as the window, and they are
    // built before the first Atualizar call.
    dlgP100_ = new TdlgRegistroP100(this, vinculos_);
    dlg1010_ = new TdlgRegistro1010(this, vinculos_);
    vinculos_.Atualizar();

    // Enter moves the focus to the next control.
    new TFiltroEnter(this, [this] { focusNextPrevChild(true); });
    // The size is fixed at 728 by 480, then the window is centred on the free area of its screen,
    // if it has one.
    setFixedSize(728, 480);
    if (const QScreen* tela = screen()) move(tela->availableGeometry().center() - rect().center());
}

TfrmSped::~TfrmSped() = default;

// The name list and the code field are both bound to FILIAL, and a change in either calls
// AoAlterarFilial. Each list item carries the branch's COD_FI as its data.
QWidget* TfrmSped::MontarEmpresa() {
    gbEmpresa_ = Nomeado(new QGroupBox(u"Empresa"_s), u"gbEmpresa"_s);
    auto* cbNomeFil = Nomeado(new QComboBox(gbEmpresa_), u"cbNomeFil"_s);
    for (const TFilial& f : dm_.cdsFil.todas()) cbNomeFil->addItem(ParaQString(f.NOME_FI), f.COD_FI);
    auto* dbeFilial = Nomeado(new QLineEdit(gbEmpresa_), u"dbeFilial"_s);
    auto* dbeCnpj = Nomeado(new QLineEdit(gbEmpresa_), u"dbeCnpjFil"_s);
    auto* dbeInsc = Nomeado(new QLineEdit(gbEmpresa_), u"dbeInscFil"_s);
    // CNPJ and registration number are only shown, and Tab skips them.
    for (QLineEdit* somenteLeitura : {dbeCnpj, dbeInsc}) {
        somenteLeitura->setReadOnly(true);
        somenteLeitura->setFocusPolicy(Qt::NoFocus);
    }
    // Three narrow fields named dbeFilial2 to dbeFilial4, bound further down to FILIAL_2 to
    // FILIAL_4.
    QLineEdit* filiais[3];
    for (int i = 0; i < 3; ++i) {
        filiais[i] = Nomeado(new QLineEdit(gbEmpresa_), u"dbeFilial%1"_s.arg(i + 2));
        filiais[i]->setFixedWidth(42);
    }
    dbeFilial->setFixedWidth(50);
    dbeCnpj->setFixedWidth(134);
    dbeInsc->setFixedWidth(134);

    auto* outras = new QHBoxLayout;
    outras->setSpacing(6);
    for (QLineEdit* f : filiais) outras->addWidget(f);
    outras->addStretch();

    auto* g = new QGridLayout(gbEmpresa_);
    g->setContentsMargins(8, 4, 8, 6);
    g->setVerticalSpacing(4);
    g->setHorizontalSpacing(6);
    g->addWidget(Rotulo(u"Filial"_s, gbEmpresa_), 0, 0);
    g->addWidget(cbNomeFil, 0, 1);
    g->addWidget(Rotulo(u"Código"_s, gbEmpresa_), 0, 2);
    g->addWidget(dbeFilial, 0, 3);
    g->addWidget(Rotulo(u"CNPJ"_s, gbEmpresa_), 0, 4);
    g->addWidget(dbeCnpj, 0, 5);
    g->addWidget(Rotulo(u"Filiais"_s, gbEmpresa_), 1, 0);
    g->addLayout(outras, 1, 1);
    g->addWidget(Rotulo(u"Inscrição"_s, gbEmpresa_), 1, 4);
    g->addWidget(dbeInsc, 1, 5);
    // Column 1, which holds the name list and the extra branch fields, takes the spare width.
    g->setColumnStretch(1, 1);

    vinculos_.ListaInteiros(cbNomeFil, "FILIAL", [this] { AoAlterarFilial(); });
    vinculos_.Inteiro(dbeFilial, "FILIAL", [this] { AoAlterarFilial(); });
    vinculos_.Texto(dbeCnpj, "CNPJ_FIL");
    vinculos_.Texto(dbeInsc, "INSC_FIL");
    vinculos_.Inteiro(filiais[0], "FILIAL_2");
    vinculos_.Inteiro(filiais[1], "FILIAL_3");
    vinculos_.Inteiro(filiais[2], "FILIAL_4");
    return gbEmpresa_;
}

QWidget* TfrmSped::MontarOpcoes() {
    gbOpcoes_ = Nomeado(new QGroupBox, u"gbOpcoes"_s);
    QWidget* pai = gbOpcoes_;
    auto* dtMes = EdicaoMes(pai, u"dtMesAno"_s);
    auto* dbeM205 = Nomeado(new QLineEdit(pai), u"dbeCodReceitaM205"_s);
    auto* dbeM605 = Nomeado(new QLineEdit(pai), u"dbeCodReceitaM605"_s);
    dbeM205->setFixedWidth(64);
    dbeM605->setFixedWidth(64);

    auto* btP100 = Nomeado(new QPushButton(IconeAcao("ABRIR_JANELA"), u"Gerar Registro P100"_s, pai), u"btP100"_s);
    auto* bt1010 = Nomeado(new QPushButton(IconeAcao("ABRIR_JANELA"), u"Gerar Registro 1010"_s, pai), u"bt1010"_s);
    btP100->setMinimumWidth(160);
    bt1010->setMinimumWidth(160);

    auto* periodo = new QHBoxLayout;
    periodo->setSpacing(6);
    periodo->addWidget(Rotulo(u"Mês/Ano"_s, pai));
    periodo->addWidget(dtMes);
    periodo->addStretch();
    periodo->addWidget(btP100);
    auto* receitas = new QHBoxLayout;
    receitas->setSpacing(6);
    receitas->addWidget(Rotulo(u"Código Receita Registro M205"_s, pai));
    receitas->addWidget(dbeM205);
    receitas->addSpacing(16);
    receitas->addWidget(Rotulo(u"Código Receita Registro M605"_s, pai));
    receitas->addWidget(dbeM605);
    receitas->addStretch();
    receitas->addWidget(bt1010);

    // One row per coded list: its label text, object name, items and record field. The loop below
    // turns each row into a label and a combo in the next grid row.
    struct Lista {
        const char16_t* rotulo;
        const char16_t* nome;
        const TListaCodificada& itens;
        const char* campo;
    };
    const Lista listas[] = {
        {u"Tipo de escrituração", u"cbTipoEscrituracao", ListaTipoEscrituracao(), "TIPO_ESCRITURACAO"},
        {u"Incidencia Tributária", u"cbIncidTrib", ListaIncidTrib(), "INCID_TRIB"},
        {u"Indicador de Crédito", u"cbIndRegCum", ListaIndRegCum(), "IND_REG_CUM"},
        {u"Método de apropriação de créditos comuns", u"cbAPropCred", ListaApropCred(), "APROP_CRED"},
        {u"Tipo de contribuição apurada", u"cbTipoContrib", ListaTipoContrib(), "TIPO_CONTRIB"},
    };
    auto* g = new QGridLayout;
    g->setVerticalSpacing(3);
    g->setHorizontalSpacing(8);
    int linha = 0;
    for (const Lista& l : listas) {
        auto* combo = ListaCodificada(pai, QString::fromUtf16(l.nome), l.itens);
        g->addWidget(Rotulo(QString::fromUtf16(l.rotulo), pai), linha, 0);
        g->addWidget(combo, linha, 1);
        // Only the INCID_TRIB list calls AoAlterarIncidTrib; the others are bound with no
        // reaction.
        const bool incidencia = std::string_view(l.campo) == "INCID_TRIB";
        vinculos_.Lista(combo, l.campo, incidencia ? TVinculos::Reacao([this] { AoAlterarIncidTrib(); }) : nullptr);
        ++linha;
    }
    // An amending filing names the receipt of the filing it replaces.
    auto* edRecibo = Nomeado(new QLineEdit(pai), u"edNumRecAnterior"_s);
    // The limit of 41 matches the receipt length given in the tooltip.
    edRecibo->setMaxLength(41);
    edRecibo->setToolTip(u"Número do recibo da escrituração que a retificadora substitui (41 caracteres)"_s);
    g->addWidget(Rotulo(u"Recibo da escrituração anterior"_s, pai), linha, 0);
    g->addWidget(edRecibo, linha, 1);
    vinculos_.Texto(edRecibo, "NUM_REC_ANTERIOR");
    g->setColumnStretch(1, 1);
    connect(btP100, &QPushButton::clicked, this, &TfrmSped::MostrarRegistroP100);
    connect(bt1010, &QPushButton::clicked, this, &TfrmSped::MostrarRegistro1010);

    auto* v = new QVBoxLayout(gbOpcoes_);
    v->setContentsMargins(8, 6, 8, 6);
    v->setSpacing(5);
    v->addLayout(periodo);
    v->addLayout(receitas);
    v->addLayout(g);

    // One month editor is bound to both DATA_INI and DATA_FIM, the start and end of the month it
    // shows.
    vinculos_.Mes(dtMes, "DATA_INI", "DATA_FIM");
    vinculos_.Texto(dbeM205, "COD_RECEITA_M205");
    vinculos_.Texto(dbeM605, "COD_RECEITA_M605");
    return gbOpcoes_;
}

// Output folder with its pick and open buttons, and the Inputs and Outputs check boxes. The folder
// field is not bound: GerarArquivo copies its text into DIR_GERACAO when a run starts.
QWidget* TfrmSped::MontarGravacao() {
    auto* linha = new QWidget;
    auto* h = new QHBoxLayout(linha);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(6);

    gbLocal_ = Nomeado(new QGroupBox(u"Local de gravação do arquivo"_s, linha), u"gbLocal"_s);
    edDiretorio_ = Nomeado(new QLineEdit(gbLocal_), u"edDiretorio"_s);
    // The folder of the last run, kept in the record; the program's folder
    // only the first time.
    edDiretorio_->setText(dm_.cdsParams.DIR_GERACAO.empty()
                              ? QString::fromStdString(PastaPrograma() + "/SPED_EFD/PIS_COFINS")
                              : ParaQString(dm_.cdsParams.DIR_GERACAO));
    auto* btPasta = Nomeado(new QToolButton(gbLocal_), u"btEscolherPasta"_s);
    btPasta->setIcon(IconeAcao("PASTA"));
    btPasta->setToolTip(u"Escolher a pasta"_s);
    auto* btAbrir =
        Nomeado(new QPushButton(IconeAcao("NOVO"), u"Abrir Arquivo Gerado"_s, gbLocal_), u"btAbrirArquivo"_s);
    auto* hl = new QHBoxLayout(gbLocal_);
    hl->setContentsMargins(8, 4, 8, 6);
    hl->addWidget(edDiretorio_, 1);
    hl->addWidget(btPasta);
    hl->addWidget(btAbrir);
    connect(btPasta, &QToolButton::clicked, this, &TfrmSped::EscolherPasta);
    connect(btAbrir, &QPushButton::clicked, this, &TfrmSped::AbrirArquivoGerado);

    gbGerar_ = Nomeado(new QGroupBox(u" Gerar "_s, linha), u"gbGerar"_s);
    auto* cbEntradas = Nomeado(new QCheckBox(u"Entradas"_s, gbGerar_), u"cbEntradas"_s);
    auto* cbSaidas = Nomeado(new QCheckBox(u"Saídas"_s, gbGerar_), u"cbSaidas"_s);
    auto* hg = new QHBoxLayout(gbGerar_);
    hg->setContentsMargins(10, 4, 10, 6);
    hg->addWidget(cbEntradas);
    hg->addWidget(cbSaidas);
    // Each check box is bound to its own GERAR_ field.
    vinculos_.Marcador(cbEntradas, "GERAR_ENTRADAS");
    vinculos_.Marcador(cbSaidas, "GERAR_SAIDAS");

    h->addWidget(gbLocal_, 1);
    h->addWidget(gbGerar_);
    return linha;
}

// The Generate button, the progress box, and the three last-run buttons.
QWidget* TfrmSped::MontarExecucao() {
    auto* linha = new QWidget;
    auto* h = new QHBoxLayout(linha);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(6);

    btGerar_ = Nomeado(new QPushButton(IconeAcao("EXECUTAR"), u"Gerar Arquivo"_s, linha), u"btGerar"_s);
    btGerar_->setMinimumSize(150, 44);
    QFont negrito = btGerar_->font();
    negrito.setBold(true);
    btGerar_->setFont(negrito);
    connect(btGerar_, &QPushButton::clicked, this, &TfrmSped::GerarArquivo);

    auto* gbProgresso = Nomeado(new QGroupBox(linha), u"gbProgresso"_s);
    lbProgresso_ = Nomeado(new QLabel(gbProgresso), u"lbProgresso"_s);
    pbProgresso_ = Nomeado(new QProgressBar(gbProgresso), u"pbProgresso"_s);
    pbProgresso_->setFixedHeight(16);
    // What the last run did, where the gauge was.
    lbResultado_ = Nomeado(new QLabel(gbProgresso), u"lbResultado"_s);
    lbResultado_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lbResultado_->hide();
    auto* v = new QVBoxLayout(gbProgresso);
    v->setContentsMargins(8, 3, 8, 4);
    v->setSpacing(2);
    v->addWidget(lbProgresso_);
    auto* embaixo = new QHBoxLayout;
    embaixo->setContentsMargins(0, 0, 0, 0);
    embaixo->addWidget(pbProgresso_, 1);
    embaixo->addWidget(lbResultado_, 1);
    v->addLayout(embaixo);
    gbProgresso->setMinimumHeight(48);
    // Hidden until the first run; the label keeps its place, the gauge gives
    // its own to the result.
    QSizePolicy politica = lbProgresso_->sizePolicy();
    politica.setRetainSizeWhenHidden(true);
    lbProgresso_->setSizePolicy(politica);
    lbProgresso_->hide();
    pbProgresso_->hide();

    // These start disabled; IndicarExecucao and MostrarUltimaGeracao enable them only when no run
    // is going on and a last generated file is known.
    btProblemas_ = Nomeado(new QPushButton(u"Problemas"_s, linha), u"btProblemas"_s);
    btResumo_ = Nomeado(new QPushButton(u"Resumo"_s, linha), u"btResumo"_s);
    btAbrirPasta_ = Nomeado(new QPushButton(u"Abrir pasta"_s, linha), u"btAbrirPasta"_s);
    btProblemas_->setToolTip(u"Os problemas da última geração, por documento"_s);
    btResumo_->setToolTip(u"O que o arquivo apura: contribuições, créditos e receitas do mês"_s);
    btAbrirPasta_->setToolTip(u"A pasta do arquivo gerado"_s);
    auto* acoes = new QGridLayout;
    acoes->setSpacing(2);
    acoes->addWidget(btProblemas_, 0, 0);
    acoes->addWidget(btResumo_, 0, 1);
    acoes->addWidget(btAbrirPasta_, 1, 0, 1, 2);
    for (QPushButton* b : {btProblemas_, btResumo_, btAbrirPasta_}) {
        b->setAutoDefault(false);
        b->setEnabled(false);
    }
    connect(btProblemas_, &QPushButton::clicked, this, &TfrmSped::MostrarProblemas);
    connect(btResumo_, &QPushButton::clicked, this, &TfrmSped::MostrarResumo);
    connect(btAbrirPasta_, &QPushButton::clicked, this, &TfrmSped::AbrirPasta);

    h->addWidget(btGerar_);
    h->addWidget(gbProgresso, 1);
    h->addLayout(acoes);
    return linha;
}

// The status bar shows the program version with the executable's last-modified time, and the
// database location, which takes the rest of the width.
void TfrmSped::MontarBarraStatus() {
    auto* barra = statusBar();
    barra->setSizeGripEnabled(false);
    const QFileInfo executavel(QCoreApplication::applicationFilePath());
    auto* versao =
        Nomeado(new QLabel(u"  Versão : %1 - %2"_s.arg(QString::fromLatin1(VERSAO_PROGRAMA),
                                                       executavel.lastModified().toString(u"dd/MM/yyyy hh:mm:ss"_s))),
                u"lbStatusVersao"_s);
    versao->setFixedWidth(250);
    auto* banco = Nomeado(new QLabel(u"  BD : "_s + ParaQString(dm_.sqlCon().location())), u"lbStatusBanco"_s);
    banco->setMinimumWidth(50);
    barra->addWidget(versao);
    barra->addWidget(banco, 1);
}

// The free function fills the record's dependent fields from the branch table, and Atualizar then
// shows them in the controls.
void TfrmSped::AoAlterarFilial() {
    sped::AoAlterarFilial(dm_.cdsParams, dm_.cdsFil);
    vinculos_.Atualizar();
}

// While carregandoParametros is set, nothing is recomputed and only the controls are refreshed.
void TfrmSped::AoAlterarIncidTrib() {
    if (!dm_.carregandoParametros) sped::AoAlterarIncidTrib(dm_.cdsParams);
    vinculos_.Atualizar();
}

void TfrmSped::EscolherPasta() {
    const QString pasta =
        QFileDialog::getExistingDirectory(this, u"Local de gravação do arquivo"_s, edDiretorio_->text());
    // An empty result is a cancelled dialog, and the field is left unchanged.
    if (!pasta.isEmpty()) edDiretorio_->setText(QDir::toNativeSeparators(pasta));
}

void TfrmSped::MostrarRegistroP100() { dlgP100_->Mostrar(); }

void TfrmSped::MostrarRegistro1010() { dlg1010_->Mostrar(); }

// Called on the worker thread. progressoPendente_ keeps at most one apply queued, and the apply
// reads the newest state. A notice that arrives 30 ms after the last send, with the same text,
// schedules an apply for the rest of the interval.
void TfrmSped::ReceberProgresso(const TProgresso& progresso) {
    // A run notifies once per written line. The window is told at most once
    // per interval (a new text at once): a notice that comes too soon is shown
    // when the interval is over, together with everything after it.
    const auto agora = std::chrono::steady_clock::now();
    std::lock_guard trava(mutexProgresso_);
    const bool novoTexto = progresso.texto() != progressoRecebido_.texto;
    progressoRecebido_ = {progresso.texto(), progresso.minimo, progresso.maximo, progresso.posicao};
    // An apply is already on its way; it will pick up the state just stored.
    if (progressoPendente_) return;
    progressoPendente_ = true;
    if (novoTexto || agora - ultimoEnvio_ >= kIntervaloProgresso) {
        ultimoEnvio_ = agora;
        QMetaObject::invokeMethod(this, &TfrmSped::AplicarProgresso, Qt::QueuedConnection);
    } else {
        const auto espera =
            std::chrono::duration_cast<std::chrono::milliseconds>(kIntervaloProgresso - (agora - ultimoEnvio_));
        // The delayed apply counts as a send at its scheduled time, so the next interval starts
        // from then.
        ultimoEnvio_ += kIntervaloProgresso;
        // The lambda is queued so the single-shot timer is started from the window's own thread.
        QMetaObject::invokeMethod(
            this, [this, espera] { QTimer::singleShot(espera, this, &TfrmSped::AplicarProgresso); },
            Qt::QueuedConnection);
    }
}

// Runs on the GUI thread. It copies the state under the lock and clears the pending flag, so the
// next notice may schedule again.
void TfrmSped::AplicarProgresso() {
    // A notice delayed past the end of its run has nothing left to show.
    if (!executando_) return;
    EstadoProgresso progresso;
    {
        std::lock_guard trava(mutexProgresso_);
        progresso = progressoRecebido_;
        progressoPendente_ = false;
    }
    ++atualizacoesProgresso_;
    // The label is only rewritten when the text has changed.
    if (progresso.texto != textoMostrado_) {
        textoMostrado_ = progresso.texto;
        lbProgresso_->setText(ParaQString(textoMostrado_));
    }
    int minimo = progresso.minimo, maximo = progresso.maximo, posicao = progresso.posicao;
    // QProgressBar treats a 0 to 0 range as a busy indicator; such a range is drawn instead as 0
    // to 1 at 0, an empty gauge.
    if (maximo <= minimo) {
        // An empty range would turn the gauge into a busy indicator.
        minimo = 0;
        maximo = 1;
        posicao = 0;
    }
    // A position outside the range is pulled to its nearer end, so 150 in 0 to 100 shows as 100.
    posicao = std::clamp(posicao, minimo, maximo);
    if (pbProgresso_->minimum() != minimo || pbProgresso_->maximum() != maximo) pbProgresso_->setRange(minimo, maximo);
    pbProgresso_->setValue(posicao);
}

// Switches the window between running and idle: the Generate button and the four input groups turn
// off during a run. The last-run buttons stay off during a run and after it need a known file.
void TfrmSped::IndicarExecucao(bool executando) {
    executando_ = executando;
    btGerar_->setEnabled(!executando);
    // The run reads the record as it goes: no field may change under it.
    for (QWidget* g : {gbEmpresa_, gbOpcoes_, gbLocal_, gbGerar_}) g->setEnabled(!executando);
    const bool haArquivo = !executando && !ultima_.arquivo.empty();
    for (QPushButton* b : {btProblemas_, btResumo_, btAbrirPasta_}) b->setEnabled(haArquivo);
}

// Runs one generation from the GUI thread. The parameters are checked first, then the folder;
// either refusal is shown as a warning before any state changes. A second click during a run
// returns at once.
void TfrmSped::GerarArquivo() {
    if (executando_) return;
    if (const auto mensagem = ValidarParametros(dm_.cdsParams, dm_.cdsFil)) {
        mensagens_.Mostrar(this, TMensagens::Tipo::Aviso, Titulo(), ParaQString(*mensagem));
        return;
    }
    // A folder that cannot take the file is said now, not after the run.
    const std::filesystem::path pasta(edDiretorio_->text().toStdString());
    if (const auto recusa = RecusaPastaSaida(pasta)) {
        mensagens_.Mostrar(this, TMensagens::Tipo::Aviso, Titulo(), ParaQString(*recusa));
        return;
    }
    // The folder is stored in the record in CP1252, and it becomes the default the next time the
    // window opens.
    dm_.cdsParams.DIR_GERACAO = ParaCp1252(edDiretorio_->text());

    lbProgresso_->setText(u"Processando..."_s);
    // The shown and received texts start as "Processando...", so a first notice with that text is
    // not taken as new text. The zero ultimoEnvio_ makes the first notice go out at once.
    textoMostrado_ = ParaCp1252(lbProgresso_->text());
    {
        std::lock_guard trava(mutexProgresso_);
        progressoRecebido_ = {textoMostrado_, 0, 0, 0};
        progressoPendente_ = false;
        ultimoEnvio_ = {};
    }
    atualizacoesProgresso_ = 0;
    // The gauge starts at 0 in a 0 to 100 range until the first notice sets its own range.
    pbProgresso_->setRange(0, 100);
    pbProgresso_->setValue(0);
    lbResultado_->hide();
    lbProgresso_->show();
    pbProgresso_->show();
    // The cancel flag is cleared for this run, so one more cancel may be asked.
    cancelamentoPedido_ = false;
    IndicarExecucao(true);

    // The run goes on a thread of its own while this one keeps serving the
    // window (repaint, moves, the progress notices). The context, its
    // connection included, belongs to the worker until it ends: the window
    // touches nothing of it meanwhile (its controls are disabled).
    std::exception_ptr falha;
    std::filesystem::path arquivo;
    std::optional<TResumoEfd> resumo;
    // The time is taken before the worker starts, so the duration includes the summary reading.
    const auto inicio = std::chrono::steady_clock::now();
    {
        TCursorEspera espera;
        // An interrupt left over from an earlier run is cleared before this one starts.
        LimparInterrupcao();
        // A cancel also stops the statement the run is executing.
        const TCancelamento cancelamento([&con = dm_.sqlCon()] { con.cancel(); });
        // The handler lives only for this run; it is cleared after the join, so no notice reaches
        // the window once the worker is gone.
        dm_.progresso.SetHandler([this](const TProgresso& p) { ReceberProgresso(p); });
        // The nested loop keeps the window serving events until the worker queues its quit;
        // because the quit is queued, the loop ends on the GUI thread.
        QEventLoop aguardar;
        std::thread trabalhador([&] {
            try {
                // gerador_, when set, replaces GerarArquivoSped.
                arquivo = gerador_ ? gerador_(dm_) : GerarArquivoSped(dm_);
                // The summary is read from the file while the window waits.
                std::error_code ec;
                if (!arquivo.empty() && std::filesystem::is_regular_file(arquivo, ec)) {
                    // A summary that cannot be read only leaves resumo empty; MostrarResumo then
                    // tries to read the file again when asked.
                    try {
                        resumo = ResumirArquivo(arquivo);
                    } catch (const std::exception&) {
                    }
                }
            } catch (...) {
                // Any exception is kept and rethrown on the GUI thread after the join, where the
                // handlers below sort it.
                falha = std::current_exception();
            }
            QMetaObject::invokeMethod(&aguardar, &QEventLoop::quit, Qt::QueuedConnection);
        });
        aguardar.exec();
        // Should the loop end early (the program quitting), the run still
        // finishes before anything it uses goes away.
        trabalhador.join();
        dm_.progresso.SetHandler({});
    }
    const auto duracao =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio);
    // executando_ is still true here, so this draws the last notice the run sent.
    AplicarProgresso();

    try {
        if (falha) std::rethrow_exception(falha);
        resumoUltima_ = std::move(resumo);
        ConcluirGeracao(arquivo, duracao);
        IndicarExecucao(false);
        pbProgresso_->hide();
        lbProgresso_->setText(u"Concluído."_s);
        MostrarUltimaGeracao();
        // The problems window opens by itself when the run found problems, and the error printer
        // runs when the error list is not empty.
        if (!ultima_.problemas.empty()) MostrarProblemas();
        if (!dm_.cdsErros.empty() && impressaoErros_) impressaoErros_(dm_);
    } catch (const ErroInterrompido&) {
        LimparInterrupcao();
        IndicarExecucao(false);
        lbProgresso_->setText(u"Geração cancelada."_s);
        // With a close pending, the cancel is not announced; the window just closes below.
        if (!fecharAoTerminar_)
            mensagens_.Mostrar(this, TMensagens::Tipo::Informacao, Titulo(),
                               u"Geração cancelada: nenhum arquivo novo foi gravado e o arquivo anterior ficou como "
                               u"estava."_s);
    } catch (const std::exception& e) {
        LimparInterrupcao();
        IndicarExecucao(false);
        mensagens_.Mostrar(this, TMensagens::Tipo::Erro, Titulo(), ParaQString(e.what()));
    }
    // Set by closeEvent. The flag is cleared before close(), and executando_ is already false, so
    // this close goes through.
    if (fecharAoTerminar_) {
        fecharAoTerminar_ = false;
        close();
    }
}

// Resets the last-run record and fills it from the file path, the summary's line count (0 without
// a summary), the duration, the current time and the error list. With no file path, it returns
// before the report and before saving the record.
void TfrmSped::ConcluirGeracao(const std::filesystem::path& arquivo, std::chrono::milliseconds duracao) {
    ultima_ = {};
    ultima_.arquivo = arquivo.string();
    ultima_.linhas = resumoUltima_ ? resumoUltima_->linhas : 0;
    ultima_.milissegundos = duracao.count();
    ultima_.quando = QDateTime::currentDateTime().toString(u"dd/MM/yyyy hh:mm"_s).toStdString();
    ultima_.problemas = ProblemasDaLista(dm_.cdsErros);
    if (arquivo.empty()) return;
    // The report beside the file, as the command line writes it; a clean
    // run puts an earlier report away.
    const auto destino = ParametrosArquivo(dm_);
    // Old reports go into the folder of the destination's first backup name.
    const auto pastaBackup = NomeBackup(destino, 1).parent_path();
    const auto relatorio = RelatorioPadrao(arquivo);
    try {
        // With no errors, an earlier report is moved away. With errors, RecusaRelatorio may refuse
        // and only warn; otherwise the report is written and its path is kept in the record.
        if (dm_.cdsErros.empty()) {
            if (auto aviso = AfastarRelatorioAntigo(relatorio, pastaBackup))
                mensagens_.Mostrar(this, TMensagens::Tipo::Aviso, Titulo(), ParaQString(*aviso));
        } else if (auto recusa = RecusaRelatorio(relatorio, arquivo, pastaBackup, dm_.sqlCon().location(), {})) {
            mensagens_.Mostrar(this, TMensagens::Tipo::Aviso, Titulo(), ParaQString(*recusa));
        } else {
            const TFilial* f = dm_.FilialDeclarada();
            GravarRelatorioTexto(
                relatorio, MontarRelatorioErros(dm_.cdsErros, f ? f->NOME_FI : std::string(), dm_.cdsParams.DATA_INI,
                                                dm_.cdsParams.DATA_FIM, AgoraLocal()));
            ultima_.relatorio = relatorio.string();
        }
    } catch (const std::exception& e) {
        mensagens_.Mostrar(this, TMensagens::Tipo::Erro, Titulo(),
                           u"O arquivo foi gravado, mas o relatório de erros não: %1"_s.arg(ParaQString(e.what())));
    }
    // The record is saved only when DefinirArquivoUltimaGeracao has given it a path.
    if (!arquivoUltima_.empty()) SalvarUltimaGeracao(ultima_, arquivoUltima_);
}

// Shows the last run in the result label, for example "1200 linhas, 3 problema(s), 1 aviso(s), em
// 2,5 s". Problems count both data and layout entries, and the warning part appears only when
// there is at least one warning.
void TfrmSped::MostrarUltimaGeracao() {
    const bool haArquivo = !ultima_.arquivo.empty();
    for (QPushButton* b : {btProblemas_, btResumo_, btAbrirPasta_}) b->setEnabled(haArquivo && !executando_);
    if (!haArquivo) return;
    const auto problemas =
        ultima_.Quantidade(TProblemaGeracao::Tipo::Dados) + ultima_.Quantidade(TProblemaGeracao::Tipo::Leiaute);
    const auto avisos = ultima_.Quantidade(TProblemaGeracao::Tipo::Aviso);
    QString texto = u"%1 linhas, %2 problema(s)"_s.arg(ultima_.linhas).arg(problemas);
    if (avisos > 0) texto += u", %1 aviso(s)"_s.arg(avisos);
    texto += u", em %1 s"_s.arg(Segundos(std::chrono::milliseconds(ultima_.milissegundos)));
    lbResultado_->setText(texto);
    lbResultado_->setToolTip(QString::fromStdString(ultima_.arquivo));
    lbResultado_->show();
    lbProgresso_->show();
    // Another text, such as the "Última geração" line set by DefinirArquivoUltimaGeracao, is kept.
    if (lbProgresso_->text().isEmpty() || lbProgresso_->text() == u"Concluído."_s)
        lbProgresso_->setText(u"Concluído."_s);
    lbProgresso_->setToolTip(QString::fromStdString(ultima_.arquivo));
    statusBar()->showMessage(u"Arquivo gravado: %1"_s.arg(QString::fromStdString(ultima_.arquivo)));
}

// The path is stored even during a run, but the saved record is only loaded when idle. The summary
// is dropped so that MostrarResumo reads it from the file again.
void TfrmSped::DefinirArquivoUltimaGeracao(const std::filesystem::path& arquivo) {
    arquivoUltima_ = arquivo;
    if (executando_) return;
    ultima_ = CarregarUltimaGeracao(arquivo);
    resumoUltima_.reset();
    // Nothing has been generated yet, so the label and the buttons stay as they are.
    if (ultima_.arquivo.empty()) return;
    lbProgresso_->setText(u"Última geração: %1"_s.arg(QString::fromStdString(ultima_.quando)));
    MostrarUltimaGeracao();
}

// The window is created once and then reused; Mostrar loads the current record into it.
void TfrmSped::MostrarProblemas() {
    if (!frmProblemas_) {
        frmProblemas_ = new TfrmProblemas(this, ultima_);
    } else {
        frmProblemas_->Mostrar(ultima_);
    }
    frmProblemas_->show();
    frmProblemas_->raise();
}

void TfrmSped::MostrarResumo() {
    if (ultima_.arquivo.empty()) return;
    // Reads the summary from the file only when there is none yet; on failure it shows the error
    // and opens no window.
    if (!resumoUltima_) {
        try {
            resumoUltima_ = ResumirArquivo(ultima_.arquivo);
        } catch (const std::exception& e) {
            mensagens_.Mostrar(this, TMensagens::Tipo::Erro, Titulo(), ParaQString(e.what()));
            return;
        }
    }
    if (!frmResumo_)
        frmResumo_ = new TfrmResumo(this, *resumoUltima_);
    else
        frmResumo_->Mostrar(*resumoUltima_);
    frmResumo_->show();
    frmResumo_->raise();
}

void TfrmSped::AbrirPasta() {
    if (ultima_.arquivo.empty()) return;
    try {
        // Opens the folder that holds the last generated file.
        abridor_(std::filesystem::path(ultima_.arquivo).parent_path());
    } catch (const std::exception& e) {
        mensagens_.Mostrar(this, TMensagens::Tipo::Erro, Titulo(), ParaQString(e.what()));
    }
}

// Only one request per run: a repeated call, or a call while idle, does nothing. GerarArquivo
// clears the flag again when the next run starts.
void TfrmSped::CancelarExecucao() {
    if (!executando_ || cancelamentoPedido_) return;
    cancelamentoPedido_ = true;
    lbProgresso_->setText(u"Cancelando..."_s);
    PedirInterrupcao(SIGINT);
}

void TfrmSped::AbrirArquivoGerado() {
    try {
        sped::AbrirArquivoGerado(ParametrosArquivo(dm_), abridor_);
    } catch (const std::exception& e) {
        mensagens_.Mostrar(this, TMensagens::Tipo::Erro, Titulo(), ParaQString(e.what()));
    }
}

// Closing while idle goes through normally. During a run the close is refused, and the operator
// may turn it into a cancel; GerarArquivo then closes the window once the run has returned.
void TfrmSped::closeEvent(QCloseEvent* evento) {
    if (!executando_) {
        QMainWindow::closeEvent(evento);
        return;
    }
    // Closing in the middle of a run would end the program under it: the
    // operator chooses to cancel it, and the window closes once it stopped.
    evento->ignore();
    // A close while a cancel is already pending is refused without asking again.
    if (cancelamentoPedido_) return;
    if (mensagens_.Perguntar(this, Titulo(),
                             u"Uma geração está em andamento. Deseja cancelá-la e fechar o programa?\n"
                             u"Nenhum arquivo novo será gravado; o arquivo anterior fica como está."_s)) {
        fecharAoTerminar_ = true;
        CancelarExecucao();
    }
}

}  // namespace sped::gui
