#pragma once
// A small company for the freight, utility and telecom documents: two
// establishments (and a third that shares the first one's CNPJ), a carrier,
// an electricity company and a telephone company, the document types of
// their models, the PIS/COFINS situations and three CFOP accounts. A test
// builds its documents as the entry walk reads them and hands them to the
// builders; the run's lines are read back in file order.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "BancoTeste.h"
#include "GeracaoTeste.h"
#include "app/DPrinc.h"
#include "app/Execucao.h"
#include "app/Geracao.h"
#include "app/Inicializacao.h"
#include "block0/Bloco0.h"
#include "blockc/BlocoC.h"
#include "blockc/DocumentoEntrada.h"
#include "blockm/Acumuladores.h"
#include "db/LeituraValores.h"
#include "documents/Documentos.h"

namespace sped::test {

inline const db::Value NULO{};

inline TValor V(const char* texto) { return *TValor::Ler(texto); }

inline void CriarEmpresaDocumentos(BancoTeste& banco) {
    db::Connection& con = banco.conexao();
    auto filial = [&](int cod, const char* nome, const char* cnpj) {
        Inserir(con, "FILIAL",
                {{"COD_FI", std::int64_t{cod}},
                 {"NOME_FI", std::string(nome)},
                 {"CGC_FI", std::string(cnpj)},
                 {"INSC_FI", std::string("110042490114")},
                 {"UF_FI", std::string("SP")},
                 {"CODMUNICIPIO_FI", std::string("3550308")},
                 {"ID_CONTABILISTA_FI", std::int64_t{7}}});
    };
    filial(1, "Tecelagem São João Ltda", "11222333000181");
    filial(2, "Filial Campinas", "11222333000262");
    filial(3, "Depósito Matriz", "11222333000181");
    Inserir(con, "CONTABILISTA",
            {{"ID_CT", std::int64_t{7}},
             {"NOME_CT", std::string("Maria Contadora")},
             {"CPF_CT", std::string("11144477735")},
             {"CRC_CT", std::string("SP123456")},
             {"COD_MUNICIPIO_CT", std::string("3550308")}});
    Inserir(con, "PAIS", {{"COD_PA", std::string("030")}, {"COD_BACEN_PA", std::string("1058")}});
    auto fornecedor = [&](int cod, const char* nome, const char* cnpj) {
        Inserir(con, "FORNECEDOR",
                {{"CODIGO", std::int64_t{cod}},
                 {"NOME", std::string(nome)},
                 {"CNPJ_FO", std::string(cnpj)},
                 {"INSCRESTADUAL", std::string("ISENTO")},
                 {"PAIS_FO", std::string("030")},
                 {"CODMUNICIPIO_FO", std::string("3550308")},
                 {"RUA", std::string("Rua B")},
                 {"UF", std::string("SP")}});
    };
    fornecedor(501, "Transportes Rápidos Ltda", "22333444000155");
    fornecedor(502, "Companhia de Energia", "33444555000166");
    fornecedor(503, "Telefonia Brasil SA", "44555666000177");
    auto tipo = [&](const char* cod, const char* modelo) {
        Inserir(con, "TIPO_DOCTO_FISCAL", {{"COD_TD", std::string(cod)}, {"MODELO_DOC_TD", std::string(modelo)}});
    };
    tipo("CTE", "57");
    tipo("CTRC", "08");
    tipo("NFEE", "06");
    tipo("AGUA", "29");
    tipo("NFSC", "21");
    tipo("NFTC", "22");
    tipo("NFE", "55");
    auto cst = [&](const char* cod, const char* direito) {
        Inserir(con, "CST_PIS_COFINS",
                {{"CST_PF", std::string(cod)}, {"DIREITO_CRED_PF", direito ? db::Value{std::string(direito)} : NULO}});
    };
    cst("50", "S");
    cst("56", nullptr);
    cst("70", "N");
    cst("98", "N");
    auto cfop = [&](const char* cod, const char* conta) {
        Inserir(con, "CFOP",
                {{"FILIAL_CF", std::int64_t{1}},
                 {"CFOP_CF", std::string(cod)},
                 {"CODCONTAB_SPED_CF", conta ? db::Value{std::string(conta)} : NULO}});
    };
    cfop("1353", "3101");
    cfop("1253", "3102");
    cfop("1303", "3103");
    auto conta = [&](const char* cod, const char* desc) {
        Inserir(con, "CONTACONTABIL",
                {{"COD_CC", std::string(cod)},
                 {"DESC_CC", std::string(desc)},
                 {"AS_CC", std::string("A")},
                 {"COD_NATUREZA_CC", std::string("04")},
                 {"NIVEL_CC", std::int64_t{4}}});
    };
    conta("3101", "Fretes sobre compras");
    conta("3102", "Energia elétrica");
    conta("3103", "Telefone e internet");
    conta("4100", "Centro de custo expedição");
}

// A freight document of establishment 1 by the carrier: CT-e with its key.
inline TNotaEntrada Frete(int doc = 101) {
    TNotaEntrada ne;
    ne.FILIAL_NE = 1;
    ne.DOCTO_NE = doc;
    ne.SERIE_NE = "1";
    ne.FORNEC_NE = 501;
    ne.CLIFOR_NE = "F";
    ne.EMISSAO_NE = FazerDataHora(FazerDia(2024, 3, 4));
    ne.ENTRADA_NE = FazerDataHora(FazerDia(2024, 3, 5));
    ne.TPDOC_NE = "CTE";
    ne.SERFISC_NE = "1";
    ne.DOCTO_FISCAL_NE = "1234";
    ne.CHAVE_NFE_NE = "35240322333444000155570010000012341000012346";
    ne.NATOPER_NE = "1353";
    ne.VALOR_NE = V("1000,00");
    ne.VRDESCTO_NE = V("0");
    ne.TPFRETE_NE = "2";
    ne.BICM_NE = V("1000,00");
    ne.VRICM_NE = V("120,00");
    ne.ISENTOICMS_NE = V("0");
    ne.OUTROSICMS_NE = V("0");
    ne.CST_PIS_NE = "50";
    ne.CST_COFINS_NE = "50";
    ne.ALIQ_PIS_NE = V("1,65");
    ne.ALIQ_COFINS_NE = V("7,6");
    ne.VALORPIS_NE = V("16,50");
    ne.VALORCOFINS_NE = V("76,00");
    ne.NAT_BC_CRED_NE = "03";
    ne.FRETE_ENTSAI_NE = "S";
    ne.CNPJ_FILIAL = "11222333000181";
    return ne;
}

// An electricity bill of establishment 1.
inline TNotaEntrada Energia(int doc = 7001) {
    TNotaEntrada ne = Frete(doc);
    ne.FORNEC_NE = 502;
    ne.TPDOC_NE = "NFEE";
    ne.SERFISC_NE = "U";
    ne.DOCTO_FISCAL_NE = "";
    ne.CHAVE_NFE_NE = "";
    ne.NATOPER_NE = "1253";
    ne.VALOR_NE = V("2500,00");
    ne.BICM_NE = V("2500,00");
    ne.VRICM_NE = V("450,00");
    ne.VALORPIS_NE = V("41,25");
    ne.VALORCOFINS_NE = V("190,00");
    ne.NAT_BC_CRED_NE = "04";
    return ne;
}

// A telecom bill of establishment 1.
inline TNotaEntrada Telefone(int doc = 8801) {
    TNotaEntrada ne = Energia(doc);
    ne.FORNEC_NE = 503;
    ne.TPDOC_NE = "NFTC";
    ne.SERFISC_NE = "A";
    ne.NATOPER_NE = "1303";
    ne.VALOR_NE = V("300,00");
    ne.VRDESPESA_NE = V("5,00");
    ne.BICM_NE = V("300,00");
    ne.VRICM_NE = V("75,00");
    ne.ISENTOICMS_NE = V("10,00");
    ne.OUTROSICMS_NE = V("2,50");
    ne.VALORPIS_NE = V("4,95");
    ne.VALORCOFINS_NE = V("22,80");
    ne.NAT_BC_CRED_NE = "13";
    return ne;
}

inline TNotaEntrada NaFilial(TNotaEntrada ne, int filial, const char* cnpj) {
    ne.FILIAL_NE = filial;
    ne.CNPJ_FILIAL = cnpj;
    return ne;
}

class DocumentosTeste : public ::testing::Test {
protected:
    void SetUp() override {
        CriarEmpresaDocumentos(banco_);
        dm_ = DataModuleMarco(banco_);
        RegimeNaoCumulativo(dm_->cdsParams);
        dm_->cdsParams.GERAR_CODCONTAB_D100_D500 = "S";
    }

