#include "framework/ValidadorLeiaute.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <unordered_set>

#include "support/URotinas.h"

#if defined(__SSE2__) && !defined(SPED_SEM_SIMD)
#include <emmintrin.h>
#endif

namespace sped {

namespace {

// Byte classes: what a byte inside a line may be.
enum TClasseByte : std::uint8_t { kByteTexto, kBytePipe, kByteControle, kByteIndefinido };

constexpr std::array<std::uint8_t, 256> ClassesByte() {
    std::array<std::uint8_t, 256> t{};
    for (int b = 0; b < 0x20; ++b) t[b] = kByteControle;
    t[0x7F] = kByteControle;
    t['|'] = kBytePipe;
    // The five codes Windows-1252 leaves undefined (and Latin-1 has as controls).
    for (int b : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) t[b] = kByteIndefinido;
    return t;
}
constexpr auto kClasseByte = ClassesByte();

constexpr std::string_view kUfs[] = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA",
                                     "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};

bool SoDigitos(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int Numero(std::string_view s) {
    int n = 0;
    for (char c : s) n = n * 10 + (c - '0');
    return n;
}

// ddmmaaaa that exists.
std::optional<Dia> LerData(std::string_view s) {
    if (s.size() != 8 || !SoDigitos(s)) return std::nullopt;
    const std::chrono::year_month_day ymd{std::chrono::year{Numero(s.substr(4, 4))},
                                          std::chrono::month{static_cast<unsigned>(Numero(s.substr(2, 2)))},
                                          std::chrono::day{static_cast<unsigned>(Numero(s.substr(0, 2)))}};
    if (!ymd.ok()) return std::nullopt;
    return Dia{ymd};
}

// A count field ("123"); nothing when it is not one.
std::optional<std::int64_t> LerInteiro(std::string_view s) {
    if (!SoDigitos(s) || s.size() > 15) return std::nullopt;
    std::int64_t n = 0;
    for (char c : s) n = n * 10 + (c - '0');
    return n;
}

// An amount in hundredths ("1234,5" gives 123450; "" gives 0); nothing when it
// is not a number of at most two decimals.
std::optional<std::int64_t> LerCentavos(std::string_view s) {
    if (s.empty()) return 0;
    bool negativo = s.front() == '-';
    if (negativo) s.remove_prefix(1);
    const auto virgula = s.find(',');
    std::string_view inteira = s.substr(0, virgula);
    std::string_view fracao = virgula == std::string_view::npos ? std::string_view() : s.substr(virgula + 1);
    if (!SoDigitos(inteira) || inteira.size() > 15 || fracao.size() > 2 || (!fracao.empty() && !SoDigitos(fracao)) ||
        (virgula != std::string_view::npos && fracao.empty()))
        return std::nullopt;
    std::int64_t v = *LerInteiro(inteira) * 100;
    if (!fracao.empty()) v += Numero(fracao) * (fracao.size() == 1 ? 10 : 1);
    return negativo ? -v : v;
}

// A field's rules packed for the line loop; the field itself (its name, for
// the messages) stays in the layout.
struct TRegra {
    TFormaCampo forma = TFormaCampo::Texto;
    std::int8_t decimais = -1;
    bool exato = false, obrigatorio = false;
    std::uint32_t tamanho = 0;
    TLimitePeriodo periodo = TLimitePeriodo::Nenhum;
};

int DiasDoMes(int ano, int mes) {
    static constexpr int kDias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool bissexto = (ano % 4 == 0 && ano % 100 != 0) || ano % 400 == 0;
    return mes == 2 && bissexto ? 29 : kDias[mes - 1];
}

// ddmmaaaa of eight digits as aaaammdd; 0 when no such day exists.
int DiaComoNumero(std::string_view s) {
    auto d = [&](std::size_t i) { return s[i] - '0'; };
    const int dia = d(0) * 10 + d(1), mes = d(2) * 10 + d(3), ano = d(4) * 1000 + d(5) * 100 + d(6) * 10 + d(7);
    if (mes < 1 || mes > 12 || dia < 1 || dia > DiasDoMes(ano, mes)) return 0;
    return ano * 10000 + mes * 100 + dia;
}

int DiaComoNumero(Dia dia) {
    const std::chrono::year_month_day ymd{dia};
    return static_cast<int>(ymd.year()) * 10000 + static_cast<int>(static_cast<unsigned>(ymd.month())) * 100 +
           static_cast<int>(static_cast<unsigned>(ymd.day()));
}

// Eight bytes of a line at a time, as a little-endian word.
static_assert(std::endian::native == std::endian::little);
constexpr std::uint64_t kUns = 0x0101010101010101ull, kAltos = 0x8080808080808080ull, kBaixos = kUns * 0x7F;

// 0x80 in every byte of `w` that is zero, nothing elsewhere.
constexpr std::uint64_t BytesZero(std::uint64_t w) { return ~(((w & kBaixos) + kBaixos) | w | kBaixos); }

// 0x80 in every byte of `w` that is a digit, nothing elsewhere.
constexpr std::uint64_t BytesDigito(std::uint64_t w) {
    const std::uint64_t x = w & kBaixos;
    return (kUns * (127 + '9' + 1) - x) & ~w & (x + kUns * (127 - ('0' - 1))) & kAltos;
}

// The 0x80 marks of a word as eight bits, byte i as bit i.
constexpr std::uint64_t Compactar(std::uint64_t marcas) { return ((marcas >> 7) * 0x0102040810204080ull) >> 56; }

// A word that may hold a byte no field may hold (a control byte, DEL or a
// byte above 0x7F); the bytes of such a word are looked at one by one.
constexpr bool Suspeito(std::uint64_t w) { return ((((w - kUns * 0x20) & ~w) | w | (w + kUns)) & kAltos) != 0; }

// A register code as a number: four bytes, 0 for anything else.
constexpr std::uint32_t ChaveCodigo(std::string_view codigo) {
    if (codigo.size() != 4) return 0;
    std::uint32_t k = 0;
    for (char ch : codigo) k = (k << 8) | static_cast<unsigned char>(ch);
    return k;
}

std::string Centavos(std::int64_t v) {
    const char* sinal = v < 0 ? "-" : "";
    if (v < 0) v = -v;
    return fmt::format("{}{},{:02}", sinal, v / 100, v % 100);
}

std::string DataTexto(Dia d) {
    const std::chrono::year_month_day ymd{d};
    return fmt::format("{:02}{:02}{:04}", static_cast<unsigned>(ymd.day()), static_cast<unsigned>(ymd.month()),
                       static_cast<int>(ymd.year()));
}

// A set of codes searched with a view, without building a string.
struct THashTexto {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using TConjuntoCodigos = std::unordered_set<std::string, THashTexto, std::equal_to<>>;

const char* NomeReferencia(TReferencia r) {
    switch (r) {
        case TReferencia::Participante:
            return "0150";
        case TReferencia::Item:
            return "0200";
        case TReferencia::Unidade:
            return "0190";
        case TReferencia::Natureza:
            return "0400";
        case TReferencia::Informacao:
            return "0450";
        case TReferencia::Conta:
            return "0500";
        default:
            return "";
    }
}

// The contribution codes (table 4.3.5) whose M210/M610 VL_CONT_PER the
// M200/M600 totals take: non-cumulative, cumulative. The guide lists 32 in both.
enum class TRegimeCont { NaoCumulativo, Cumulativo, Ambos, Desconhecido };
TRegimeCont RegimeCont(std::string_view cod) {
    for (auto c : {"01", "02", "03", "04", "71"})
        if (cod == c) return TRegimeCont::NaoCumulativo;
    for (auto c : {"31", "51", "52", "53", "54", "72"})
        if (cod == c) return TRegimeCont::Cumulativo;
    if (cod == "32") return TRegimeCont::Ambos;
    return TRegimeCont::Desconhecido;
}

}  // namespace

std::string TextoProblemaSemRegistro(const TProblemaLeiaute& p) {
    std::string t = p.linha > 0 ? fmt::format("linha {}", p.linha) : std::string("arquivo");
    if (p.campo > 0) t += fmt::format(", campo {:02} {}", p.campo, p.nomeCampo);
    return t + ": " + p.mensagem;
}

std::string TextoProblema(const TProblemaLeiaute& p) {
    std::string t = p.linha > 0 ? fmt::format("linha {}", p.linha) : std::string("arquivo");
    if (!p.reg.empty()) t += " " + p.reg;
    if (p.campo > 0) t += fmt::format(" campo {:02} {}", p.campo, p.nomeCampo);
    return t + ": " + p.mensagem;
}

// The state of one file's check. Lines come in one at a time; nothing is
// allocated per line except for a problem or a code that other lines refer to.
class TValidadorLeiaute::TVerificador {
public:
    TVerificador(const TLeiauteEfd& leiaute, std::size_t limite)
        : l_(leiaute),
          limite_(limite),
          porRegistro_(leiaute.Quantidade()),
          linhasBloco_(leiaute.OrdemBlocos().size()),
          fechado_(leiaute.OrdemBlocos().size()),
          indMov_(leiaute.OrdemBlocos().size()),
          definidor_(leiaute.Quantidade()) {
        for (std::size_t i = 0; i < porRegistro_.size(); ++i) {
            const auto& def = l_.Registro(static_cast<int>(i));
            auto& pr = porRegistro_[i];
            pr.chave = ChaveCodigo(def.codigo);
            pr.chavePai = ChaveCodigo(def.pai);
            if (def.ocorrencia == "1") pr.ocorrencia = TPorRegistro::kUmPorArquivo;
            if (def.ocorrencia == "1:1") pr.ocorrencia = TPorRegistro::kUmPorPai;
            const std::string_view c = def.codigo;
            if (c.substr(1) == "001")
                pr.papel = TPapel::Abertura;
            else if (c.substr(1) == "990" && c != "9990")
                pr.papel = TPapel::Fechamento;
            else if (c == "C010" || c == "D010" || c == "P010")
                pr.papel = TPapel::EstabelecimentoDoc;
            else if (c[0] == 'M')
                pr.papel = TPapel::BlocoM;
        }
        for (std::size_t i = 0; i < definidor_.size(); ++i) {
            const std::string& c = l_.Registro(static_cast<int>(i)).codigo;
            for (const char* d : {"0140", "C010", "D010", "P010", "0150", "0190", "0200", "0400", "0450", "0500",
                                  "9900", "9990", "9999"})
                if (c == d) definidor_[i] = 1;
        }
        DefinirVersao(l_.Versoes().empty() ? 6 : l_.Versoes().back().codVer);
    }

    enum class TFim { CrLf, SoLf, Nenhum };
    void Linha(std::string_view texto, TFim fim);
    // One register line on its own: bytes, field count, field shapes.
    TResultadoValidacao LinhaIsolada(std::string_view texto, int codVer);
    TResultadoValidacao Concluir();

private:
    // What Semantica does with a register.
    enum class TPapel : std::uint8_t { Outro, Abertura, Fechamento, EstabelecimentoDoc, BlocoM };
    struct TPorRegistro {
        const std::vector<TCampoLeiaute>* campos = nullptr;            // list of the file's version
        std::vector<TRegra> regras;                                    // the same, packed
        std::vector<std::pair<std::size_t, TReferencia>> referencias;  // fields that name a code
        std::int64_t linhas = 0;
        std::int64_t linhaPaiUltima = -1;  // line of the parent open at the last occurrence
        std::int64_t qtd9900 = -1;         // declared in its 9900; -1 = none
        std::int64_t linha9900 = 0;
        // From the layout, for the hot path.
        enum TOcorrencia : std::uint8_t { kVarias, kUmPorArquivo, kUmPorPai };
        TOcorrencia ocorrencia = kVarias;
        std::uint32_t chave = 0, chavePai = 0;
        TPapel papel = TPapel::Outro;
    };
    struct TReferenciaPendente {
        std::int64_t linha;
        int indice, campo;
        std::string estab, codigo;
    };

    void Problema(std::string_view reg, int campo, std::string mensagem, std::int64_t linha = -1);
    void ProblemaCampo(int campo, std::string mensagem) { Problema(reg_, campo, std::move(mensagem)); }
    void DefinirVersao(int codVer);
    bool Dividir(std::string_view texto);
    bool ByteRuim(std::string_view texto, std::size_t desde, std::string_view reg);
    void Estrutura(int indice);
    void MudarBloco(int bloco, int indice);
    void Campos(const TPorRegistro& pr);
    [[gnu::always_inline]] inline bool Conforme(const TRegra& r, std::string_view v) const;
    [[gnu::always_inline]] inline bool NumeroConforme(const TRegra& r, std::string_view v) const;
    bool DataConforme(const TRegra& r, std::string_view v) const;
    [[gnu::always_inline]] inline std::pair<int, std::size_t> NaoDigitos(std::size_t ini, std::size_t fim) const;
    int IndiceRegistro(std::string_view reg);
    void Campo(int n, const TCampoLeiaute& c, std::string_view v);
    void NumeroCampo(int n, const TCampoLeiaute& c, std::string_view v);
    void Semantica(int indice, const std::vector<TCampoLeiaute>& campos);
    void Definicoes(int indice, const std::vector<TCampoLeiaute>& campos);
    void Incerto();
    void Abertura0000(const std::vector<TCampoLeiaute>& campos);
    void Referencias(int indice);
    // The codes of the master registers, by kind.
    struct TCodigos {
        std::array<TConjuntoCodigos, static_cast<std::size_t>(TReferencia::Total)> porTipo;
    };
    const TCodigos& CodigosDoEstabelecimento(std::string_view cnpj) const;
    bool CodigoExiste(TReferencia r, const TCodigos& conjunto, std::string_view codigo);
    void Definir(TReferencia r, std::string_view codigo);
    void ResolverPendentes();
    void FecharBloco(const std::vector<TCampoLeiaute>& campos);
    void BlocoM(std::string_view reg, const std::vector<TCampoLeiaute>& campos);
    void ConferirTotaisM();
    void ConferirBloco9();
    void ConferirPresencas();
    std::string_view Valor(const std::vector<TCampoLeiaute>& campos, std::string_view nome) const;
    int IndiceBloco(char b) const {
        auto p = l_.OrdemBlocos().find(b);
        return p == std::string::npos ? -1 : static_cast<int>(p);
    }

    const TLeiauteEfd& l_;
    std::size_t limite_;
    TResultadoValidacao r_;

    // The line at hand.
    std::int64_t linha_ = 0;
    std::string_view reg_;
    std::span<const std::string_view> campos_;
    std::vector<std::string_view> espacoCampos_;  // where campos_ lies; only grows
    const char* base_ = nullptr;                  // its first byte
    std::vector<std::uint64_t> naoDigito_;        // bit i: byte i of the line is no digit
    std::uint32_t chaveLinha_ = 0;                // its register code as ChaveCodigo
    std::uint32_t ultimaChave_ = 0;               // the code last looked up, and its index
    int ultimoIndice_ = -1;

    // The file.
    int codVer_ = 0;
    bool leu0000_ = false;
    std::optional<Dia> dtIni_, dtFin_;
    int iniNumero_ = 0, fimNumero_ = 0;  // the same as aaaammdd
    std::int64_t linhasRegistro_ = 0;    // register lines (blank ones are not)
    std::int64_t linha9999_ = 0;
    std::optional<std::int64_t> qtd9999_, qtd9990_;
    std::int64_t linha9990_ = 0;
    std::vector<TPorRegistro> porRegistro_;
    std::map<std::string, std::int64_t, std::less<>> desconhecidos_;  // unknown codes and their lines
    std::map<std::string, std::pair<std::int64_t, std::int64_t>, std::less<>> desconhecidos9900_;

    // Blocks and hierarchy.
    int blocoAtual_ = -1;
    int foraDeOrdem_ = -1;  // the block last said to be out of order
    std::vector<std::int64_t> linhasBloco_;
    std::vector<char> fechado_;
    std::vector<char> indMov_;               // 0 unknown, '0' or '1'
    std::vector<char> definidor_;            // by register: other lines depend on it
    std::array<std::uint32_t, 8> aberto_{};  // code (as ChaveCodigo) of the register open at each level
    std::array<std::int64_t, 8> linhaAberto_{};

    // Establishments and codes.
    std::string estab0_;              // CNPJ of the 0140 being read
    std::string estabDoc_;            // CNPJ of the C010/D010/P010 being read
    bool estabDocConhecido_ = false;  // it has its 0140
    TConjuntoCodigos estabelecimentos_;
    TCodigos codigosArquivo_, nenhumCodigo_;
    std::map<std::string, TCodigos, std::less<>> codigosEstab_;  // by CNPJ of the 0140
    TCodigos* codigos0_ = &codigosEstab_[std::string()];         // of the 0140 being read
    const TCodigos* codigosDoc_ = &nenhumCodigo_;                // of the C010/D010/P010 being read
    std::vector<TReferenciaPendente> pendentes_;
    // The code last found for each kind, and the establishment it was found in.
    std::array<std::string, static_cast<std::size_t>(TReferencia::Total)> ultimoCodigo_;
    std::array<const TCodigos*, static_cast<std::size_t>(TReferencia::Total)> ultimoConjunto_{};

    // Block M totals.
    struct TTotaisM {
        std::int64_t linha = 0;
        std::int64_t nc = 0, cum = 0, credDesc = 0;
        bool temCredDesc = false;
        std::int64_t somaNc = 0, somaCum = 0, soma32 = 0;
        bool desconhecido = false, invalido = false;
    };
    TTotaisM m200_, m600_;
    std::int64_t somaM100_ = 0;
    bool m100Invalido_ = false;
};

void TValidadorLeiaute::TVerificador::Problema(std::string_view reg, int campo, std::string mensagem,
                                               std::int64_t linha) {
    if (r_.problemas.size() >= limite_) {
        ++r_.omitidos;
        return;
    }

    TProblemaLeiaute p;
    p.linha = linha < 0 ? linha_ : linha;
    p.reg = std::string(reg);
    p.campo = campo;
    if (campo > 0) {
        const int i = l_.Indice(reg);
        const auto* lista = i >= 0 ? porRegistro_[static_cast<std::size_t>(i)].campos : nullptr;
        if (lista && campo <= static_cast<int>(lista->size()))
            p.nomeCampo = (*lista)[static_cast<std::size_t>(campo - 1)].nome;
    }
    p.mensagem = std::move(mensagem);
    r_.problemas.push_back(std::move(p));
}

void TValidadorLeiaute::TVerificador::DefinirVersao(int codVer) {
    codVer_ = codVer;
    for (std::size_t i = 0; i < porRegistro_.size(); ++i) {
        auto& pr = porRegistro_[i];
        pr.campos = &l_.Registro(static_cast<int>(i)).CamposDaVersao(codVer);
        pr.regras.clear();
        pr.referencias.clear();
        for (std::size_t j = 0; j < pr.campos->size(); ++j) {
            const TCampoLeiaute& c = (*pr.campos)[j];
            pr.regras.push_back({c.forma, static_cast<std::int8_t>(c.decimais), c.exato, c.obrigatorio,
                                 static_cast<std::uint32_t>(c.tamanho), c.periodo});
            if (j > 0 && c.referencia != TReferencia::Nenhuma) pr.referencias.emplace_back(j, c.referencia);
        }
    }
}

int TValidadorLeiaute::TVerificador::IndiceRegistro(std::string_view reg) {
    // Neighbour lines are mostly of one register (the items of an invoice).
    const std::uint32_t k = ChaveCodigo(reg);
    if (k != ultimaChave_) {
        ultimaChave_ = k;
        ultimoIndice_ = l_.Indice(reg);
    }
    return ultimoIndice_;
}

std::string_view TValidadorLeiaute::TVerificador::Valor(const std::vector<TCampoLeiaute>& campos,
                                                        std::string_view nome) const {
    for (std::size_t i = 0; i < campos.size() && i < campos_.size(); ++i)
        if (campos[i].nome == nome) return campos_[i];
    return {};
}

// Splits the text between the first and the last pipe into fields, checking
// every byte on the way and marking every byte that is no digit, so that the
// shape of a number is a question of bits. False when the line cannot be read
// as a register. Sixteen bytes at a time (eight for the line's last bytes, or
// where the processor lacks the instructions): the pipes and digits of a word
// are found together, and a word of plain printable ASCII (the usual case)
// needs no look at its bytes for the byte check.
bool TValidadorLeiaute::TVerificador::Dividir(std::string_view texto) {
    campos_ = {};
    reg_ = {};
    chaveLinha_ = 0;
    if (texto.front() != '|') {
        Problema("", 0, "a linha não começa com \"|\"");
        return false;
    }
    const char* const d = texto.data();
    const std::size_t n = texto.size();
    base_ = d;
    naoDigito_.assign((n + 63) / 64, 0);  // no allocation once a line this long has been seen
    if (espacoCampos_.empty()) espacoCampos_.resize(64);
    std::string_view* campos = espacoCampos_.data();
    std::size_t quantos = 0;
    std::size_t inicio = 0;
    std::size_t suspeito = n;  // the first word that may hold a byte no field may hold
    // The pipes of the word at `i`, bit k for byte i + k.
    auto pipes = [&](std::size_t i, std::uint32_t mascara) __attribute__((always_inline)) {
        for (; mascara; mascara &= mascara - 1) {
            const std::size_t j = i + static_cast<std::size_t>(std::countr_zero(mascara));
            if (j > 0) {
                if (quantos == espacoCampos_.size()) {  // a line of more fields than any before
                    espacoCampos_.resize(quantos * 2);
                    campos = espacoCampos_.data();
                }
                campos[quantos++] = std::string_view(d + inicio, j - inicio);
            }
            inicio = j + 1;
        }
    };
    std::size_t i = 0;
#if defined(__SSE2__) && !defined(SPED_SEM_SIMD)
    // Sixteen bytes at a time where the processor has the instructions.
    const __m128i barra = _mm_set1_epi8('|'), zero = _mm_set1_epi8('0'), nove = _mm_set1_epi8(9),
                  espaco = _mm_set1_epi8(0x20), ateTil = _mm_set1_epi8(0x7E - 0x20);
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        // b - '0' <= 9 and b - ' ' <= '~' - ' ', unsigned: a digit, a plain printable byte.
        const __m128i digito = _mm_sub_epi8(v, zero), imprimivel = _mm_sub_epi8(v, espaco);
        const auto digitos =
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(digito, nove), digito)));
        const auto simples =
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(imprimivel, ateTil), imprimivel)));
        if (suspeito == n && simples != 0xFFFF) suspeito = i;
        naoDigito_[i >> 6] |= static_cast<std::uint64_t>(~digitos & 0xFFFF) << (i & 63);
        pipes(i, static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, barra))));
    }
