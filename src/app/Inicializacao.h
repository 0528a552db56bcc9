#pragma once
// Start-up: where the ERP database is (Parametros.Ini, the access database or
// the connection-manager directory), the connection, and the context that a
// run needs.
#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/DPrinc.h"
#include "db/Database.h"

namespace sped {

// A start-up failure; the program ends with the message (and the title, when
// there is one, for a message box).
class ErroInicializacao : public std::runtime_error {
public:
    ErroInicializacao(std::string titulo, const std::string& mensagem)
        : std::runtime_error(mensagem), titulo_(std::move(titulo)) {}
    const std::string& titulo() const { return titulo_; }

private:
    std::string titulo_;
};

// Parametros.Ini: sections and keys with their defaults.
struct TParametrosIni {
    bool existe = false;
    std::filesystem::path arquivo;
    std::string nexoHost;                // [NEXOSERVER] HOST
    std::string acesso = "erro";         // [Paths] ACESSO
    std::string banco = "erro";          // [Paths] DB
    std::string chave = "1";             // [Banco] Chave: which access-database password
    std::string versaoFirebird = "2.5";  // [Banco] VersaoFirebird: recorded only
};
TParametrosIni LerParametrosIni(const std::filesystem::path& arquivo);

// Installation secrets, kept in "sped-efd-instalacao.conf" beside
// Parametros.Ini: a file only its owner may read (chmod 600), one key=value a
// line, "#" comments:
//   senha_acesso_1 .. senha_acesso_4   passwords selected by [Banco] Chave
//   decifra_estado, decifra_multiplicador, decifra_somador
//                                      key of the database location kept
//                                      enciphered in BD_PRINCIPAL
//   atualizacao_endereco               update service address (none: no
//                                      update check)
// The connection-manager credentials live in "nexo.conf" beside it.
struct TSegredosInstalacao {
    std::array<std::string, 4> senhasAcesso;
    std::optional<std::array<int, 3>> chaveDecifra;
    std::string enderecoAtualizacao;

    // The password [Banco] Chave selects: "1" to "4"; any other value, none.
    std::string SenhaAcesso(const std::string& chave) const;
};
inline const char* const ARQUIVO_SEGREDOS = "sped-efd-instalacao.conf";
inline const char* const ARQUIVO_NEXO = "nexo.conf";

// A missing file gives empty secrets; a file that group or others may use, or
// a malformed one, raises ErroInicializacao naming the file (never a value).
TSegredosInstalacao CarregarSegredosInstalacao(const std::filesystem::path& arquivo);

// User SYSDBA, dialect 3, read committed, waiting on locks; charset WIN1252.
db::ConnectionSettings ConfigurarConexao(const std::string& local, const std::string& senha);

// A database named directly (command line, window option): the user is
// `usuario` when given, else ISC_USER, else SYSDBA; the password comes from
// ISC_PASSWORD only, never from an option.
// The engine's English message of a connection that failed, told in
// Portuguese with its cause and the way out: the file does not exist, the
// user may not open it, another program (a Firebird server) holds it. Any
// other message comes back as it was.
std::string ExplicarFalhaBanco(const std::string& local, const std::string& mensagem);
// Opens a database; a failure raises ErroInicializacao with ExplicarFalhaBanco's text.
db::Connection AbrirBanco(const db::ConnectionSettings& s);

db::Connection ConectarPeloAmbiente(const std::string& local, const std::optional<std::string>& usuario = {});

// Finds and opens the ERP database as the installation says.
db::Connection ConectarBancoPrincipal(const TParametrosIni& ini, const TSegredosInstalacao& segredos);

struct TOpcoesInicio {
    std::filesystem::path parametrosIni;                 // default: beside the executable
    std::optional<db::ConnectionSettings> banco;         // given directly: no INI resolution
    std::optional<std::filesystem::path> registroSalvo;  // the saved parameter record
    Dia hoje{};
};

// The whole start-up sequence after the connection: establishments, the
// parameter record, the installation settings.
std::unique_ptr<TdmPrinc> CriarDataModule(db::Connection con, const TOpcoesInicio& opcoes);

// Today's local date.
Dia Hoje();

}  // namespace sped
