/*
 * Reads the installation settings and opens the ERP database connection the rest of the program
 * uses. LerParametrosIni reads the ini file, and CarregarSegredosInstalacao reads passwords and
 * decryption numbers from a private file. ConectarBancoPrincipal uses these to pick one of three
 * ways to reach the database, while ConectarPeloAmbiente serves a location given directly. Every
 * open goes through AbrirBanco, which turns known driver messages into explanations.
 * CriarDataModule checks the tables before it builds TdmPrinc and loads its start-up data.
 */
#include "app/Inicializacao.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include <charconv>
#include <cstdlib>
#include <ctime>
#include <fstream>

#include "db/LeituraValores.h"
#include "nexo/NexoConnection.h"
#include "nexo/NexoCredenciais.h"
#include "support/Datas.h"
#include "support/Ini.h"
#include "support/URotinas.h"

namespace sped {

TParametrosIni LerParametrosIni(const std::filesystem::path& arquivo) {
    TIni ini(arquivo);
    TParametrosIni p;
    p.arquivo = arquivo;
    p.existe = ini.Existe();
    // An empty HOST means no directory server. The "erro" defaults of ACESSO and DB are what
    // ConectarBancoPrincipal tests to see that a key is absent.
    p.nexoHost = ini.Ler("NEXOSERVER", "HOST", "");
    p.acesso = ini.Ler("Paths", "ACESSO", "erro");
    p.banco = ini.Ler("Paths", "DB", "erro");
    // Chave selects which access password is used; see SenhaAcesso.
    p.chave = ini.Ler("Banco", "Chave", "1");
    p.versaoFirebird = ini.Ler("Banco", "VersaoFirebird", "2.5");
    return p;
}

std::string TSegredosInstalacao::SenhaAcesso(const std::string& chave) const {
    // Only "1" to "4" select a password, and "2" gives senhasAcesso[1]. Any other key, such as ""
    // or "10", gives an empty password.
    if (chave.size() == 1 && chave[0] >= '1' && chave[0] <= '4') return senhasAcesso[chave[0] - '1'];
    return {};
}

TSegredosInstalacao CarregarSegredosInstalacao(const std::filesystem::path& arquivo) {
    TSegredosInstalacao s;
    struct stat st {};
    // A path stat cannot reach is not an error: the installation then has no secrets, and every
    // field keeps its default.
    if (::stat(arquivo.c_str(), &st) != 0) return s;
    const std::string nome = arquivo.string();
    if (!S_ISREG(st.st_mode))
        throw ErroInicializacao("Instalação", fmt::format("\"{}\" não é um arquivo comum.", nome));
    // Any permission bit for group or others refuses the file, so 0640 fails and 0600 passes.
    if (st.st_mode & 077)
        throw ErroInicializacao("Instalação",
                                fmt::format("O arquivo \"{}\" guarda senhas e não pode ser lido por outros usuários "
                                            "(use chmod 600).",
                                            nome));
    std::ifstream in(arquivo, std::ios::binary);
    if (!in) throw ErroInicializacao("Instalação", fmt::format("Não foi possível ler \"{}\".", nome));
    // The three numbers are gathered separately, so a partial set can be refused after the whole
    // file is read.
    std::array<std::optional<int>, 3> chave;
    std::string linha;
    int numero = 0;
    while (std::getline(in, linha)) {
        ++numero;
        // A CR line end is dropped, so files saved with CRLF read the same.
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        const std::string t = Aparar(linha);
        // Blank lines and lines starting with '#' or ';' are skipped.
        if (t.empty() || t[0] == '#' || t[0] == ';') continue;
        // Only the first '=' splits the line, so a value may itself contain '='.
        const auto igual = t.find('=');
        if (igual == std::string::npos)
            throw ErroInicializacao("Instalação", fmt::format("\"{}\", linha {}: falta \"=\".", nome, numero));
        const std::string k = Aparar(t.substr(0, igual));
        const std::string v = Aparar(t.substr(igual + 1));
        auto inteiro = [&](std::optional<int>& destino) {
            int n = 0;
            auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
            // The whole value must be a decimal int: "12" passes, while "12a", "" or an
            // out-of-range number throw with the line number.
            if (ec != std::errc{} || p != v.data() + v.size() || v.empty())
                throw ErroInicializacao("Instalação",
                                        fmt::format("\"{}\", linha {}: \"{}\" deve ser um número.", nome, numero, k));
            destino = n;
        };
        // senha_acesso_1 to senha_acesso_4 are exactly 14 characters, and the last digit picks the
        // slot. A repeated key overwrites the earlier value, and any unknown key stops start-up.
        if (k.size() == 14 && k.starts_with("senha_acesso_") && k[13] >= '1' && k[13] <= '4')
            s.senhasAcesso[k[13] - '1'] = v;
        else if (k == "decifra_estado")
            inteiro(chave[0]);
        else if (k == "decifra_multiplicador")
            inteiro(chave[1]);
        else if (k == "decifra_somador")
            inteiro(chave[2]);
        else if (k == "atualizacao_endereco")
            s.enderecoAtualizacao = v;
        else
            throw ErroInicializacao("Instalação",
                                    fmt::format("\"{}\", linha {}: chave \"{}\" desconhecida.", nome, numero, k));
    }
    // Either none or all three numbers. None leaves chaveDecifra empty, and ConectarPorAcesso then
    // refuses a ciphered location.
    if (chave[0] || chave[1] || chave[2]) {
        if (!(chave[0] && chave[1] && chave[2]))
            throw ErroInicializacao("Instalação",
                                    fmt::format("\"{}\": a chave de decifração precisa dos três números.", nome));
        s.chaveDecifra = std::array<int, 3>{*chave[0], *chave[1], *chave[2]};
    }
    return s;
}

// Every connection built here uses user SYSDBA and the WIN1252 character set. ConectarPeloAmbiente
// replaces the user and password afterwards.
db::ConnectionSettings ConfigurarConexao(const std::string& local, const std::string& senha) {
    db::ConnectionSettings c;
    c.location = local;
    c.user = "SYSDBA";
    c.password = senha;
    c.charset = "WIN1252";
    return c;
}

namespace {

db::Connection ConectarPorDiretorio(const TParametrosIni& ini) {
    // The credentials file is looked for beside the ini file, or in the current folder for a bare
    // ini name.
    const auto pasta = ini.arquivo.has_parent_path() ? ini.arquivo.parent_path() : std::filesystem::path(".");
    try {
        nexo::TNexoConnection nexo(nexo::CarregarCredenciaisNexo(pasta / ARQUIVO_NEXO));
        nexo.SetHost(ini.nexoHost);
        nexo.ListarBancos();
        if (nexo.Empresas().empty())
            throw std::runtime_error(nexo.UltimoErro().empty() ? "O servidor de conexões não devolveu nenhuma empresa."
                                                               : nexo.UltimoErro());
        // The type G database is searched for in the first company only. Its indiceEmpresa then
        // picks the company searched for a type A database, and that database is opened.
        auto g = nexo::TNexoConnection::PrimeiroBancoDoTipo(nexo.Empresa(0), nexo::TipoBanco::G, 0, false);
        if (!g) throw std::runtime_error("Nenhum banco do tipo \"G\" na primeira empresa.");
        const auto& empresa = nexo.Empresa(g->indiceEmpresa);
        auto a = nexo::TNexoConnection::PrimeiroBancoDoTipo(empresa, nexo::TipoBanco::A, 0, false);
        if (!a) throw std::runtime_error("Nenhum banco do tipo \"A\" na empresa.");
        return AbrirBanco(ConfigurarConexao(a->host, a->password));
    } catch (const db::DbError&) {
        throw;
    } catch (const std::exception& e) {
        throw ErroInicializacao("Falha ao conectar.", e.what());
    }
}

db::Connection ConectarPorAcesso(const TParametrosIni& ini, const TSegredosInstalacao& segredos) {
    // The same password opens both the access database and the main one.
    const std::string senha = segredos.SenhaAcesso(ini.chave);
    auto acesso = AbrirBanco(ConfigurarConexao(ini.acesso, senha));
    std::string local;
    {
        // The read is committed before the main connection opens. With no row or an empty SENHA,
        // DB from the ini file is used.
        auto tx = acesso.begin(true);
        db::Statement st(acesso, "select cast(SENHA as BLOB)  as SENHA from BD_PRINCIPAL");
        auto c = st.open(tx);
        std::string cifrado = c.next() ? c.getString(0) : std::string();
        c.close();
        tx.commit();
        if (!cifrado.empty()) {
            if (!segredos.chaveDecifra)
                throw ErroInicializacao("Instalação",
                                        "O banco de acesso guarda o local do banco cifrado, mas a chave de "
                                        "decifração não está configurada.");
            const auto& k = *segredos.chaveDecifra;
            local = DecifraTexto(cifrado, k[0], k[1], k[2]);
        } else {
            local = ini.banco;
        }
    }
    return AbrirBanco(ConfigurarConexao(local, senha));
}

// A database that is not the ERP's (an empty one, the access database)
// would otherwise fail with the engine's "Table unknown".
void ConferirTabelasErp(db::Connection& con) {
    auto tx = con.begin(true);
    // Counts how many of the three tables exist in the system catalogue, so fewer than three means
    // this is not the ERP database.
    const std::int64_t n = db::scalarInt(con, tx,
                                         "select count(*) from RDB$RELATIONS where RDB$RELATION_NAME in "
                                         "('FILIAL', 'PARAM', 'SPED_EFD')");
    tx.commit();
    if (n < 3)
        throw ErroInicializacao("Banco de dados",
                                fmt::format("O banco \"{}\" não é o banco do ERP: faltam as tabelas FILIAL, PARAM "
                                            "ou SPED_EFD. Confira o local do banco.",
                                            con.location()));
}

}  // namespace

std::string ExplicarFalhaBanco(const std::string& local, const std::string& mensagem) {
    auto tem = [&](std::string_view trecho) { return mensagem.find(trecho) != std::string::npos; };
    // A location on a server is "host:path" or "host/port:path"; a plain path is a file here.
    const auto doisPontos = local.find(':');
    // A colon at index 0 or 1 does not make a server, since "C:" is a drive letter; a leading '/'
    // is a local path.
    const bool servidor = doisPontos != std::string::npos && doisPontos > 1 && local.front() != '/';
    const std::string arquivo = servidor ? local.substr(doisPontos + 1) : local;
    // Matches fragments of the driver's message in this order, and the first match decides. An
    // unknown message is returned unchanged.
    if (tem("No such file or directory") || tem("The system cannot find the file"))
        return fmt::format(
            "O banco de dados \"{}\" não existe{}. Confira o caminho em --database ou no Parametros.Ini (chave DB "
            "ou ACESSO da seção [Paths]).",
            arquivo, servidor ? " no servidor" : "");
    // The suggested location uses the file part: for "/dados/erp.fdb" the user is told to try
    // localhost:/dados/erp.fdb.
    if (tem("Database already opened with engine instance") || tem("probably already opened by another engine"))
        return fmt::format(
            "O banco de dados \"{}\" está em uso por outro programa: um servidor Firebird o mantém aberto, e o "
            "arquivo não pode ser aberto diretamente ao mesmo tempo. Acesse-o pelo servidor, com --database "
            "localhost:{} (ou localhost/PORTA:{}), ou feche o outro programa.",
            arquivo, arquivo, arquivo);
    if (tem("Permission denied"))
        return fmt::format(
            "O sistema não permite a este usuário abrir o banco de dados \"{}\" (sem permissão de leitura e "
            "escrita no arquivo ou na pasta). Peça acesso ao arquivo ou execute com um usuário que o tenha.",
            arquivo);
    if (tem("user name and password are not defined"))
        return fmt::format(
            "O servidor recusou o usuário do banco de dados \"{}\": usuário ou senha errados. Confira ISC_USER e "
            "ISC_PASSWORD (ou --user).",
            local);
    // Quotes the message from "no permission for" onward, which names what the server refused.
    if (tem("no permission for"))
        return fmt::format(
            "O usuário do banco de dados não tem permissão de acesso em \"{}\" ({}). Peça ao administrador do "
            "banco as permissões de leitura das tabelas do ERP e de escrita em SPED_EFD.",
            local, mensagem.substr(mensagem.find("no permission for")));
    if (tem("Unable to complete network request") || tem("Connection refused"))
        return fmt::format(
            "O servidor do banco de dados \"{}\" não respondeu: confira o nome do servidor e a porta, e se o "
            "serviço do Firebird está em execução.",
            local);
    return mensagem;
}

db::Connection AbrirBanco(const db::ConnectionSettings& s) {
    try {
        return db::Connection::open(s);
    } catch (const db::DbError& e) {
        const std::string explicacao = ExplicarFalhaBanco(s.location, e.what());
        // An unchanged message means no explanation, so the original DbError is rethrown with its
        // type.
        if (explicacao == e.what()) throw;
        throw ErroInicializacao("", explicacao);
    }
}

db::Connection ConectarPeloAmbiente(const std::string& local, const std::optional<std::string>& usuario) {
    db::ConnectionSettings s = ConfigurarConexao(local, "");
    const char* envUser = std::getenv("ISC_USER");
    // The user comes from --user, then a non-empty ISC_USER, then SYSDBA. The password comes only
    // from ISC_PASSWORD and is empty when it is unset.
    s.user = usuario ? *usuario : (envUser && *envUser ? envUser : "SYSDBA");
    const char* envSenha = std::getenv("ISC_PASSWORD");
    s.password = envSenha ? envSenha : "";
    return AbrirBanco(s);
}

db::Connection ConectarBancoPrincipal(const TParametrosIni& ini, const TSegredosInstalacao& segredos) {
    // The first configured way wins: the directory server HOST, then ACESSO, then DB. Only when
    // none is set does it report, telling a missing ini file apart from one that lacks the keys.
    if (!ini.nexoHost.empty()) return ConectarPorDiretorio(ini);
    if (ini.acesso != "erro") return ConectarPorAcesso(ini, segredos);
    if (ini.banco != "erro") return AbrirBanco(ConfigurarConexao(ini.banco, segredos.SenhaAcesso(ini.chave)));
    const std::string nome = ini.arquivo.string();
    if (!ini.existe)
        throw ErroInicializacao("Instalação",
                                fmt::format("O arquivo de configuração \"{}\" não existe: é ele que diz onde está o "
                                            "banco de dados ([Paths] DB ou ACESSO). Crie-o, indique outro com --ini "
                                            "ou informe o banco com --database.",
                                            nome));
    throw ErroInicializacao("Instalação", fmt::format("O arquivo de configuração \"{}\" não diz onde está o banco de "
                                                      "dados: falta a chave DB (ou ACESSO) na seção [Paths], ou HOST "
                                                      "na seção [NEXOSERVER].",
                                                      nome));
}

std::unique_ptr<TdmPrinc> CriarDataModule(db::Connection con, const TOpcoesInicio& opcoes) {
    // Checked before TdmPrinc takes the connection, so a wrong database fails with a clear message
    // before anything is read.
    ConferirTabelasErp(con);
    auto dm = std::make_unique<TdmPrinc>(std::move(con));
    dm->AbrirFiliais();
    dm->CarregarParametros(opcoes.registroSalvo, opcoes.hoje);
    dm->LerConfigInstalacao();
    // Called once the start-up reads are done, as GerarArquivoSped does at the end of a run.
    dm->FinalizarLeitura();
    return dm;
}

// Today's date in local time, cut to whole days by floor.
Dia Hoje() { return std::chrono::floor<std::chrono::days>(AgoraLocal()); }

}  // namespace sped