#endif
    for (; i < n; i += 8) {
        std::uint64_t w = kUns * 'A';  // the end of the last word: no pipe, no digit, nothing suspect
        if (i + 8 <= n)
            std::memcpy(&w, d + i, 8);
        else
            std::memcpy(&w, d + i, n - i);
        if (suspeito == n && Suspeito(w)) suspeito = i;
        naoDigito_[i >> 6] |= Compactar(~BytesDigito(w) & kAltos) << (i & 63);
        pipes(i, static_cast<std::uint32_t>(Compactar(BytesZero(w ^ (kUns * '|')))));
    }
    campos_ = {campos, quantos};
    const std::string_view reg = campos_.empty() ? std::string_view() : campos_[0];
    const bool byteRuim = suspeito < n && ByteRuim(texto, suspeito, reg);
    if (inicio != n) {
        Problema(reg, 0, "a linha não termina com \"|\"");
        reg_ = reg;
        return false;
    }
    if (reg.size() != 4) {
        Problema("", 0, "a linha não tem um código de registro de 4 caracteres");
        return false;
    }
    reg_ = reg;
    chaveLinha_ = ChaveCodigo(reg);
    return !byteRuim;
}

// The first byte from `desde` on that a field may not hold, said once.
bool TValidadorLeiaute::TVerificador::ByteRuim(std::string_view texto, std::size_t desde, std::string_view reg) {
    for (std::size_t i = desde; i < texto.size(); ++i) {
        const auto b = static_cast<unsigned char>(texto[i]);
        const std::uint8_t classe = kClasseByte[b];
        if (classe != kByteControle && classe != kByteIndefinido) continue;
        const auto campo = static_cast<int>(std::count(texto.begin(), texto.begin() + static_cast<long>(i), '|'));
        Problema(
            reg.size() == 4 ? reg : std::string_view(), campo,
            classe == kByteControle
                ? fmt::format("caractere de controle (código {}) dentro do campo", static_cast<int>(b))
                : fmt::format("byte 0x{:02X} não é caractere do Windows-1252 nem do Latin-1", static_cast<int>(b)));
        return true;
    }
    return false;
}

