#!/bin/sh
# Usage: confere_simbolos.sh <libsped-rotinas.so> <executable>
# The library's dynamic symbol table must define exactly the four routines;
# the executable's must define them too, and no other symbol of our namespace.
set -eu
so=$1
exe=$2
esperado='CgcCpfValido
des
desFormataCGCCPF
formataCGCCPF'

definidos=$(nm -D --defined-only "$so" | awk '{print $NF}' | sort)
if [ "$definidos" != "$esperado" ]; then
    echo "libsped-rotinas exports:"; echo "$definidos"
    echo "expected exactly:"; echo "$esperado"
    exit 1
fi

noexe=$(nm -D --defined-only "$exe" | awk '{print $NF}')
for nome in $esperado; do
    if ! echo "$noexe" | grep -qx "$nome"; then
        echo "$exe does not export $nome"; exit 1
    fi
done
if echo "$noexe" | grep -q '^_ZN4sped'; then
    echo "$exe exports symbols of namespace sped:"; echo "$noexe" | grep '^_ZN4sped'
    exit 1
fi
echo "ok"
