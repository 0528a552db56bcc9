#pragma once
// The identities met in a run, each with the text that names the first thing
// met under it, in little memory per identity.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace sped {

// A 128-bit digest of a text: two independent 64-bit hashes. Two different
// texts share a digest with a chance of about n^2 / 2^129 among n of them,
// some 1e-27 for a million.
struct TResumo128 {
    std::uint64_t a = 0, b = 0;
    bool operator==(const TResumo128&) const = default;
};
struct THashResumo128 {
    std::size_t operator()(const TResumo128& r) const noexcept { return static_cast<std::size_t>(r.a); }
};
TResumo128 Resumir128(std::string_view s);

// Keeps a 128-bit digest of each identity instead of the identity, and the
// texts back to back in one buffer: some 80 bytes per identity, where the
// identity and its text as strings in a map took about 250.
class TIdentidadesVistas {
public:
    // Nothing when `identidade` is new (it is kept, with `descricao`);
    // otherwise the text given with it the first time.
    std::optional<std::string> Registrar(std::string_view identidade, std::string_view descricao);
    std::size_t Quantidade() const { return vistas_.size(); }
    // Bytes held, for measurements.
    std::size_t Memoria() const;

private:
    struct Texto {
        std::size_t inicio = 0;
        std::uint32_t tamanho = 0;
    };

    std::unordered_map<TResumo128, Texto, THashResumo128> vistas_;
    std::string textos_;
};

}  // namespace sped
