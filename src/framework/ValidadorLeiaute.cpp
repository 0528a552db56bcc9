#include "framework/ValidadorLeiaute.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "framework/Formatacao.h"
#include "framework/VerificacaoEfd.h"
#include "framework/Verificadores.h"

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

// Numbers of unbounded width ("-" in the guide) are taken at this many bytes
// for the longest line: more than any amount that fits in a value.
constexpr std::size_t kNumeroSemLimite = 32;

}  // namespace

std::string TextoProblemaSemRegistro(const TProblemaLeiaute& p) {
    std::string t = p.linha > 0 ? fmt::format("linha {}", p.linha) : std::string("arquivo");
    if (p.campo > 0) t += fmt::format(", campo {:02} {}", p.campo, p.nomeCampo);
    t += ": " + p.mensagem;
    if (!p.contexto.empty()) t += " [" + p.contexto + "]";
    return t;
}

std::string TextoProblema(const TProblemaLeiaute& p) {
    std::string t = p.linha > 0 ? fmt::format("linha {}", p.linha) : std::string("arquivo");
    if (!p.reg.empty()) t += " " + p.reg;
    if (p.campo > 0) t += fmt::format(" campo {:02} {}", p.campo, p.nomeCampo);
    t += ": " + p.mensagem;
    if (!p.contexto.empty()) t += " [" + p.contexto + "]";
    return t;
}

std::int64_t TResultadoValidacao::Erros() const {
    return omitidos + std::count_if(problemas.begin(), problemas.end(),
                                    [](const auto& p) { return p.severidade == TSeveridade::Erro; });
}

std::int64_t TResultadoValidacao::Avisos() const {
    return avisosOmitidos + std::count_if(problemas.begin(), problemas.end(),
                                          [](const auto& p) { return p.severidade == TSeveridade::Aviso; });
}

std::vector<std::string> ContagemPorTipo(const TResultadoValidacao& r) {
    std::vector<std::pair<std::string, std::int64_t>> tipos(r.porTipo.begin(), r.porTipo.end());
    // The most frequent first, then by name.
    std::stable_sort(tipos.begin(), tipos.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<std::string> linhas;
    for (const auto& [tipo, n] : tipos) linhas.push_back(fmt::format("{}: {}", tipo, n));
    return linhas;
}

// The driver of one file's check: splits each line into its fields, keeps
// what the whole file fixes in the context and hands the line to each
// checker. Nothing is allocated per line except for a problem, a kept parent
// line or a code that other lines refer to.
class TValidadorLeiaute::TVerificador {
public:
    TVerificador(const TLeiauteEfd& leiaute, std::size_t limite, bool soLinha = false)
        : ctx_(leiaute, TTabelasOficiais::Padrao(), TRegrasConteudo::Padrao(), limite) {
        if (!soLinha) verificadores_.push_back(NovoVerificadorEstrutura());
        verificadores_.push_back(NovoVerificadorCampos(soLinha));
        if (!soLinha) {
            verificadores_.push_back(NovoVerificadorReferencias());
            verificadores_.push_back(NovoVerificadorConteudo());
            verificadores_.push_back(NovoVerificadorCruzamentos());
            verificadores_.push_back(NovoVerificadorTotais());
        }
        niveis_.resize(leiaute.Quantidade());
        for (std::size_t i = 0; i < niveis_.size(); ++i) niveis_[i] = leiaute.Registro(static_cast<int>(i)).nivel;
        MudarVersao(ctx_.codVer);
    }

    enum class TFim { CrLf, SoLf, Nenhum };
    void Linha(std::string_view texto, TFim fim);
    void LinhaLonga(std::int64_t bytes, std::size_t maximo, TFim fim);
    // One register line on its own: bytes, field count, field shapes.
    TResultadoValidacao LinhaIsolada(std::string_view texto, int codVer);
    TResultadoValidacao Concluir();

private:
    void Problema(std::string_view reg, std::string mensagem) {
        TLinhaEfd l;
        l.numero = numero_;
        l.reg = reg;
        ctx_.Problema(l, -1, "linha", std::move(mensagem));
    }
    bool Dividir(std::string_view texto);
    bool ByteRuim(std::string_view texto, std::size_t desde, std::string_view reg);
    void Ler0000(const TLinhaEfd& l);
    void MudarVersao(int codVer);
    int IndiceRegistro(std::string_view reg) {
        // Neighbour lines are mostly of one register (the items of an invoice).
        const std::uint32_t k = ChaveCodigo(reg);
        if (k != ultimaChave_) {
            ultimaChave_ = k;
            ultimoIndice_ = ctx_.leiaute.Indice(reg);
        }
        return ultimoIndice_;
    }

    TContextoVerificacao ctx_;
    std::vector<std::unique_ptr<TVerificadorEfd>> verificadores_;
    std::vector<int> niveis_;

    // The line at hand.
    std::int64_t numero_ = 0;
    std::span<const std::string_view> campos_;
    std::vector<std::string_view> espacoCampos_;  // where campos_ lies; only grows
    std::vector<std::uint64_t> naoDigito_;        // bit i: byte i of the line is no digit
    std::uint32_t ultimaChave_ = 0;               // the code last looked up, and its index
    int ultimoIndice_ = -1;
    bool leu0000_ = false;
    char bloco_ = 0;
    std::uint32_t chaveEstab0_ = 0;
    std::vector<std::pair<std::uint32_t, int>> aberturas_;  // register code, CNPJ position
    int posCnpj0_ = -1;
};

// Splits the text between the first and the last pipe into fields, checking
// every byte on the way and marking every byte that is no digit, so that the
// shape of a number is a question of bits. False when the line cannot be read
// as a register. Sixteen bytes at a time (eight for the line's last bytes, or
// where the processor lacks the instructions): the pipes and digits of a word
// are found together, and a word of plain printable ASCII (the usual case)
// needs no look at its bytes for the byte check.
bool TValidadorLeiaute::TVerificador::Dividir(std::string_view texto) {
    campos_ = {};
    if (texto.front() != '|') {
        Problema("", "a linha não começa com \"|\"");
        return false;
    }
    const char* const d = texto.data();
    const std::size_t n = texto.size();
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
        Problema(reg.size() == 4 ? reg : std::string_view(), "a linha não termina com \"|\"");
        return false;
    }
    if (reg.size() != 4) {
        Problema("", "a linha não tem um código de registro de 4 caracteres");
        return false;
    }
    return !byteRuim;
}

