#include "app/Geracao.h"

#include "app/DPrinc.h"
#include "app/Execucao.h"
#include "block0/Bloco0.h"
#include "blockc/BlocoC.h"
#include "blockc/NotasEntrada.h"
#include "blockm/BlocoM.h"
#include "blockp1/Bloco1.h"
#include "blockp1/BlocoP.h"
#include "db/LeituraValores.h"
#include "documents/Documentos.h"
#include "framework/Enquadramento.h"
#include "framework/Interrupcao.h"
#include "framework/ValidadorLeiaute.h"
#include "support/Codificacao.h"

namespace sped {

namespace {

TParametrosArquivo ParametrosArquivo(const TParametros& p) {
    // File names on this system are UTF-8; the record holds the core's code page.
    return {Cp1252ParaUtf8(p.DIR_GERACAO), p.SEPARAR_ARQ_POR_FILIAL, p.FILIAL, p.DATA_INI};
}

TValor AliquotaInternaIcms(TdmPrinc& dm, const std::string& uf) {
    db::Statement st(dm.sqlCon(), "select DESC_TA from TABELA where NUM_TA='25' and COD_TA = :UF");
    st.set("UF", uf);
    auto c = st.open(dm.Leitura());
    if (!c.next()) return {};
    TLeitorColunas l(c, "TABELA");
    l.Contexto("NUM_TA 25, COD_TA " + uf);
    return l.Exato("DESC_TA");
}

}  // namespace

TParametrosArquivo ParametrosArquivo(const TdmPrinc& dm) { return ParametrosArquivo(dm.cdsParams); }

std::unique_ptr<TExecucao> PrepararGeracao(TdmPrinc& dm) {
    dm.cdsErros.Limpar();
    dm.armazem.LimparRegistros();
    dm.armazem.NovaChaveGeracao();
    // Every run reads the master data afresh: a window left open between two
    // runs must not generate from what the tables held at the first.
    TCaches caches;
    CarregarCaches(caches, dm.sqlCon(), dm.Leitura());
    dm.caches = std::move(caches);
    auto run = std::make_unique<TExecucao>(dm);
    const TFilial* f = dm.cdsFil.Localizar(run->parametros.FILIAL);
    run->aliqIcmsInternaUF = f ? AliquotaInternaIcms(dm, f->UF_FI) : TValor{};
    dm.armazem.AbrirBufferRegistros(run->periodo.Inicio());
    return run;
}

std::filesystem::path GerarArquivoSped(TdmPrinc& dm, const std::function<void(TdmPrinc&)>& imprimirErros) {
    // A name the file cannot take fails the run before it starts, not after.
    VerificarDestinoArquivo(ParametrosArquivo(dm));
    struct FimLeitura {
        TdmPrinc& dm;
        ~FimLeitura() {
            try {
                dm.FinalizarLeitura();
            } catch (...) {
            }
        }
    } fimLeitura{dm};
    // Declared after the read's end, so it runs first: the run's rows leave
    // SPED_EFD whether the file was written or not.
    struct FimLinhas {
        TdmPrinc& dm;
        ~FimLinhas() {
            try {
                // A stop that cancelled a statement must not cancel the clean-up.
                if (SinalInterrupcao() != 0) dm.sqlCon().clearCancel();
                dm.armazem.DescartarLinhasGeracao();
            } catch (...) {
            }
        }
    } fimLinhas{dm};

    dm.progresso.Etapa("preparacao");
    std::unique_ptr<TExecucao> execucao = PrepararGeracao(dm);
    TExecucao& run = *execucao;
    const TParametros& p = run.parametros;

    dm.progresso.Etapa("unidades comerciais");
    CarregarUnidadesComerciais(run.cdsUnComercNF, dm.sqlCon(), dm.Leitura(), FiltroFiliais(p, "FILIAL_EMP"),
                               FiltroFiliais(p, "FILIAL_SA"), run.periodo.Inicio(), run.periodo.Fim());
    dm.progresso.Etapa("abertura do bloco 0");
    GerarAbertura0(dm, run);

    // Block C pass: outgoing invoices, then incoming ones, before C001.
    VerificarJanelaExclusaoIcms(dm, p);
    dm.progresso.Etapa("notas de saida");
    if (p.GERAR_SAIDAS == "S") GerarNotasSaida(dm, run);
    dm.progresso.Etapa("notas de entrada e documentos");
    // The entry walk hands the freight, utility and telecom documents to their builders.
    if (p.GERAR_ENTRADAS == "S")
        GerarNotasEntrada(dm, run, BuildersDocumentos(dm, run));
    else
        GerarAjustesDevolucao(dm, run);
    dm.progresso.Etapa("quadros dos blocos A, C, D, F e I");
    AbrirBlocoC(dm.armazem);
    EnquadrarBlocoA(dm.armazem);
    EnquadrarBlocoD(dm.armazem);
    EnquadrarBlocoF(dm.armazem);
    EnquadrarBlocoI(dm.armazem, run.periodo.inicio);
    dm.progresso.Etapa("bloco M");
    GerarBlocoM(dm, run);
    dm.progresso.Etapa("blocos P e 1");
    if (p.GERAR_REG_P == "S") GerarBlocoP(dm, run);
    GerarBloco1(dm, run);
    dm.progresso.Etapa("0200 e 0205");
    GravarCdsReg0200_E_Filhos(dm, run);
    dm.progresso.Etapa("bloco 9");
    GerarBloco9(dm.armazem);
    dm.progresso.Etapa("gravacao em SPED_EFD");
    dm.armazem.AplicarRegistros();

    // Every line is in SPED_EFD now: what the run learned on the way (items,
    // participants and documents met, the accumulators) is let go before the
    // file is read back and checked.
    const TParametrosArquivo arquivo = ParametrosArquivo(run.parametros);
    execucao.reset();

    dm.progresso.Etapa("arquivo TXT");
    dm.progresso.SetTexto("Gravando registros no arquivo TXT ...");
    // The written file against the official layout, before anyone takes it
    // as done: its bytes are checked on another thread as they are written.
    TVerificacaoEmParalelo verificacao;
    GerarArquivoTxt(dm.sqlCon(), dm.armazem, arquivo, dm.progresso,
                    [&verificacao](std::string_view bytes) { verificacao.Alimentar(bytes); });
    // The lines are in the file: they leave SPED_EFD while the check ends.
    dm.armazem.IniciarDescarteLinhas();
    dm.progresso.Etapa("verificacao do leiaute");
    dm.progresso.SetTexto("Verificando o arquivo contra o leiaute ...");
    verificacao.Concluir(dm.cdsErros);
    dm.progresso.Etapa("fim");
    if (!dm.cdsErros.empty() && imprimirErros) imprimirErros(dm);
    return NomeArquivoTxt(arquivo);
}

}  // namespace sped
