/*
 * Measures the layout check of an EFD file against plain reads of the same file. execute reads the
 * options and, unless --arquivo names a file, writes a synthetic one with TArquivoSintetico. It
 * then runs three rounds of four timings: a read in 1 MB blocks counting newlines, a line-by-line
 * read into strings, an O_DIRECT read past the page cache where the file system allows it, and
 * ValidarArquivo. Medir keeps the best wall and CPU time over the rounds, and the ratios of
 * checking to each read are printed.
 */
#include "BenchLeiaute.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

#include <fmt/format.h>

#include "framework/ValidadorLeiaute.h"

namespace sped::bench {

namespace {

namespace fs = std::filesystem;

struct Opcoes {
    std::int64_t linhas = 1000000;
    fs::path arquivo;  // an existing file to check instead of a synthetic one
    fs::path manter;   // where to keep the synthetic file (to check it with sped-efd validar)
};

Opcoes LerOpcoes(const std::vector<std::string>& args) {
    Opcoes o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // Returns the option's value and moves i past it; a name at the end of the list throws,
        // and execute turns that into exit code 2.
        auto valor = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw std::invalid_argument("falta o valor de " + args[i]);
            return args[++i];
        };
        if (args[i] == "--linhas")
            o.linhas = std::stoll(valor());
        else if (args[i] == "--arquivo")
            o.arquivo = valor();
        else if (args[i] == "--manter")
            o.manter = valor();
        else
            throw std::invalid_argument("opcao desconhecida: " + args[i]);
    }
    // The lower bound means Gerar always makes at least (1000 - 400) / 40 = 15 invoices per
    // establishment.
    if (o.linhas < 1000) throw std::invalid_argument("--linhas deve ser pelo menos 1000");
    return o;
}

