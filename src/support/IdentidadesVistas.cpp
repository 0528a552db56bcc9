#include "support/IdentidadesVistas.h"

#include <functional>

namespace sped {

namespace {

// The finaliser of splitmix64: every bit of the input moves every bit of the
// output.
std::uint64_t Misturar(std::uint64_t x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    x ^= x >> 31;
    return x;
}

// FNV-1a over the bytes, then mixed.
std::uint64_t Fnv1a(std::string_view s) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (unsigned char c : s) {
        h ^= c;
        h *= 0x100000001b3ULL;
    }
    return Misturar(h ^ s.size());
}

}  // namespace

TResumo128 Resumir128(std::string_view s) {
    // The library's string hash (MurmurHash2, 64 bits) and FNV-1a: two
    // unrelated functions.
    return {Misturar(std::hash<std::string_view>{}(s)), Fnv1a(s)};
}

std::optional<std::string> TIdentidadesVistas::Registrar(std::string_view identidade, std::string_view descricao) {
    const auto [it, nova] = vistas_.try_emplace(Resumir128(identidade));
    if (!nova) return textos_.substr(it->second.inicio, it->second.tamanho);
    it->second = {textos_.size(), static_cast<std::uint32_t>(descricao.size())};
    textos_.append(descricao);
    return std::nullopt;
}

std::size_t TIdentidadesVistas::Memoria() const {
    // A node holds the key, the value and the next pointer; a bucket one
    // pointer.
    return vistas_.size() * (sizeof(TResumo128) + sizeof(Texto) + sizeof(void*)) +
           vistas_.bucket_count() * sizeof(void*) + textos_.capacity();
}

}  // namespace sped
