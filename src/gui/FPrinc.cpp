#include "gui/FPrinc.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <thread>

#include "app/Atualizacao.h"
#include "app/DPrinc.h"
#include "app/Geracao.h"
#include "gui/Banner.h"
#include "gui/DlgRegistro1010.h"
#include "gui/DlgRegistroP100.h"
#include "gui/FiltroEnter.h"
#include "gui/ImagensAcoes.h"
#include "gui/ImpressaoErros.h"
#include "gui/ListasCodificadas.h"
#include "gui/Mensagens.h"
#include "gui/TextoQt.h"
#include "support/URotinas.h"

using namespace Qt::StringLiterals;

namespace sped::gui {

namespace {

// The hourglass for as long as the object lives.
class TCursorEspera {
public:
    TCursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TCursorEspera() { QApplication::restoreOverrideCursor(); }
    TCursorEspera(const TCursorEspera&) = delete;
    TCursorEspera& operator=(const TCursorEspera&) = delete;
};

void AbrirNoDesktop(const std::filesystem::path& arquivo) {
    const QString caminho = QString::fromStdString(arquivo.string());
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(caminho)))
        throw std::runtime_error(ParaCp1252(u"Não foi possível abrir \"%1\"."_s.arg(caminho)));
}

QLabel* Rotulo(const QString& texto, QWidget* pai) { return new QLabel(texto, pai); }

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

QDateEdit* EdicaoData(QWidget* pai, const QString& nome) {
    auto* d = Nomeado(new QDateEdit(pai), nome);
    d->setDisplayFormat(u"dd/MM/yyyy"_s);
    d->setCalendarPopup(true);
    return d;
}

}  // namespace

QString TfrmSped::Titulo() { return u"SPED - EFD - Contribuições - Corvata"_s; }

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
    coluna->addWidget(corpo, 1);
    setCentralWidget(central);
    MontarBarraStatus();

    dlgP100_ = new TdlgRegistroP100(this, vinculos_);
    dlg1010_ = new TdlgRegistro1010(this, vinculos_);
    vinculos_.Atualizar();

    new TFiltroEnter(this, [this] { focusNextPrevChild(true); });
    setFixedSize(728, 480);
    if (const QScreen* tela = screen()) move(tela->availableGeometry().center() - rect().center());
}

TfrmSped::~TfrmSped() = default;

QWidget* TfrmSped::MontarEmpresa() {
    gbEmpresa_ = Nomeado(new QGroupBox(u"Empresa"_s), u"gbEmpresa"_s);
    auto* cbNomeFil = Nomeado(new QComboBox(gbEmpresa_), u"cbNomeFil"_s);
    for (const TFilial& f : dm_.cdsFil.todas()) cbNomeFil->addItem(ParaQString(f.NOME_FI), f.COD_FI);
    auto* dbeFilial = Nomeado(new QLineEdit(gbEmpresa_), u"dbeFilial"_s);
    auto* dbeCnpj = Nomeado(new QLineEdit(gbEmpresa_), u"dbeCnpjFil"_s);
    auto* dbeInsc = Nomeado(new QLineEdit(gbEmpresa_), u"dbeInscFil"_s);
    for (QLineEdit* somenteLeitura : {dbeCnpj, dbeInsc}) {
        somenteLeitura->setReadOnly(true);
        somenteLeitura->setFocusPolicy(Qt::NoFocus);
    }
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
    auto* dtIni = EdicaoData(pai, u"dtDataIni"_s);
    auto* dtFim = EdicaoData(pai, u"dtDataFim"_s);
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
    periodo->addWidget(Rotulo(u"Período"_s, pai));
    periodo->addWidget(dtIni);
    periodo->addWidget(Rotulo(u"a"_s, pai));
    periodo->addWidget(dtFim);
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
        const bool incidencia = std::string_view(l.campo) == "INCID_TRIB";
        vinculos_.Lista(combo, l.campo, incidencia ? TVinculos::Reacao([this] { AoAlterarIncidTrib(); }) : nullptr);
        ++linha;
    }
    // An amending filing names the receipt of the filing it replaces.
    auto* edRecibo = Nomeado(new QLineEdit(pai), u"edNumRecAnterior"_s);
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

    vinculos_.Data(dtIni, "DATA_INI");
    vinculos_.Data(dtFim, "DATA_FIM");
    vinculos_.Texto(dbeM205, "COD_RECEITA_M205");
    vinculos_.Texto(dbeM605, "COD_RECEITA_M605");
    return gbOpcoes_;
}

