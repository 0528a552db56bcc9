// A company whose every text column holds what breaks a pipe-delimited file:
// "|", CR, LF, CR LF, tab, NUL, DEL, the bytes Windows-1252 leaves
// undefined, quotes and SQL. The run must still write a file in which every
// line has its register's field count and Block 9 agrees with the lines, and
// the report must list what the validation program would refuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "Fixture.h"
#include "cli/ComandoGerar.h"
#include "framework/LeiauteEfd.h"
#include "support/Codificacao.h"

namespace sped {
namespace {

// The registers the run writes for this company.
const std::set<std::string, std::less<>> kRegistros = {
    "0000", "0001", "0100", "0110", "0111", "0140", "0990", "A001", "A990", "C001", "C990", "D001", "D990",
    "F001", "F990", "I001", "I990", "M001", "M990", "1001", "1010", "1990", "9001", "9900", "9990", "9999",
};

// Fields of a register in the file's layout, REG included.
std::size_t CamposDoLeiaute(std::string_view cod, int codVer) {
    const TLeiauteEfd& leiaute = TLeiauteEfd::Padrao();
    return leiaute.Registro(leiaute.Indice(cod)).CamposDaVersao(codVer).size();
}

std::string Hostil() {
    std::string h = "|\r\n\t";
    h += '\0';
    h += "\x7F\x81\x8D\x8F\x90\x9D\r'\"; drop table FILIAL; --\na|b\r\nc\xE7\x01";
    return h;
}

// The hostile text starting at `inicio`, `tamanho` bytes long (it repeats).
std::string Trecho(std::size_t inicio, std::size_t tamanho) {
    const std::string h = Hostil();
    std::string r;
    while (r.size() < tamanho) r += h[(inicio + r.size()) % h.size()];
    return r;
}

// Every VARCHAR column of the row gets hostile text cut to its width, each
// column from another point of the text so that short columns get different
// bytes.
void Envenenar(db::Connection& con, const std::string& tabela, const std::string& chave, std::int64_t valorChave) {
    std::vector<std::pair<std::string, std::int64_t>> colunas;
    {
        auto tx = con.begin(true);
        db::Statement st(con,
                         "select trim(RF.RDB$FIELD_NAME), F.RDB$CHARACTER_LENGTH from RDB$RELATION_FIELDS RF "
                         "join RDB$FIELDS F on F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                         "where RF.RDB$RELATION_NAME = :TABELA and F.RDB$FIELD_TYPE = 37 "
                         "order by RF.RDB$FIELD_POSITION");
        auto c = st.set("TABELA", tabela).open(tx);
        while (c.next()) colunas.emplace_back(c.getString(0), c.getInt(1));
    }
    ASSERT_FALSE(colunas.empty()) << tabela;
    std::size_t inicio = 0;
    for (const auto& [coluna, largura] : colunas) {
        auto tx = con.begin();
        // Column names come from the catalogue; the value is bound.
        db::Statement up(con, "update " + tabela + " set " + coluna + " = :V where " + chave + " = :K");
        up.set("V", Trecho(inicio, static_cast<std::size_t>(largura))).set("K", valorChave).execute(tx);
        tx.commit();
        inicio += 3;
    }
}

TEST(GeracaoHostil, ArquivoIntegroEProblemasNoRelatorio) {
    test::BancoTeste banco;
    test::CriarEmpresaMinima(banco);
    Envenenar(banco.conexao(), "FILIAL", "COD_FI", 1);
    Envenenar(banco.conexao(), "CONTABILISTA", "ID_CT", 7);
    banco.fechar();
    const auto saida = banco.pasta() / "saida";
    const std::string hostilUtf8 = Cp1252ParaUtf8(
        "a|b\r\nc\td\x01"
        "e'\"; drop table FILIAL; --");
    std::ostringstream out, err;
    cli::ComandoGerar comando(out, err, false);
    const int status = comando.execute({"--database",   banco.arquivo().string(),
                                        "--filial",     "1",
                                        "--periodo",    "2024-03",
                                        "--saida",      saida.string(),
                                        "--parametros", (banco.pasta() / "p.json").string(),
                                        "--set",        "INCID_TRIB=1",
                                        "--set",        "APROP_CRED=1",
                                        "--set",        "IND_REG_CUM=9",
                                        "--set",        "GERAR_REG_1010=S",
                                        "--set",        "NUM_PROCESSO_REG_1010=" + hostilUtf8,
                                        "--set",        "IDENTIF_SECAO_JUD_REG_1010=" + hostilUtf8,
                                        "--set",        "DESC_DESCICAO_JUD_REG_1010=" + hostilUtf8});
    ASSERT_EQ(status, cli::SAIDA_COM_ERROS) << err.str();

    const std::string texto = test::LerArquivo(saida / "SPED_EFD_2024_03.TXT");
    for (unsigned char proibido : {0x00, 0x7F, 0x81, 0x8D, 0x8F, 0x90, 0x9D, 0x09, 0x01})
        EXPECT_EQ(texto.find(static_cast<char>(proibido)), std::string::npos) << int(proibido);
    // Lines: split on CR LF only; no CR or LF may be left inside one.
    std::vector<std::string> linhas;
    for (std::size_t inicio = 0; inicio < texto.size();) {
        const auto fim = texto.find("\r\n", inicio);
        ASSERT_NE(fim, std::string::npos);
        linhas.push_back(texto.substr(inicio, fim - inicio));
        inicio = fim + 2;
    }
    std::map<std::string, int> porCodigo;
    std::map<char, int> porBloco;
    for (const auto& l : linhas) {
        EXPECT_EQ(l.find_first_of("\r\n"), std::string::npos) << l;
        ASSERT_GE(l.size(), 6u) << l;
        ASSERT_TRUE(l.front() == '|' && l.back() == '|') << l;
        const std::string cod = l.substr(1, 4);
        ASSERT_TRUE(kRegistros.contains(cod)) << "registro inesperado: " << l;
        EXPECT_EQ(static_cast<std::size_t>(std::count(l.begin(), l.end(), '|')),
                  CamposDoLeiaute(cod, TLeiauteEfd::Padrao().VersaoDoPeriodo(FazerDia(2024, 3, 31))) + 1)
            << l;
        ++porCodigo[cod];
        ++porBloco[cod[0]];
    }
    ASSERT_EQ(porCodigo["0000"], 1);
    ASSERT_EQ(porCodigo["1010"], 1);
    // Block 9 and the closing registers agree with the lines.
    for (const auto& l : linhas) {
        const std::string cod = l.substr(1, 4);
        const std::string valor = l.substr(6, l.find('|', 6) - 6);
        if (cod == "9900") {
            const std::string contado = l.substr(6 + valor.size() + 1, l.size() - valor.size() - 8);
            EXPECT_EQ(std::stoi(contado), porCodigo[valor]) << l;
        } else if (cod.ends_with("990") && cod != "9990") {
            EXPECT_EQ(std::stoi(valor), porBloco[cod[0]]) << l;
        }
    }
    EXPECT_EQ(linhas.back(), "|9999|" + std::to_string(linhas.size()) + "|");

    // Every problem the run can see is in the report.
    const std::string relatorio = test::LerArquivo(saida / "SPED_EFD_2024_03_erros.txt");
    for (const char* esperado : {"0000-Filial 1: campo CNPJ", "0000-Filial 1: campo UF", "0000-Filial 1: campo COD_MUN",
                                 "0140-Filial 1: campo CNPJ", "0140-Filial 1: campo UF"})
        EXPECT_NE(relatorio.find(Cp1252ParaUtf8(esperado)), std::string::npos) << esperado << "\n" << relatorio;
}

}  // namespace
}  // namespace sped