// The first byte from `desde` on that a field may not hold, said once.
bool TValidadorLeiaute::TVerificador::ByteRuim(std::string_view texto, std::size_t desde, std::string_view reg) {
    for (std::size_t i = desde; i < texto.size(); ++i) {
        const auto b = static_cast<unsigned char>(texto[i]);
        const std::uint8_t classe = kClasseByte[b];
        if (classe != kByteControle && classe != kByteIndefinido) continue;
        const auto campo = static_cast<int>(std::count(texto.begin(), texto.begin() + static_cast<long>(i), '|'));
        TLinhaEfd l;
        l.numero = numero_;
        l.reg = reg.size() == 4 ? reg : std::string_view();
        l.indice = ctx_.leiaute.Indice(l.reg);
        ctx_.Problema(
            l, campo - 1, "linha",
            classe == kByteControle
                ? fmt::format("caractere de controle (código {}) dentro do campo", static_cast<int>(b))
                : fmt::format("byte 0x{:02X} não é caractere do Windows-1252 nem do Latin-1", static_cast<int>(b)));
        return true;
    }
    return false;
}

TResultadoValidacao TValidadorLeiaute::TVerificador::LinhaIsolada(std::string_view texto, int codVer) {
    MudarVersao(codVer);
    Linha(texto, TFim::CrLf);
    // The register and its field count, which a file's structure check says otherwise.
    if (!texto.empty() && !campos_.empty() && campos_[0].size() == 4) {
        const int indice = ctx_.leiaute.Indice(campos_[0]);
        if (indice < 0)
            Problema(campos_[0], "registro que o leiaute não prevê");
        else if (campos_.size() != ctx_.Campos(indice).size())
            Problema(campos_[0], fmt::format("{} campos; o leiaute da versão {:03} tem {}", campos_.size(), codVer,
                                             ctx_.Campos(indice).size()));
    }
    return std::move(ctx_.Resultado());
}

