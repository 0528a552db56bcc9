#!/usr/bin/env bash
# The demo company's March 2024 run with the incoming documents on, for the
# non-cumulative (INCID_TRIB 1) and the mixed (3) regimes: Block C carries the
# entries (C100 with IND_OPER 0, their C170 and the imports' C120), Block M
# the credits (M100 and M105), and the file's frames and counts agree: each
# block's closing count is its number of lines, every 9900 count is the
# number of lines of its code, 9999 the total.
#   demo-entradas.sh SPED_EFD DEMO_DATABASE
# DEMO_DATABASE: the demo company made with --notas 400 --seed 11 --periodo 2024-03.
set -euo pipefail
sped=$1
demo=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/sped-demo-entradas.XXXXXX")
trap 'rm -rf "$work"' EXIT

cp "$demo" "$work/demo.fdb"
for incid in 1 3; do
    set +e
    "$sped" generate --database "$work/demo.fdb" --filial 1 --periodo 2024-03 --saida "$work/saida$incid" \
        --parametros "$work/parametros.json" --set INCID_TRIB=$incid --set IND_REG_CUM=9 --set TIPO_ESCRITURACAO=0 \
        --set TIPO_CONTRIB=1 --set APROP_CRED=1 --set GERAR_SAIDAS=S --set GERAR_ENTRADAS=S \
        --relatorio "$work/erros$incid.txt" >"$work/saida$incid.out" 2>&1
    status=$?
    set -e
    [ "$status" -eq 0 ] || [ "$status" -eq 3 ] || { cat "$work/saida$incid.out"; exit 1; }
    tr -d '\r' <"$work/saida$incid/SPED_EFD_2024_03.TXT" | awk -F'|' -v incid="$incid" '
        { n++; cod = $2; qtd[cod]++; bloco = substr(cod, 1, 1); linhas[bloco]++
          if (cod == "C100" && $3 == "0") entradas++
          if (cod ~ /990$/ && cod != "9990") fecho[bloco] = $3
          if (cod == "9990") fecho["9"] = $3
          if (cod == "9900") declarado[$3] = $4
          if (cod == "9999") total = $3
          if (cod == "M001") movM = $3 }
        END {
          erro = 0
          if (entradas == 0) { print "INCID_TRIB " incid ": nenhuma entrada no bloco C"; erro = 1 }
          if (movM != "0") { print "INCID_TRIB " incid ": M001 sem movimento"; erro = 1 }
          split("C010 C100 C120 C170 0150 0200 M100 M105", exigidos, " ")
          for (i in exigidos) if (qtd[exigidos[i]] == 0) { print "INCID_TRIB " incid ": sem " exigidos[i]; erro = 1 }
          for (b in fecho) if (fecho[b] != linhas[b]) {
            print "bloco " b ": fecho " fecho[b] " para " linhas[b] " linhas"; erro = 1 }
          for (c in qtd) if (c != "9999" && declarado[c] != qtd[c]) {
            print "9900 de " c ": " declarado[c] " para " qtd[c]; erro = 1 }
          if (total != n) { print "9999: " total " para " n; erro = 1 }
          printf "INCID_TRIB %s: entradas %d, C170 %d, C120 %d, M100 %d, M105 %d, %d linhas\n", incid, entradas,
                 qtd["C170"], qtd["C120"], qtd["M100"], qtd["M105"], n
          exit erro }'
done