// The access key of a supplier's NF-e of March 2024, with its check digit.
std::string ChaveNfe(std::int64_t numero) {
    // A modulo-11 check digit is appended. Weights run 2 to 9 from the rightmost digit, then start
    // again at 2. A remainder of 0 or 1 gives 0, and any other remainder r gives 11 - r, e.g. 7
    // gives 4.
    std::string k = fmt::format("352403445556660001815500{}{:09}1{:08}", 1, numero, numero);
    int soma = 0, peso = 2;
    for (std::size_t i = k.size(); i-- > 0;) {
        soma += (k[i] - '0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    return k + std::to_string(resto < 2 ? 0 : 11 - resto);
}

// A clean file of about `linhas` lines shaped like a month of invoices: four
// establishments with their participants, units and items, then purchases of
// nine items each with their credit, Block M with the credits and totals and
// Block 9 with every count.
class TArquivoSintetico {
public:
    // Binary mode writes each "\r\n" byte for byte; a file that cannot be created throws at once.
    explicit TArquivoSintetico(const fs::path& caminho) : f_(caminho, std::ios::binary) {
        if (!f_) throw std::runtime_error("nao foi possivel criar " + caminho.string());
    }

    void Gerar(std::int64_t linhas) {
        static const char* kCnpj[] = {"11222333000181", "11222333000262", "11222333000343", "11222333000424"};
        // Each invoice is one C100 and nine C170 lines, ten in all, in each of four
        // establishments, with about 400 fixed lines. So 1,000,000 lines give (1,000,000 - 400) /
        // 40 = 24990 invoices per establishment.
        const std::int64_t notas = std::max<std::int64_t>(1, (linhas - 400) / 40);  // 4 establishments x (C100 + 9)
        Linha("|0000|006|0|||01032024|31032024|EMPRESA TESTE LTDA|11222333000181|SP|3550308||00|0|");
        Linha("|0001|0|");
        Linha("|0100|FULANO CONTADOR|12345678909|1SP123456|||RUA A|10||CENTRO|1133334444||contador@x.com|3550308|");
        Linha("|0110|1|1|1||");
        // Per establishment: one 0140, 20 suppliers, one unit, 50 items and one nature line, 73
        // lines in all.
        for (int e = 0; e < 4; ++e) {
            Linha(fmt::format("|0140|{}|EMPRESA TESTE LTDA|{}|SP|123456789|3550308|||", e + 1, kCnpj[e]));
            for (int p = 0; p < 20; ++p)
                Linha(fmt::format("|0150|F{}|FORNECEDOR {}|01058|44555666000181|||3550308||RUA B|20|||", p, p));
            Linha("|0190|UN|UNIDADE|");
            for (int i = 0; i < 50; ++i) Linha(fmt::format("|0200|P{}|PRODUTO {}|||UN|00|12345678|||||", i, i));
            Linha("|0400|N1|COMPRA|");
        }
        Linha("|0500|01012024|01|A|5|1.01.01|CAIXA|||");
        Fechar('0', "0990");
        Linha("|A001|1|");
        Fechar('A', "A990");
        Linha("|C001|0|");
        // numero runs across all establishments, so invoice numbers and access keys never repeat
        // in the file.
        std::int64_t numero = 0;
        for (int e = 0; e < 4; ++e) {
            Linha(fmt::format("|C010|{}|2|", kCnpj[e]));
            for (std::int64_t n = 0; n < notas; ++n) {
                ++numero;
                Linha(
                    fmt::format("|C100|0|1|F{}|55|00|1|{}|{}|05032024|05032024|9000,00|0|0|0|9000,00|9|0|0|0|0|0|0|"
                                "0|0|148,50|684,00|0|0|",
                                n % 20, numero, ChaveNfe(numero)));
                // Items cycle through P0 to P49 by (n + i) % 50, matching the 50 items declared in
                // Block 0; suppliers cycle F0 to F19 by n % 20.
                for (int i = 1; i <= 9; ++i)
                    Linha(
                        fmt::format("|C170|{}|P{}||10|UN|1000,00|0|0|000|1102|N1|0|0|0|0|0|0|0|49||0|0|0|50|1000,00|"
                                    "1,6500|||16,50|50|1000,00|7,6000|||76,00|1.01.01|",
                                    i, (n + i) % 50));
            }
        }
        Fechar('C', "C990");
        for (const char* b : {"D", "F", "I"}) {
            Linha(fmt::format("|{}001|1|", b));
            Fechar(b[0], fmt::format("{}990", b));
        }
        // The credit of every item (1000,00 at 1,65 % and 7,6 %), kept for later periods.
        const std::string base = fmt::format("{},00", numero * 9000);
        // PIS at 1,65 % of 1000,00 is 16,50 per item, so it is kept in cents and split into reais
        // and cents: 3 invoices give 3 * 9 * 1650 = 44550, written "445,50". COFINS at 7,6 % is
        // 76,00 per item, whole reais.
        const std::string pis = fmt::format("{},{:02}", numero * 9 * 1650 / 100, numero * 9 * 1650 % 100);
        const std::string cofins = fmt::format("{},00", numero * 9 * 76);
        Linha("|M001|0|");
        Linha(fmt::format("|M100|101|0|{0}|1,6500|||{1}|0|0|0|{1}|1|0|{1}|", base, pis));
        Linha(fmt::format("|M105|02|50|{0}|0|{0}|{0}||||", base));
        Linha("|M200|0|0|0|0|0|0|0|0|0|0|0|0|");
        Linha(fmt::format("|M500|101|0|{0}|7,6000|||{1}|0|0|0|{1}|1|0|{1}|", base, cofins));
        Linha(fmt::format("|M505|02|50|{0}|0|{0}|{0}||||", base));
        Linha("|M600|0|0|0|0|0|0|0|0|0|0|0|0|");
        Fechar('M', "M990");
        Linha("|1001|1|");
        Fechar('1', "1990");
        Linha("|9001|0|");
        // 9900 for every code so far, then for 9900, 9990 and 9999.
        std::vector<std::pair<std::string, std::int64_t>> codigos(contagem_.begin(), contagem_.end());
        for (const auto& [codigo, n] : codigos) Linha(fmt::format("|9900|{}|{}|", codigo, n));
        // One 9900 per code so far, plus one each for 9900, 9990 and 9999.
        Linha(fmt::format("|9900|9900|{}|", codigos.size() + 3));
        Linha("|9900|9990|1|");
        Linha("|9900|9999|1|");
        // Block 9 lines so far (9001 and every 9900), plus this 9990 and the 9999 after it.
        Linha(fmt::format("|9990|{}|", linhasBloco_['9'] + 2));
        // The 9999 line counts itself.
        Linha(fmt::format("|9999|{}|", total_ + 1));
    }

    std::int64_t total() const { return total_; }

private:
    // Every line passes here, which keeps the file total, the per-block count keyed by the first
    // character after '|', and the per-code count of the four characters after it.
    void Linha(const std::string& l) {
        f_ << l << "\r\n";
        ++total_;
        ++linhasBloco_[static_cast<unsigned char>(l[1])];
        ++contagem_[l.substr(1, 4)];
    }
    // Writes the block's closing line with the block's count plus one for itself, e.g. 0990 counts
    // every line from 0000 through 0500 and then itself.
    void Fechar(char bloco, const std::string& codigo) {
        Linha(fmt::format("|{}|{}|", codigo, linhasBloco_[static_cast<unsigned char>(bloco)] + 1));
    }

    std::ofstream f_;
    std::int64_t total_ = 0;
    // Indexed by any byte value, so any character after '|' has a slot.
    std::int64_t linhasBloco_[256] = {};
    std::map<std::string, std::int64_t> contagem_;
};

// Process CPU time in seconds, from the per-process POSIX clock.
double Cpu() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Medida {
    // Starts huge so the first measurement always replaces it, since Medir keeps minima.
    double parede = 1e30, cpu = 1e30;
};

// Wall and CPU minima are kept separately, so the two best values may come from different rounds.
template <class F>
void Medir(Medida& m, F&& f) {
    const auto inicio = std::chrono::steady_clock::now();
    const double cpu0 = Cpu();
    f();
    m.cpu = std::min(m.cpu, Cpu() - cpu0);
    m.parede = std::min(m.parede, std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count());
}

// The line ends in `n` bytes.
std::int64_t ContarLinhas(const char* bytes, std::size_t n) {
    std::int64_t linhas = 0;
    // memchr jumps to each '\n' in the remaining bytes. The count is the number of newlines, so a
    // last line without one is not counted.
    for (const char* p = bytes;
         (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(bytes + n - p)))); ++p)
        ++linhas;
    return linhas;
}