// 0000 fixes the version and the period for the rest of the file.
void TValidadorLeiaute::TVerificador::Ler0000(const TLinhaEfd& l) {
    leu0000_ = true;
    const int indice = l.indice;
    const std::string_view codVer = l.Campo(ctx_.Posicao(indice, "COD_VER"));
    ctx_.dtIni = LerData(l.Campo(ctx_.Posicao(indice, "DT_INI")));
    ctx_.dtFin = LerData(l.Campo(ctx_.Posicao(indice, "DT_FIN")));
    const bool valido =
        codVer.size() == 3 && std::all_of(codVer.begin(), codVer.end(), [](char c) { return c >= '0' && c <= '9'; });
    MudarVersao(valido ? std::stoi(std::string(codVer)) : ctx_.codVer);
}

void TValidadorLeiaute::TVerificador::MudarVersao(int codVer) {
    ctx_.DefinirVersao(codVer);
    for (auto& v : verificadores_) v->Versao(ctx_);
    // Where the establishments' CNPJ stands, by the data.
    const auto& r = ctx_.regras;
    chaveEstab0_ = ChaveCodigo(r.definicaoEstabelecimento.first);
    posCnpj0_ = ctx_.Posicao(r.definicaoEstabelecimento.first, r.definicaoEstabelecimento.second);
    aberturas_.clear();
    for (const auto& [reg, campo] : r.aberturasEstabelecimento)
        aberturas_.emplace_back(ChaveCodigo(reg), ctx_.Posicao(reg, campo));
}

void TValidadorLeiaute::TVerificador::Linha(std::string_view texto, TFim fim) {
    ++numero_;
    ++ctx_.Resultado().linhas;
    if (fim == TFim::SoLf) Problema("", "linha terminada só com LF, sem o CR");
    if (fim == TFim::Nenhum) Problema("", "a última linha não termina com CR LF");
    TLinhaEfd l;
    l.numero = numero_;
    if (texto.empty()) {
        Problema("", "linha em branco");
        return;
    }
    l.legivel = Dividir(texto);
    l.campos = campos_;
    l.base = texto.data();
    l.naoDigito = naoDigito_.data();
    if (!campos_.empty() && campos_[0].size() == 4) {
        l.reg = campos_[0];
        l.indice = IndiceRegistro(l.reg);
        l.nivel = l.indice >= 0 ? niveis_[static_cast<std::size_t>(l.indice)] : -1;
        if (l.indice >= 0) l.contagemCerta = campos_.size() == ctx_.Campos(l.indice).size();
        if (l.indice >= 0 && l.reg[0] != bloco_) {
            const char bloco = ctx_.leiaute.Registro(l.indice).bloco;
            if (bloco != bloco_) {
                bloco_ = bloco;
                ctx_.EntrarEmBloco(bloco);
            }
        }
        if (!leu0000_ && l.reg == "0000" && l.legivel) {
            Ler0000(l);
            l.contagemCerta = campos_.size() == ctx_.Campos(l.indice).size();
        }
        // The establishment whose part of the file this line opens.
        const std::uint32_t chave = ChaveCodigo(l.reg);
        if (chave == chaveEstab0_ && posCnpj0_ >= 0) ctx_.estabelecimento0.assign(l.Campo(posCnpj0_));
        for (const auto& [k, pos] : aberturas_)
            if (chave == k && pos >= 0) ctx_.estabelecimentoDoc.assign(l.Campo(pos));
        ctx_.Guardar(l);
    }
    for (auto& v : verificadores_) v->Linha(l, ctx_);
}

void TValidadorLeiaute::TVerificador::LinhaLonga(std::int64_t bytes, std::size_t maximo, TFim fim) {
    ++numero_;
    ++ctx_.Resultado().linhas;
    if (fim == TFim::SoLf) Problema("", "linha terminada só com LF, sem o CR");
    if (fim == TFim::Nenhum) Problema("", "a última linha não termina com CR LF");
    Problema("", fmt::format("linha de {} bytes; nenhum registro do leiaute passa de {} bytes (a linha não foi lida)",
                             bytes, maximo));
}

TResultadoValidacao TValidadorLeiaute::TVerificador::Concluir() {
    for (auto& v : verificadores_) v->Concluir(ctx_);
    auto& r = ctx_.Resultado();
    // Line order, the file's own problems last.
    std::stable_sort(r.problemas.begin(), r.problemas.end(), [](const auto& a, const auto& b) {
        auto chave = [](const TProblemaLeiaute& p) { return p.linha > 0 ? p.linha : INT64_MAX; };
        return chave(a) < chave(b);
    });
    return std::move(r);
}