    // A new run with the parameters as they are now (the previous one ends
    // first); its Block M accumulators are Acum().
    TdmPrinc& NovaGeracao() {
        escopo_.reset();
        run_.reset();
        run_ = PrepararGeracao(*dm_);
        return *dm_;
    }
    TExecucao& Run() { return *run_; }
    const TAcumuladoresM& Acum() { return run_->blocoM; }

    // What the entry walk does before a document's builder: the lines
    // written from here on (until the next document or the run's end) go
    // under the document's establishment, whose 0140 is written once.
    void Estabelecimento(const TNotaEntrada& ne) {
        escopo_.reset();
        escopo_.emplace(*run_, static_cast<int>(ne.FILIAL_NE));
        GerarReg0140(*dm_, *run_, static_cast<int>(ne.FILIAL_NE));
    }
    // The document as the walk's selection finds it in NOTAENT: its key and
    // entry, once.
    void RegistrarEntrada(const TNotaEntrada& ne) {
        if (!registradas_.insert(documentos::ChaveDe(ne)).second) return;
        Inserir(banco_.conexao(), "NOTAENT",
                {{"FILIAL_NE", ne.FILIAL_NE},
                 {"FORNEC_NE", ne.FORNEC_NE},
                 {"DOCTO_NE", ne.DOCTO_NE},
                 {"SERIE_NE", ne.SERIE_NE},
                 {"ENTRADA_NE", ne.ENTRADA_NE ? db::Value{*ne.ENTRADA_NE} : NULO}});
    }
    // What the period's freight documents have in other tables, as the run reads it.
    documentos::TDadosFretes DadosFretes() { return documentos::LerDadosFretes(*dm_, run_->parametros, run_->periodo); }
    void Transporte(const TNotaEntrada& ne) {
        Estabelecimento(ne);
        RegistrarEntrada(ne);
        GerarDocumentoTransporte(*dm_, *run_, ne, DadosFretes());
    }
    void Utilidade(const TNotaEntrada& ne) {
        Estabelecimento(ne);
        GerarDocumentoUtilidade(*dm_, *run_, ne);
    }
    void Telecom(const TNotaEntrada& ne) {
        if (!DocumentoTelecomComCredito(*dm_, ne)) return;
        Estabelecimento(ne);
        GerarDocumentoTelecom(*dm_, *run_, ne);
    }

