#include "app/Geracao.h"

#include "app/DPrinc.h"
#include "app/LeituraValores.h"
#include "block0/Bloco0.h"
#include "blockm/BlocoM.h"
#include "blockp1/Bloco1.h"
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
    // Declared after the read's end, so it runs first: the run's rows leave
    // SPED_EFD whether the file was written or not.
    struct FimLinhas {
        TdmPrinc& dm;
        ~FimLinhas() {
            try {
                dm.armazem.DescartarLinhasGeracao();
            } catch (...) {
            }
        }
    } fimLinhas{dm};

    PrepararGeracao(dm);
    const TParametros& p = dm.cdsParams;

    CarregarUnidadesComerciais(dm.cdsUnComercNF, dm.sqlCon(), dm.Leitura(), dm.FiltroFiliais("FILIAL_EMP"),
                               dm.FiltroFiliais("FILIAL_SA"), dm.InicioPeriodo(), dm.FimPeriodo());
    GerarAbertura0(dm);

    // Block C pass: the outgoing and incoming document producers take their
    // place here, before C001.
    AbrirBlocoC(dm.armazem);
    EnquadrarBlocoA(dm.armazem);
    EnquadrarBlocoD(dm.armazem);
    EnquadrarBlocoF(dm.armazem);
    EnquadrarBlocoI(dm.armazem, p.DATA_INI);
    GerarBlocoM(dm);
    // Block P takes its place here. Until it is built, a request for it must
    // not pass silently as a complete file.
    if (p.GERAR_REG_P == "S")
        dm.AdicionarErro("P001",
                         "O Bloco P (Contribuição Previdenciária sobre a Receita Bruta) ainda não é gerado "
                         "por esta versão; o arquivo foi gravado sem ele.");
    GerarBloco1(dm);
    GravarCdsReg0200_E_Filhos(dm);
    GerarBloco9(dm.armazem);
    dm.armazem.AplicarRegistros();

    dm.progresso.SetTexto("Gravando registros no arquivo TXT ...");
    const TParametrosArquivo arquivo = ParametrosArquivo(dm);
    GerarArquivoTxt(dm.sqlCon(), dm.armazem.chaveGeracao(), dm.armazem.QuantidadeLinhas(), arquivo, dm.progresso);
    if (!dm.cdsErros.empty() && imprimirErros) imprimirErros(dm);
    return NomeArquivoTxt(arquivo);
}

}  // namespace sped
