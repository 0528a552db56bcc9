#pragma once
// The program's window: the establishment, the period and the options of the
// parameter record, the run with its progress, and the written file.
#include <QMainWindow>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "app/ResumoEfd.h"
#include "app/UltimaGeracao.h"
#include "framework/ArquivoTxt.h"
#include "gui/Vinculos.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace sped {
class TdmPrinc;
class TProgresso;
}  // namespace sped

namespace sped::gui {

class TMensagens;
class TfrmProblemas;
class TfrmResumo;
class TdlgRegistroP100;
class TdlgRegistro1010;

class TfrmSped : public QMainWindow {
    Q_OBJECT
public:
    // Shows the error list of a run that found problems in the data.
    using ImpressaoErros = std::function<void(TdmPrinc&)>;
    // The run itself, called on the worker thread (by default
    // GerarArquivoSped without a report: the report opens in the window's
    // thread once the run is over).
    using Gerador = std::function<std::filesystem::path(TdmPrinc&)>;

    TfrmSped(TdmPrinc& dm, TMensagens& mensagens, QWidget* pai = nullptr);
    ~TfrmSped() override;

    static QString Titulo();

    // The buttons' actions.
    void GerarArquivo();
    void AbrirArquivoGerado();
    void MostrarRegistroP100();
    void MostrarRegistro1010();
    // The last run's problems and summary, and its folder.
    void MostrarProblemas();
    void MostrarResumo();
    void AbrirPasta();
    // Stops the run in progress: the statement it runs is cancelled and it
    // ends at its next step without a new file (the earlier one stays).
    void CancelarExecucao();

    // Where the last run is kept for the next start (beside the parameter
    // record); loads what is there. Without it nothing is kept.
    void DefinirArquivoUltimaGeracao(const std::filesystem::path& arquivo);
    const TUltimaGeracao& UltimaGeracao() const { return ultima_; }
    // The views, once opened (null before).
    TfrmProblemas* problemas() const { return frmProblemas_; }
    TfrmResumo* resumo() const { return frmResumo_; }

    bool Executando() const { return executando_; }
    TdlgRegistroP100& dlgP100() { return *dlgP100_; }
    TdlgRegistro1010& dlg1010() { return *dlg1010_; }

    // By default the print preview and the desktop's program for text files.
    void DefinirImpressaoErros(ImpressaoErros impressao) { impressaoErros_ = std::move(impressao); }
    void DefinirAbridor(AbridorArquivo abridor) { abridor_ = std::move(abridor); }
    void DefinirGerador(Gerador gerador) { gerador_ = std::move(gerador); }

    // Progress notices the window applied to its widgets during the last run.
    int AtualizacoesProgresso() const { return atualizacoesProgresso_; }
    // At most this many per second reach the widgets, whatever the run's pace
    // (a change of text is passed on at once).
    static constexpr auto kIntervaloProgresso = std::chrono::milliseconds(200);

protected:
    void closeEvent(QCloseEvent* evento) override;

private:
    QWidget* MontarEmpresa();
    QWidget* MontarOpcoes();
    QWidget* MontarGravacao();
    QWidget* MontarExecucao();
    void MontarBarraStatus();

    void AoAlterarFilial();
    void AoAlterarIncidTrib();
    void EscolherPasta();
    // Worker thread: keeps the latest state and asks the window's thread to
    // show it, a few times per second.
    void ReceberProgresso(const TProgresso& progresso);
    // Window's thread: shows the latest state received.
    void AplicarProgresso();
    void IndicarExecucao(bool executando);
    // After a run that wrote its file: the report beside it, the last run
    // kept, what happened on the window.
    void ConcluirGeracao(const std::filesystem::path& arquivo, std::chrono::milliseconds duracao);
    void MostrarUltimaGeracao();

    TdmPrinc& dm_;
    TMensagens& mensagens_;
    TVinculos vinculos_;
    ImpressaoErros impressaoErros_;
    AbridorArquivo abridor_;
    Gerador gerador_;
    bool executando_ = false;
    bool cancelamentoPedido_ = false;
    bool fecharAoTerminar_ = false;
    TUltimaGeracao ultima_;
    std::optional<TResumoEfd> resumoUltima_;
    std::filesystem::path arquivoUltima_;
    TfrmProblemas* frmProblemas_ = nullptr;
    TfrmResumo* frmResumo_ = nullptr;
    std::string textoMostrado_;  // the progress text on the label
    int atualizacoesProgresso_ = 0;

    // The progress as the worker last left it, guarded by mutexProgresso_.
    struct EstadoProgresso {
        std::string texto;
        int minimo = 0, maximo = 0, posicao = 0;
    };
    std::mutex mutexProgresso_;
    EstadoProgresso progressoRecebido_;
    bool progressoPendente_ = false;  // an AplicarProgresso is queued
    std::chrono::steady_clock::time_point ultimoEnvio_{};

    QGroupBox* gbEmpresa_ = nullptr;
    QGroupBox* gbOpcoes_ = nullptr;
    QGroupBox* gbLocal_ = nullptr;
    QGroupBox* gbGerar_ = nullptr;
    QLineEdit* edDiretorio_ = nullptr;
    QPushButton* btGerar_ = nullptr;
    QLabel* lbProgresso_ = nullptr;
    QProgressBar* pbProgresso_ = nullptr;
    QLabel* lbResultado_ = nullptr;
    QPushButton* btProblemas_ = nullptr;
    QPushButton* btResumo_ = nullptr;
    QPushButton* btAbrirPasta_ = nullptr;
    TdlgRegistroP100* dlgP100_ = nullptr;
    TdlgRegistro1010* dlg1010_ = nullptr;
};

}  // namespace sped::gui
