#!/usr/bin/env bash
# The same run on the same demo company, once embedded and once through the
# run's private Firebird server (SPED_DB_TEST_SERVER, ISC_USER, ISC_PASSWORD,
# as run-server-tests.sh sets them): the two files must be identical.
#   run-generate-server.sh SPED_EFD DEMO_DATABASE
set -euo pipefail
sped=$1
demo=$2
: "${SPED_DB_TEST_SERVER:?run through run-server-tests.sh}"
port=${SPED_DB_TEST_SERVER##*/}

work=$(mktemp -d "${TMPDIR:-/tmp}/sped-generate-server.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM

# A copy of its own: the fixture's database is shared with other tests.
cp "$demo" "$work/demo.fdb"

gerar() {  # LOCATION OUTPUT_FOLDER
    "$sped" generate --database "$1" --filial 1 --periodo 2024-03 --saida "$2" \
        --parametros "$work/parametros.json" --set INCID_TRIB=1 --set APROP_CRED=1 --set IND_REG_CUM=9 \
        --set TIPO_ESCRITURACAO=0 --set TIPO_CONTRIB=1 --set GERAR_REG_P=S --set GERAR_ENTRADAS=N \
        --relatorio "$2/erros.txt"
}

set +e
(
    unset ISC_USER ISC_PASSWORD
    gerar "$work/demo.fdb" "$work/embutido"
) >"$work/embutido.out"
status_embutido=$?
gerar "$SPED_DB_TEST_SERVER:$work/demo.fdb" "$work/servidor" >"$work/servidor.out"
status_servidor=$?
set -e

echo "embedded exit $status_embutido, server exit $status_servidor"
[ "$status_embutido" -eq "$status_servidor" ] || exit 1
[ "$status_embutido" -eq 0 ] || [ "$status_embutido" -eq 3 ] || exit 1
a="$work/embutido/SPED_EFD_2024_03.TXT"
b="$work/servidor/SPED_EFD_2024_03.TXT"
[ -s "$a" ] || { echo "no file written" >&2; exit 1; }
cmp "$a" "$b"
if [ -f "$work/embutido/erros.txt" ]; then
    # The reports differ only in the time of their header.
    diff <(sed 1d "$work/embutido/erros.txt") <(sed 1d "$work/servidor/erros.txt")
fi
# Block P is there, and every closing count matches the lines of the file.
grep -q '^|P001|' "$a" || { echo "no Block P" >&2; exit 1; }
awk -F'|' '
    { sub(/\r$/, ""); n++; cod[$2]++; bloco[substr($2, 1, 1)]++; linha[n] = $0 }
    END {
        for (i = 1; i <= n; i++) {
            split(linha[i], f, "|"); c = f[2]
            if (c ~ /990$/ && c != "9990" && f[3] != bloco[substr(c, 1, 1)]) { print "bad count: " linha[i]; bad = 1 }
            if (c == "9990" && f[3] != bloco["9"]) { print "bad count: " linha[i]; bad = 1 }
            if (c == "9900" && f[4] != cod[f[3]]) { print "bad count: " linha[i]; bad = 1 }
            if (c == "9999" && f[3] != n) { print "bad count: " linha[i]; bad = 1 }
        }
        exit bad
    }' "$a"
echo "identical: $(wc -l <"$a") lines"

# The database named in forms no location test knows, and --relatorio on its
# file: refused before the run (exit 2), the database whole.
tamanho=$(stat -c %s "$work/demo.fdb")
for local in "inet://127.0.0.1:$port/$work/demo.fdb" "$(hostname)/$port:$work/demo.fdb"; do
    set +e
    "$sped" generate --database "$local" --filial 1 --periodo 2024-03 --saida "$work/outra" \
        --parametros "$work/parametros.json" --set INCID_TRIB=1 --set APROP_CRED=1 --set IND_REG_CUM=9 \
        --set TIPO_ESCRITURACAO=0 --set TIPO_CONTRIB=1 --relatorio "$work/demo.fdb" >/dev/null 2>"$work/recusa.err"
    status=$?
    set -e
    echo "report on the database named $local: exit $status"
    [ "$status" -eq 2 ] || { cat "$work/recusa.err" >&2; exit 1; }
    grep -q -- "--relatorio" "$work/recusa.err" || { cat "$work/recusa.err" >&2; exit 1; }
    [ "$(stat -c %s "$work/demo.fdb")" -ge "$tamanho" ] || { echo "the database shrank" >&2; exit 1; }
    if head -c 27 "$work/demo.fdb" | grep -qa "^Gerador do arquivo SPED EFD"; then
        echo "the database became a report" >&2
        exit 1
    fi
done
