# The libraries' precompiled header: the standard library and fmt, which every
# library unit reads before its own code, parsed once per build instead of
# once per unit.
#
# GCC takes a precompiled header only in a unit compiled with the options and
# macros it was made with (position-independent code, the build's
# optimisation, sped_options, fmt's FMT_SHARED): the libraries share this one
# (REUSE_FROM); the test programs (-O0, position-independent executables)
# have their own, and the window (Qt's options) is left out. -Winvalid-pch
# makes a unit that cannot take it an error, not a silently slower build.
#
# Only headers that most library units read: a header in it costs every unit
# its loading. nlohmann/json, read by a few units, costs the others more in
# loading than it saves those few; the project's own headers would hide a
# missing include.
#
# Unoptimised builds only (SPED_PCH_BIBLIOTECAS, on by default in Debug, the
# sanitizer build). At -O2 code generation is most of a unit's time and the
# header saves little; and GCC 12 then reports its false -Warray-bounds on
# std::string concatenations inlined from a precompiled standard library (not
# from the same headers read as text), which -Werror turns into errors.
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(sped_pch_bibliotecas_padrao ON)
else()
  set(sped_pch_bibliotecas_padrao OFF)
endif()
option(SPED_PCH_BIBLIOTECAS "Compile the libraries with a shared precompiled header" ${sped_pch_bibliotecas_padrao})

set(sped_cabecalhos_bibliotecas
    <fmt/format.h>
    <algorithm>
    <array>
    <cerrno>
    <charconv>
    <chrono>
    <cstddef>
    <cstdint>
    <cstdio>
    <cstdlib>
    <cstring>
    <filesystem>
    <fstream>
    <functional>
    <limits>
    <map>
    <memory>
    <optional>
    <set>
    <stdexcept>
    <string>
    <string_view>
    <system_error>
    <tuple>
    <unordered_map>
    <utility>
    <vector>)
# sped_precompilar_bibliotecas(PASTA...): every static library of the folders
# (added before this call) compiles with the libraries' precompiled header.
function(sped_precompilar_bibliotecas)
  if(NOT SPED_PCH_BIBLIOTECAS)
    return()
  endif()
  foreach(pasta IN LISTS ARGN)
    get_property(alvos DIRECTORY ${pasta} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(alvo IN LISTS alvos)
      get_target_property(tipo ${alvo} TYPE)
      if(tipo STREQUAL "STATIC_LIBRARY")
        # fmt's macros are part of the header: a library that reaches fmt only
        # through another one's link still gets them.
        target_link_libraries(${alvo} PRIVATE fmt::fmt)
        target_compile_options(${alvo} PRIVATE -Winvalid-pch)
        target_precompile_headers(${alvo} REUSE_FROM sped_pch_bibliotecas)
      endif()
    endforeach()
  endforeach()
endfunction()

if(NOT SPED_PCH_BIBLIOTECAS)
  return()
endif()
set(sped_pch_bibliotecas_cpp ${CMAKE_BINARY_DIR}/CabecalhosBibliotecas.cpp)
file(CONFIGURE OUTPUT ${sped_pch_bibliotecas_cpp} CONTENT "// The libraries' precompiled header is made with this unit.\n")
add_library(sped_pch_bibliotecas STATIC ${sped_pch_bibliotecas_cpp})
target_link_libraries(sped_pch_bibliotecas PRIVATE sped_options fmt::fmt)
target_compile_options(sped_pch_bibliotecas PRIVATE -Winvalid-pch)
target_precompile_headers(sped_pch_bibliotecas PRIVATE ${sped_cabecalhos_bibliotecas})
