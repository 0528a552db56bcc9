#!/usr/bin/env bash
# SIGTERM, SIGINT and Ctrl-C (SIGINT to the process group) in the middle of a
# real run of the command line: the process ends within two seconds with
# 143 or 130, the earlier file keeps its bytes, no partial file, temporary
# file or backup is left, and the run's SPED_EFD lines are gone. An earlier
# file that is a FIFO is refused at once instead of blocking the run.
#   run-interrupt.sh SPED_EFD DEMO_DATABASE
# DEMO_DATABASE: the demo company made with --notas 20000 --seed 11, some 5 s
# of work on this kind of machine, enough to be stopped halfway.
set -euo pipefail
sped=$1
demo=$2

work=$(mktemp -d "${TMPDIR:-/tmp}/sped-interrupt.XXXXXX")
trap 'rm -rf "$work"' EXIT

cp "$demo" "$work/demo.fdb"

gerar() {  # OUTPUT_FOLDER
    "$sped" generate --database "$work/demo.fdb" --filial 1 --periodo 2024-03 --saida "$1" \
        --parametros "$work/parametros.json" --set INCID_TRIB=1 --set APROP_CRED=1 --set IND_REG_CUM=9 \
        --set TIPO_ESCRITURACAO=0 --set TIPO_CONTRIB=1
}

set +e
gerar "$work/saida" >"$work/primeira.out" 2>"$work/primeira.err"
status=$?
set -e
[ "$status" -eq 0 ] || [ "$status" -eq 3 ] || { cat "$work/primeira.err"; exit 1; }
arquivo="$work/saida/SPED_EFD_2024_03.TXT"
antes=$(md5sum <"$arquivo")
listagem=$(cd "$work/saida" && ls -A)

falhou=0
interromper() {  # SIGNAL EXPECTED_STATUS AFTER_SECONDS [group]
    local sinal=$1 esperado=$2 depois=$3 grupo=${4:-}
    setsid bash -c 'exec "$0" "$@"' "$sped" generate --database "$work/demo.fdb" --filial 1 --periodo 2024-03 \
        --saida "$work/saida" --parametros "$work/parametros.json" --set INCID_TRIB=1 --set APROP_CRED=1 --set IND_REG_CUM=9 \
        --set TIPO_ESCRITURACAO=0 --set TIPO_CONTRIB=1 >"$work/run.out" 2>"$work/run.err" &
    local pid=$!
    sleep "$depois"
    local inicio fim status
    inicio=$(date +%s%N)
    if [ -n "$grupo" ]; then kill "-$sinal" -- "-$pid"; else kill "-$sinal" "$pid"; fi
    set +e
    wait "$pid"
    status=$?
    set -e
    fim=$(date +%s%N)
    local ms=$(((fim - inicio) / 1000000))
    echo "$sinal${grupo:+ (process group)} after ${depois}s: exit $status in ${ms} ms"
    if [ "$status" -ne "$esperado" ]; then echo "  expected exit $esperado" >&2; cat "$work/run.err" >&2; falhou=1; fi
    if [ "$ms" -gt 2000 ]; then echo "  took more than two seconds to stop" >&2; falhou=1; fi
    if [ "$(md5sum <"$arquivo")" != "$antes" ]; then echo "  the earlier file changed" >&2; falhou=1; fi
    if [ "$(cd "$work/saida" && ls -A)" != "$listagem" ]; then
        echo "  the output folder changed:" >&2
        ls -A "$work/saida" >&2
        falhou=1
    fi
    if [ -s "$work/run.out" ]; then echo "  a path was printed for a stopped run" >&2; falhou=1; fi
}

interromper TERM 143 1.5
interromper INT 130 2.5
interromper INT 130 3.5 group

linhas=$(echo "select count(*) from SPED_EFD;" | isql-fb -q "$work/demo.fdb" | awk 'NF == 1 && $1 ~ /^[0-9]+$/ { print $1 }')
echo "SPED_EFD rows left: $linhas"
[ "$linhas" = "0" ] || falhou=1

# An earlier file that is a FIFO: refused with the reason, nothing opened.
mkdir "$work/fifo"
mkfifo "$work/fifo/SPED_EFD_2024_03.TXT"
set +e
timeout 60 "$sped" generate --database "$work/demo.fdb" --filial 1 --periodo 2024-03 --saida "$work/fifo" \
    --parametros "$work/parametros.json" --set INCID_TRIB=1 --set APROP_CRED=1 --set IND_REG_CUM=9 \
    --set TIPO_ESCRITURACAO=0 --set TIPO_CONTRIB=1 >"$work/fifo.out" 2>"$work/fifo.err"
status=$?
set -e
echo "FIFO under the file's name: exit $status"
[ "$status" -eq 1 ] || { echo "  expected exit 1" >&2; falhou=1; }
grep -q "não é um arquivo comum" "$work/fifo.err" || { cat "$work/fifo.err" >&2; falhou=1; }
[ -p "$work/fifo/SPED_EFD_2024_03.TXT" ] || { echo "  the FIFO was replaced" >&2; falhou=1; }
exit $falhou
