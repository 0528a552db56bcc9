#include <optional>

#include <fmt/format.h>

#include "app/DPrinc.h"
#include "app/Execucao.h"
#include "block0/Bloco0.h"
#include "block0/EstadoParticipantes.h"
#include "db/LeituraValores.h"
#include "framework/Formatacao.h"

namespace sped {
namespace {

// Where each kind of counterpart is kept and which columns make its 0150.
struct TFonteParticipante {
    const char* tabela;
    const char* sql;
    const char* nome;
    const char* pais;
    const char* documento;
    const char* ie;
    const char* municipio;
    const char* suframa;  // nullptr: written empty
    const char* rua;
    const char* numero;
    const char* complemento;
    const char* bairro;
};

const TFonteParticipante CLIENTE{
    .tabela = "CLIENTE",
    .sql =
        "select COD_CL, NOME_CL, CGC_CL, INSC_CL, INSCSUF_CL, PAIS_CL, CODMUNICIPIO_CL, RUA_CL, ENDER_NUMERO_CL,\n"
        "       ENDER_COMPL_CL, BAIRRO_CL, CIDADE_CL, UF_CL as UF, IND_INSCEST_CL\n"
        "from CLIENTE\n"
        "where COD_CL=:COD",
    .nome = "NOME_CL",
    .pais = "PAIS_CL",
    .documento = "CGC_CL",
    .ie = "INSC_CL",
    .municipio = "CODMUNICIPIO_CL",
    .suframa = "INSCSUF_CL",
    .rua = "RUA_CL",
    .numero = "ENDER_NUMERO_CL",
    .complemento = "ENDER_COMPL_CL",
    .bairro = "BAIRRO_CL"};

const TFonteParticipante FORNECEDOR{
    .tabela = "FORNECEDOR",
    .sql =
        "select CODIGO, NOME, CNPJ_FO, INSCRESTADUAL, PAIS_FO, CODMUNICIPIO_FO, RUA, ENDER_NUMERO_FO,\n"
        "       ENDER_COMPL_FO, BAIRRO, UF\n"
        "from FORNECEDOR\n"
        "where CODIGO=:COD",
    .nome = "NOME",
    .pais = "PAIS_FO",
    .documento = "CNPJ_FO",
    .ie = "INSCRESTADUAL",
    .municipio = "CODMUNICIPIO_FO",
    .suframa = nullptr,
    .rua = "RUA",
    .numero = "ENDER_NUMERO_FO",
    .complemento = "ENDER_COMPL_FO",
    .bairro = "BAIRRO"};

const TFonteParticipante REPRESENTANTE{
    .tabela = "REPRESENTANTE",
    .sql =
        "select COD_RE, NOME_RE, CNPJ_RE, INSC_RE, PAIS_RE, CODMUNICIPIO_RE, RUA_RE, ENDER_NUMERO_RE,\n"
        "       ENDER_COMPL_RE, BAIRRO_RE, UF_RE as UF\n"
        "from REPRESENTANTE\n"
        "where COD_RE=:COD",
    .nome = "NOME_RE",
    .pais = "PAIS_RE",
    .documento = "CNPJ_RE",
    .ie = "INSC_RE",
    .municipio = "CODMUNICIPIO_RE",
    .suframa = nullptr,
    .rua = "RUA_RE",
    .numero = "ENDER_NUMERO_RE",
    .complemento = "ENDER_COMPL_RE",
    .bairro = "BAIRRO_RE"};

const TFonteParticipante TERCEIRIZADO{
    .tabela = "TERCEIRIZADO",
    .sql =
        "select COD_BA, NOME_BA, CNPJ_BA, INSC_BA, PAIS_BA, CODMUNICIPIO_BA, RUA_BA, ENDER_NUMERO_BA,\n"
        "       ENDER_COMPL_BA, BAIRRO_BA, UF_BA as UF\n"
        "from TERCEIRIZADO\n"
        "where COD_BA=:COD",
    .nome = "NOME_BA",
    .pais = "PAIS_BA",
    .documento = "CNPJ_BA",
    .ie = "INSC_BA",
    .municipio = "CODMUNICIPIO_BA",
    .suframa = nullptr,
    .rua = "RUA_BA",
    .numero = "ENDER_NUMERO_BA",
    .complemento = "ENDER_COMPL_BA",
    .bairro = "BAIRRO_BA"};

const TFonteParticipante* Fonte(const std::string& cliForRep) {
    if (cliForRep == "C") return &CLIENTE;
    if (cliForRep == "F") return &FORNECEDOR;
    if (cliForRep == "R") return &REPRESENTANTE;
    if (cliForRep == "T") return &TERCEIRIZADO;
    return nullptr;
}

// "C" and 123 give C000123.
std::string CodigoParticipante(const std::string& cliForRep, std::int64_t codigo) {
    const std::string digitos = std::to_string(codigo < 0 ? -codigo : codigo);
    const std::string zeros(digitos.size() < 6 ? 6 - digitos.size() : 0, '0');
    return cliForRep + (codigo < 0 ? "-" : "") + zeros + digitos;
}

// The central-bank code of an ERP country code; a code the country table
// does not know is written as it is.
std::string PaisBacen(const TdmPrinc& dm, const std::string& codPais) {
    const TPais* pais = dm.caches.Pais(codPais);
    return pais ? pais->COD_BACEN_PA : codPais;
}

// A customer without a municipality code is looked up by city and state.
std::string MunicipioCliente(TdmPrinc& dm, const db::Cursor& c) {
    std::string municipio = Aparar(Texto(c, "CODMUNICIPIO_CL"));
    if (!municipio.empty()) return municipio;
    db::Statement& sqlCidade = dm.Consulta(
        "select COD_MUNICIPIO_IBGE_CI\n"
        "from CIDADE\n"
        "where NOME_CI=:CIDADE\n"
        "and UF_CI=:UF");
    sqlCidade.set("CIDADE", Texto(c, "CIDADE_CL")).set("UF", Texto(c, "UF"));
    db::Cursor cidade = sqlCidade.open(dm.Leitura());
    return cidade.next() ? Texto(cidade, "COD_MUNICIPIO_IBGE_CI") : std::string();
}

// What 0150 says of a participant, before the code rules of the installation.
struct TCadastro0150 {
    std::string nome, pais, cnpj, cpf, ie, municipio, suframa, rua, numero, complemento, bairro;
};

// The counterpart's row; none when there is none.
std::optional<TCadastro0150> LerCadastro(TdmPrinc& dm, const std::string& cliForRep, const TFonteParticipante& fonte,
                                         std::int64_t codigo, const std::string& codPart) {
    db::Statement& sql = dm.Consulta(fonte.sql);
    sql.set("COD", codigo);
    db::Cursor c = sql.open(dm.Leitura());
    if (!c.next()) return std::nullopt;

    // Numbers are stored with or without punctuation: the digits decide,
    // 14 for a CNPJ, 11 for a CPF.
    const std::string armazenado = Texto(c, fonte.documento);
    const std::string documento = SomenteNumeros(armazenado);
    const bool cnpj = documento.size() == 14;
    const bool cpf = documento.size() == 11;

    TCadastro0150 cad;
    cad.nome = Texto(c, fonte.nome);
    cad.pais = PaisBacen(dm, Texto(c, fonte.pais));
    if (cnpj) cad.cnpj = documento;
    if (cpf) cad.cpf = documento;
    // A foreign participant's number is no CNPJ or CPF and is not checked.
    if (!documento.empty() && !cnpj && !cpf && cad.pais == "1058")
        dm.AdicionarErro("0150", fmt::format("Participante {} (tabela {}, código {}): CNPJ/CPF \"{}\" não tem 14 nem "
                                             "11 dígitos; o participante foi escrito sem ele.",
                                             codPart, fonte.tabela, codigo, armazenado));
    cad.ie = Texto(c, fonte.ie);
    cad.municipio = cliForRep == "C" ? MunicipioCliente(dm, c) : Texto(c, fonte.municipio);
    if (fonte.suframa) cad.suframa = Texto(c, fonte.suframa);
    cad.rua = Texto(c, fonte.rua);
    cad.numero = Texto(c, fonte.numero);
    cad.complemento = Texto(c, fonte.complemento);
    cad.bairro = Texto(c, fonte.bairro);
    return cad;
}

// The company itself: the declared establishment, whose country is Brazil.
TCadastro0150 LerEmpresa(const TdmPrinc& dm, const TParametros& params) {
    const TFilial* declarada = dm.cdsFil.Localizar(params.FILIAL);
    const TFilial fil = declarada ? *declarada : TFilial{};
    TCadastro0150 cad;
    cad.nome = fil.NOME_FI;
    cad.pais = PaisBacen(dm, "030");
    cad.cnpj = SomenteNumeros(fil.CGC_FI);
    cad.ie = fil.INSC_FI;
    cad.municipio = fil.CODMUNICIPIO_FI;
    cad.rua = fil.RUA_FI;
    cad.numero = fil.NUMERO_FI;
    cad.complemento = fil.COMPLEMENTO_FI;
    cad.bairro = fil.BAI_FI;
    return cad;
}

// A foreign participant has neither a Brazilian CNPJ nor a state
// registration; "ISENTO" (exempt) is not a registration either.
void LimparDocumentos(TCadastro0150& cad) {
    if (cad.pais != "1058") {
        cad.ie.clear();
        cad.cnpj.clear();
    }
    if (cad.ie == "ISENTO") cad.ie.clear();
}

// Whether the installation identifies participants by their CNPJ or CPF in
// this period, so that the same company keeps one code whatever its kind.
bool CodigoPeloDocumento(const TdmPrinc& dm, const TParametros& params) {
    const std::string& instalacao = dm.instalacao.codContabilidade;
    const Dia inicio = params.DATA_INI;
    return instalacao == "TREVANI" || (instalacao == "QUARDELO" && inicio >= FazerDia(2016, 10, 1)) ||
           (instalacao == "VIRSO" && inicio >= FazerDia(2017, 9, 1));
}

// The participant's code by its CNPJ or CPF, where the installation asks for it.
void AplicarCodigoInstalacao(const TdmPrinc& dm, const TParametros& params, const TCadastro0150& cad,
                             std::string& codPart) {
    const std::string& instalacao = dm.instalacao.codContabilidade;
    const Dia inicio = params.DATA_INI;
    const std::string& cnpj = cad.cnpj;
    const std::string& cpf = cad.cpf;
    if (instalacao == "TREVANI" && inicio < FazerDia(2012, 1, 1)) {
        // Before 2012 the code had ten characters: the CNPJ root and the
        // last two digits of the branch number.
        if (!cnpj.empty() && cnpj.size() < 14)
            codPart = cnpj.substr(0, 10);
        else if (!cnpj.empty())
            codPart = cnpj.substr(0, 8) + cnpj.substr(10, 2);
        else if (!cpf.empty())
            codPart = cpf.substr(0, 10);
    } else if (CodigoPeloDocumento(dm, params)) {
        if (!cnpj.empty())
            codPart = cnpj;
        else if (!cpf.empty())
            codPart = cpf;
    }
}

TParticipanteResolvido Resolver(TdmPrinc& dm, const TExecucao& run, const std::string& cliForRep, std::int64_t codigo) {
    TParticipanteResolvido p;
    p.codPart = CodigoParticipante(cliForRep, codigo);
    std::optional<TCadastro0150> cad;
    if (const TFonteParticipante* fonte = Fonte(cliForRep)) {
        cad = LerCadastro(dm, cliForRep, *fonte, codigo, p.codPart);
        if (!cad) p.tabelaNaoLocalizado = fonte->tabela;
    } else if (cliForRep == "P") {
        cad = LerEmpresa(dm, run.parametros);
    }
    p.codigoPeloDocumento = CodigoPeloDocumento(dm, run.parametros);
    // Without a row the register stays empty: it is reported, never stored.
    if (!cad) return p;
    LimparDocumentos(*cad);
    AplicarCodigoInstalacao(dm, run.parametros, *cad, p.codPart);
    TNovoRegistro reg = NovoRegistro(run, "0150");
    reg.TextoInteiro("COD_PART", p.codPart)
        .Texto("NOME", cad->nome)
        .TextoInteiro("COD_PAIS", cad->pais)
        .TextoInteiro("CNPJ", cad->cnpj)
        .TextoInteiro("CPF", cad->cpf)
        .TextoInteiro("IE", cad->ie)
        .TextoInteiro("COD_MUN", cad->municipio)
        .TextoInteiro("SUFRAMA", cad->suframa)
        .Texto("END", cad->rua)
        .Texto("NUM", cad->numero)
        .Texto("COMPL", cad->complemento)
        .Texto("BAIRRO", cad->bairro);
    p.reg = std::move(reg).Tomar();
    return p;
}

}  // namespace

std::string GerarReg0150(TdmPrinc& dm, TExecucao& run, const std::string& cliForRep, std::int64_t codigo,
                         const std::string& origem) {
    TEstadoParticipantes& estado = run.participantes;
    TParticipanteResolvido* p = estado.Localizar(cliForRep, codigo);
    if (!p) p = &estado.Guardar(cliForRep, codigo, Resolver(dm, run, cliForRep, codigo));

    // The messages name the document, so a participant that is missing is
    // reported for every document that needs it.
    if (!p->tabelaNaoLocalizado.empty())
        dm.AdicionarErro("0150", fmt::format("Registro não localizado para o código \"{}\" na tabela {}. Origem = {}",
                                             codigo, p->tabelaNaoLocalizado, origem));
    if (p->reg.size() == 0) {
        if (!p->codigoPeloDocumento)
            dm.AdicionarErro("0150", fmt::format("Tamanho do registro 0150 inválido para o codigo \"{}\". Origem = {}",
                                                 p->codPart, origem));
    } else if (const int filial = run.filialAtual(); !p->GravadoEm(filial)) {
        run.Gravar(p->reg);
        p->filiais.push_back(filial);
    }
    return p->codPart;
}

std::string DocumentoParticipante(TExecucao& run, const std::string& cliForRep, std::int64_t codigo) {
    const TParticipanteResolvido* p = run.participantes.Localizar(cliForRep, codigo);
    if (!p) return {};
    std::string cnpj = LerValor(p->reg, "CNPJ");
    return cnpj.empty() ? LerValor(p->reg, "CPF") : cnpj;
}

}  // namespace sped