TResultadoValidacao TValidadorLeiaute::TVerificador::LinhaIsolada(std::string_view texto, int codVer) {
    DefinirVersao(codVer);
    ++linha_;
    ++r_.linhas;
    if (texto.empty()) {
        Problema("", 0, "linha em branco");
    } else if (Dividir(texto)) {
        const int indice = l_.Indice(reg_);
        if (indice < 0) {
            Problema(reg_, 0, "registro que o leiaute não prevê");
        } else {
            const auto& campos = *porRegistro_[static_cast<std::size_t>(indice)].campos;
            if (campos_.size() != campos.size())
                Problema(
                    reg_, 0,
                    fmt::format("{} campos; o leiaute da versão {:03} tem {}", campos_.size(), codVer_, campos.size()));
            else
                Campos(porRegistro_[static_cast<std::size_t>(indice)]);
        }
    }
    return std::move(r_);
}

void TValidadorLeiaute::TVerificador::Linha(std::string_view texto, TFim fim) {
    ++linha_;
    ++r_.linhas;
    if (fim == TFim::SoLf) Problema("", 0, "linha terminada só com LF, sem o CR");
    if (fim == TFim::Nenhum) Problema("", 0, "a última linha não termina com CR LF");
    if (texto.empty()) {
        Problema("", 0, "linha em branco");
        return;
    }
    if (linha9999_ > 0) Problema("", 0, "linha depois do registro 9999");
    const bool legivel = Dividir(texto);
    if (reg_.size() != 4) return;
    ++linhasRegistro_;

    const int indice = IndiceRegistro(reg_);
    const int bloco = IndiceBloco(indice >= 0 ? l_.Registro(indice).bloco : reg_[0]);
    if (bloco >= 0) ++linhasBloco_[static_cast<std::size_t>(bloco)];
    if (indice < 0) {
        auto [it, novo] = desconhecidos_.try_emplace(std::string(reg_), 0);
        ++it->second;
        Problema(reg_, 0, "registro que o leiaute não prevê");
        if (bloco >= 0) MudarBloco(bloco, -1);
        return;
    }
    auto& pr = porRegistro_[static_cast<std::size_t>(indice)];
    ++pr.linhas;
    if (linhasRegistro_ == 1 && reg_ != "0000") Problema(reg_, 0, "o arquivo deve começar pelo registro 0000");
    Estrutura(indice);
    const auto& campos = *pr.campos;
    if (reg_ == "0000" && legivel) Abertura0000(l_.Registro(indice).CamposDaVersao(codVer_));
    Definicoes(indice, campos);
    const bool contagemCerta = campos_.size() == campos.size();
    if (legivel && !contagemCerta)
        Problema(reg_, 0,
                 fmt::format("{} campos; o leiaute da versão {:03} tem {}", campos_.size(), codVer_, campos.size()));
    if (!legivel || !contagemCerta) {
        Incerto();
        return;
    }
    Campos(pr);
    Semantica(indice, campos);
}

