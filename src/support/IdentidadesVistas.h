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

// Keeps a 128-bit digest of each identity instead of the identity (two
// independent 64-bit hashes: two different identities share a digest with a
// chance of about n^2 / 2^129, some 1e-27 for a million of them), and the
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
    struct Resumo {
        std::uint64_t a = 0, b = 0;
        bool operator==(const Resumo&) const = default;
    };
    struct HashResumo {
        std::size_t operator()(const Resumo& r) const noexcept { return static_cast<std::size_t>(r.a); }
    };
    struct Texto {
        std::size_t inicio = 0;
        std::uint32_t tamanho = 0;
    };
    static Resumo Resumir(std::string_view s);

    std::unordered_map<Resumo, Texto, HashResumo> vistas_;
    std::string textos_;
};

}  // namespace sped