    // The run's lines in file order; only those of the given codes when given.
    std::vector<std::string> Linhas(const std::vector<std::string>& codigos = {}) {
        std::vector<std::string> linhas;
        for (LinhaGravada& l : LinhasGravadas(*dm_))
            if (codigos.empty() || std::find(codigos.begin(), codigos.end(), l.codigo) != codigos.end())
                linhas.push_back(std::move(l.conteudo));
        return linhas;
    }
    std::string Linha(const std::string& codigo) {
        auto l = Linhas({codigo});
        return l.size() == 1 ? l[0] : "(" + std::to_string(l.size()) + " linhas " + codigo + ")";
    }

    std::vector<std::string> Erros(const std::string& reg) const { return ErrosDoRegistro(*dm_, reg); }

    BancoTeste banco_;
    std::unique_ptr<TdmPrinc> dm_;
    std::unique_ptr<TExecucao> run_;  // declared after dm_: it ends first
    // The establishment of the document being written; declared after run_: it ends first.
    std::optional<TExecucao::TEscopoFilial> escopo_;
    std::set<documentos::ChaveDocumentoEntrada> registradas_;
};

// The fields of a register line ("|A|B|" gives A, B).
inline std::vector<std::string> Campos(const std::string& linha) {
    std::vector<std::string> campos;
    std::size_t inicio = 1;
    for (std::size_t fim; (fim = linha.find('|', inicio)) != std::string::npos; inicio = fim + 1)
        campos.push_back(linha.substr(inicio, fim - inicio));
    return campos;
}

}  // namespace sped::test