// Block order, frames, the parent open at the register's level, how often
// the register may occur.
void TValidadorLeiaute::TVerificador::Estrutura(int indice) {
    const TRegistroLeiaute& def = l_.Registro(indice);
    MudarBloco(IndiceBloco(def.bloco), indice);

    const int nivel = def.nivel;
    if (nivel < 0 || nivel >= static_cast<int>(aberto_.size())) return;
    auto& pr = porRegistro_[static_cast<std::size_t>(indice)];
    if (nivel > 0 && pr.chavePai != 0 && aberto_[static_cast<std::size_t>(nivel - 1)] != pr.chavePai)
        Problema(reg_, 0, fmt::format("o registro pai {} não está aberto", def.pai));
    if (pr.ocorrencia == TPorRegistro::kUmPorArquivo && pr.linhas > 1)
        Problema(reg_, 0, "registro que só pode ocorrer uma vez no arquivo");
    if (pr.ocorrencia == TPorRegistro::kUmPorPai && nivel > 0) {
        const std::int64_t linhaPai = linhaAberto_[static_cast<std::size_t>(nivel - 1)];
        if (pr.linhaPaiUltima == linhaPai)
            Problema(reg_, 0, fmt::format("registro que só pode ocorrer uma vez por registro {}", def.pai));
        pr.linhaPaiUltima = linhaPai;
    }
    aberto_[static_cast<std::size_t>(nivel)] = pr.chave;
    linhaAberto_[static_cast<std::size_t>(nivel)] = linha_;
    for (std::size_t n = static_cast<std::size_t>(nivel) + 1; n < aberto_.size(); ++n) aberto_[n] = 0;
}

void TValidadorLeiaute::TVerificador::MudarBloco(int bloco, int indice) {
    if (bloco < 0 || bloco == blocoAtual_) return;
    const std::string& ordem = l_.OrdemBlocos();
    if (bloco < blocoAtual_) {
        if (bloco == foraDeOrdem_) return;
        foraDeOrdem_ = bloco;
        Problema(reg_, 0,
                 fmt::format("bloco {} fora de ordem: vem depois do bloco {}", ordem[bloco], ordem[blocoAtual_]));
        return;  // the block stays the one at hand, so that this is said once
    }
    if (blocoAtual_ >= 0 && !fechado_[static_cast<std::size_t>(blocoAtual_)] && ordem[blocoAtual_] != '9')
        Problema(reg_, 0, fmt::format("o bloco {0} acaba sem o registro {0}990", ordem[blocoAtual_]));
    if (blocoAtual_ >= 0 && ordem[blocoAtual_] == '0') ResolverPendentes();
    blocoAtual_ = bloco;
    const std::string abertura = ordem[bloco] == '0' ? "0000" : std::string(1, ordem[bloco]) + "001";
    if (indice < 0 || l_.Registro(indice).codigo != abertura)
        Problema(reg_, 0, fmt::format("o bloco {} começa sem o registro {}", ordem[bloco], abertura));
}

// Each field against its rules. The quick look below only lets through what
// is plainly right; anything else goes to Campo, which says what is wrong.
void TValidadorLeiaute::TVerificador::Campos(const TPorRegistro& pr) {
    // A cancelled, denied or unused-number invoice keeps only its identification
    // (the guide's exception for C100): its other fields are left empty.
    constexpr std::uint32_t kC100 = ChaveCodigo("C100");
    const bool semValores = chaveLinha_ == kC100 && campos_.size() > 5 &&
                            (campos_[5] == "02" || campos_[5] == "03" || campos_[5] == "04" || campos_[5] == "05");
    const auto& regras = pr.regras;
    for (std::size_t i = 1; i < regras.size(); ++i) {
        const std::string_view v = campos_[i];
        if (v.empty() ? !regras[i].obrigatorio || semValores : Conforme(regras[i], v)) continue;
        Campo(static_cast<int>(i) + 1, (*pr.campos)[i], v);
    }
}

