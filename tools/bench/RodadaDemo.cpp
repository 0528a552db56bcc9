#include "RodadaDemo.h"

#include <stdexcept>

#include "db/Database.h"
#include "framework/ArmazemRegistros.h"

namespace sped::bench {

Filho CriarEmpresaDemo(const std::filesystem::path& pasta, const std::filesystem::path& banco, long long notas) {
    const Filho demo = Executar({Irmao("sped-efd-demo").string(), "--saida", banco.string(), "--notas",
                                 std::to_string(notas), "--seed", "42", "--periodo", "2024-03"},
                                pasta / "demo.out");
    if (demo.status != 0) throw std::runtime_error("sped-efd-demo falhou");
    return demo;
}

Filho GerarMarco(const std::filesystem::path& pasta, const std::filesystem::path& banco,
                 const std::vector<std::string>& ajustes) {
    std::vector<std::string> argv = {Irmao("sped-efd").string(),
                                     "generate",
                                     "--database",
                                     banco.string(),
                                     "--filial",
                                     "1",
                                     "--periodo",
                                     "2024-03",
                                     "--saida",
                                     (pasta / "saida").string(),
                                     "--parametros",
                                     (pasta / "parametros.json").string()};
    for (const char* regime :
         {"INCID_TRIB=1", "IND_REG_CUM=9", "TIPO_ESCRITURACAO=0", "TIPO_CONTRIB=1", "APROP_CRED=1"}) {
        argv.push_back("--set");
        argv.push_back(regime);
    }
    for (const std::string& ajuste : ajustes) {
        argv.push_back("--set");
        argv.push_back(ajuste);
    }
    argv.push_back("--relatorio");
    argv.push_back((pasta / "erros.txt").string());
    const Filho run = Executar(argv, pasta / "run.out");
    if (run.status != 0 && run.status != 3) throw std::runtime_error("sped-efd generate falhou");
    return run;
}

std::filesystem::path ArquivoMarco(const std::filesystem::path& pasta) {
    return pasta / "saida" / "SPED_EFD_2024_03.TXT";
}

Tempo EscritaDoArmazem(const std::filesystem::path& banco, const std::vector<std::string>& linhas) {
    db::ConnectionSettings s;
    s.location = banco.string();
    auto con = db::Connection::open(s);
    TArmazemRegistros armazem(con, [](int) { return std::string("11222333000181"); });
    armazem.LimparRegistros();
    armazem.NovaChaveGeracao();
    const auto t0 = Relogio::now();
    const double c0 = CpuProcesso();
    for (const auto& l : linhas) armazem.AnexarRegistro(l.substr(1, 4), l, "");
    armazem.AplicarRegistros();
    Tempo t;
    t.parede = Segundos(Relogio::now() - t0).count();
    t.cpu = CpuProcesso() - c0;
    armazem.LimparRegistros();
    return t;
}

}  // namespace sped::bench
