// The opening registers: 0000, 0001, 0100, 0110, 0111, and the establishment
// registers 0140 and 0145.
#include "EmpresaTeste.h"

namespace sped::test {
namespace {

using Abertura = Bloco0Teste;

TEST_F(Abertura, EscreveOsRegistrosNaOrdemEDeclaraAFilial) {
    dm_->cdsParams.APROP_CRED = "2";
    NovaGeracao();
    GerarAbertura0(*dm_, Run());
    EXPECT_EQ(Codigos(), (std::vector<std::string>{"0000", "0001", "0100", "0110", "0111", "0140"}));
    // 0000 takes the name without accents; 0140 keeps it as registered.
    EXPECT_EQ(Linhas("0000").at(0),
              "|0000|006|0|||01032024|31032024|Tecelagem Sao Joao Ltda|11222333000181|SP|3550308||00|0|");
    EXPECT_EQ(Linhas("0001").at(0), "|0001|0|");
    EXPECT_EQ(Linhas("0140").at(0),
              "|0140|11222333000181|Tecelagem São João Ltda|11222333000181|SP|110042490114|3550308|98765||");
    // The 0140 went under its establishment; the opening leaves none current.
    EXPECT_EQ(Run().filialAtual(), 0);
    EXPECT_EQ(Run().filiaisEmitidas, "-001");
    EXPECT_TRUE(dm_->cdsErros.empty());
}

TEST_F(Abertura, TipoDeAtividadeDaFilialEntraNo0000) {
    dm_->cdsParams.FILIAL = 2;
    NovaGeracao();
    GerarAbertura0(*dm_, Run());
    EXPECT_EQ(Linhas("0000").at(0), "|0000|006|0|||01032024|31032024|Filial Dois|11222333000262|SP|3550308||00|1|");
}

TEST(NomeEmpresa0000, LetrasSemAcentoEOutrosCaracteresEmBranco) {
    const std::pair<const char*, const char*> casos[] = {
        {"CALÇADOS AURORA INDÚSTRIA E COMÉRCIO LTDA", "CALCADOS AURORA INDUSTRIA E COMERCIO LTDA"},
        {"áàâã éê í óôõ úü ç ÁÀÂÃ ÉÊ Í ÓÔÕ ÚÜ Ç", "aaaa ee i ooo uu c AAAA EE I OOO UU C"},
        // Every sign the field takes stays as it is.
        {"A/B,C.D-E@F:G&H*I+J_K<L>M(N)O!P?Q'R$S%T 0123456789", "A/B,C.D-E@F:G&H*I+J_K<L>M(N)O!P?Q'R$S%T 0123456789"},
        // Anything else becomes a blank, one for one: the length is kept.
        {"Sao Joao #1 \"Ltda\"; [filial] {x} ~ ^ ` | = \\", "Sao Joao  1  Ltda    filial   x             "},
        {"ÑANDU ÈLAN ªº", " ANDU  LAN   "},
        {"Ltda\tME\r\n", "Ltda ME  "},
        {"", ""},
    };
    for (const auto& [nome, esperado] : casos) EXPECT_EQ(NomeEmpresa0000(nome), esperado) << nome;
}

struct CasoVersao {
    Dia fim;
    const char* versao;
};

TEST_F(Abertura, VersaoDoLeiautePelaDataFinal) {
    const CasoVersao casos[] = {
        {FazerDia(2012, 6, 30), "002"},  {FazerDia(2012, 7, 1), "003"},   {FazerDia(2018, 5, 31), "003"},
        {FazerDia(2018, 6, 1), "004"},   {FazerDia(2018, 12, 31), "004"}, {FazerDia(2019, 1, 1), "005"},
        {FazerDia(2019, 12, 31), "005"}, {FazerDia(2020, 1, 1), "006"},   {FazerDia(2031, 1, 31), "006"},
    };
    for (const CasoVersao& caso : casos) {
        dm_->cdsParams.DATA_FIM = caso.fim;
        dm_->cdsParams.DATA_INI = caso.fim - std::chrono::days{20};
        NovaGeracao();
        GerarAbertura0(*dm_, Run());
        const std::string linha = Linhas("0000").at(0);
        EXPECT_EQ(linha.substr(0, 10), std::string("|0000|") + caso.versao + "|") << FormatarData(caso.fim);
    }
}

struct Caso0110 {
    Dia fim;
    const char* incidencia;
    const char* regCum;
    const char* linha;
};

TEST_F(Abertura, Reg0110ComESemIndicadorDoRegimeCumulativo) {
    const Caso0110 casos[] = {
        // Before the July 2012 layout the register has four fields. The
        // cumulative regime alone has no credits to apportion: no IND_APRO_CRED.
        {FazerDia(2012, 6, 30), "2", "9", "|0110|2||1|"},
        {FazerDia(2012, 6, 30), "1", "9", "|0110|1|1|1|"},
        // From it on, the indicator is present and filled only for the
        // cumulative regime alone.
        {FazerDia(2012, 7, 31), "2", "9", "|0110|2||1|9|"},
        {FazerDia(2024, 3, 31), "2", "1", "|0110|2||1|1|"},
        {FazerDia(2024, 3, 31), "1", "9", "|0110|1|1|1||"},
        {FazerDia(2024, 3, 31), "3", "9", "|0110|3|1|1||"},
    };
    for (const Caso0110& caso : casos) {
        dm_->cdsParams.DATA_FIM = caso.fim;
        dm_->cdsParams.DATA_INI = FazerDia(2012, 6, 1);
        dm_->cdsParams.INCID_TRIB = caso.incidencia;
        dm_->cdsParams.IND_REG_CUM = caso.regCum;
        NovaGeracao();
        GerarAbertura0(*dm_, Run());
        EXPECT_EQ(Linhas("0110"), std::vector<std::string>{caso.linha})
            << FormatarData(caso.fim) << " INCID_TRIB " << caso.incidencia;
    }
}

struct Caso0111 {
    const char* incidencia;
    const char* apropriacao;
    bool escreve;
};

TEST_F(Abertura, Reg0111SoComRateioProporcionalEmRegimeNaoCumulativo) {
    const Caso0111 casos[] = {
        {"1", "2", true}, {"3", "2", true}, {"2", "2", false}, {"3", "1", false}, {"1", "", false}, {"", "2", false},
    };
    for (const Caso0111& caso : casos) {
        dm_->cdsParams.INCID_TRIB = caso.incidencia;
        dm_->cdsParams.APROP_CRED = caso.apropriacao;
        NovaGeracao();
        GerarAbertura0(*dm_, Run());
        const auto linhas = Linhas("0111");
        if (caso.escreve)
            EXPECT_EQ(linhas, std::vector<std::string>{"|0111|0|0|0|0|0|"}) << caso.incidencia << caso.apropriacao;
        else
            EXPECT_TRUE(linhas.empty()) << caso.incidencia << caso.apropriacao;
    }
}

TEST_F(Abertura, ContabilistaCompletoSoComDigitosNoCepENosTelefones) {
    NovaGeracao();
    GerarAbertura0(*dm_, Run());
    EXPECT_EQ(Linhas("0100"), std::vector<std::string>{"|0100|Maria Contadora|11144477735|SP123456||01310100|Av. "
                                                       "Paulista|1000|cj 5|Bela Vista|1133334444|1133334445|maria@"
                                                       "example.com|3550308|"});
    EXPECT_TRUE(Erros("0100").empty());
}

TEST_F(Abertura, ContabilistaSemEmailEhEscritoEAvisado) {
    dm_->cdsParams.FILIAL = 2;
    NovaGeracao();
    GerarAbertura0(*dm_, Run());
    EXPECT_EQ(Linhas("0100"),
              std::vector<std::string>{"|0100|João Contador|22255588846||44555666000177|20000000||||||||3304557|"});
    EXPECT_EQ(Erros("0100"), std::vector<std::string>{
                                 "E-mail do contabilista não informado. O e-mail do contabilista é obrigatório."});
}

struct CasoSemContabilista {
    int filial;
    const char* mensagem;
};

TEST_F(Abertura, ContabilistaNaoLocalizadoNaoEscreve0100) {
    const CasoSemContabilista casos[] = {
        {3, "Contabilista com código \"99\" não localizado."},
        {4, "Contabilista com código \"\" não localizado."},  // the establishment names none
    };
    for (const auto& caso : casos) {
        dm_->cdsParams.FILIAL = caso.filial;
        NovaGeracao();
        GerarAbertura0(*dm_, Run());
        EXPECT_TRUE(Linhas("0100").empty()) << caso.filial;
        EXPECT_EQ(Erros("0100"), std::vector<std::string>{caso.mensagem});
        // The rest of the opening goes on.
        EXPECT_EQ(Linhas("0110").size(), 1u);
        EXPECT_EQ(Linhas("0140").size(), 1u);
    }
}

TEST_F(Abertura, Reg0140UmaVezPorCodigoMesmoComDigitosEmComum) {
    NovaGeracao();
    GerarAbertura0(*dm_, Run());
    // 1001 before 100 and 10: each code is a whole entry of the list, not a
    // piece of a longer one. Written while another establishment's document is
    // being written, each 0140 goes under its own establishment and leaves the
    // writer's establishment current.
    {
        const TExecucao::TEscopoFilial documento(Run(), 2);
        for (int cod : {1001, 100, 10}) {
            GerarReg0140(*dm_, Run(), cod);
            EXPECT_EQ(Run().filialAtual(), 2) << cod;
        }
        EXPECT_EQ(Run().filiaisEmitidas, "-001-1001-100-010");

        // Repeats write nothing.
        for (int cod : {1, 1001, 100, 10}) {
            GerarReg0140(*dm_, Run(), cod);
            EXPECT_EQ(Run().filialAtual(), 2) << cod;
        }
        EXPECT_EQ(Run().filiaisEmitidas, "-001-1001-100-010");
    }
    EXPECT_EQ(Run().filialAtual(), 0);

    // File order: by the branch number of each establishment's CNPJ.
    EXPECT_EQ(Linhas("0140"),
              (std::vector<std::string>{
                  "|0140|11222333000181|Tecelagem São João Ltda|11222333000181|SP|110042490114|3550308|98765||",
                  "|0140|11222333001099|Filial Dez|11222333001099|SP|110042490114|3550308|98765||",
                  "|0140|11222333010099|Filial Cem|11222333010099|SP|110042490114|3550308|98765||",
                  "|0140|11222333100199|Filial Mil e Um|11222333100199|SP|110042490114|3550308|98765||"}));
}

TEST_F(Abertura, Reg0140DeFilialDesconhecidaNaoEscreveNemMudaAFilialAtual) {
    NovaGeracao();
    GerarAbertura0(*dm_, Run());
    GerarReg0140(*dm_, Run(), 55);
    EXPECT_EQ(Run().filialAtual(), 0);
    EXPECT_EQ(Run().filiaisEmitidas, "-001-055");
    EXPECT_EQ(Linhas("0140").size(), 1u);
    EXPECT_TRUE(dm_->cdsErros.empty());
}

TEST_F(Abertura, SemFilialDeclaradaNaoHa0140) {
    dm_->cdsParams.FILIAL = 0;
    NovaGeracao();
    GerarAbertura0(*dm_, Run());
    EXPECT_TRUE(Linhas("0140").empty());
    EXPECT_EQ(Run().filiaisEmitidas, "");
}

TEST_F(Abertura, NovaGeracaoEmiteO0140DeNovo) {
    NovaGeracao();
    GerarAbertura0(*dm_, Run());
    GerarReg0140(*dm_, Run(), 2);
    NovaGeracao();
    GerarAbertura0(*dm_, Run());
    GerarReg0140(*dm_, Run(), 2);
    EXPECT_EQ(Linhas("0140").size(), 2u);
}

TEST_F(Abertura, Reg0145ArredondaOsValoresAMeioParaLongeDoZero) {
    dm_->cdsParams.INCID_TRIB_PREV = "2";
    NovaGeracao();
    GerarAbertura0(*dm_, Run());
    NaFilial(1);  // as Block P writes it, under the declared establishment
    // Ten-thousandths: 1,2350 -> 1,24; 0,0049 -> 0,00; -1,2350 -> -1,24.
    GerarReg0145(Run(), "", TValor::DezMilesimos(12350), TValor::DezMilesimos(49), TValor::DezMilesimos(-12350));
    GerarReg0145(Run(), "obs", TValor::DezMilesimos(1234567891), TValor::DezMilesimos(5000), TValor{});
    EXPECT_EQ(Linhas("0145"),
              (std::vector<std::string>{"|0145|2|1,24|0,00|-1,24||", "|0145|2|123456,79|0,50|0,00|obs|"}));
    // It belongs to the establishment's group, right after its 0140.
    const auto codigos = Codigos();
    EXPECT_EQ(std::vector<std::string>(codigos.begin() + 4, codigos.begin() + 7),
              (std::vector<std::string>{"0140", "0145", "0145"}));
}

// An amending filing names the receipt of the filing it amends; an original
// one leaves the field empty whatever the record holds.
TEST_F(Abertura, ReciboAnteriorSoNaRetificadora) {
    const std::string recibo = "12.34.56.78.90.12.34.56.78.90.12.34.56.78";
    dm_->cdsParams.NUM_REC_ANTERIOR = recibo;
    for (const char* tipo : {"0", "1"}) {
        dm_->cdsParams.TIPO_ESCRITURACAO = tipo;
        NovaGeracao();
        GerarAbertura0(*dm_, Run());
        EXPECT_EQ(Linhas("0000").at(0).substr(0, 14 + (*tipo == '1' ? recibo.size() : 0)),
                  std::string("|0000|006|") + tipo + "||" + (*tipo == '1' ? recibo : "") + "|")
            << tipo;
    }
}

// The record edited while a run goes on (the window stays open, the command
// line reads another option) reaches none of that run's lines: the run writes
// from the copy it took when it started. The next run takes the edit.
TEST_F(Abertura, ParametrosAlteradosDuranteAGeracaoNaoChegamAsSuasLinhas) {
    dm_->cdsParams.APROP_CRED = "2";
    NovaGeracao();
    GerarAbertura0(*dm_, Run());
    const std::vector<std::string> original = Linhas();
    ASSERT_EQ(Codigos(), (std::vector<std::string>{"0000", "0001", "0100", "0110", "0111", "0140"}));

    NovaGeracao();
    TParametros& p = dm_->cdsParams;
    p.FILIAL = 2;
    p.DATA_INI = FazerDia(2012, 1, 1);
    p.DATA_FIM = FazerDia(2012, 1, 31);
    p.TIPO_ESCRITURACAO = "1";
    p.NUM_REC_ANTERIOR = "12.34.56.78.90.12.34.56.78.90.12.34.56.78";
    p.INCID_TRIB = "2";
    p.IND_REG_CUM = "1";
    p.APROP_CRED = "1";
    p.TIPO_CONTRIB = "2";
    GerarAbertura0(*dm_, Run());
    EXPECT_EQ(Linhas(), original);
    EXPECT_EQ(Run().filiaisEmitidas, "-001");

    NovaGeracao();
    GerarAbertura0(*dm_, Run());
    EXPECT_EQ(Codigos(), (std::vector<std::string>{"0000", "0001", "0100", "0110", "0140"}));
    const std::string inicio0000 =
        "|0000|002|1||12.34.56.78.90.12.34.56.78.90.12.34.56.78|01012012|31012012|Filial Dois|";
    EXPECT_EQ(Linhas("0000").at(0).substr(0, inicio0000.size()), inicio0000);
    EXPECT_EQ(Linhas("0140").at(0).substr(0, 21), "|0140|11222333000262|");
}

// What the validation program would refuse in 0000 and 0140 is in the
// report, naming the register, the field and the establishment.
TEST_F(Abertura, IdentificacaoDaFilialConferida) {
    banco_.executar(
        "update FILIAL set NOME_FI = '   ', CGC_FI = '11222333000182', UF_FI = 'XX', CODMUNICIPIO_FI = '' "
        "where COD_FI = 1;");
    banco_.executar("update CONTABILISTA set NOME_CT = '  ' where ID_CT = 7;");
    dm_->AbrirFiliais();
    NovaGeracao();
    GerarAbertura0(*dm_, Run());
    EXPECT_EQ(Linhas("0000").at(0), "|0000|006|0|||01032024|31032024||11222333000182|XX|||00|0|");
    // The list keeps its entries sorted by register and message.
    const std::vector<std::string> esperados = {
        "Filial 1: campo CNPJ \"11222333000182\" tem dígitos verificadores errados.",
        "Filial 1: campo COD_MUN (código do município) não informado.",
        "Filial 1: campo NOME (razão social) não informado.",
        "Filial 1: campo UF \"XX\" não é a sigla de um estado.",
    };
    EXPECT_EQ(Erros("0000"), esperados);
    EXPECT_EQ(Erros("0140"), esperados);
    EXPECT_EQ(Erros("0100"), (std::vector<std::string>{"Contabilista com código \"7\": nome não informado."}));
}

TEST_F(Abertura, FilialQueNaoEAMatrizEAvisada) {
    dm_->cdsParams.FILIAL = 2;
    NovaGeracao();
    GerarAbertura0(*dm_, Run());
    EXPECT_EQ(Erros("0000"),
              (std::vector<std::string>{
                  "Filial 2: o estabelecimento declarado é a filial 0002 do CNPJ 11.222.333/0002-62, não "
                  "a matriz; a escrituração é apresentada pelo CNPJ da matriz (11.222.333/0001-81)."}));
}

}  // namespace
}  // namespace sped::test