bool TValidadorLeiaute::TVerificador::Conforme(const TRegra& r, std::string_view v) const {
    switch (r.forma) {
        case TFormaCampo::Numero:
            return NumeroConforme(r, v);
        case TFormaCampo::Data:
            return DataConforme(r, v);
        case TFormaCampo::Texto:
            return r.exato ? v.size() == r.tamanho : r.tamanho == 0 || v.size() <= r.tamanho;
        default:
            return false;  // the rarer shapes: Campo looks at them whole
    }
}

// The bytes of the line at hand in [ini, fim) that are no digit: how many
// (counting stops at 2) and where the first is.
std::pair<int, std::size_t> TValidadorLeiaute::TVerificador::NaoDigitos(std::size_t ini, std::size_t fim) const {
    if ((ini >> 6) == ((fim - 1) >> 6) && fim - ini < 64) {  // the usual field: inside one word
        const std::uint64_t m = (naoDigito_[ini >> 6] >> (ini & 63)) & ((1ull << (fim - ini)) - 1);
        if (m == 0) return {0, 0};
        return {(m & (m - 1)) != 0 ? 2 : 1, ini + static_cast<std::size_t>(std::countr_zero(m))};
    }
    const std::size_t ultima = (fim - 1) >> 6;
    int quantos = 0;
    std::size_t primeiro = 0;
    std::uint64_t m = naoDigito_[ini >> 6] & (~0ull << (ini & 63));
    for (std::size_t k = ini >> 6;; m = naoDigito_[++k]) {
        if (k == ultima) m &= ~0ull >> (63 - ((fim - 1) & 63));
        if (m) {
            if (quantos == 0) primeiro = k * 64 + static_cast<std::size_t>(std::countr_zero(m));
            quantos += (m & (m - 1)) != 0 ? 2 : 1;
            if (quantos > 1) return {2, primeiro};
        }
        if (k == ultima) return {quantos, primeiro};
    }
}

// Digits, or digits with one comma inside and at most the declared decimals.
bool TValidadorLeiaute::TVerificador::NumeroConforme(const TRegra& r, std::string_view v) const {
    const auto ini = static_cast<std::size_t>(v.data() - base_), fim = ini + v.size();
    const auto [quantos, onde] = NaoDigitos(ini, fim);
    std::size_t digitos = v.size();
    if (quantos == 1) {
        if (base_[onde] != ',' || onde == ini || onde + 1 == fim || r.decimais < 0) return false;
        if (static_cast<int>(fim - onde - 1) > r.decimais) return false;
        --digitos;
    } else if (quantos > 1) {
        return false;
    }
    return r.exato ? digitos == r.tamanho : r.tamanho == 0 || digitos <= r.tamanho;
}

// A day that exists, inside the period where the field must be.
bool TValidadorLeiaute::TVerificador::DataConforme(const TRegra& r, std::string_view v) const {
    if (v.size() != 8) return false;
    const auto ini = static_cast<std::size_t>(v.data() - base_);
    if (NaoDigitos(ini, ini + 8).first != 0) return false;
    const int dia = DiaComoNumero(v);
    if (dia == 0) return false;
    if (r.periodo == TLimitePeriodo::Nenhum || !dtIni_ || !dtFin_) return true;
    return dia <= fimNumero_ && (r.periodo != TLimitePeriodo::Dentro || dia >= iniNumero_);
}

void TValidadorLeiaute::TVerificador::Campo(int n, const TCampoLeiaute& c, std::string_view v) {
    if (v.empty()) {
        if (c.obrigatorio) ProblemaCampo(n, "campo obrigatório vazio");
        return;
    }
    switch (c.forma) {
        case TFormaCampo::Numero:
            NumeroCampo(n, c, v);
            return;
        case TFormaCampo::Data: {
            const auto d = LerData(v);
            if (!d) {
                ProblemaCampo(n, fmt::format("data \"{}\" não é um dia ddmmaaaa que exista", v));
                return;
            }
            if (c.periodo == TLimitePeriodo::Nenhum || !dtIni_ || !dtFin_) return;
            if (*d > *dtFin_)
                ProblemaCampo(n, fmt::format("data {} depois do fim do período ({})", v, DataTexto(*dtFin_)));
            else if (c.periodo == TLimitePeriodo::Dentro && *d < *dtIni_)
                ProblemaCampo(n, fmt::format("data {} antes do início do período ({})", v, DataTexto(*dtIni_)));
            return;
        }
        case TFormaCampo::MesAno:
            if (v.size() != 6 || !SoDigitos(v) || Numero(v.substr(0, 2)) < 1 || Numero(v.substr(0, 2)) > 12)
                ProblemaCampo(n, fmt::format("período \"{}\" não é um mmaaaa válido", v));
            return;
        case TFormaCampo::Cnpj:
        case TFormaCampo::Cpf: {
            const std::size_t digitos = c.forma == TFormaCampo::Cnpj ? 14 : 11;
            const char* nome = c.forma == TFormaCampo::Cnpj ? "CNPJ" : "CPF";
            if (v.size() != digitos || !SoDigitos(v))
                ProblemaCampo(n, fmt::format("{} \"{}\" deve ter {} dígitos", nome, v, digitos));
            else if (!CgcCpfValido(v))
                ProblemaCampo(n, fmt::format("{} {} com dígito verificador inválido", nome, v));
            return;
        }
        case TFormaCampo::Uf:
            if (std::find(std::begin(kUfs), std::end(kUfs), v) == std::end(kUfs))
                ProblemaCampo(n, fmt::format("UF \"{}\" não é uma das 27 unidades da federação", v));
            return;
        case TFormaCampo::Municipio:
            if (v.size() != 7 || !SoDigitos(v))
                ProblemaCampo(n, fmt::format("código de município \"{}\" deve ter 7 dígitos", v));
            return;
        case TFormaCampo::Texto:
            if (c.exato && static_cast<int>(v.size()) != c.tamanho)
                ProblemaCampo(n, fmt::format("{} caracteres; o leiaute exige exatamente {}", v.size(), c.tamanho));
            else if (c.tamanho > 0 && static_cast<int>(v.size()) > c.tamanho)
                ProblemaCampo(n, fmt::format("{} caracteres; o leiaute permite até {}", v.size(), c.tamanho));
            return;
    }
}

void TValidadorLeiaute::TVerificador::NumeroCampo(int n, const TCampoLeiaute& c, std::string_view v) {
    std::string_view s = v;
    if (s.front() == '-') s.remove_prefix(1);
    if (s.empty()) {
        ProblemaCampo(n, fmt::format("\"{}\" não é um número", v));
        return;
    }
    int digitos = 0, decimais = 0;
    bool virgula = false;
    for (char ch : s) {
        if (ch >= '0' && ch <= '9') {
            ++digitos;
            if (virgula) ++decimais;
        } else if (ch == ',' && !virgula) {
            virgula = true;
        } else if (ch == '.') {
            ProblemaCampo(n, fmt::format("\"{}\": ponto no número (separador de milhar ou decimal); o separador "
                                         "decimal é a vírgula e não há separador de milhar",
                                         v));
            return;
        } else {
            ProblemaCampo(n, fmt::format("\"{}\" não é um número", v));
            return;
        }
    }
    if (digitos == 0 || (virgula && decimais == 0) || s.front() == ',') {
        ProblemaCampo(n, fmt::format("\"{}\" não é um número", v));
        return;
    }
    if (virgula && c.decimais < 0) {
        ProblemaCampo(n, fmt::format("\"{}\": o campo é inteiro, sem casas decimais", v));
        return;
    }
    if (decimais > c.decimais && c.decimais >= 0) {
        ProblemaCampo(n, fmt::format("\"{}\" tem {} casas decimais; o leiaute permite {}", v, decimais, c.decimais));
        return;
    }
    if (c.exato && digitos != c.tamanho)
        ProblemaCampo(n, fmt::format("\"{}\" tem {} dígitos; o leiaute exige exatamente {}", v, digitos, c.tamanho));
    else if (c.tamanho > 0 && digitos > c.tamanho)
        ProblemaCampo(n, fmt::format("\"{}\" tem {} dígitos; o leiaute permite até {}", v, digitos, c.tamanho));
}

