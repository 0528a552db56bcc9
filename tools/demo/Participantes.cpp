/*
 * Creates the demo company's branches and participants: the accountant, customers, suppliers of
 * several kinds, representatives and outsourced workshops. Each routine writes rows through
 * Insercao or InserirLinhas and appends a ParticipanteDemo or FilialDemo to ctx_.empresa, whose
 * lists the other generators read. gerarFiliais is called on its own, and gerar runs the rest in a
 * fixed order. All values come from ctx_.rnd, so the order and number of draws fix the data
 * produced from a seed.
 */
#include "Participantes.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "Documentos.h"
#include "TabelasReferencia.h"
#include "Valores.h"

namespace sped::demo {

namespace {

// Street and district names drawn for every address.
constexpr std::string_view kRuas[] = {
    "Rua Voluntários da Pátria",
    "Avenida Brasil",
    "Rua XV de Novembro",
    "Rua Sete de Setembro",
    "Avenida Presidente Vargas",
    "Rua Tiradentes",
    "Rua Marechal Deodoro",
    "Avenida São João",
    "Rua Conceição",
    "Avenida Getúlio Vargas",
};
constexpr std::string_view kBairros[] = {
    "Centro", "Jardim América", "Vila Nova", "São Benedito", "Distrito Industrial", "Boa Vista", "Jardim Paulistano"};
constexpr std::string_view kPrefixos[] = {"Comercial",     "Magazine", "Loja", "Sapataria",
                                          "Distribuidora", "Boutique", "Casa", "Calçados"};
constexpr std::string_view kNomes[] = {"Passo Certo", "Pé de Ouro",  "São Jorge", "Estrela",  "Conceição",
                                       "Bom Preço",   "Três Irmãos", "Ipê",       "Girassol", "Coração de Maria",
                                       "Andrade",     "Peçanha",     "Avenida",   "Real",     "União"};
constexpr std::string_view kSufixos[] = {" Ltda", " Eireli", " S.A.", " ME", " Ltda - EPP"};
constexpr std::string_view kPessoas[] = {"José da Silva",      "Maria Aparecida Souza",  "João Gonçalves",
                                         "Ana Lúcia Ferreira", "Antônio Carlos Pereira", "Sebastião Araújo",
                                         "Márcia Conceição",   "Luís Fernando Brandão"};

struct Estrangeiro {
    std::string_view nome;
    std::string_view pais;
};
// The first five customer codes are these foreign customers, with their country codes as given.
constexpr Estrangeiro kClientesExterior[] = {
    {"Zapatería El Paso S.A.", "001"},   {"Shoe Corner LLC", "002"}, {"Schuhhaus Müller GmbH", "003"},
    {"Calzados del Este S.R.L.", "004"}, {"Tienda Asunción", "005"},
};
// Foreign suppliers, filed as importers; two of them share country "007".
constexpr Estrangeiro kFornecedoresExterior[] = {
    {"Dongguan Sole Manufacturing Co. Ltd", "007"},
    {"Conceria Toscana S.p.A.", "008"},
    {"Curtumes do Minho Lda", "009"},
    {"Hebei Leather Trading Co.", "007"},
};

// A company name of three drawn parts (drawn one after the other: the order of
// the draws must not depend on the compiler).
template <class Primeiros>
std::string NomeEmpresa(Aleatorio& rnd, const Primeiros& primeiros) {
    const auto& primeiro = rnd.escolher(primeiros);
    const auto& nome = rnd.escolher(kNomes);
    const auto& sufixo = rnd.escolher(kSufixos);
    return fmt::format("{} {}{}", primeiro, nome, sufixo);
}

}  // namespace

// An eight-digit root with branch 1 when rnd.chance(0.9) holds, else branch 2, handed to
// GerarCnpj.
std::string Participantes::documentoPj() {
    const auto raiz = ctx_.rnd.entre(10000000, 99999999);
    const int filial = ctx_.rnd.chance(0.9) ? 1 : 2;
    return GerarCnpj(fmt::format("{:08}", raiz), filial);
}

// Nine digits, zero-padded: a draw of 1234567 becomes "001234567".
std::string Participantes::documentoPf() { return GerarCpf(fmt::format("{:09}", ctx_.rnd.entre(1000000, 999999999))); }

// A state registration of nine to twelve digits.
std::string Participantes::inscricaoEstadual() { return fmt::format("{}", ctx_.rnd.entre(100000000, 999999999999)); }

// Three fixed branches (SP, MG and RS) with codes 1 to 3, all under one CNPJ root, the branch
// number being the code.
void Participantes::gerarFiliais() {
    auto& emp = ctx_.empresa;
    emp.raizCnpj = "47321658";
    struct Dados {
        std::string_view nome, uf, municipio, ie, forma, rua, bairro, cep;
    };
    const Dados dados[] = {
        {"CALÇADOS AURORA INDÚSTRIA E COMÉRCIO LTDA", "SP", "3516200", "310482915117", "PRODPADTAM",
         "Avenida das Indústrias", "Distrito Industrial", "14406-000"},
        {"CALÇADOS AURORA INDÚSTRIA E COMÉRCIO LTDA - NOVA SERRANA", "MG", "3145208", "0028416730081", "PRODPAD",
         "Rua dos Sapateiros", "Centro", "35519-000"},
        {"CALÇADOS AURORA INDÚSTRIA E COMÉRCIO LTDA - NOVO HAMBURGO", "RS", "4313409", "1240317895", "PRODPADTAMCB",
         "Rua General Osório", "Hamburgo Velho", "93510-000"},
    };
    std::vector<Linha> linhas;
    int codigo = 0;
    for (const auto& d : dados) {
        FilialDemo f;
        f.codigo = ++codigo;
        f.cnpj = GerarCnpj(emp.raizCnpj, f.codigo);
        f.uf = d.uf;
        f.municipio = d.municipio;
        f.formaAgrupamento = d.forma;
        // The first invoice number is 10001 plus a thousand times entre(0, 40), e.g. 3 gives
        // 13001.
        f.proximaNota = 10001 + 1000 * static_cast<int>(ctx_.rnd.entre(0, 40));
        Linha l;
        l.com("COD_FI", I(f.codigo))
            .texto("NOME_FI", d.nome)
            .texto("CGC_FI", f.cnpj)
            .texto("INSC_FI", d.ie)
            .texto("UF_FI", d.uf)
            .texto("CODMUNICIPIO_FI", d.municipio)
            .texto("INSCMUN_FI", fmt::format("{}", 10000 + f.codigo * 731))
            .texto("COD_RECEITA_ICMSST_AREC_FI", "100099")
            .texto("FANTASIA_FI", f.codigo == 1 ? "CALÇADOS AURORA" : "AURORA FILIAL " + f.uf)
            .texto("RUA_FI", d.rua)
            .texto("NUMERO_FI", fmt::format("{}", 100 + 37 * f.codigo))
            .texto("COMPLEMENTO_FI", f.codigo == 1 ? "Galpão 2" : "")
            .texto("CEP_FI", d.cep)
            .texto("BAI_FI", d.bairro)
            .texto("FONE_FI", fmt::format("(16) 3711-{:04}", 1000 + f.codigo))
            .texto("FAX_FI", "")
            .texto("EMAIL_FI", fmt::format("fiscal{}@calcadosaurora.com.br", f.codigo))
            .com("ID_CONTABILISTA_FI", std::int64_t{1})
            .texto("COD_RECEITA_ICMS_AREC_FI", "046-2")
            .com("DIAS_VENCTO_ICMS_AREC_FI", std::int64_t{20})
            .texto("TIPO_ATIVIDADE_SPED_FI", "0")
            .texto("EMISNOTA_FORMA_AGRUP_ITENS_FI", d.forma)
            .texto("NUM_EPTA_FI", "")
            .com("ALIQ_RET_FI", DecimosMilesimos(0))
            .texto("CRT_FI", "3")
            .com("ALIQ_CRED_ICMS_SIMPLES_FI", DecimosMilesimos(0))
            .texto("COD_CLAS_ESTAB_IND_FI", "00");
        linhas.push_back(std::move(l));
        emp.filiais.push_back(std::move(f));
    }
    InserirLinhas(ctx_, "FILIAL", std::move(linhas));
}

void Participantes::gerar() {
    contabilista();
    clientes();
    fornecedores();
    representantesETerceirizados();
}

void Participantes::contabilista() {
    // A single fixed accountant row with ID 1.
    Linha l;
    l.com("ID_CT", std::int64_t{1})
        .texto("NOME_CT", "Cláudia Regina Assunção")
        .texto("CPF_CT", GerarCpf("284915736"))
        .texto("CRC_CT", "1SP218734O8")
        .texto("CNPJ_CT", GerarCnpj("19384756", 1))
        .texto("CEP_CT", "14400-490")
        .texto("ENDER_CT", "Rua Voluntários da Franca")
        .texto("ENDER_NUMERO_CT", "1520")
        .texto("ENDER_COMPL_CT", "Sala 4")
        .texto("BAIRRO_CT", "Centro")
        .texto("FONE_CT", "(16) 3722-4410")
        .texto("FAX_CT", "(16) 3722-4411")
        .texto("EMAIL_CT", "claudia@assuncaocontabil.com.br")
        .texto("COD_MUNICIPIO_CT", "3516200");
    InserirLinhas(ctx_, "CONTABILISTA", {std::move(l)});
}

void Participantes::clientes() {
    auto& rnd = ctx_.rnd;
    // One customer per 20 invoices, kept between 60 and 5000: 1000 invoices give 50, raised to 60.
    const long long total = std::clamp(notas_ / 20, 60LL, 5000LL);
    Insercao ins(ctx_.con, "CLIENTE");
    for (long long i = 1; i <= total; ++i) {
        ParticipanteDemo p;
        p.tipo = 'C';
        p.codigo = static_cast<int>(i);
        // Drawn for every customer, foreign ones included, so each customer consumes this draw.
        const double sorteio = rnd.real();
        const bool exterior = i <= static_cast<long long>(std::size(kClientesExterior));
        const bool pessoaFisica = !exterior && sorteio < 0.12;
        // Among domestic companies, every 97th code is a Suframa customer placed in kCidades[23];
        // for it no city is drawn.
        const bool suframa = !exterior && !pessoaFisica && i % 97 == 0;
        const auto& cidade = suframa ? kCidades[23] : kCidades[rnd.indice(std::size(kCidades))];
        // "030" is the domestic country code; foreign customers replace it.
        std::string nome, documento, cgc, ie, pais = "030", indIe;
        if (exterior) {
            nome = kClientesExterior[i - 1].nome;
            pais = kClientesExterior[i - 1].pais;
            indIe = "9";
        } else if (pessoaFisica) {
            nome = rnd.escolher(kPessoas);
            documento = documentoPf();
            cgc = documento;
            indIe = "9";
        } else {
            nome = NomeEmpresa(rnd, kPrefixos);
            documento = documentoPj();
            // Some registrations keep the punctuation typed by the user.
            cgc = rnd.chance(0.03) ? Pontuar(documento) : documento;
            // Exempt companies store "ISENTO" with indicator "2", others a drawn registration with
            // "1"; foreign and individual customers get "9" and no registration.
            const bool isento = rnd.chance(0.08);
            ie = isento ? "ISENTO" : inscricaoEstadual();
            indIe = isento ? "2" : "1";
        }
        p.documento = documento;
        p.uf = exterior ? "EX" : std::string(cidade.uf);
        p.suframa = suframa;
        // Some customers were registered with the city name only.
        const bool semCodigo = !exterior && rnd.chance(0.1);
        Linha l;
        l.com("COD_CL", I(i))
            .texto("NOME_CL", nome)
            .texto("CGC_CL", cgc)
            .texto("INSC_CL", ie)
            .texto("INSCSUF_CL", suframa ? fmt::format("{}", rnd.entre(200000000, 209999999)) : "")
            .texto("PAIS_CL", pais)
            .texto("CODMUNICIPIO_CL", exterior ? kMunicipioExterior : (semCodigo ? "" : cidade.codigo))
            .texto("RUA_CL", exterior ? "Av. Corrientes" : rnd.escolher(kRuas))
            .texto("ENDER_NUMERO_CL", fmt::format("{}", rnd.entre(10, 4999)))
            .texto("ENDER_COMPL_CL", rnd.chance(0.2) ? fmt::format("Loja {}", rnd.entre(1, 30)) : "")
            .texto("BAIRRO_CL", rnd.escolher(kBairros))
            .texto("CIDADE_CL", exterior ? "" : cidade.nome)
            .texto("UF_CL", p.uf)
            .texto("IND_INSCEST_CL", indIe);
        ins.inserir(ctx_.tx, std::move(l));
        ctx_.empresa.clientes.push_back(std::move(p));
    }
    ins.concluir(ctx_.tx);
}

void Participantes::fornecedores() {
    auto& rnd = ctx_.rnd;
    auto& emp = ctx_.empresa;
    Insercao ins(ctx_.con, "FORNECEDOR");
    int codigo = 0;
    // One code counter serves every kind, so FORNECEDOR codes are unique across ordinary
    // suppliers, importers, carriers, utilities and telecom companies, while each kind goes to its
    // own list in ctx_.empresa.
    const auto novo = [&](std::vector<ParticipanteDemo>& destino, std::string nome, bool exterior,
                          std::string_view pais, std::string_view transportador, bool pessoaFisica) {
        ParticipanteDemo p;
        p.tipo = 'F';
        p.codigo = ++codigo;
        const auto& cidade = kCidades[rnd.indice(std::size(kCidades))];
        p.uf = exterior ? "EX" : std::string(cidade.uf);
        // Foreign suppliers have no document; individuals get a CPF and, like foreigners, no state
        // registration.
        p.documento = exterior ? "" : (pessoaFisica ? documentoPf() : documentoPj());
        Linha l;
        l.com("CODIGO", I(p.codigo))
            .texto("NOME", nome)
            .texto("CNPJ_FO", rnd.chance(0.3) ? Pontuar(p.documento) : p.documento)
            .texto("INSCRESTADUAL", exterior || pessoaFisica ? "" : inscricaoEstadual())
            .texto("PAIS_FO", pais)
            .texto("CODMUNICIPIO_FO", exterior ? kMunicipioExterior : cidade.codigo)
            .texto("RUA", rnd.escolher(kRuas))
            .texto("ENDER_NUMERO_FO", fmt::format("{}", rnd.entre(10, 4999)))
            .texto("ENDER_COMPL_FO", "")
            .texto("BAIRRO", rnd.escolher(kBairros))
            .texto("UF", p.uf)
            .texto("TIPO_TRANSPORTADOR_FO", transportador);
        ins.inserir(ctx_.tx, std::move(l));
        destino.push_back(std::move(p));
    };
    // One ordinary supplier per 100 invoices, kept between 25 and 1000.
    const long long comuns = std::clamp(notas_ / 100, 25LL, 1000LL);
    const std::string_view ramos[] = {"Curtume",  "Indústria de Solados", "Componentes para Calçados",
                                      "Adesivos", "Embalagens",           "Têxtil"};
    for (long long i = 0; i < comuns; ++i) {
        // Indexes 39, 79, 119 and so on are individuals named from kPessoas.
        const bool produtor = i % 40 == 39;  // a rural producer selling leather by producer invoice
        novo(emp.fornecedores, produtor ? std::string(rnd.escolher(kPessoas)) : NomeEmpresa(rnd, ramos), false, "030",
             "", produtor);
    }
    for (const auto& e : kFornecedoresExterior) novo(emp.importadores, std::string(e.nome), true, e.pais, "", false);
    // One carrier per 2000 invoices, kept between 5 and 40; every fifth carrier has transporter
    // type "2", the rest "1".
    const long long transportadoras = std::clamp(notas_ / 2000, 5LL, 40LL);
    for (long long i = 0; i < transportadoras; ++i) {
        novo(emp.transportadoras, NomeEmpresa(rnd, std::array{"Transportes"}), false, "030", i % 5 == 4 ? "2" : "1",
             false);
    }
    // Fixed utilities and telecom companies take the last codes: with 25 ordinary suppliers, 4
    // importers and 5 carriers, they run from 35 to 42.
    const std::string_view concessionarias[] = {
        "Companhia Paulista de Força e Luz", "Companhia Energética de Minas Gerais", "Rio Grande Energia S.A.",
        "Sabesp - Cia. de Saneamento Básico", "Companhia de Gás de São Paulo - Comgás"};
    for (const auto& nome : concessionarias) novo(emp.concessionarias, std::string(nome), false, "030", "", false);
    const std::string_view telecom[] = {"Telefônica Brasil S.A.", "Claro S.A.", "TIM S.A."};
    for (const auto& nome : telecom) novo(emp.telecomunicacoes, std::string(nome), false, "030", "", false);
    ins.concluir(ctx_.tx);
}

void Participantes::representantesETerceirizados() {
    auto& rnd = ctx_.rnd;
    auto& emp = ctx_.empresa;
    Insercao rep(ctx_.con, "REPRESENTANTE");
    // Ten representatives: codes 3, 6 and 9 are individuals without registration; of the
    // companies, even codes are "ISENTO" and odd codes get a drawn registration.
    for (int i = 1; i <= 10; ++i) {
        ParticipanteDemo p;
        p.tipo = 'R';
        p.codigo = i;
        const auto& cidade = kCidades[rnd.indice(std::size(kCidades))];
        p.uf = cidade.uf;
        p.documento = i % 3 == 0 ? documentoPf() : documentoPj();
        Linha l;
        l.com("COD_RE", I(i))
            .texto("NOME_RE", i % 3 == 0 ? std::string(rnd.escolher(kPessoas))
                                         : fmt::format("{} Representações{}", rnd.escolher(kNomes), " Ltda"))
            .texto("CNPJ_RE", p.documento)
            .texto("INSC_RE", i % 3 == 0 ? "" : (i % 2 == 0 ? "ISENTO" : inscricaoEstadual()))
            .texto("PAIS_RE", "030")
            .texto("CODMUNICIPIO_RE", cidade.codigo)
            .texto("RUA_RE", rnd.escolher(kRuas))
            .texto("ENDER_NUMERO_RE", fmt::format("{}", rnd.entre(10, 999)))
            .texto("ENDER_COMPL_RE", "")
            .texto("BAIRRO_RE", rnd.escolher(kBairros))
            .texto("UF_RE", p.uf);
        rep.inserir(ctx_.tx, std::move(l));
        emp.representantes.push_back(std::move(p));
    }
    rep.concluir(ctx_.tx);
    Insercao terc(ctx_.con, "TERCEIRIZADO");
    // Eight workshops: even codes are individuals without registration, odd codes are companies
    // marked "ISENTO".
    for (int i = 1; i <= 8; ++i) {
        ParticipanteDemo p;
        p.tipo = 'T';
        p.codigo = i;
        // i % 3 cycles through the first three kCidades entries: code 1 uses entry 1, code 3 uses
        // entry 0.
        const auto& cidade = kCidades[i % 3];  // ateliers near the factories
        p.uf = cidade.uf;
        p.documento = i % 2 == 0 ? documentoPf() : documentoPj();
        Linha l;
        l.com("COD_BA", I(i))
            .texto("NOME_BA", i % 2 == 0 ? fmt::format("Banca de Pesponto {}", rnd.escolher(kPessoas))
                                         : fmt::format("Ateliê {}{}", rnd.escolher(kNomes), " Ltda - ME"))
            .texto("CNPJ_BA", p.documento)
            .texto("INSC_BA", i % 2 == 0 ? "" : "ISENTO")
            .texto("PAIS_BA", "030")
            .texto("CODMUNICIPIO_BA", cidade.codigo)
            .texto("RUA_BA", rnd.escolher(kRuas))
            .texto("ENDER_NUMERO_BA", fmt::format("{}", rnd.entre(10, 999)))
            .texto("ENDER_COMPL_BA", "")
            .texto("BAIRRO_BA", rnd.escolher(kBairros))
            .texto("UF_BA", p.uf);
        terc.inserir(ctx_.tx, std::move(l));
        emp.terceirizados.push_back(std::move(p));
    }
    terc.concluir(ctx_.tx);
}

}  // namespace sped::demo