std::size_t TValidadorLeiaute::MaiorLinha(const TLeiauteEfd& leiaute) {
    std::size_t maior = 0;
    auto medir = [&](const std::vector<TCampoLeiaute>& campos) {
        std::size_t n = campos.size() + 1;  // the pipes
        for (const auto& c : campos)
            n += c.tamanho > 0 ? static_cast<std::size_t>(c.tamanho) + (c.decimais >= 0 ? 1 : 0) : kNumeroSemLimite;
        maior = std::max(maior, n);
    };
    for (std::size_t i = 0; i < leiaute.Quantidade(); ++i) {
        const auto& r = leiaute.Registro(static_cast<int>(i));
        medir(r.campos);
        for (const auto& v : r.versoes) medir(v.campos);
    }
    return maior;
}

TValidadorLeiaute::TValidadorLeiaute(const TLeiauteEfd& leiaute, std::size_t limite)
    : v_(std::make_unique<TVerificador>(leiaute, limite)), maiorLinha_(MaiorLinha(leiaute)) {}

TValidadorLeiaute::~TValidadorLeiaute() = default;

// Lines are handed whole; a line longer than any the layout allows is not
// kept (so that a file of no line ends cannot fill the memory), only counted.
void TValidadorLeiaute::Alimentar(std::string_view bytes) {
    using TFim = TVerificador::TFim;
    while (!bytes.empty()) {
        const void* lf = std::memchr(bytes.data(), '\n', bytes.size());
        const std::size_t n = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - bytes.data()) : bytes.size();
        if (descartando_) {
            bytesLongos_ += static_cast<std::int64_t>(n);
            if (n > 0) crDescartado_ = bytes[n - 1] == '\r';
            if (!lf) return;
            // The CR before the LF is not part of the line.
            v_->LinhaLonga(bytesLongos_ - (crDescartado_ ? 1 : 0), maiorLinha_,
                           crDescartado_ ? TFim::CrLf : TFim::SoLf);
            descartando_ = false;
            bytes.remove_prefix(n + 1);
            continue;
        }
        if (resto_.size() + n > maiorLinha_ + 1) {
            // What was kept of it counts; this piece is counted as discarded.
            bytesLongos_ = static_cast<std::int64_t>(resto_.size());
            resto_.clear();
            resto_.shrink_to_fit();
            descartando_ = true;
            crDescartado_ = false;
            continue;
        }
        if (!lf) {
            resto_.append(bytes);
            return;
        }
        std::string_view linha = bytes.substr(0, n);
        if (!resto_.empty()) {
            resto_.append(linha);
            linha = resto_;
        }
        const bool cr = !linha.empty() && linha.back() == '\r';
        if (cr) linha.remove_suffix(1);
        if (linha.size() > maiorLinha_)
            v_->LinhaLonga(static_cast<std::int64_t>(linha.size()), maiorLinha_, cr ? TFim::CrLf : TFim::SoLf);
        else
            v_->Linha(linha, cr ? TFim::CrLf : TFim::SoLf);
        resto_.clear();
        bytes.remove_prefix(n + 1);
    }
}

TResultadoValidacao TValidadorLeiaute::Concluir() {
    using TFim = TVerificador::TFim;
    if (descartando_) {
        v_->LinhaLonga(bytesLongos_ - (crDescartado_ ? 1 : 0), maiorLinha_, TFim::Nenhum);
        descartando_ = false;
    } else if (!resto_.empty()) {
        std::string_view linha = resto_;
        if (linha.back() == '\r') linha.remove_suffix(1);
        if (linha.size() > maiorLinha_)
            v_->LinhaLonga(static_cast<std::int64_t>(linha.size()), maiorLinha_, TFim::Nenhum);
        else
            v_->Linha(linha, TFim::Nenhum);
        resto_.clear();
    }
    return v_->Concluir();
}

TResultadoValidacao VerificarLinhaIsolada(std::string_view linha, int codVer, const TLeiauteEfd& leiaute) {
    return TValidadorLeiaute::TVerificador(leiaute, 10000, true).LinhaIsolada(linha, codVer);
}

TResultadoValidacao ValidarTexto(std::string_view conteudo, const TLeiauteEfd& leiaute) {
    TValidadorLeiaute v(leiaute);
    v.Alimentar(conteudo);
    return v.Concluir();
}

namespace {

std::string PorQueNaoAbre(int erro) {
    switch (erro) {
        case ENOENT:
        case ENOTDIR:
            return "o arquivo não existe";
        case EACCES:
        case EPERM:
            return "sem permissão de leitura";
        case ELOOP:
            return "laço de ligações simbólicas";
        default:
            return std::strerror(erro);
    }
}

}  // namespace