// 0000 fixes the version and the period for the rest of the file.
void TValidadorLeiaute::TVerificador::Abertura0000(const std::vector<TCampoLeiaute>& campos) {
    if (leu0000_) return;
    leu0000_ = true;
    if (campos_.size() < 3) return;
    const std::string_view codVer = campos_[1];
    if (codVer.size() != 3 || !SoDigitos(codVer)) {
        Problema(reg_, 2, fmt::format("COD_VER \"{}\" inválido; a verificação segue o leiaute atual", codVer));
    } else {
        DefinirVersao(Numero(codVer));
        const auto& versoes = l_.Versoes();
        if (std::none_of(versoes.begin(), versoes.end(), [&](const auto& v) { return v.codVer == codVer_; }))
            Problema(reg_, 2, fmt::format("COD_VER {} não é uma versão do leiaute", codVer));
    }
    dtIni_ = LerData(Valor(campos, "DT_INI"));
    dtFin_ = LerData(Valor(campos, "DT_FIN"));
    if (!dtIni_ || !dtFin_) return;
    iniNumero_ = DiaComoNumero(*dtIni_);
    fimNumero_ = DiaComoNumero(*dtFin_);
    const std::chrono::year_month_day ini{*dtIni_}, fin{*dtFin_};
    if (*dtFin_ < *dtIni_)
        Problema(reg_, 7, "DT_FIN anterior a DT_INI");
    else if (ini.year() != fin.year() || ini.month() != fin.month())
        Problema(reg_, 7, "o período do arquivo passa de um mês");
    // The version in force for the period: the last that starts on or before it.
    const TVersaoLeiaute* vigente = nullptr;
    for (const auto& v : l_.Versoes())
        if (v.inicio <= *dtIni_ && (!vigente || v.inicio >= vigente->inicio)) vigente = &v;
    const auto propria =
        std::find_if(l_.Versoes().begin(), l_.Versoes().end(), [&](const auto& v) { return v.codVer == codVer_; });
    if (vigente && propria != l_.Versoes().end() && propria->inicio != vigente->inicio)
        Problema(reg_, 2,
                 fmt::format("COD_VER {:03} não é o leiaute do período; o de {} é {:03}", codVer_,
                             DataTexto(*dtIni_).substr(2), vigente->codVer));
}

void TValidadorLeiaute::TVerificador::Semantica(int indice, const std::vector<TCampoLeiaute>& campos) {
    switch (porRegistro_[static_cast<std::size_t>(indice)].papel) {
        case TPapel::Abertura: {
            const int bloco = IndiceBloco(reg_[0]);
            if (bloco >= 0 && !campos_[1].empty()) indMov_[static_cast<std::size_t>(bloco)] = campos_[1][0];
            break;
        }
        case TPapel::Fechamento:
            FecharBloco(campos);
            break;
        case TPapel::EstabelecimentoDoc:
            if (!estabDocConhecido_)
                Problema(reg_, 2, fmt::format("o estabelecimento {} não tem registro 0140", estabDoc_));
            break;
        case TPapel::BlocoM:
            BlocoM(reg_, campos);
            break;
        case TPapel::Outro:
            break;
    }
    Referencias(indice);
}

// What other lines depend on: the establishment, the codes that others refer
// to, Block 9's figures. Read by position even from a line whose field count
// is off, so that one damaged line is one problem and not many.
void TValidadorLeiaute::TVerificador::Definicoes(int indice, const std::vector<TCampoLeiaute>& campos) {
    if (!definidor_[static_cast<std::size_t>(indice)]) return;
    const std::string_view reg = reg_;
    auto campo = [&](std::size_t i) { return i < campos_.size() ? campos_[i] : std::string_view(); };
    if (reg == "0140") {
        estab0_.assign(Valor(campos, "CNPJ"));
        estabelecimentos_.emplace(estab0_);
        codigos0_ = &codigosEstab_.try_emplace(estab0_).first->second;
    } else if (reg == "C010" || reg == "D010" || reg == "P010") {
        estabDoc_.assign(campo(1));
        estabDocConhecido_ = estabelecimentos_.contains(estabDoc_);
        codigosDoc_ = &CodigosDoEstabelecimento(estabDoc_);
    } else if (reg == "0150") {
        Definir(TReferencia::Participante, campo(1));
    } else if (reg == "0190") {
        Definir(TReferencia::Unidade, campo(1));
    } else if (reg == "0200") {
        Definir(TReferencia::Item, campo(1));
    } else if (reg == "0400") {
        Definir(TReferencia::Natureza, campo(1));
    } else if (reg == "0450") {
        Definir(TReferencia::Informacao, campo(1));
    } else if (reg == "0500") {
        Definir(TReferencia::Conta, Valor(campos, "COD_CTA"));
    } else if (reg == "9900") {
        std::int64_t qtd = -2;  // not a count
        if (campos_.size() == 3) qtd = LerInteiro(campos_[2]).value_or(-2);
        const int alvo = l_.Indice(campo(1));
        if (alvo >= 0) {
            auto& pr = porRegistro_[static_cast<std::size_t>(alvo)];
            if (pr.linha9900 > 0) Problema(reg_, 2, fmt::format("segunda linha 9900 do registro {}", campo(1)));
            pr.qtd9900 = qtd;
            pr.linha9900 = linha_;
        } else {
            auto [it, novo] = desconhecidos9900_.try_emplace(std::string(campo(1)), qtd, linha_);
            if (!novo) Problema(reg_, 2, fmt::format("segunda linha 9900 do registro {}", campo(1)));
        }
    } else if (reg == "9990") {
        qtd9990_.reset();
        if (campos_.size() == 2) qtd9990_ = LerInteiro(campos_[1]);
        linha9990_ = linha_;
    } else if (reg == "9999") {
        qtd9999_.reset();
        if (campos_.size() == 2) qtd9999_ = LerInteiro(campos_[1]);
        linha9999_ = linha_;
    }
}

// A Block M line that could not be read leaves its totals unknown.
void TValidadorLeiaute::TVerificador::Incerto() {
    if (reg_ == "M100") m100Invalido_ = true;
    if (reg_ == "M200" || reg_ == "M600") {
        TTotaisM& t = reg_ == "M200" ? m200_ : m600_;
        t = TTotaisM{};
        t.linha = linha_;
        t.invalido = true;
    }
    if (reg_ == "M210") m200_.invalido = true;
    if (reg_ == "M610") m600_.invalido = true;
}

void TValidadorLeiaute::TVerificador::FecharBloco(const std::vector<TCampoLeiaute>& campos) {
    const int bloco = IndiceBloco(reg_[0]);
    if (bloco < 0) return;
    const auto i = static_cast<std::size_t>(bloco);
    fechado_[i] = 1;
    const std::int64_t n = linhasBloco_[i];
    if (const auto qtd = LerInteiro(campos_[1]); qtd && *qtd != n)
        Problema(reg_, 2, fmt::format("{} informa {} linhas; o bloco tem {}", campos[1].nome, *qtd, n));
    // Opening and closing (and 0000 in Block 0) are not data.
    const std::int64_t dados = n - (reg_[0] == '0' ? 3 : 2);
    if (indMov_[i] == '1' && dados > 0)
        Problema(reg_, 0,
                 fmt::format("o registro {}001 diz bloco sem dados (IND_MOV 1), mas o bloco tem {} linha(s) "
                             "de dados",
                             reg_[0], dados));
    if (indMov_[i] == '0' && dados <= 0)
        Problema(reg_, 0,
                 fmt::format("o registro {}001 diz bloco com dados (IND_MOV 0), mas o bloco não tem dados", reg_[0]));
    if (reg_[0] == '0') ResolverPendentes();
    if (reg_[0] == 'M') ConferirTotaisM();
}