QWidget* TfrmSped::MontarGravacao() {
    auto* linha = new QWidget;
    auto* h = new QHBoxLayout(linha);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(6);

    gbLocal_ = Nomeado(new QGroupBox(u"Local de gravação do arquivo"_s, linha), u"gbLocal"_s);
    edDiretorio_ = Nomeado(new QLineEdit(gbLocal_), u"edDiretorio"_s);
    edDiretorio_->setText(QString::fromStdString(PastaPrograma() + "/SPED_EFD/PIS_COFINS"));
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
    vinculos_.Marcador(cbEntradas, "GERAR_ENTRADAS");
    vinculos_.Marcador(cbSaidas, "GERAR_SAIDAS");

    h->addWidget(gbLocal_, 1);
    h->addWidget(gbGerar_);
    return linha;
}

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
    auto* v = new QVBoxLayout(gbProgresso);
    v->setContentsMargins(8, 3, 8, 4);
    v->setSpacing(2);
    v->addWidget(lbProgresso_);
    v->addWidget(pbProgresso_);
    // Hidden until the first run, keeping their place.
    for (QWidget* w : {static_cast<QWidget*>(lbProgresso_), static_cast<QWidget*>(pbProgresso_)}) {
        QSizePolicy politica = w->sizePolicy();
        politica.setRetainSizeWhenHidden(true);
        w->setSizePolicy(politica);
        w->hide();
    }

    h->addWidget(btGerar_);
    h->addWidget(gbProgresso, 1);
    return linha;
}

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

void TfrmSped::AoAlterarFilial() {
    sped::AoAlterarFilial(dm_.cdsParams, dm_.cdsFil);
    vinculos_.Atualizar();
}

void TfrmSped::AoAlterarIncidTrib() {
    if (!dm_.carregandoParametros) sped::AoAlterarIncidTrib(dm_.cdsParams);
    vinculos_.Atualizar();
}

void TfrmSped::EscolherPasta() {
    const QString pasta =
        QFileDialog::getExistingDirectory(this, u"Local de gravação do arquivo"_s, edDiretorio_->text());
    if (!pasta.isEmpty()) edDiretorio_->setText(QDir::toNativeSeparators(pasta));
}

void TfrmSped::MostrarRegistroP100() { dlgP100_->Mostrar(); }

void TfrmSped::MostrarRegistro1010() { dlg1010_->Mostrar(); }

void TfrmSped::ReceberProgresso(const TProgresso& progresso) {
    // A run notifies once per written line. The window is told at most once
    // per interval (a new text at once): a notice that comes too soon is shown
    // when the interval is over, together with everything after it.
    const auto agora = std::chrono::steady_clock::now();
    std::lock_guard trava(mutexProgresso_);
    const bool novoTexto = progresso.texto() != progressoRecebido_.texto;
    progressoRecebido_ = {progresso.texto(), progresso.minimo, progresso.maximo, progresso.posicao};
    if (progressoPendente_) return;
    progressoPendente_ = true;
    if (novoTexto || agora - ultimoEnvio_ >= kIntervaloProgresso) {
        ultimoEnvio_ = agora;
        QMetaObject::invokeMethod(this, &TfrmSped::AplicarProgresso, Qt::QueuedConnection);
    } else {
        const auto espera =
            std::chrono::duration_cast<std::chrono::milliseconds>(kIntervaloProgresso - (agora - ultimoEnvio_));
        ultimoEnvio_ += kIntervaloProgresso;
        QMetaObject::invokeMethod(
            this, [this, espera] { QTimer::singleShot(espera, this, &TfrmSped::AplicarProgresso); },
            Qt::QueuedConnection);
    }
}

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
    if (progresso.texto != textoMostrado_) {
        textoMostrado_ = progresso.texto;
        lbProgresso_->setText(ParaQString(textoMostrado_));
    }
    int minimo = progresso.minimo, maximo = progresso.maximo, posicao = progresso.posicao;
    if (maximo <= minimo) {
        // An empty range would turn the gauge into a busy indicator.
        minimo = 0;
        maximo = 1;
        posicao = 0;
    }
    posicao = std::clamp(posicao, minimo, maximo);
    if (pbProgresso_->minimum() != minimo || pbProgresso_->maximum() != maximo) pbProgresso_->setRange(minimo, maximo);
    pbProgresso_->setValue(posicao);
}

