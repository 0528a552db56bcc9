/*
 * Turns an answer of the connection-manager server into clear text. It reads the two little-endian
 * header words, inflates the zlib stream after them into a buffer of the announced length, then
 * combines each byte by exclusive or with the key pad, starting at the announced position.
 * Inflador owns one zlib stream for a single call. Every failed check goes through Danificada, so
 * all damage surfaces as std::runtime_error.
 */
#include "nexo/CifraNexo.h"

#include <zlib.h>

#include <cstdint>
#include <stdexcept>

#include <fmt/format.h>

namespace sped::nexo {

namespace {

constexpr std::size_t kCabecalho = 8;
// A directory answer is a few kilobytes; a length beyond this is a damaged
// header, not a reason to reserve gigabytes.
constexpr std::uint32_t kMaiorTextoClaro = 64u << 20;

// Byte 3 enters first and is shifted furthest, so bytes 01 02 00 00 give 0x0201, that is 513; the
// caller supplies at least four bytes.
std::uint32_t LerInteiroLE(std::string_view bytes) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[i]);
    return v;
}

[[noreturn]] void Danificada(std::string_view motivo) {
    throw std::runtime_error(fmt::format("Resposta do servidor de conexões danificada: {}", motivo));
}

class Inflador {
public:
    Inflador() {
        if (inflateInit(&z_) != Z_OK) throw std::runtime_error("zlib: falha ao iniciar a descompressão");
    }
    ~Inflador() { inflateEnd(&z_); }
    Inflador(const Inflador&) = delete;
    Inflador& operator=(const Inflador&) = delete;

    // Inflates until `saida` is full or the stream ends; returns the bytes written.
    std::size_t Inflar(std::string_view entrada, std::string& saida) {
        z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(entrada.data()));
        z_.avail_in = static_cast<uInt>(entrada.size());
        z_.next_out = reinterpret_cast<Bytef*>(saida.data());
        z_.avail_out = static_cast<uInt>(saida.size());
        // When the input runs out before saida is full, inflate returns Z_BUF_ERROR, which is
        // reported as an invalid stream; only Z_STREAM_END ends the loop early and leaves a short
        // count for the caller.
        while (z_.avail_out > 0) {
            const int rc = inflate(&z_, Z_NO_FLUSH);
            if (rc == Z_STREAM_END) break;
            if (rc != Z_OK) Danificada(fmt::format("fluxo zlib inválido ({})", z_.msg ? z_.msg : zError(rc)));
        }
        return saida.size() - z_.avail_out;
    }

private:
    z_stream z_{};
};

}  // namespace

std::string DecifrarRespostaNexo(std::string_view corpo, const ChaveNexo& chave) {
    if (corpo.size() < kCabecalho) Danificada(fmt::format("{} bytes", corpo.size()));
    const std::uint32_t inicio = LerInteiroLE(corpo.substr(0, 4));
    const std::uint32_t tamanho = LerInteiroLE(corpo.substr(4, 4));
    // The start must index the pad; after it the position wraps, so any start below the pad size
    // is usable.
    if (inicio >= chave.size()) Danificada(fmt::format("posição inicial {} fora da chave", inicio));
    if (tamanho > kMaiorTextoClaro) Danificada(fmt::format("tamanho anunciado {}", tamanho));

    // With an announced length of 0 the buffer is empty, Inflar never calls inflate, and the
    // result is an empty text.
    std::string texto(tamanho, '\0');
    // The buffer holds exactly the announced length, so inflated bytes beyond it are never written
    // and are ignored.
    const std::size_t obtidos = Inflador().Inflar(corpo.substr(kCabecalho), texto);
    if (obtidos < tamanho) Danificada(fmt::format("{} bytes de {} anunciados", obtidos, tamanho));

    // The pad position wraps: with a start of 4094 and a 4096-byte pad, the text bytes use pad
    // bytes 4094, 4095, 0, 1 and so on.
    std::size_t posicao = inicio;
    for (char& c : texto) {
        c = static_cast<char>(static_cast<unsigned char>(c) ^ chave[posicao]);
        posicao = (posicao + 1) % chave.size();
    }
    return texto;
}

}  // namespace sped::nexo
