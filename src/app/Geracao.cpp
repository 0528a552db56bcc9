#include "app/Geracao.h"

#include "app/DPrinc.h"
#include "app/LeituraValores.h"
#include "block0/Bloco0.h"
#include "blockc/BlocoC.h"
#include "blockc/NotasEntrada.h"
#include "blockm/Acumuladores.h"
#include "blockm/BlocoM.h"
#include "blockp1/Bloco1.h"
#include "blockp1/BlocoP.h"
#include "documents/Documentos.h"
#include "framework/Enquadramento.h"
#include "support/Codificacao.h"

namespace sped {

TParametrosArquivo ParametrosArquivo(const TdmPrinc& dm) {
    const TParametros& p = dm.cdsParams;
    // File names on this system are UTF-8; the record holds the core's code page.
    return {Cp1252ParaUtf8(p.DIR_GERACAO), p.SEPARAR_ARQ_POR_FILIAL, p.FILIAL, p.DATA_INI};
}

namespace {

double AliquotaInternaIcms(TdmPrinc& dm, const std::string& uf) {
    db::Statement st(dm.sqlCon(), "select DESC_TA from TABELA where NUM_TA='25' and COD_TA = :UF");
    st.set("UF", uf);
    auto c = st.open(dm.Leitura());
    if (!c.next()) return 0;
    return RealOpcionalDeValor(db::Value{Aparar(Texto(c, "DESC_TA"))}).value_or(0);
}

}  // namespace

void PrepararGeracao(TdmPrinc& dm) {
    dm.estabelecimentosEscritos.clear();
    dm.cdsErros.Limpar();
    dm.armazem.LimparRegistros();
    dm.armazem.NovaChaveGeracao();
    dm.bloco0.Limpar();
    dm.participantes.Limpar();
    dm.bloco1.Limpar();
    CarregarCaches(dm.caches, dm.sqlCon(), dm.Leitura());
    const TFilial* f = dm.FilialDeclarada();
    dm.aliqIcmsInternaUF = f ? AliquotaInternaIcms(dm, f->UF_FI) : 0;
    dm.filiaisEmitidas.clear();
    dm.armazem.AbrirBufferRegistros(dm.InicioPeriodo());
}

std::filesystem::path GerarArquivoSped(TdmPrinc& dm, const std::function<void(TdmPrinc&)>& imprimirErros) {
    struct FimLeitura {
        TdmPrinc& dm;
        ~FimLeitura() {
            try {
                dm.FinalizarLeitura();
            } catch (...) {
            }
        }
    } fimLeitura{dm};

    PrepararGeracao(dm);
    const TParametros& p = dm.cdsParams;

    // The Block M and P inputs of this run, fed by every stored C170 and by
    // the document producers.
    TAcumuladoresM acumuladores(ParametrosAcumulacao(p));
    struct FimGancho {
        TArmazemRegistros& armazem;
        ~FimGancho() { armazem.DefinirGanchoC170(nullptr); }
    } fimGancho{dm.armazem};
    dm.armazem.DefinirGanchoC170(
        [&acumuladores](const TRegistroEFD& c170) { acumuladores.AcumularContribuicaoC170(c170); });

    CarregarUnidadesComerciais(dm.cdsUnComercNF, dm.sqlCon(), dm.Leitura(), dm.FiltroFiliais("FILIAL_EMP"),
                               dm.FiltroFiliais("FILIAL_SA"), dm.InicioPeriodo(), dm.FimPeriodo());
    GerarAbertura0(dm);

    // Block C pass: outgoing invoices, then incoming ones, or the sales
    // returns when incoming invoices are not generated, before C001.
    VerificarJanelaExclusaoIcms(dm);
    if (p.GERAR_SAIDAS == "S") GerarNotasSaida(dm, acumuladores);
    // The entry walk hands the freight, utility and telecom documents to their builders.
    if (p.GERAR_ENTRADAS == "S")
        GerarNotasEntrada(dm, acumuladores, BuildersDocumentos(dm, acumuladores));
    else
        GerarAjustesDevolucao(dm, acumuladores);
    AbrirBlocoC(dm.armazem);
    EnquadrarBlocoA(dm.armazem);
    EnquadrarBlocoD(dm.armazem);
    EnquadrarBlocoF(dm.armazem);
    EnquadrarBlocoI(dm.armazem, p.DATA_INI);
    GerarBlocoM(dm, acumuladores);
    if (p.GERAR_REG_P == "S") GerarBlocoP(dm, acumuladores);
    GerarBloco1(dm);
    GravarCdsReg0200_E_Filhos(dm);
    GerarBloco9(dm.armazem);
    dm.armazem.AplicarRegistros();

    dm.progresso.SetTexto("Gravando registros no arquivo TXT ...");
    const TParametrosArquivo arquivo = ParametrosArquivo(dm);
    GerarArquivoTxt(dm.sqlCon(), dm.armazem.chaveGeracao(), arquivo, dm.progresso);
    if (!dm.cdsErros.empty() && imprimirErros) imprimirErros(dm);
    return NomeArquivoTxt(arquivo);
}

}  // namespace sped
