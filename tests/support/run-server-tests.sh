#!/usr/bin/env bash
# Runs a command against the private Firebird server of the run (see
# servidor-teste.sh): SPED_DB_TEST_SERVER is its location (127.0.0.1/PORT),
# SPED_DB_TEST_DIR a folder of this command's own for its databases, and
# ISC_USER/ISC_PASSWORD its SYSDBA login.
#   run-server-tests.sh SERVER_DIR COMMAND [ARGS...]
set -euo pipefail
dir=$1
shift

[ -s "$dir/porta" ] || { echo "no test server in $dir (the fixture servidor_teste starts it)" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/sped-db-server.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM

mkdir -p "$work/data"
export SPED_DB_TEST_SERVER="127.0.0.1/$(cat "$dir/porta")"
export SPED_DB_TEST_DIR="$work/data"
export ISC_USER=SYSDBA
ISC_PASSWORD=$(cat "$dir/server/sysdba.password")
export ISC_PASSWORD
"$@"
