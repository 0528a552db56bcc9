#!/usr/bin/env bash
# The private Firebird server that the server tests of one ctest run share.
#   servidor-teste.sh iniciar DIR FIREBIRD_TEST_SERVER_SCRIPT
#   servidor-teste.sh parar DIR FIREBIRD_TEST_SERVER_SCRIPT
# iniciar starts it on the first free loopback port from 3051 and writes the
# port to DIR/porta (SYSDBA's password is DIR/server/sysdba.password); parar
# stops it and removes DIR. Should ctest end without running parar (stopped
# by hand), the server is stopped when ctest ends.
set -euo pipefail
acao=$1
dir=$2
server=$3

case "$acao" in
iniciar)
    rm -rf "$dir"
    mkdir -p "$dir"
    porta=$("$server" start-free "$dir/server" 3051 3250)
    echo "$porta" >"$dir/porta"
    ctest_pid=$PPID
    (
        while kill -0 "$ctest_pid" 2>/dev/null; do sleep 1; done
        "$server" stop "$dir/server"
    ) </dev/null >/dev/null 2>&1 &
    echo "Firebird em 127.0.0.1/$porta"
    ;;
parar)
    "$server" stop "$dir/server"
    rm -rf "$dir"
    ;;
*)
    echo "uso: $0 iniciar|parar DIR FIREBIRD_TEST_SERVER_SCRIPT" >&2
    exit 2
    ;;
esac