// The reference: one read loop over the file, counting its lines.
std::int64_t LerUmaVez(const fs::path& caminho) {
    std::FILE* f = std::fopen(caminho.c_str(), "rb");
    if (!f) throw std::runtime_error("nao foi possivel ler " + caminho.string());
    std::vector<char> buffer(1 << 20);
    std::int64_t linhas = 0;
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), f)) > 0;)
        linhas += ContarLinhas(buffer.data(), n);
    std::fclose(f);
    return linhas;
}

// A second reference: the file read once as text lines, each into a string.
std::int64_t LerLinhas(const fs::path& caminho) {
    std::ifstream in(caminho, std::ios::binary);
    std::int64_t linhas = 0;
    for (std::string linha; std::getline(in, linha);) ++linhas;
    return linhas;
}

// A third: the file read once from the disk itself, past the page cache
// (O_DIRECT), as a file not read lately is. Nothing when the file system
// does not allow it.
std::optional<std::int64_t> LerDoDisco(const fs::path& caminho) {
    // O_DIRECT needs an aligned buffer, hence the 4096-byte alignment and 1 MB reads; if open
    // refuses the flag, the result is empty.
    const int fd = ::open(caminho.c_str(), O_RDONLY | O_DIRECT);
    if (fd < 0) return std::nullopt;
    constexpr std::size_t kBloco = 1 << 20;
    void* memoria = nullptr;
    if (::posix_memalign(&memoria, 4096, kBloco) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    std::unique_ptr<char, decltype(&std::free)> buffer(static_cast<char*>(memoria), &std::free);
    std::int64_t linhas = 0;
    ssize_t n;
    while ((n = ::read(fd, buffer.get(), kBloco)) > 0)
        linhas += ContarLinhas(buffer.get(), static_cast<std::size_t>(n));
    ::close(fd);
    // A failing read also gives an empty result, even when some blocks were already counted.
    if (n < 0) return std::nullopt;
    return linhas;
}

}  // namespace

