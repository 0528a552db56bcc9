// Links the program context's code with nothing of the producers: the build
// of this program fails as soon as the context needs one of them.
#include <cstdio>

#include "app/Caches.h"
#include "app/DPrinc.h"
#include "app/Parametros.h"

int main() {
    // Taking the addresses makes the linker resolve them and what they use.
    auto carregar = &sped::TdmPrinc::CarregarParametros;
    auto caches = &sped::CarregarCaches;
    std::optional<std::string> (*validar)(const sped::TParametros&, const sped::TFiliais&) = &sped::ValidarParametros;
    auto consulta = &sped::TdmPrinc::Consulta;
    volatile bool ligados = carregar != nullptr && caches != nullptr && validar != nullptr && consulta != nullptr;
    std::puts(ligados ? "contexto ligado sem produtores" : "?");
    return ligados ? 0 : 1;
}
