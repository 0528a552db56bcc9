#!/usr/bin/env bash
# Runs the db tests against a private Firebird server on a free loopback port.
#   run-server-tests.sh TEST_BINARY FIREBIRD_TEST_SERVER_SCRIPT [gtest args...]
set -euo pipefail
binary=$1
server=$2
shift 2

work=$(mktemp -d "${TMPDIR:-/tmp}/sped-db-server.XXXXXX")
cleanup() {
    "$server" stop "$work/server" || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

port=$("$server" start-free "$work/server" 3051 3150)
# Should this script be killed outright, the watchdog still stops the server.
(
    while kill -0 $$ 2>/dev/null; do sleep 1; done
    "$server" stop "$work/server"
    rm -rf "$work"
) </dev/null >/dev/null 2>&1 &

mkdir -p "$work/data"
export SPED_DB_TEST_SERVER="127.0.0.1/$port"
export SPED_DB_TEST_DIR="$work/data"
export ISC_USER=SYSDBA
ISC_PASSWORD=$(cat "$work/server/sysdba.password")
export ISC_PASSWORD
"$binary" "$@"