void TfrmSped::IndicarExecucao(bool executando) {
    executando_ = executando;
    btGerar_->setEnabled(!executando);
    // The run reads the record as it goes: no field may change under it.
    for (QWidget* g : {gbEmpresa_, gbOpcoes_, gbLocal_, gbGerar_}) g->setEnabled(!executando);
}

void TfrmSped::GerarArquivo() {
    if (executando_) return;
    if (const auto mensagem = ValidarParametros(dm_.cdsParams, dm_.cdsFil)) {
        mensagens_.Mostrar(this, TMensagens::Tipo::Aviso, Titulo(), ParaQString(*mensagem));
        return;
    }
    dm_.cdsParams.DIR_GERACAO = ParaCp1252(edDiretorio_->text());

    lbProgresso_->setText(u"Processando..."_s);
    textoMostrado_ = ParaCp1252(lbProgresso_->text());
    {
        std::lock_guard trava(mutexProgresso_);
        progressoRecebido_ = {textoMostrado_, 0, 0, 0};
        progressoPendente_ = false;
        ultimoEnvio_ = {};
    }
    atualizacoesProgresso_ = 0;
    pbProgresso_->setRange(0, 100);
    pbProgresso_->setValue(0);
    lbProgresso_->show();
    pbProgresso_->show();
    IndicarExecucao(true);

    // The run goes on a thread of its own while this one keeps serving the
    // window (repaint, moves, the progress notices). The context, its
    // connection included, belongs to the worker until it ends: the window
    // touches nothing of it meanwhile (its controls are disabled).
    std::exception_ptr falha;
    {
        TCursorEspera espera;
        dm_.progresso.SetHandler([this](const TProgresso& p) { ReceberProgresso(p); });
        QEventLoop aguardar;
        std::thread trabalhador([&] {
            try {
                if (gerador_)
                    gerador_(dm_);
                else
                    GerarArquivoSped(dm_);
            } catch (...) {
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
    AplicarProgresso();

    try {
        if (falha) std::rethrow_exception(falha);
        if (!dm_.cdsErros.empty() && impressaoErros_) impressaoErros_(dm_);
        IndicarExecucao(false);
        pbProgresso_->hide();
        lbProgresso_->setText(u"Concluído."_s);
    } catch (const std::exception& e) {
        IndicarExecucao(false);
        mensagens_.Mostrar(this, TMensagens::Tipo::Erro, Titulo(), ParaQString(e.what()));
    }
}

void TfrmSped::AbrirArquivoGerado() {
    try {
        sped::AbrirArquivoGerado(ParametrosArquivo(dm_), abridor_);
    } catch (const std::exception& e) {
        mensagens_.Mostrar(this, TMensagens::Tipo::Erro, Titulo(), ParaQString(e.what()));
    }
}

void TfrmSped::closeEvent(QCloseEvent* evento) {
    // Closing in the middle of a run would end the program under it.
    if (executando_)
        evento->ignore();
    else
        QMainWindow::closeEvent(evento);
}

}  // namespace sped::gui
