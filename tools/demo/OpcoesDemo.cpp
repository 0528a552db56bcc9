/*
 * Turns the sped-efd-demo arguments into OpcoesDemo, rejecting unknown options, missing values and
 * malformed numbers or periods, and supplies the --help text. A failure returns no options and
 * leaves its message in erro. Later repetitions of an option replace earlier values.
 */
#include "OpcoesDemo.h"

#include <charconv>

namespace sped::demo {

namespace {

// Accepts only text that from_chars consumes entirely: "12a", "" and " 12" fail, and so does a
// value that overflows T.
template <class T>
bool Numero(const std::string& texto, T& valor) {
    const auto* fim = texto.data() + texto.size();
    const auto [p, ec] = std::from_chars(texto.data(), fim, valor);
    return ec == std::errc() && p == fim;
}

}  // namespace

std::optional<OpcoesDemo> LerOpcoes(const std::vector<std::string>& args, std::string& erro) {
    OpcoesDemo o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the value and advances i past it, so the value is not read
        // again as an option.
        const auto valor = [&]() -> const std::string* {
            if (i + 1 >= args.size()) {
                erro = "Falta o valor de " + a + ".";
                return nullptr;
            }
            return &args[++i];
        };
        if (a == "--help" || a == "-h") {
            o.ajuda = true;
        } else if (a == "--substituir") {
            o.substituir = true;
        } else if (a == "--saida") {
            const auto* v = valor();
            // A missing value has already set erro inside valor.
            if (!v) return std::nullopt;
            o.saida = *v;
        } else if (a == "--notas") {
            const auto* v = valor();
            if (!v) return std::nullopt;
            if (!Numero(*v, o.notas) || o.notas < 1) {
                erro = "--notas espera um número inteiro positivo.";
                return std::nullopt;
            }
        } else if (a == "--produtos") {
            const auto* v = valor();
            if (!v) return std::nullopt;
            if (!Numero(*v, o.produtos) || o.produtos < 1) {
                erro = "--produtos espera um número inteiro positivo.";
                return std::nullopt;
            }
        } else if (a == "--seed") {
            const auto* v = valor();
            if (!v) return std::nullopt;
            // semente is unsigned, so from_chars rejects a leading '-' and "-1" fails.
            if (!Numero(*v, o.semente)) {
                erro = "--seed espera um número inteiro não negativo.";
                return std::nullopt;
            }
        } else if (a == "--periodo") {
            const auto* v = valor();
            if (!v) return std::nullopt;
            // Exactly seven characters with the dash in position 4: "2024-3" fails on length,
            // "2024-13" on the month, "1999-12" on the year.
            if (v->size() != 7 || (*v)[4] != '-' || !Numero(v->substr(0, 4), o.ano) || !Numero(v->substr(5), o.mes) ||
                o.mes < 1 || o.mes > 12 || o.ano < 2000 || o.ano > 2099) {
                erro = "--periodo espera AAAA-MM (por exemplo 2024-03).";
                return std::nullopt;
            }
        } else {
            erro = "Opção desconhecida: " + a;
            return std::nullopt;
        }
    }
    // Only --help may omit --saida; an invalid option before or after --help still fails first.
    if (!o.ajuda && o.saida.empty()) {
        erro = "Informe o arquivo a criar com --saida.";
        return std::nullopt;
    }
    return o;
}

std::string TextoAjuda() {
    // The defaults named here match the initial values of OpcoesDemo's fields.
    return "Uso: sped-efd-demo --saida ARQUIVO.fdb [--notas N] [--produtos N] [--seed S] [--periodo AAAA-MM] "
           "[--substituir]\n"
           "\n"
           "Cria um banco de dados do ERP (Firebird, embutido) com uma empresa de demonstração:\n"
           "três filiais, cadastros, notas fiscais de saída e de entrada, fretes, contas de energia,\n"
           "água, gás e telecomunicações de um mês.\n"
           "\n"
           "  --saida ARQUIVO   banco a criar; não substitui um arquivo existente sem --substituir\n"
           "  --notas N         quantidade de notas de saída (padrão 1000); as demais em proporção\n"
           "  --produtos N      quantidade de produtos (padrão: em proporção às notas, até 1500)\n"
           "  --seed S          semente dos dados (padrão 1): a mesma semente gera os mesmos dados\n"
           "  --periodo AAAA-MM mês dos documentos (padrão fixo 2024-03, para resultados comparáveis)\n"
           "  --substituir      apaga o arquivo existente antes de criar\n"
           "\n"
           "Ao final confere que todo código gravado existe no seu cadastro e mostra as contagens.\n";
}

}  // namespace sped::demo