// A master register's code: in the whole file, and in the part of the 0140
// being read (but an account belongs to the whole file).
void TValidadorLeiaute::TVerificador::Definir(TReferencia r, std::string_view codigo) {
    const auto tipo = static_cast<std::size_t>(r);
    if (!codigosArquivo_.porTipo[tipo].contains(codigo)) codigosArquivo_.porTipo[tipo].emplace(codigo);
    if (r == TReferencia::Conta) return;
    if (!codigos0_->porTipo[tipo].contains(codigo)) codigos0_->porTipo[tipo].emplace(codigo);
}

const TValidadorLeiaute::TVerificador::TCodigos& TValidadorLeiaute::TVerificador::CodigosDoEstabelecimento(
    std::string_view cnpj) const {
    const auto it = codigosEstab_.find(cnpj);
    return it == codigosEstab_.end() ? nenhumCodigo_ : it->second;
}

bool TValidadorLeiaute::TVerificador::CodigoExiste(TReferencia r, const TCodigos& conjunto, std::string_view codigo) {
    const auto tipo = static_cast<std::size_t>(r);
    // Neighbour lines mostly repeat a unit, a nature or an account.
    if (ultimoConjunto_[tipo] == &conjunto && codigo == ultimoCodigo_[tipo]) return true;
    const bool existe = conjunto.porTipo[tipo].contains(codigo);
    if (existe) {
        ultimoCodigo_[tipo].assign(codigo);
        ultimoConjunto_[tipo] = &conjunto;
    }
    return existe;
}

// Codes a register refers to. Block 0 lines refer to codes of their own
// establishment's part, which may come after them: those wait for the end of
// Block 0. Document blocks look in the part of their establishment (C010,
// D010, P010); the others in the whole file.
void TValidadorLeiaute::TVerificador::Referencias(int indice) {
    const auto& referencias = porRegistro_[static_cast<std::size_t>(indice)].referencias;
    if (referencias.empty()) return;
    const char bloco = l_.Registro(indice).bloco;
    const bool porEstab = (bloco == 'C' || bloco == 'D' || bloco == 'P') && estabDocConhecido_;
    const std::string_view estab = porEstab ? std::string_view(estabDoc_) : std::string_view();
    for (const auto& [i, ref] : referencias) {
        if (campos_[i].empty()) continue;
        if (bloco == '0') {
            pendentes_.push_back({linha_, indice, static_cast<int>(i) + 1, estab0_, std::string(campos_[i])});
            continue;
        }
        const bool doArquivo = estab.empty() || ref == TReferencia::Conta;
        if (!CodigoExiste(ref, doArquivo ? codigosArquivo_ : *codigosDoc_, campos_[i]))
            ProblemaCampo(static_cast<int>(i) + 1,
                          doArquivo ? fmt::format("\"{}\" sem registro {} no arquivo", campos_[i], NomeReferencia(ref))
                                    : fmt::format("\"{}\" sem registro {} no estabelecimento {}", campos_[i],
                                                  NomeReferencia(ref), estab));
    }
}

void TValidadorLeiaute::TVerificador::ResolverPendentes() {
    for (const auto& p : pendentes_) {
        const auto& def = l_.Registro(p.indice);
        const TReferencia ref = (*porRegistro_[static_cast<std::size_t>(p.indice)].campos)[p.campo - 1].referencia;
        const bool doArquivo = p.estab.empty() || ref == TReferencia::Conta;
        if (!CodigoExiste(ref, doArquivo ? codigosArquivo_ : CodigosDoEstabelecimento(p.estab), p.codigo))
            Problema(
                def.codigo, p.campo,
                fmt::format("\"{}\" sem registro {} no estabelecimento {}", p.codigo, NomeReferencia(ref), p.estab),
                p.linha);
    }
    pendentes_.clear();
}

// M200/M600 against their M210/M610 lines, M200 against the M100 lines.
void TValidadorLeiaute::TVerificador::BlocoM(std::string_view reg, const std::vector<TCampoLeiaute>& campos) {
    auto valor = [&](std::string_view nome, bool& invalido) {
        const auto v = LerCentavos(Valor(campos, nome));
        if (!v) invalido = true;
        return v.value_or(0);
    };
    if (reg == "M100") {
        somaM100_ += valor("VL_CRED_DESC", m100Invalido_);
    } else if (reg == "M200" || reg == "M600") {
        TTotaisM& t = reg == "M200" ? m200_ : m600_;
        t = TTotaisM{};
        t.linha = linha_;
        t.nc = valor("VL_TOT_CONT_NC_PER", t.invalido);
        t.cum = valor("VL_TOT_CONT_CUM_PER", t.invalido);
        t.credDesc = valor("VL_TOT_CRED_DESC", t.invalido);
        t.temCredDesc = true;
    } else if (reg == "M210" || reg == "M610") {
        TTotaisM& t = reg == "M210" ? m200_ : m600_;
        const std::int64_t v = valor("VL_CONT_PER", t.invalido);
        switch (RegimeCont(Valor(campos, "COD_CONT"))) {
            case TRegimeCont::NaoCumulativo:
                t.somaNc += v;
                break;
            case TRegimeCont::Cumulativo:
                t.somaCum += v;
                break;
            case TRegimeCont::Ambos:
                t.soma32 += v;
                break;
            case TRegimeCont::Desconhecido:
                t.desconhecido = true;
                break;
        }
    }
}

void TValidadorLeiaute::TVerificador::ConferirTotaisM() {
    for (const auto* reg : {"M200", "M600"}) {
        const TTotaisM& t = reg[1] == '2' ? m200_ : m600_;
        const char* filho = reg[1] == '2' ? "M210" : "M610";
        if (t.linha == 0 || t.invalido || t.desconhecido) continue;
        // Code 32 is in both of the guide's lists: either total may take it.
        auto confere = [&](std::int64_t declarado, std::int64_t soma) {
            return declarado == soma || (t.soma32 != 0 && declarado == soma + t.soma32);
        };
        const int idx = l_.Indice(reg);
        const auto& campos = *porRegistro_[static_cast<std::size_t>(idx)].campos;
        auto numero = [&](std::string_view nome) {
            for (std::size_t i = 0; i < campos.size(); ++i)
                if (campos[i].nome == nome) return static_cast<int>(i) + 1;
            return 0;
        };
        if (!confere(t.nc, t.somaNc))
            Problema(reg, numero("VL_TOT_CONT_NC_PER"),
                     fmt::format("{} difere da soma de VL_CONT_PER dos {} não cumulativos ({})", Centavos(t.nc), filho,
                                 Centavos(t.somaNc)),
                     t.linha);
        if (!confere(t.cum, t.somaCum))
            Problema(reg, numero("VL_TOT_CONT_CUM_PER"),
                     fmt::format("{} difere da soma de VL_CONT_PER dos {} cumulativos ({})", Centavos(t.cum), filho,
                                 Centavos(t.somaCum)),
                     t.linha);
        if (reg[1] == '2' && !m100Invalido_ && t.credDesc != somaM100_)
            Problema(reg, numero("VL_TOT_CRED_DESC"),
                     fmt::format("{} difere da soma de VL_CRED_DESC dos M100 ({})", Centavos(t.credDesc),
                                 Centavos(somaM100_)),
                     t.linha);
    }
    m200_ = TTotaisM{};
    m600_ = TTotaisM{};
}