TResultadoValidacao ValidarArquivo(const std::filesystem::path& arquivo, const TLeiauteEfd& leiaute) {
    // Opened without waiting, so that a FIFO or a device is refused at once.
    const int fd = ::open(arquivo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int erro = errno;
        struct stat st {};
        if (::stat(arquivo.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            throw std::runtime_error(
                fmt::format("Não foi possível ler {}: é uma pasta, não um arquivo comum", arquivo.string()));
        throw std::runtime_error(
            fmt::format("Não foi possível ler o arquivo {}: {}", arquivo.string(), PorQueNaoAbre(erro)));
    }
    struct Fechar {
        int fd;
        ~Fechar() { ::close(fd); }
    } fechar{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        throw std::runtime_error(
            fmt::format("Não foi possível ler o arquivo {}: {}", arquivo.string(), PorQueNaoAbre(errno)));
    if (!S_ISREG(st.st_mode)) {
        const char* oque = S_ISDIR(st.st_mode)    ? "é uma pasta"
                           : S_ISFIFO(st.st_mode) ? "é um FIFO"
                           : S_ISSOCK(st.st_mode) ? "é um socket"
                                                  : "é um dispositivo";
        throw std::runtime_error(
            fmt::format("Não foi possível ler {}: {}, não um arquivo comum", arquivo.string(), oque));
    }
    // A regular file never blocks; reading it the usual way from here on.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    TValidadorLeiaute v(leiaute);
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t lidos = ::read(fd, buffer.data(), buffer.size());
        if (lidos < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error(
                fmt::format("Erro ao ler o arquivo {}: {}", arquivo.string(), std::strerror(errno)));
        }
        if (lidos == 0) break;
        v.Alimentar(std::string_view(buffer.data(), static_cast<std::size_t>(lidos)));
    }
    return v.Concluir();
}

TResultadoValidacao VerificarArquivoGravado(const std::filesystem::path& arquivo, TListaErros& erros) {
    auto r = ValidarArquivo(arquivo);
    RelatarVerificacao(r, erros);
    return r;
}

TVerificacaoEmParalelo::TVerificacaoEmParalelo(const TLeiauteEfd& leiaute)
    : validador_(leiaute), fila_(2, "sped-verificacao") {}

TVerificacaoEmParalelo::~TVerificacaoEmParalelo() = default;

void TVerificacaoEmParalelo::Alimentar(std::string_view bytes) {
    fila_.Executar([this, bloco = std::string(bytes)] { validador_.Alimentar(bloco); });
}

TResultadoValidacao TVerificacaoEmParalelo::Concluir(TListaErros& erros) {
    fila_.Aguardar();
    auto r = validador_.Concluir();
    RelatarVerificacao(r, erros);
    return r;
}

void RelatarVerificacao(const TResultadoValidacao& r, TListaErros& erros) {
    // The count per kind is the check's, problems past its limit included,
    // less those the run already reported.
    std::map<std::string, int> tipos;
    for (const auto& [tipo, n] : r.porTipo) tipos[tipo] = static_cast<int>(n);
    for (const auto& p : r.problemas) {
        // A value the run reported among its data problems is not said twice.
        if (!p.valor.empty() && erros.ValorInformado(p.reg, p.nomeCampo, p.valor)) {
            if (--tipos[p.tipo] <= 0) tipos.erase(p.tipo);
            continue;
        }
        TListaErros::Detalhe detalhe{p.contexto, p.nomeCampo, p.valor};
        if (p.severidade == TSeveridade::Aviso)
            erros.AdicionarAvisoLeiaute(p.reg, TextoProblemaSemRegistro(p), p.tipo, std::move(detalhe));
        else
            erros.AdicionarProblemaLeiaute(p.reg, TextoProblemaSemRegistro(p), p.tipo, std::move(detalhe));
    }
    if (r.omitidos > 0)
        erros.AdicionarProblemaLeiaute("", fmt::format("mais {} problema(s) de leiaute não listados", r.omitidos));
    if (r.avisosOmitidos > 0)
        erros.AdicionarAvisoLeiaute("", fmt::format("mais {} aviso(s) não listados", r.avisosOmitidos));
    erros.DefinirTiposLeiaute(std::move(tipos));
}

}  // namespace sped