int TBenchLeiaute::execute(const std::vector<std::string>& args) {
    Opcoes o;
    try {
        o = LerOpcoes(args);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sped-efd-bench leiaute: %s\n", e.what());
        return 2;
    }
    fs::path caminho = o.arquivo;
    const bool sintetico = caminho.empty();
    if (sintetico) {
        // The synthetic file goes to --manter when given, otherwise to a temporary name with the
        // process id.
        caminho = !o.manter.empty() ? o.manter
                                    : fs::temp_directory_path() / fmt::format("sped-bench-leiaute-{}.txt", ::getpid());
        TArquivoSintetico a(caminho);
        a.Gerar(o.linhas);
        std::printf("arquivo sintetico: %lld linhas\n", static_cast<long long>(a.total()));
    }
    // Deletes the file on every return from here on, but only a synthetic file that was not asked
    // to be kept.
    struct Apagar {
        fs::path p;
        bool apagar;
        ~Apagar() {
            if (apagar) fs::remove(p);
        }
    } apagar{caminho, sintetico && o.manter.empty()};

    const auto bytes = fs::file_size(caminho);
    TLeiauteEfd::Padrao();  // read once at start-up in a run too
    Medida leitura, porLinha, disco, verificacao;
    bool comDisco = true;
    std::int64_t linhas = 0;
    TResultadoValidacao r;
    // Three rounds, each reading the same file by every method in turn, so all but the O_DIRECT
    // read run on a cached file after the first.
    for (int rodada = 0; rodada < 3; ++rodada) {
        Medir(leitura, [&] { linhas = LerUmaVez(caminho); });
        Medir(porLinha, [&] { linhas = LerLinhas(caminho); });
        // Once the direct read fails, later rounds skip it and the output says the file system
        // does not allow it.
        if (comDisco) Medir(disco, [&] { comDisco = LerDoDisco(caminho).has_value(); });
        Medir(verificacao, [&] { r = ValidarArquivo(caminho); });
    }
    std::printf("%lld linhas, %.1f MB; %lld problema(s) de leiaute\n", static_cast<long long>(linhas),
                static_cast<double>(bytes) / 1e6, static_cast<long long>(r.Total()));
    for (std::size_t i = 0; i < r.problemas.size() && i < 5; ++i)
        std::printf("  %s\n", TextoProblema(r.problemas[i]).c_str());
    std::printf("leitura uma vez (blocos de 1 MB):  %.3f s (cpu %.3f s)\n", leitura.parede, leitura.cpu);
    std::printf("leitura uma vez (linha a linha):   %.3f s (cpu %.3f s)\n", porLinha.parede, porLinha.cpu);
    std::printf("verificacao:                       %.3f s (cpu %.3f s)\n", verificacao.parede, verificacao.cpu);
    std::printf("razao verificacao/leitura em blocos: %.2f (cpu %.2f)\n", verificacao.parede / leitura.parede,
                verificacao.cpu / leitura.cpu);
    std::printf("razao verificacao/leitura linha a linha: %.2f (cpu %.2f)\n", verificacao.parede / porLinha.parede,
                verificacao.cpu / porLinha.cpu);
    if (comDisco)
        std::printf("leitura do disco (O_DIRECT, sem cache): %.3f s; razao verificacao/leitura do disco: %.2f\n",
                    disco.parede, verificacao.parede / disco.parede);
    else
        std::printf("leitura do disco (O_DIRECT): o sistema de arquivos nao permite\n");
    std::printf("(melhor de 3 rodadas, arquivo em cache)\n");
    // A synthetic file is written free of layout problems, so any problem found in it gives 1; a
    // file given with --arquivo always returns 0.
    return sintetico && !r.Limpo() ? 1 : 0;
}

}  // namespace sped::bench