void TValidadorLeiaute::TVerificador::ConferirBloco9() {
    for (std::size_t i = 0; i < porRegistro_.size(); ++i) {
        const auto& pr = porRegistro_[i];
        const std::string& codigo = l_.Registro(static_cast<int>(i)).codigo;
        if (pr.linhas > 0 && pr.qtd9900 == -1)
            Problema("9900", 0, fmt::format("falta a linha 9900 do registro {} ({} linha(s))", codigo, pr.linhas), 0);
        else if (pr.qtd9900 >= 0 && pr.qtd9900 != pr.linhas)
            Problema("9900", 3,
                     fmt::format("9900 do registro {} informa {}; o arquivo tem {}", codigo, pr.qtd9900, pr.linhas),
                     pr.linha9900);
    }
    for (const auto& [codigo, linhas] : desconhecidos_)
        if (!desconhecidos9900_.contains(codigo))
            Problema("9900", 0, fmt::format("falta a linha 9900 do registro {} ({} linha(s))", codigo, linhas), 0);
    for (const auto& [codigo, qtdLinha] : desconhecidos9900_) {
        auto it = desconhecidos_.find(codigo);
        const std::int64_t linhas = it == desconhecidos_.end() ? 0 : it->second;
        if (qtdLinha.first >= 0 && qtdLinha.first != linhas)
            Problema("9900", 3,
                     fmt::format("9900 do registro {} informa {}; o arquivo tem {}", codigo, qtdLinha.first, linhas),
                     qtdLinha.second);
    }
    const int bloco9 = IndiceBloco('9');
    if (qtd9990_ && bloco9 >= 0 && *qtd9990_ != linhasBloco_[static_cast<std::size_t>(bloco9)])
        Problema("9990", 2,
                 fmt::format("QTD_LIN_9 informa {} linhas; o bloco tem {}", *qtd9990_,
                             linhasBloco_[static_cast<std::size_t>(bloco9)]),
                 linha9990_);
    if (qtd9999_ && *qtd9999_ != linhasRegistro_)
        Problema("9999", 2, fmt::format("QTD_LIN informa {} linhas; o arquivo tem {}", *qtd9999_, linhasRegistro_),
                 linha9999_);
}

// Blocks and registers that every file has, and those that depend on others.
void TValidadorLeiaute::TVerificador::ConferirPresencas() {
    const std::string& ordem = l_.OrdemBlocos();
    auto linhas = [&](std::string_view codigo) {
        const int i = l_.Indice(codigo);
        return i < 0 ? 0 : porRegistro_[static_cast<std::size_t>(i)].linhas;
    };
    const bool com0145 = linhas("0145") > 0;
    for (std::size_t i = 0; i < ordem.size(); ++i) {
        const char b = ordem[i];
        const bool presente = linhasBloco_[i] > 0;
        bool exigido = true;
        if (b == 'I') exigido = dtIni_ && *dtIni_ >= FazerDia(2013, 7, 1);
        if (b == 'P') exigido = com0145;
        if (!presente && exigido) {
            Problema("", 0, b == 'P' ? "há registro 0145 e falta o bloco P" : fmt::format("falta o bloco {}", b), 0);
        } else if (presente && b == 'P' && !com0145 && indMov_[i] == '0') {
            // An empty Block P (IND_MOV 1) may stand without 0145; one with data may not.
            Problema("P001", 0, "bloco P sem registro 0145", 0);
        }
        if (!presente) continue;
        if (blocoAtual_ == static_cast<int>(i) && !fechado_[i] && b != '9')
            Problema("", 0, fmt::format("o bloco {0} acaba sem o registro {0}990", b), 0);
    }
    // Registers required always (or whenever their block has data).
    for (std::size_t i = 0; i < porRegistro_.size(); ++i) {
        const auto& def = l_.Registro(static_cast<int>(i));
        if (def.obrigacao != "O" || porRegistro_[i].linhas > 0) continue;
        const int bloco = IndiceBloco(def.bloco);
        if (bloco < 0 || linhasBloco_[static_cast<std::size_t>(bloco)] == 0) continue;  // said above
        const bool comDados = indMov_[static_cast<std::size_t>(bloco)] == '0' || def.nivel <= 1;
        if (comDados) Problema(def.codigo, 0, "registro obrigatório ausente", 0);
    }
    if (linhasRegistro_ > 0 && linha9999_ == 0) Problema("9999", 0, "o arquivo não termina com o registro 9999", 0);
}

TResultadoValidacao TValidadorLeiaute::TVerificador::Concluir() {
    if (blocoAtual_ >= 0 && l_.OrdemBlocos()[blocoAtual_] == '0') ResolverPendentes();
    if (linhasRegistro_ == 0) Problema("", 0, "arquivo vazio", 0);
    ConferirPresencas();
    ConferirBloco9();
    // Line order, the file's own problems last.
    std::stable_sort(r_.problemas.begin(), r_.problemas.end(), [](const auto& a, const auto& b) {
        auto chave = [](const TProblemaLeiaute& p) { return p.linha > 0 ? p.linha : INT64_MAX; };
        return chave(a) < chave(b);
    });
    return std::move(r_);
}

TValidadorLeiaute::TValidadorLeiaute(const TLeiauteEfd& leiaute, std::size_t limite)
    : v_(std::make_unique<TVerificador>(leiaute, limite)) {}

TValidadorLeiaute::~TValidadorLeiaute() = default;

void TValidadorLeiaute::Alimentar(std::string_view bytes) {
    using TFim = TVerificador::TFim;
    while (!bytes.empty()) {
        const void* lf = std::memchr(bytes.data(), '\n', bytes.size());
        if (!lf) {
            resto_.append(bytes);
            return;
        }
        const auto n = static_cast<std::size_t>(static_cast<const char*>(lf) - bytes.data());
        std::string_view linha = bytes.substr(0, n);
        if (!resto_.empty()) {
            resto_.append(linha);
            linha = resto_;
        }
        const bool cr = !linha.empty() && linha.back() == '\r';
        if (cr) linha.remove_suffix(1);
        v_->Linha(linha, cr ? TFim::CrLf : TFim::SoLf);
        resto_.clear();
        bytes.remove_prefix(n + 1);
    }
}

TResultadoValidacao TValidadorLeiaute::Concluir() {
    if (!resto_.empty()) {
        std::string_view linha = resto_;
        if (linha.back() == '\r') linha.remove_suffix(1);
        v_->Linha(linha, TVerificador::TFim::Nenhum);
        resto_.clear();
    }
    return v_->Concluir();
}

TResultadoValidacao VerificarLinhaIsolada(std::string_view linha, int codVer, const TLeiauteEfd& leiaute) {
    return TValidadorLeiaute::TVerificador(leiaute, 10000).LinhaIsolada(linha, codVer);
}

TResultadoValidacao ValidarTexto(std::string_view conteudo, const TLeiauteEfd& leiaute) {
    TValidadorLeiaute v(leiaute);
    v.Alimentar(conteudo);
    return v.Concluir();
}

TResultadoValidacao ValidarArquivo(const std::filesystem::path& arquivo, const TLeiauteEfd& leiaute) {
    std::FILE* f = std::fopen(arquivo.c_str(), "rb");
    if (!f) throw std::runtime_error(fmt::format("Não foi possível ler o arquivo {}", arquivo.string()));
    struct Fechar {
        std::FILE* f;
        ~Fechar() { std::fclose(f); }
    } fechar{f};
    TValidadorLeiaute v(leiaute);
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const std::size_t lidos = std::fread(buffer.data(), 1, buffer.size(), f);
        if (lidos > 0) v.Alimentar(std::string_view(buffer.data(), lidos));
        if (lidos < buffer.size()) break;
    }
    if (std::ferror(f)) throw std::runtime_error(fmt::format("Erro ao ler o arquivo {}", arquivo.string()));
    return v.Concluir();
}

TResultadoValidacao VerificarArquivoGravado(const std::filesystem::path& arquivo, TListaErros& erros) {
    auto r = ValidarArquivo(arquivo);
    for (const auto& p : r.problemas) erros.AdicionarProblemaLeiaute(p.reg, TextoProblemaSemRegistro(p));
    if (r.omitidos > 0)
        erros.AdicionarProblemaLeiaute("", fmt::format("mais {} problema(s) de leiaute não listados", r.omitidos));
    return r;
}

}  // namespace sped
