#pragma once
// A company of two establishments and the window over it, for the window's
// tests and for the screenshots.
#include <memory>

#include "BancoTeste.h"
#include "app/DPrinc.h"
#include "app/Inicializacao.h"

namespace sped::gui::teste {

inline void CriarSegundaFilial(test::BancoTeste& banco) {
    banco.executar(
        "insert into FILIAL (COD_FI, NOME_FI, CGC_FI, INSC_FI, UF_FI, CODMUNICIPIO_FI, FANTASIA_FI, "
        "ID_CONTABILISTA_FI, TIPO_ATIVIDADE_SPED_FI, EMISNOTA_FORMA_AGRUP_ITENS_FI) values "
        "(2, 'Tecelagem São João - Campinas', '11222333000262', '244123456789', 'SP', '3509502', 'São João "
        "Campinas', 7, '0', 'PRODGRADE');");
}

// The run context over the test database, started on 15/04/2024 (period
// March 2024), with the saved record in the database's folder.
inline std::unique_ptr<TdmPrinc> AbrirContexto(test::BancoTeste& banco) {
    banco.fechar();
    TOpcoesInicio inicio;
    inicio.registroSalvo = banco.pasta() / "parametros.json";
    inicio.hoje = FazerDia(2024, 4, 15);
    return CriarDataModule(db::Connection::open(banco.configuracao()), inicio);
}

}  // namespace sped::gui::teste
